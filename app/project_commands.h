#pragma once

#include "dialogs.h"

#include <window_project.h>

#include <QObject>

#include <functional>

class QKeySequence;
class QModelIndex;
class StatusLine;
class TranslationGrid;

// The project's commands in the window: open a project (Ctrl+Shift+O), save the window's setup
// as one (Ctrl+Shift+P), accept the current cell as is (Ctrl+K), and the project's name in the
// title, its messages in the status line and its write failures as errors.
class ProjectCommands : public QObject
{
    Q_OBJECT

public:
    // What the window does for the commands.
    struct Window
    {
        // Opens the project at path in the window.
        std::function<void(const QString &path)> openProject;
        // What the window holds now, to be saved as a project.
        std::function<WindowProject::Setup()> setup;
        // The data source's index of a grid index.
        std::function<QModelIndex(const QModelIndex &gridIndex)> dataIndex;
        // Runs a command and shows the text of an Error it throws.
        std::function<void(const std::function<void()> &command)> runCommand;
        std::function<void(const QString &message)> showError;
    };

    // `window` is the form, which owns the grid and the status line and asks the questions
    // through dialogs; all of them and the dialog setups must outlive the commands.
    ProjectCommands(WindowProject *project, TranslationGrid *grid, StatusLine *status,
        Dialogs &dialogs, const FileDialogSetup &openDialog, const FileDialogSetup &saveDialog,
        QWidget *window, Window hooks);

    void askToOpenProject();
    void saveSetupAsProject();
    void acceptCurrentCell();
    void showProjectName();

private:
    void addShortcut(QWidget *target, const QKeySequence &keys, void (ProjectCommands::*handler)());

    WindowProject *m_project;
    TranslationGrid *m_grid;
    StatusLine *m_status;
    Dialogs &m_dialogs;
    const FileDialogSetup &m_openDialog;
    const FileDialogSetup &m_saveDialog;
    QWidget *m_window;
    Window m_hooks;
};
