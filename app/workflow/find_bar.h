#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;
class TranslationFilterProxy;

// The bar above the grid that filters its rows as the user types. Escape closes it and shows
// every row again (wherever the focus is in the window); the case toggle is kept between openings, text and "Needs work only" are not.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(TranslationFilterProxy *proxy, QWidget *parent = nullptr);

    QLineEdit *findEdit() const { return m_findEdit; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *needsWorkBox() const { return m_needsWork; }

public slots:
    // Shows the bar with its text selected, ready to type over (Ctrl+F).
    void openBar();
    // Hides the bar and clears the filter (Escape).
    void closeBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

signals:
    // After closeBar(): the window gives the grid the focus back.
    void closed();

private:
    TranslationFilterProxy *m_proxy;
    QLineEdit *m_findEdit;
    QCheckBox *m_matchCase;
    QCheckBox *m_needsWork;
    QToolButton *m_closeButton;
};
