/*
 * Connects the user's commands to the translation memory: shortcuts, title menu entries and the
 * suggestion section of the row panel. What needs the window, such as file dialogs, messages and
 * error display, goes through the callbacks in m_window. Commands that write cells first commit
 * pending input, so that the memory works on what the user last typed.
 */
#include "memory_commands.h"

#include "memory_tool.h"

#include <reference_setting.h>
#include <row_panel.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

MemoryCommands::MemoryCommands(MemoryTool *memory, const QAbstractItemModel *model,
    ReferenceSetting *reference, RowPanel *panel, Window window, QObject *parent)
    : QObject(parent)
    , m_memory(memory)
    , m_model(model)
    , m_reference(reference)
    , m_panel(panel)
    , m_window(std::move(window))
{
    m_panel->addSection(tr("Suggestions"), m_memory->createSuggestionList());
    connect(m_panel, &RowPanel::cellChanged, m_memory, &MemoryTool::showSuggestions);
}

void MemoryCommands::addActions(QWidget *grid)
{
    for (int number = 1; number <= MemoryTool::SuggestionCount; ++number) {
        auto *action = new QAction(grid);
        // The digit keys are consecutive in Qt, so number 3 gives Qt::Key_3 and the shortcut
        // Ctrl+3.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, number] {
            m_panel->commit();
            m_memory->insertSuggestion(number);
        });
        grid->addAction(action);
        m_panel->addAction(action);
    }
}

void MemoryCommands::addToTitleMenu(QMenu *menu, int column)
{
    QAction *fill = menu->addAction(tr("Fill exact matches"));
    fill->setEnabled(m_reference->isCheckedColumn(m_model, column));
    connect(fill, &QAction::triggered, this, [this, column] { fillExactMatches(column); });
    QAction *add = menu->addAction(tr("Add memory files..."));
    connect(add, &QAction::triggered, this, &MemoryCommands::addMemoryFiles);
}

void MemoryCommands::fillExactMatches(int column)
{
    // Both run before the fill, which reads the model: a cell whose text is still in an editor
    // would otherwise count as empty.
    m_window.postEditedRow();
    m_panel->commit();
    const MemoryTool::Filled result = m_memory->fillExactMatches(column);
    const QString file = m_model->headerData(column, Qt::Horizontal).toString();
    // The file name goes in last, so a "%1" inside it is not taken for a place marker.
    m_window.showMessage(tr("Filled %1 of %2 empty cells of %3 with exact matches")
                             .arg(result.filled)
                             .arg(result.open)
                             .arg(QFileInfo(file).fileName()));
}

void MemoryCommands::addMemoryFiles()
{
    const QStringList files
        = m_window.askForFiles(tr("Translation memories (*.tmx *.xlf *.xliff);;All Files (*.*)"));
    const MemoryFileOptions options = m_window.fileOptions();
    // Each file is a command of its own, so an error in one does not keep the rest from being
    // added. After a cancelled dialog the list is empty and nothing happens.
    for (const QString &file : files)
        addFile(file, options);
    if (!files.isEmpty())
        m_window.showMessage(tr("Memory files: %1").arg(m_memory->memoryFiles().join(u", ")));
}

void MemoryCommands::addMissingFiles(const QStringList &files)
{
    const MemoryFileOptions options = m_window.fileOptions();
    for (const QString &file : files) {
        if (!m_memory->memoryFiles().contains(file))
            addFile(file, options);
    }
}

void MemoryCommands::addFile(const QString &file, const MemoryFileOptions &options)
{
    // The lambda holds file and options by reference, so runCommand must run it before returning.
    m_window.runCommand([&] { m_window.showWarnings(m_memory->addMemoryFile(file, options)); });
}
