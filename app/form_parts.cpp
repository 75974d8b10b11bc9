/*
 * Small factories for the window's dialogs, buttons, labels and shortcuts, plus a filter for
 * dropped files. The widgets are created with the given parent, which deletes them, and carry an
 * object name by which they can be found. The dialog functions only describe a dialog; showing it
 * is left to Dialogs::askForFiles().
 */
#include "form_parts.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

FileDialogSetup openDialog()
{
    FileDialogSetup setup;
    setup.mode = FileDialogSetup::OpenFiles;
    setup.filter = QStringLiteral("Language files (*.lng);;All Files (*.*)");
    setup.directory = QStringLiteral(".");
    return setup;
}

FileDialogSetup saveDialog()
{
    // confirmOverwrite stays false, so askForFiles() turns off Qt's own question about an existing
    // file.
    FileDialogSetup setup;
    setup.mode = FileDialogSetup::SaveFile;
    setup.filter = QStringLiteral("LNG files (*.lng)");
    setup.hideFilterPatterns = true;
    setup.defaultSuffix = QStringLiteral("lng");
    setup.directory = QStringLiteral(".");
    return setup;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Inside a QDialog a push button is auto-default, and Enter could press it whenever it has the
    // focus.
    button->setAutoDefault(false);
    return button;
}

QLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *legend(const QString &name, const QString &caption, const QColor &colour, QWidget *parent)
{
    QLabel *legend = label(name, caption, parent);
    QPalette palette = legend->palette();
    palette.setColor(legend->backgroundRole(), colour);
    legend->setPalette(palette);
    // A label does not paint its background by default, so without this the palette colour would
    // not show.
    legend->setAutoFillBackground(true);
    return legend;
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    for (const QUrl &url : mime->urls()) {
        // Paths that do not exist pass too, since isDir() is false for them.
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            files << url.toLocalFile();
    }
    return files;
}

QAction *shortcutAction(QWidget *target, const QKeySequence &keys, Qt::ShortcutContext context)
{
    auto *action = new QAction(target);
    action->setShortcut(keys);
    action->setShortcutContext(context);
    // Having target as parent only settles ownership; the shortcut works once the action is added
    // to a widget.
    target->addAction(action);
    return action;
}
