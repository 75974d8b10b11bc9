/*
 * Tests copying and pasting blocks of cells between a grid and the clipboard. ClipboardGrid stacks
 * history, recording proxy and filter proxy over the sample, so selections are made in rows of the
 * view while results are checked in rows of the table. Some tests go through the application's
 * clipboard, which outlives each test and is therefore filled before it is read; others hand
 * paste() a block directly to reach one rule at a time.
 */
#include "workflow_fixture.h"

#include <cell_clipboard.h>
#include <edit_history.h>
#include <recording_proxy_model.h>
#include <reference_setting.h>
#include <translation_filter_proxy.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

using namespace WorkflowFixture;

namespace {

// A grid over the history and the filter, as the window stacks them.
class ClipboardGrid
{
public:
    ClipboardGrid()
        : history(&model)
        , recording(&history)
        , proxy(&reference)
        , clipboard(&grid, &history)
    {
        load(model);
        proxy.setSourceModel(&recording);
        grid.setModel(&proxy);
        grid.show();
    }

    void select(int top, int left, int bottom, int right)
    {
        selectBlock(grid, top, left, bottom, right);
    }

    // Each layer points to one declared above it, so this order must hold for both construction
    // and destruction.
    TableModel model;
    EditHistory history;
    RecordingProxyModel recording;
    ReferenceSetting reference;
    TranslationFilterProxy proxy;
    QTableView grid;
    CellClipboard clipboard;
};

} // namespace

class tst_CellClipboard : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheSelectedRectangle();
    void pastesASpreadsheetBlock();
    void pasteIsClippedAtTheEdges();
    void aSingleValueFillsTheSelection();
    void emptyFieldsFromOutsideLeaveAbsentCellsAbsent();
    void copyAndPasteInTheGridIsExact();
    void pasteFillsTheRowsInView();
};

void tst_CellClipboard::copiesTheSelectedRectangle()
{
    ClipboardGrid g;
    g.select(0, De, 1, Fr);
    // The block keeps fr of "exit" absent, while the text below can only show an empty field after
    // the tab.
    QCOMPARE(
        g.clipboard.selectedBlock(), CellBlock({ { "Ö&ffnen", "&Ouvrir" }, { "Exit", Absent } }));
    g.clipboard.copy(QApplication::clipboard());
    QCOMPARE(QApplication::clipboard()->text(), QString("Ö&ffnen\t&Ouvrir\nExit\t\n"));
}

void tst_CellClipboard::pastesASpreadsheetBlock()
{
    ClipboardGrid g;
    g.select(1, De, 1, De);
    // setText puts plain text alone on the clipboard, so paste() has to parse it. The last line
    // break must not add a third row, which would empty de of "title".
    QApplication::clipboard()->setText("Beenden\tQuitter\r\n%1 Dateien\t%1 fichiers\r\n");
    const CellClipboard::PasteResult result = g.clipboard.paste(QApplication::clipboard());
    QCOMPARE(result.cellsChanged, 3); // fr of "files" already held that text
    QVERIFY(!result.clipped);
    // The table's values hold the languages only, so index 0 is en, 1 is de and 2 is fr, without
    // the two name columns.
    QCOMPARE(g.model.table().values(1), QList<Cell>({ "Exit", "Beenden", "Quitter" }));
    QCOMPARE(
        g.model.table().values(2), QList<Cell>({ "%1 files", "%1 Dateien", "%1 fichiers" }));
    // Both rows were pasted in one step, so one undo restores them together.
    QCOMPARE(g.history.undoStack()->count(), 1);
    g.history.undoStack()->undo();
    QCOMPARE(g.model.table().values(1), rows().at(1).values);
    QCOMPARE(g.model.table().values(2), rows().at(2).values);
}

void tst_CellClipboard::pasteIsClippedAtTheEdges()
{
    ClipboardGrid g;
    // The last row and last column: of the three values only "x" has a cell to land in. The others
    // are dropped and reported through clipped, and no row is added.
    g.select(6, Fr, 6, Fr);
    const CellClipboard::PasteResult result
        = g.clipboard.paste(CellBlock { { "x", "y" }, { "z" } }, false);
    QCOMPARE(result.cellsChanged, 1);
    QVERIFY(result.clipped);
    QCOMPARE(g.model.table().value(6, 2), Cell("x"));
    QCOMPARE(g.model.rowCount(), int(rows().size()));
}

void tst_CellClipboard::aSingleValueFillsTheSelection()
{
    ClipboardGrid g;
    // A block of one value is repeated over the three selected rows; row 3, just below, must keep
    // its empty text.
    g.select(0, Fr, 2, Fr);
    g.clipboard.paste(CellBlock { { "?" } }, false);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(g.model.table().value(row, 2), Cell("?"));
    QCOMPARE(g.model.table().value(3, 2), Cell(""));
}

void tst_CellClipboard::emptyFieldsFromOutsideLeaveAbsentCellsAbsent()
{
    ClipboardGrid g;
    g.select(0, Fr, 0, Fr);
    // fr of "open" has a text, of "exit" none.
    g.clipboard.paste(CellBlock { { "" }, { "" } }, false);
    // With false as the second argument an empty field empties a cell that has a text, but does
    // not turn an absent cell into an empty one.
    QCOMPARE(g.model.table().value(0, 2), Cell(""));
    QCOMPARE(g.model.table().value(1, 2), Absent);
}

void tst_CellClipboard::copyAndPasteInTheGridIsExact()
{
    ClipboardGrid g;
    g.select(5, En, 5, Fr); // extra: absent, "Extra", absent
    g.clipboard.copy(QApplication::clipboard());
    g.select(3, En, 3, En); // title: "Settings", "Einstellungen", ""
    g.clipboard.paste(QApplication::clipboard());
    // The clipboard still carries the grid's own format, so absent cells overwrite texts here,
    // unlike empty fields from outside.
    QCOMPARE(g.model.table().values(3), QList<Cell>({ Absent, "Extra", Absent }));
}

void tst_CellClipboard::pasteFillsTheRowsInView()
{
    ClipboardGrid g;
    g.proxy.setNeedsWorkOnly(true);
    // "open" is filtered out, so view row 0 is table row 1. Pasting by view row must fill "exit"
    // and "files", not the hidden row above them.
    QCOMPARE(keysOf(g.proxy), QStringList({ "exit", "files", "title", "extra" }));
    g.select(0, Fr, 0, Fr);
    g.clipboard.paste(CellBlock { { "Quitter" }, { "%1 fichier(s)" } }, false);
    QCOMPARE(g.model.table().value(1, 2), Cell("Quitter"));
    QCOMPARE(g.model.table().value(2, 2), Cell("%1 fichier(s)"));
    QCOMPARE(g.model.table().value(3, 2), Cell(""));
}

QTEST_MAIN(tst_CellClipboard)
#include "tst_cellclipboard.moc"
