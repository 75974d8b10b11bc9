#pragma once

#include <memory_files.h>

#include <QObject>
#include <QStringList>

#include <functional>

class MemoryTool;
class QAbstractItemModel;
class QMenu;
class QWidget;
class ReferenceSetting;
class RowPanel;

// The translation memory's commands in the window: Ctrl+1 .. Ctrl+5 on the grid and the row
// panel, and the entries of a column title's context menu (fill a column's exact matches, add
// memory files). The tool's suggestions show in the row panel, its inconsistencies as marks of
// the reference setting.
class MemoryCommands : public QObject
{
    Q_OBJECT

public:
    // What the window does for the commands.
    struct Window
    {
        // Posts the row being edited in the grid.
        std::function<void()> postEditedRow;
        // The memory files the user picks with a dialog of this filter; none when cancelled.
        std::function<QStringList(const QString &filter)> askForFiles;
        // The window's encoding and code page, for memory files that are language files.
        std::function<MemoryFileOptions()> fileOptions;
        // Runs a command and shows the text of an Error it throws.
        std::function<void(const std::function<void()> &command)> runCommand;
        std::function<void(const QStringList &warnings)> showWarnings;
        // A message in the status line.
        std::function<void(const QString &message)> showMessage;
    };

    // `model` is the window's data source, whose columns the titles show. All must outlive
    // the commands.
    MemoryCommands(MemoryTool *memory, const QAbstractItemModel *model,
        ReferenceSetting *reference, RowPanel *panel, Window window, QObject *parent = nullptr);

    // Ctrl+1 .. Ctrl+5 on the grid and on the row panel.
    void addActions(QWidget *grid);
    void addToTitleMenu(QMenu *menu, int column);
    void fillExactMatches(int column);
    // Asks for memory files and adds them.
    void addMemoryFiles();
    // Adds those of the files that the memory lacks.
    void addMissingFiles(const QStringList &files);

private:
    void addFile(const QString &file, const MemoryFileOptions &options);

    MemoryTool *m_memory;
    const QAbstractItemModel *m_model;
    ReferenceSetting *m_reference;
    RowPanel *m_panel;
    Window m_window;
};
