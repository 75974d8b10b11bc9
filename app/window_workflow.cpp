/*
 * Connects the window's grid to the translation model and to the helpers around it. The grid shows
 * the filter, which reads from recording, which is built on history over the model; block edits
 * and the clipboard are given history directly. The constructor links the parts that need no
 * widgets and attach() creates those that do. addActions() must come after attach(), since it uses
 * the grid, the panel and other objects set there. Row numbers taken from the grid are those of
 * the filter, not of the model.
 */
#include "window_workflow.h"

#include "translation_grid.h"
#include "translation_model.h"

#include <check_menus.h>
#include <draw_column_cell.h>
#include <find_bar.h>
#include <model_cells.h>
#include <panel_editor.h>
#include <panel_spelling.h>
#include <progress_header_view.h>
#include <row_panel.h>
#include <spelling_menu.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QUndoStack>

#include <utility>

WindowWorkflow::WindowWorkflow(TranslationModel *model, const TranslationTable *table)
    : history(model)
    , recording(&history)
    , filter(&reference)
    , tracker(model, &reference)
    , project(table, &reference, history.undoStack())
    , marks(*table, model)
    , m_model(model)
{
    filter.setSourceModel(&recording);
    filter.setSearchedTable(table);
    reference.setHistoryMarks(&marks);
    tracker.setHistoryMarks(&marks);
    tracker.readCellsFrom(table);
    // Passed as a function and not a number, since the edited row changes with edits, inserts and
    // removals.
    filter.setEditedRowSource([model] { return model->editedRow(); });
    connect(model, &TranslationModel::editEnded, &filter, &TranslationFilterProxy::editEnded);
}

WindowWorkflow::~WindowWorkflow() = default;

void WindowWorkflow::attach(TranslationGrid *grid, const QLabel *clearLegend,
    const QLabel *noTranslateLegend, QWidget *window)
{
    m_grid = grid;
    titles = new ProgressHeaderView(&tracker, &reference, grid);
    grid->setColumnTitles(titles);
    grid->setModel(&filter);
    auto *highlighting = new DBGrid1DrawColumnCell(clearLegend, noTranslateLegend, grid);
    highlighting->setReference(&reference);
    highlighting->setHistoryMarks(&marks);
    grid->setItemDelegate(highlighting);
    grid->setNamesFrozen(true);
    m_blocks = std::make_unique<BlockSelection>(grid, &history);
    m_clipboard = std::make_unique<CellClipboard>(grid, &history);
    m_spelling = std::make_unique<EditorSpelling>(grid, &reference, &dictionaries);
    m_spellingMarks = std::make_unique<SpellingMarks>(m_model, &reference, &dictionaries);
    m_spellingMarks->startAfterPaintOf(grid->viewport());
    // This function and the two after it hold a plain pointer to the object m_spellingMarks owns,
    // so they must not be called once it is replaced or destroyed.
    reference.setSpellingFindings([spelling = m_spellingMarks.get()](const QModelIndex &index) {
        return spelling->findings(index);
    });
    reference.setMisspeltTest([spelling = m_spellingMarks.get()](const QModelIndex &index) {
        return spelling->isMisspelt(index);
    });
    tracker.setSpellingFailing([spelling = m_spellingMarks.get()](int row, int column) {
        return spelling->isMisspelt(row, column);
    });
    // update() only schedules a repaint, so painting comes after the tracker has been told of the
    // new marks.
    connect(m_spellingMarks.get(), &SpellingMarks::marksChanged, grid,
        [this, grid](int first, int last) {
            tracker.spellingChanged(first, last);
            grid->viewport()->update();
        });
    panel = new RowPanel(grid, &reference, clearLegend, noTranslateLegend, window);
    panel->hide();
    new PanelSpelling(panel, &reference, &dictionaries, panel);
    findBar = new FindBar(&filter, window);
    findBar->setObjectName(QStringLiteral("FindBar"));
    findBar->setCurrentColumnSource([grid] { return grid->currentIndex().column(); });
    connect(findBar, &FindBar::closed, grid, [grid] { grid->setFocus(); });
    keepCurrentCellThroughFilter(grid);

    connect(&reference, &ReferenceSetting::referenceColumnChanged, grid,
        [grid] { grid->viewport()->update(); });
    // The outdated marks measure against the first file, the reference of the files' history.
    connect(&reference, &ReferenceSetting::referenceColumnChanged, &marks,
        [this](int column) { marks.setShown(column == FirstLanguageColumn); });
    // Cells and column titles are separate viewports, so each needs its own repaint. The filter
    // gets the same editEnded() call as at the end of a row edit.
    connect(&marks, &HistoryMarks::marksChanged, grid, [this, grid] {
        grid->viewport()->update();
        grid->horizontalHeader()->viewport()->update();
        filter.editEnded();
    });
    // A changed reference text changes how the other cells of its row look.
    connect(m_model, &QAbstractItemModel::dataChanged, grid,
        [this, grid](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            // The column is looked up in the model's own numbering, and a changed range that spans
            // it counts: with the reference in column 3, a change of columns 2 to 4 repaints the
            // grid, one of column 4 alone does not.
            const int column = reference.referenceColumnIn(m_model);
            if (column >= topLeft.column() && column <= bottomRight.column())
                grid->viewport()->update();
        });
    addTitleMenus(window);
}

void WindowWorkflow::keepCurrentCellThroughFilter(TranslationGrid *grid)
{
    // The filter changes its rows in one layout change, after which a current cell on a row
    // that went out of view is no cell at all: it goes to the nearest row above still in view,
    // else below, in its column, as when the rows are removed.
    connect(&filter, &QAbstractItemModel::layoutAboutToBeChanged, grid, [this, grid] {
        // Kept as a source row, because the filter's own row numbers are about to change. With no
        // current cell the mapping gives -1 for both, and nothing is restored later.
        const QModelIndex current = filter.mapToSource(grid->currentIndex());
        m_currentBeforeFilter = { current.row(), current.column() };
    });
    connect(&filter, &TranslationFilterProxy::refiltered, grid, [this, grid] {
        // Taken and cleared in one step, so that a second signal does not put the same cell back
        // again.
        const auto [sourceRow, column] = std::exchange(m_currentBeforeFilter, { -1, -1 });
        if (grid->currentIndex().isValid() || sourceRow < 0)
            return;
        const int row = filter.rowInPlaceOf(sourceRow);
        // A negative row means there is no row to go to. NoUpdate moves the current cell without
        // touching the selection.
        if (row >= 0)
            grid->selectionModel()->setCurrentIndex(
                filter.index(row, column), QItemSelectionModel::NoUpdate);
    });
}

// Each section is a function that fills a menu for a given column, so enabled and checked states
// are read when a menu is made and not here.
void WindowWorkflow::addTitleMenus(QWidget *window)
{
    titles->addMenuSection([this](QMenu *menu, int column) {
        QAction *upToDate = menu->addAction(tr("Mark as up to date"));
        upToDate->setEnabled(marks.outdatedCount(column) > 0);
        connect(upToDate, &QAction::triggered, &marks,
            [this, column] { marks.markColumnUpToDate(column); });
    });
    titles->addMenuSection([this](QMenu *menu, int column) {
        const QAbstractItemModel *rows = m_grid->model();
        addCheckMenus(menu, reference.columnChecks(),
            isLanguageColumn(rows, column) ? rows->headerData(column, Qt::Horizontal).toString()
                                           : QString());
    });
    titles->addMenuSection([this](QMenu *menu, int column) {
        const QAbstractItemModel *rows = m_grid->model();
        addDictionaryMenu(menu, &dictionaries,
            isLanguageColumn(rows, column) ? rows->headerData(column, Qt::Horizontal).toString()
                                           : QString());
    });
    titles->addMenuSection([this](QMenu *menu, int) {
        QAction *frozen = menu->addAction(tr("Keep section and key in view"));
        frozen->setCheckable(true);
        frozen->setChecked(m_grid->namesFrozen());
        // Connected after setChecked(), so that showing the present state does not count as a
        // toggle by the user.
        connect(frozen, &QAction::toggled, m_grid, &TranslationGrid::setNamesFrozen);
    });
    connect(m_grid, &TranslationGrid::frozenTitleMenuRequested, window,
        [this, window](int column, const QPoint &at) {
            QMenu *menu = titles->createContextMenu(column, window);
            // popup() returns at once, so the menu cannot be deleted here and deletes itself on
            // closing.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        });
}

void WindowWorkflow::addActions(QWidget *window, std::function<bool()> postCurrentRow)
{
    m_postCurrentRow = std::move(postCurrentRow);
    const auto on = [this](WorkflowAction action, QWidget *widget, auto handler) {
        connect(createWorkflowAction(action, widget), &QAction::triggered, this, handler);
    };
    // The keys that work on the current cell work in the row panel's editor too.
    const auto onCell = [this, on](WorkflowAction action, auto handler) {
        // The panel shares the very action just made for the grid, taken as the last in the grid's
        // list. This relies on createWorkflowAction() adding it there, with nothing else added in
        // between.
        on(action, m_grid, handler);
        panel->addAction(m_grid->actions().constLast());
    };
    using Direction = SearchDirection;
    on(WorkflowAction::Find, window, [this] { findBar->openBar(); });
    onCell(WorkflowAction::NextUnfinished, [this] { moveToCell(Direction::Next, CellGoal::Unfinished); });
    onCell(WorkflowAction::PreviousUnfinished,
        [this] { moveToCell(Direction::Previous, CellGoal::Unfinished); });
    onCell(WorkflowAction::NextFailing, [this] { moveToCell(Direction::Next, CellGoal::Failing); });
    onCell(WorkflowAction::PreviousFailing,
        [this] { moveToCell(Direction::Previous, CellGoal::Failing); });
    onCell(WorkflowAction::CopyReference, [this] { copyReference(); });
    onCell(WorkflowAction::UseAsReference, [this] { useCurrentColumnAsReference(); });
    onCell(WorkflowAction::MarkUpToDate, [this] {
        QModelIndexList cells = m_grid->selectionModel()->selectedIndexes();
        cells.append(m_grid->currentIndex());
        for (const QModelIndex &cell : cells)
            marks.markUpToDate(cell);
    });
    // These three belong to the grid alone and are not shared with the panel, whose editor has a
    // text of its own to copy, paste and clear.
    on(WorkflowAction::Copy, m_grid, [this] { m_clipboard->copy(QApplication::clipboard()); });
    on(WorkflowAction::Paste, m_grid, [this] { m_clipboard->paste(QApplication::clipboard()); });
    on(WorkflowAction::ClearCells, m_grid, [this] { m_blocks->clearTexts(); });
    // QUndoStack keeps the enabled state and text of these actions in step with its steps, so no
    // handler is connected.
    QUndoStack *steps = history.undoStack();
    applyShortcuts(steps->createUndoAction(window), WorkflowAction::Undo, window);
    applyShortcuts(steps->createRedoAction(window), WorkflowAction::Redo, window);
}

// Texts still in the grid's editor or the panel are committed first, then the row is posted, and
// only then does the cursor move. When posting reports false the cursor stays; without a posting
// function the move goes ahead.
void WindowWorkflow::moveToCell(SearchDirection direction, CellGoal goal)
{
    // The jump does not go through the grid's row exit: the row is posted before it leaves.
    m_grid->commitEditing();
    panel->commit();
    if (!m_postCurrentRow || m_postCurrentRow())
        moveToUnfinishedCell(m_grid, direction, reference, goal);
}

void WindowWorkflow::copyReference()
{
    // The focus decides the target. In the panel, an absent reference leaves the editor as it is,
    // while an empty one is still typed over its text.
    if (!panel->editor()->hasFocus()) {
        copyReferenceIntoCell(m_grid, reference);
        return;
    }
    // Into the panel's editor, so that the user can go on typing.
    if (const Cell text = reference.referenceCell(panel->currentIndex()))
        panel->editor()->typeOver(*text);
}

void WindowWorkflow::useCurrentColumnAsReference()
{
    // A column that is not a language leaves the reference as it is.
    const int column = m_grid->currentIndex().column();
    if (isLanguageColumn(m_grid->model(), column))
        reference.setReferenceColumn(column);
}
