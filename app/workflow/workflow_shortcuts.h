#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class QAction;
class QWidget;

// The commands of the translator's workflow that have a key.
enum class WorkflowAction {
    Find,
    NextUnfinished,
    PreviousUnfinished,
    NextFailing,
    PreviousFailing,
    CopyReference,
    UseAsReference,
    MarkUpToDate,
    Undo,
    Redo,
    Copy,
    Paste,
    ClearCells,
    ShowShortcuts,
};

struct ShortcutEntry
{
    QString description;
    QList<QKeySequence> keys;
    // The action these keys trigger; none for keys the grid or the find bar handle themselves,
    // listed so that the shortcuts window is complete.
    std::optional<WorkflowAction> action;
    // Where the keys work: the whole window, or the grid (with its open editor).
    Qt::ShortcutContext context = Qt::WindowShortcut;
};

// The one table of shortcuts: the actions take their keys from it, the shortcuts window lists it.
QList<ShortcutEntry> workflowShortcuts();
ShortcutEntry shortcutEntry(WorkflowAction action);
// One key sequence for each combination.
QList<QKeySequence> keySequences(std::initializer_list<QKeyCombination> combinations);
// "Ctrl+Shift+Z, Ctrl+Y" in the platform's notation.
QString keysText(const QList<QKeySequence> &keys);

// A new action with the entry's description, keys and context, added to `widget` (the window
// for window-wide keys, the grid for grid keys), which owns it.
QAction *createWorkflowAction(WorkflowAction action, QWidget *widget);
// Gives an existing action (say, the undo stack's) the entry's keys and context, and adds it to
// `widget`.
void applyShortcuts(QAction *target, WorkflowAction action, QWidget *widget);
