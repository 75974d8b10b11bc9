/*
 * Tests what keys and mouse drags do to a block of cells: copying, clearing, pasting, and dragging
 * out of a row that is being edited. The tests place the current cell, stretch the block with
 * Shift and the arrows or with the mouse, and read the result from the clipboard, the stored
 * cells, the messages or the undo stack.
 */
#include "workflow_window.h"

#include <edit_history.h>

#include <QClipboard>
#include <QUndoStack>

class TestGridBlocks : public QObject
{
    Q_OBJECT

private slots:
    void shiftArrowsSelectABlockThatCtrlCCopies();
    void deleteClearsTheBlockInOneUndoStep();
    void pasteGoesToTheBlocksTopLeftCell();
    void draggingIntoAnotherRowPostsTheRowFirst_data();
    void draggingIntoAnotherRowPostsTheRowFirst();
};

void TestGridBlocks::shiftArrowsSelectABlockThatCtrlCCopies()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Open", En);
    window.press(Qt::Key_Down, Qt::ShiftModifier);
    window.press(Qt::Key_Right, Qt::ShiftModifier);
    window.press(Qt::Key_C, Qt::ControlModifier);
    // Down and Right make a block of two rows by two languages. Tabs part the cells, and a line
    // end follows each row, the last one too.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Open\tÖffnen\nExit\tExit\n"));
}

void TestGridBlocks::deleteClearsTheBlockInOneUndoStep()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Exit", Key);
    window.press(Qt::Key_Down, Qt::ShiftModifier);
    window.press(Qt::Key_Right, Qt::ShiftModifier);
    window.press(Qt::Key_Right, Qt::ShiftModifier);
    window.press(Qt::Key_Right, Qt::ShiftModifier);

    window.press(Qt::Key_Delete);
    // The block starts in the key column, but Delete leaves the keys alone and empties only texts,
    // with no message.
    QCOMPARE(window.stored("Exit", Key), Cell("Exit"));
    QCOMPARE(window.stored("Exit", En), Cell(""));
    QCOMPARE(window.stored("Files", De), Cell(""));
    QCOMPARE(window.dialogs.messages.size(), 0);
    // Several cells in two rows were cleared as one step, so the single Ctrl+Z below brings them
    // all back.
    QCOMPARE(window.form.history()->undoStack()->count(), 1);

    window.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.stored("Exit", En), Cell("Exit"));
    QCOMPARE(window.stored("Files", En), Cell("%1 files"));
    QCOMPARE(window.stored("Files", De), Cell("Dateien"));
}

void TestGridBlocks::pasteGoesToTheBlocksTopLeftCell()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    // Two lines for a block of three rows: the paste starts at Exit and ends with the clipboard,
    // so Title keeps its text.
    QApplication::clipboard()->setText(QStringLiteral("Ende\nDatei\n"));
    window.goTo("Exit", De);
    window.press(Qt::Key_Down, Qt::ShiftModifier);
    window.press(Qt::Key_Down, Qt::ShiftModifier);
    window.press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.stored("Exit", De), Cell("Ende"));
    QCOMPARE(window.stored("Files", De), Cell("Datei"));
    QCOMPARE(window.stored("Title", De), Cell("Einstellungen"));
}

void TestGridBlocks::draggingIntoAnotherRowPostsTheRowFirst_data()
{
    QTest::addColumn<QString>("key"); // typed into the key of the first row
    QTest::addColumn<int>("selected"); // cells selected once the drag is done
    QTest::addColumn<QStringList>("messages");

    // Four cells are two rows by English and German. In the refused case only the cell where the
    // drag began stays selected.
    QTest::newRow("a row that can be posted is, and the block spans both rows")
        << "Opened" << 4 << QStringList();
    QTest::newRow("a row without a key stops the drag in its row")
        << "" << 1 << QStringList { "Field 'key' must have a value" };
}

void TestGridBlocks::draggingIntoAnotherRowPostsTheRowFirst()
{
    QFETCH(QString, key);
    QFETCH(int, selected);
    QFETCH(QStringList, messages);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.type(window.cell("Open", Key), key));
    // Typing leaves the row in editing, not yet posted. It is found by the key just typed, which
    // may be empty.
    QCOMPARE(window.model()->editedRow(), window.rowOf(key));

    QWidget *cells = window.grid()->viewport();
    const QPoint from = window.rectOf(key, En).center();
    const QPoint to = window.rectOf("Exit", De).center();
    QTest::mousePress(cells, Qt::LeftButton, {}, from);
    QTest::mouseMove(cells, to);
    QTest::mouseRelease(cells, Qt::LeftButton, {}, to);

    QCOMPARE(window.dialogs.messageTexts(), messages);
    QCOMPARE(window.grid()->selectionModel()->selectedIndexes().size(), selected);
    // -1 means that no row is being edited, so the row was posted. After a refusal the same row is
    // still in editing.
    QCOMPARE(window.model()->editedRow(), messages.isEmpty() ? -1 : window.rowOf(key));
}

QTEST_MAIN(TestGridBlocks)
#include "tst_gridblocks.moc"
