/*
 * Tests selecting a rectangle of cells in a grid and emptying its texts, against a real table
 * view, selection model and undo stack. Each test builds a BlockGrid of its own, selects by key
 * presses or through the fixture's selectBlock, then calls area() or clearTexts(). Results are
 * read from the model beneath the proxies, and the history's undo stack shows how many steps an
 * edit took.
 */
#include "workflow_fixture.h"

#include <block_selection.h>
#include <edit_history.h>
#include <model_cells.h>
#include <recording_proxy_model.h>

#include <QTableView>
#include <QTest>
#include <QUndoStack>

using namespace WorkflowFixture;

namespace {

// A grid over the history, as the window stacks them.
struct BlockGrid
{
    BlockGrid()
        : history(&model)
        , recording(&history)
        , blocks(&grid, &history)
    {
        load(model);
        grid.setModel(&recording);
        grid.show();
    }

    void select(int top, int left, int bottom, int right)
    {
        selectBlock(grid, top, left, bottom, right);
    }
    // Reads the model itself and not the grid, so a row comes back as five cells: section, key,
    // en, de and fr.
    QList<Cell> row(int row) const
    {
        QList<Cell> cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells.append(modelCell(&model, row, column));
        return cells;
    }

    // Members are built in this order and destroyed in reverse. Each layer takes a pointer to one
    // declared before it, so moving the model down or blocks up would hand out pointers to objects
    // not built yet.
    TableModel model;
    EditHistory history;
    RecordingProxyModel recording;
    QTableView grid;
    BlockSelection blocks;
};

} // namespace

class tst_BlockSelection : public QObject
{
    Q_OBJECT

private slots:
    void shiftArrowsSelectARectangle();
    void areaIsTheCurrentCellWithoutASelection();
    void clearEmptiesTextsOfLanguageCellsOnly_data();
    void clearEmptiesTextsOfLanguageCellsOnly();
    void clearingIsOneStepOfUndo();
};

void tst_BlockSelection::shiftArrowsSelectARectangle()
{
    BlockGrid g;
    g.grid.setFocus();
    g.grid.setCurrentIndex(g.recording.index(1, En));
    QTest::keyClick(&g.grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&g.grid, Qt::Key_Down, Qt::ShiftModifier);
    // From row 1, two steps down reach row 3 and one step right reaches De: 3 rows by 2 columns
    // make the 6 indexes checked below.
    QTest::keyClick(&g.grid, Qt::Key_Right, Qt::ShiftModifier);
    const CellArea area = g.blocks.area();
    QCOMPARE(QList<int>({ area.top, area.left, area.bottom, area.right }),
        QList<int>({ 1, En, 3, De }));
    QCOMPARE(g.grid.selectionModel()->selectedIndexes().size(), 6);
}

void tst_BlockSelection::areaIsTheCurrentCellWithoutASelection()
{
    BlockGrid g;
    // Clear moves the current cell without selecting it, so area() finds no selection and has to
    // fall back to that single cell.
    g.grid.selectionModel()->setCurrentIndex(g.recording.index(2, Fr), QItemSelectionModel::Clear);
    const CellArea area = g.blocks.area();
    QCOMPARE(QList<int>({ area.top, area.left, area.bottom, area.right }),
        QList<int>({ 2, Fr, 2, Fr }));
}

void tst_BlockSelection::clearEmptiesTextsOfLanguageCellsOnly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("left");
    QTest::addColumn<QList<Cell>>("expected");
    QTest::addColumn<int>("changed");

    // Five cells are selected, but the two names are kept and fr is absent, so only en and de
    // count as changed.
    QTest::newRow("a block over the names clears only its language cells")
        << 1 << int(Section) << QList<Cell> { "Menu", "exit", "", "", Absent } << 2;
    // de loses its text; fr is empty already and does not count, hence 1.
    QTest::newRow("an absent cell stays absent, an empty one empty")
        << 3 << int(De) << QList<Cell> { "Dialog", "title", "Settings", "", "" } << 1;
}

void tst_BlockSelection::clearEmptiesTextsOfLanguageCellsOnly()
{
    QFETCH(int, row);
    QFETCH(int, left);
    QFETCH(QList<Cell>, expected);
    QFETCH(int, changed);
    BlockGrid g;
    g.select(row, left, row, Fr);
    QCOMPARE(g.blocks.clearTexts(), changed);
    QCOMPARE(g.row(row), expected);
}

void tst_BlockSelection::clearingIsOneStepOfUndo()
{
    BlockGrid g;
    const QList<QList<Cell>> before { g.row(0), g.row(1), g.row(2) };
    g.select(0, En, 2, Fr);
    // Three rows by three languages are nine cells. fr of "exit" is absent and is skipped, which
    // leaves 8.
    QCOMPARE(g.blocks.clearTexts(), 8);
    QCOMPARE(g.row(2), (QList<Cell> { "Menu", "files", "", "", "" }));
    // Eight changed cells must share one step, so that a single undo brings back the three rows.
    QCOMPARE(g.history.undoStack()->count(), 1);
    g.history.undoStack()->undo();
    QCOMPARE((QList<QList<Cell>> { g.row(0), g.row(1), g.row(2) }), before);
}

QTEST_MAIN(tst_BlockSelection)
#include "tst_blockselection.moc"
