#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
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
    // "in this column" (the default) or "in any column".
    QComboBox *needsWorkScope() const { return m_scope; }
    enum Scope { ThisColumn, AnyColumn };
    // Where "this column" is: the grid's current column, asked when "Needs work only" is
    // switched on or a scope is chosen. Without one, or outside the language columns, "Needs
    // work only" looks at every column.
    void setCurrentColumnSource(std::function<int()> currentColumn)
    {
        m_currentColumn = std::move(currentColumn);
    }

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
    void applyNeedsWork();

    TranslationFilterProxy *m_proxy;
    QLineEdit *m_findEdit;
    QCheckBox *m_matchCase;
    QCheckBox *m_needsWork;
    QComboBox *m_scope;
    std::function<int()> m_currentColumn;
    QToolButton *m_closeButton;
};
