/*
 * Builds the shortcut table afresh on each call and turns its entries into configured actions. An
 * action's description, keys and context come from a lookup by its enum value, so a key changed in
 * the table reaches the actions set up afterwards; those that exist already keep theirs.
 */
#include "workflow_shortcuts.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("WorkflowShortcuts", source);
}

} // namespace

// Each combination becomes a sequence of its own, so the keys are alternatives: Ctrl+Return or
// Ctrl+Enter, not one after the other.
QList<QKeySequence> keySequences(std::initializer_list<QKeyCombination> combinations)
{
    QList<QKeySequence> sequences;
    for (const QKeyCombination combination : combinations)
        sequences.append(QKeySequence(combination));
    return sequences;
}

QList<ShortcutEntry> workflowShortcuts()
{
    using A = WorkflowAction;
    // Grid keys work while the focus is in the widget the action was added to or in a child of it,
    // such as an open cell editor. Entries that give no context get the window-wide default.
    const Qt::ShortcutContext grid = Qt::WidgetWithChildrenShortcut;
    const auto keys = &keySequences;
    return {
        { text("Find and filter rows"), keys({ Qt::CTRL | Qt::Key_F }), A::Find },
        { text("Close the find bar and show every row"), keys({ Qt::Key_Escape }), {} },
        { text("Commit the edit and go to the next unfinished cell of the column"),
            keys({ Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter }), A::NextUnfinished,
            grid },
        { text("Commit the edit and go to the previous unfinished cell of the column"),
            keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_Return, Qt::CTRL | Qt::SHIFT | Qt::Key_Enter }),
            A::PreviousUnfinished, grid },
        { text("Commit the edit and go to the next cell of the column failing a check"),
            keys({ Qt::CTRL | Qt::Key_E }), A::NextFailing, grid },
        { text("Commit the edit and go to the previous cell of the column failing a check"),
            keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_E }), A::PreviousFailing, grid },
        { text("Copy the reference text into the cell"), keys({ Qt::CTRL | Qt::Key_B }),
            A::CopyReference, grid },
        { text("Use the current column as reference"), keys({ Qt::CTRL | Qt::Key_R }),
            A::UseAsReference, grid },
        { text("Mark as up to date: clears the violet corner at the bottom left of an outdated "
               "translation (the reference text changed in the files' git history after it was "
               "last changed)"),
            keys({ Qt::CTRL | Qt::Key_U }), A::MarkUpToDate, grid },
        { text("Undo"), keys({ Qt::CTRL | Qt::Key_Z }), A::Undo },
        { text("Redo"), keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y }), A::Redo },
        { text("Copy the selected cells as tab-separated text"), keys({ Qt::CTRL | Qt::Key_C }),
            A::Copy, grid },
        { text("Paste tab-separated text into the cells"), keys({ Qt::CTRL | Qt::Key_V }), A::Paste,
            grid },
        { text("Select a block of cells"),
            keys({ Qt::SHIFT | Qt::Key_Up, Qt::SHIFT | Qt::Key_Down, Qt::SHIFT | Qt::Key_Left,
                Qt::SHIFT | Qt::Key_Right }),
            {} },
        { text("Clear the texts of the selected cells"), keys({ Qt::Key_Delete }), A::ClearCells,
            grid },
        { text("Edit the cell"), keys({ Qt::Key_F2 }), {} },
        { text("Commit the edit"), keys({ Qt::Key_Return }), {} },
        { text("Cancel the edit"), keys({ Qt::Key_Escape }), {} },
        { text("Next cell, previous cell"), keys({ Qt::Key_Tab, Qt::SHIFT | Qt::Key_Tab }), {} },
        { text("Show this list of shortcuts"), keys({ Qt::Key_F1 }), A::ShowShortcuts },
    };
}

ShortcutEntry shortcutEntry(WorkflowAction action)
{
    for (const ShortcutEntry &entry : workflowShortcuts()) {
        // An empty optional equals no action, so entries that are only listed are passed over.
        if (entry.action == action)
            return entry;
    }
    // Reaching this is undefined behaviour, so a new WorkflowAction needs a table entry before
    // anything looks it up.
    Q_UNREACHABLE();
}

// An empty list gives an empty string.
QString keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    return texts.join(QStringLiteral(", "));
}

// The widget is both the parent, which deletes the action, and the place where its keys work.
QAction *createWorkflowAction(WorkflowAction action, QWidget *widget)
{
    auto *created = new QAction(shortcutEntry(action).description, widget);
    applyShortcuts(created, action, widget);
    return created;
}

void applyShortcuts(QAction *target, WorkflowAction action, QWidget *widget)
{
    const ShortcutEntry entry = shortcutEntry(action);
    // Replaces all shortcuts the action had before.
    target->setShortcuts(entry.keys);
    target->setShortcutContext(entry.context);
    // The context is judged by the widgets an action belongs to, so without this the keys would
    // not fire. Adding it does not pass ownership to the widget.
    widget->addAction(target);
}
