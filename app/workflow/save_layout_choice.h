#pragma once

#include <save.h>

#include <QMessageBox>
#include <QObject>

#include <optional>

class QCheckBox;
class QWidget;

// How the window's Save writes the files. Save rewrites them sorted, as the design does, but asks
// once per Save when that would drop anything, offering "Keep layout" (the default) and
// "Rewrite sorted"; the toggle "Keep layout" (in the status line area) and "Save keeping
// layout" (Ctrl+Shift+S) keep layout without asking.
class SaveLayoutChoice : public QObject
{
    Q_OBJECT

public:
    // The question's buttons: Yes reads "Keep layout", No "Rewrite sorted".
    static constexpr QMessageBox::StandardButton KeepLayoutButton = QMessageBox::Yes;
    static constexpr QMessageBox::StandardButton RewriteSortedButton = QMessageBox::No;

    explicit SaveLayoutChoice(QObject *parent = nullptr);

    // The toggle, owned by parent; checking it keeps layout from then on.
    QCheckBox *createToggle(QWidget *parent);
    bool keepsLayout() const { return m_keepsLayout; }
    void setKeepsLayout(bool keeps);

    // The layout a Save starts with; keepingLayout: the Save asked to keep it.
    SaveLayout layoutFor(bool keepingLayout) const;
    // The question Save asks, and what its answer chooses (nullopt: cancel).
    static QString questionText(const QString &saveQuestion);
    static std::optional<SaveLayout> layoutOf(QMessageBox::StandardButton answer);

signals:
    void keepsLayoutChanged(bool keeps);

private:
    bool m_keepsLayout = false;
};
