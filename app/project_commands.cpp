/*
 * Ties the project, the grid and the status line to keyboard shortcuts and the window title. A
 * command asks for a path or takes the current cell, then hands the work to the project or to a
 * hook supplied by the window. The constructor routes the project's signals to the title, the
 * status line and the error display.
 */
#include "project_commands.h"

#include "form_parts.h"
#include "status_line.h"
#include "translation_grid.h"

#include <QAction>
#include <QDir>

ProjectCommands::ProjectCommands(WindowProject *project, TranslationGrid *grid,
    StatusLine *status, Dialogs &dialogs, const FileDialogSetup &openDialog,
    const FileDialogSetup &saveDialog, QWidget *window, Window hooks)
    : QObject(window)
    , m_project(project)
    , m_grid(grid)
    , m_status(status)
    , m_dialogs(dialogs)
    , m_openDialog(openDialog)
    , m_saveDialog(saveDialog)
    , m_window(window)
    , m_hooks(std::move(hooks))
{
    connect(m_project, &WindowProject::projectChanged, this, &ProjectCommands::showProjectName);
    connect(m_project, &WindowProject::acceptedCellsChanged, m_status,
        [this](const QString &message) { m_status->showMessage(message); });
    connect(m_project, &WindowProject::writeFailed, this,
        [this](const QString &message) { m_hooks.showError(message); });
    addShortcut(m_window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
        &ProjectCommands::askToOpenProject);
    addShortcut(m_window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
        &ProjectCommands::saveSetupAsProject);
    addShortcut(m_grid, QKeySequence(Qt::CTRL | Qt::Key_K), &ProjectCommands::acceptCurrentCell);
}

void ProjectCommands::addShortcut(
    QWidget *target, const QKeySequence &keys, void (ProjectCommands::*handler)())
{
    // The window's shortcuts work anywhere in it, the grid's only while the grid itself has the
    // focus.
    const Qt::ShortcutContext context = target == m_window ? Qt::WindowShortcut : Qt::WidgetShortcut;
    connect(shortcutAction(target, keys, context), &QAction::triggered, this, handler);
}

void ProjectCommands::askToOpenProject()
{
    const QStringList paths = m_dialogs.askForFiles(m_window, m_openDialog);
    if (!paths.isEmpty())
        m_hooks.openProject(paths.first());
}

void ProjectCommands::saveSetupAsProject()
{
    // A copy, so that starting at the open project's path leaves the setup referred to unchanged.
    FileDialogSetup dialog = m_saveDialog;
    if (m_project->isOpen())
        dialog.directory = m_project->path();
    const QStringList paths = m_dialogs.askForFiles(m_window, dialog);
    if (paths.isEmpty())
        return;
    // The command captures locals by reference, so runCommand must run it before returning. When
    // saveAs() throws, the message after it is not shown.
    m_hooks.runCommand([&] {
        m_project->saveAs(paths.first(), m_hooks.setup());
        m_status->showMessage(
            QStringLiteral("Project saved as %1").arg(QDir::toNativeSeparators(m_project->path())));
    });
}

void ProjectCommands::acceptCurrentCell()
{
    // Text still in the grid's editor has to reach the cell first, or the cell would be accepted
    // with its old text.
    m_grid->commitEditing();
    if (!m_project->acceptAsIs(m_hooks.dataIndex(m_grid->currentIndex())))
        m_status->showMessage(
            QStringLiteral("Only a cell of a language other than the reference that needs work "
                           "can be accepted as is"));
}

void ProjectCommands::showProjectName()
{
    // Qt puts the mark of a modified window where "[*]" stands, so both titles carry it.
    m_window->setWindowTitle(m_project->isOpen()
            ? QStringLiteral("%1 - Verbatrix[*]").arg(m_project->name())
            : QStringLiteral("Verbatrix[*]"));
}
