/*
 * Builds the list of the window's commands, each a translated description with its key sequences.
 * It only describes the keys: no action or shortcut is created here, so a changed key must be
 * changed where the command is set up too.
 */
#include "window_shortcuts.h"

#include <QCoreApplication>

namespace {

QString text(const char *source)
{
    // A free function has no tr(), so the context is named here; translations are found only under
    // this exact name.
    return QCoreApplication::translate("TVerbatrixForm", source);
}

} // namespace

QList<ShortcutEntry> windowShortcuts()
{
    // For commands that work on the grid: the shortcut applies while the focus is in the widget or
    // its children. The other entries leave the context at its default.
    const Qt::ShortcutContext grid = Qt::WidgetWithChildrenShortcut;
    const auto keys = &keySequences;
    return {
        { text("Add files to the list"), keys({ Qt::CTRL | Qt::Key_O }), {} },
        { text("Name a new file for the list"), keys({ Qt::CTRL | Qt::Key_N }), {} },
        { text("Remove the selected files from the list"), keys({ Qt::Key_Delete }), {} },
        { text("Load the listed files"), keys({ Qt::CTRL | Qt::Key_L }), {} },
        { text("Save the files"), keys({ Qt::CTRL | Qt::Key_S }), {} },
        { text("Save keeping layout"), keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_S }), {} },
        { text("Delete the current row"), keys({ Qt::CTRL | Qt::Key_Delete }), {}, grid },
        { text("Cancel the edits of the current row"), keys({ Qt::Key_Escape }), {}, grid },
        { text("Open a project"), keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_O }), {} },
        { text("Save the files, encoding, reference and accepted cells as a project"),
            keys({ Qt::CTRL | Qt::SHIFT | Qt::Key_P }), {} },
        { text("Accept as is: the cell needs no work while it and the reference stay as they are"),
            keys({ Qt::CTRL | Qt::Key_K }), {}, grid },
        { text("Leave the grid"),
            keys({ Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab }), {}, grid },
        { text("Type a suggestion of the row panel into the cell"),
            keys({ Qt::CTRL | Qt::Key_1, Qt::CTRL | Qt::Key_2, Qt::CTRL | Qt::Key_3,
                Qt::CTRL | Qt::Key_4, Qt::CTRL | Qt::Key_5 }),
            {}, grid },
    };
}
