/*
 * Runs the daily work of a translator in a real window: filtering, editing, moving to unfinished
 * cells, changing the reference, undoing, pasting and saving. Each test builds a fresh window on
 * the same five rows, Open, Exit, Files, Title and Cancel, then sends keys or clicks and compares
 * the table, the view and the status. Rows are mostly looked up by key, because filtering and
 * saving change their positions. Answers to message boxes have to be queued before the action that
 * raises the box.
 */
#include "workflow_window.h"

#include <check_marks.h>
#include <edit_history.h>
#include <find_bar.h>
#include <progress_header_view.h>
#include <progress_tracker.h>
#include <reference_setting.h>
#include <shortcuts_dialog.h>
#include <translation_filter_proxy.h>

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolTip>
#include <QUndoStack>


class TestWorkflowInWindow : public QObject
{
    Q_OBJECT

private slots:
    void findFiltersAboveTheGridAndEscapeRestores();
    void editWhileFilteredLandsInItsRowAndIsSaved();
    void rowsAppendedWhileFilteredStayInView();
    void progressFollowsEdits();
    void nextUnfinishedCellInOrderWithWrapAround_data();
    void nextUnfinishedCellInOrderWithWrapAround();
    void ctrlBCopiesTheReferenceText();
    void useAsReferenceMovesTheGreenCellsAndMarks();
    void loadMakesTheFirstFileTheReferenceAgain();
    void undoAndRedoRestoreExactCells_data();
    void undoAndRedoRestoreExactCells();
    void undoFollowsTheRowsThroughSave();
    void deletedRowComesBackWithUndo();
    void pastedBlockIsOneStep();
    void f1ShowsTheShortcutsAndTheVersion();
};

void TestWorkflowInWindow::findFiltersAboveTheGridAndEscapeRestores()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    // The place of the grid before the bar opens is the baseline for the checks below and for the
    // full restore after Escape.
    const QRect gridPlace = window.grid()->geometry();
    window.goTo("Open", De);

    window.press(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(window.form.findBar()->findEdit()->hasFocus());
    // Neither Title nor Cancel has "dialog" in its key; they match through their section,
    // [Dialog].
    QTest::keyClicks(window.form.findBar()->findEdit(), "dialog");

    QCOMPARE(window.keysInView(), (QStringList { "Title", "Cancel" }));
    // The bar takes the top of the grid's place; the controls above stay where they are.
    const QRect bar = window.form.findBar()->geometry();
    QCOMPARE(bar.top(), gridPlace.top());
    // QRect::bottom() is the last line inside the rectangle, so a bar from 100 with height 30 ends
    // at 129 and the grid has to start at 130.
    QCOMPARE(window.grid()->geometry().top(), bar.bottom() + 1);
    QCOMPARE(window.grid()->geometry().bottom(), gridPlace.bottom());
    QVERIFY(window.form.statusBar()->geometry().top() > gridPlace.bottom());

    window.press(Qt::Key_Escape);
    QCOMPARE(window.keysInView().size(), 5);
    QVERIFY(window.form.findBar()->isHidden());
    QCOMPARE(window.grid()->geometry(), gridPlace);
    // Focus can change a little after the key press, hence the retrying check.
    QTRY_VERIFY(window.grid()->hasFocus());
}

void TestWorkflowInWindow::editWhileFilteredLandsInItsRowAndIsSaved()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.findByKeys("dialog");
    QCOMPARE(window.keysInView(), (QStringList { "Title", "Cancel" }));

    // The second row in view is the fifth of the table.
    QVERIFY(window.type(window.gridIndex(window.cell("Cancel", De)), QStringLiteral("Abbrechen")));
    // Leaving the row posts it, which the edited row of -1 confirms.
    QTest::keyClick(window.grid(), Qt::Key_Up);

    QCOMPARE(window.stored("Cancel", De), Cell("Abbrechen"));
    QCOMPARE(window.stored("Exit", De), Cell("Exit"));
    QCOMPARE(window.stored("Files", De), Cell("Dateien"));
    QCOMPARE(window.model()->editedRow(), -1);
    QVERIFY(window.form.isWindowModified());

    QTest::keySequence(window.grid(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(window.dialogs.messages.size(), 0);
    // Reads the file back from disk, so the check covers what was written and not just the table
    // in memory.
    QVERIFY(readLanguageFile(window.path("German.lng")).contains("Cancel=Abbrechen"));
    QVERIFY(!readLanguageFile(window.path("German.lng")).contains("Exit=Abbrechen"));
    // Still filtered: the last row in view is current.
    QCOMPARE(window.keysInView(), (QStringList { "Cancel", "Title" }));
    QCOMPARE(window.currentKey(), QStringLiteral("Title"));
}

void TestWorkflowInWindow::rowsAppendedWhileFilteredStayInView()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.findByKeys("dialog");
    QVERIFY(window.type(window.cell("Cancel", De), QStringLiteral("Abbrechen")));

    // Cancel is the last row in view, so moving down from it appends a row. That row has no
    // section that could match "dialog", yet it has to stay in view to be typed into.
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.form.kbmMemTable1.rowCount(), 6);
    QCOMPARE(window.keysInView(), (QStringList { "Title", "Cancel", "" }));
    QCOMPARE(window.grid()->currentIndex().row(), 2);
    QVERIFY(
        window.grid()->model()->headerData(2, Qt::Vertical, TranslationModel::NewRowRole).toBool());

    // Left unchanged, the new row goes, and so does its step: undo takes back the edit.
    QTest::keyClick(window.grid(), Qt::Key_Up);
    QCOMPARE(window.form.kbmMemTable1.rowCount(), 5);
    // The one step left is the typed Abbrechen; a step for the discarded row would make the next
    // undo appear to do nothing.
    QCOMPARE(window.form.history()->undoStack()->count(), 1);
    window.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.stored("Cancel", De), Cell());

    // Typed into, it lands in the table's new last row.
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.grid()->currentIndex().row(), 2);
    // The new row has no key to look it up by, so its index is built from its position in view.
    QVERIFY(window.type(window.grid()->model()->index(2, Key), QStringLiteral("Help")));
    QTest::keyClick(window.grid(), Qt::Key_Up);
    QCOMPARE(window.dialogs.messages.size(), 0);
    // Row 2 in view is row 5 of the table, behind the five rows of the fixture.
    QCOMPARE(window.form.kbmMemTable1.row(5).key, QStringLiteral("Help"));
    QCOMPARE(window.model()->editedRow(), -1);
}

void TestWorkflowInWindow::progressFollowsEdits()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Cancel", De);
    const QString title = window.model()->headerData(De, Qt::Horizontal).toString();
    QVERIFY2(window.status().startsWith(title + ": "), qPrintable(window.status()));
    // Cancel, without a German cell, is the missing one; Exit, with the same text as the
    // reference, is the unchanged one.
    QVERIFY2(window.status().contains("1 missing"), qPrintable(window.status()));
    QVERIFY(window.status().contains("1 unchanged"));

    // The bar along the bottom of the title: its green part grows with a translation.
    QHeaderView *titles = window.grid()->horizontalHeader();
    // Paints the titles into an image and counts the pixels in the "done" colour along the middle
    // line of the bar. The image is grabbed anew on each call, so calls before and after an edit
    // can be compared. The section's position is asked from the header, which allows for
    // scrolling, and the loop includes bar.right(), the last column inside the rectangle.
    const auto greenPixels = [&] {
        const QImage image = titles->viewport()->grab().toImage();
        const QRect section(
            titles->sectionViewportPosition(De), 0, titles->sectionSize(De), titles->height());
        const QRect bar = ProgressHeaderView::barRect(section);
        int count = 0;
        for (int x = bar.left(); x <= bar.right(); ++x)
            count += image.pixelColor(x, bar.center().y()) == ProgressHeaderView::doneColor();
        return count;
    };
    const int greenBefore = greenPixels();
    // Shows that the colour is found at all; with a count of zero here the later comparison would
    // prove little.
    QVERIFY(greenBefore > 0);

    QVERIFY(window.type(window.cell("Cancel", De), QStringLiteral("Abbrechen")));
    QVERIFY2(window.status().contains("0 missing"), qPrintable(window.status()));
    QVERIFY(greenPixels() > greenBefore);

    // The title's tooltip gives the counts.
    const QPoint at(titles->sectionViewportPosition(De) + 10, titles->height() / 2);
    // The event is sent straight to the viewport, so the test needs neither the real mouse pointer
    // nor the hover delay. The point is in viewport coordinates, ten pixels into the German title.
    QHelpEvent help(QEvent::ToolTip, at, titles->viewport()->mapToGlobal(at));
    QApplication::sendEvent(titles->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), window.form.progress()->toolTip(De));
    QVERIFY(QToolTip::text().contains("Missing: 0"));
    // Takes the tooltip down so that it does not stay open over the steps that follow.
    QToolTip::hideText();

    // A reference column has nothing to be compared with, so its status gives the number of keys
    // instead of missing and unchanged texts.
    window.goTo("Cancel", En);
    QVERIFY2(window.status().endsWith(": reference, 5 keys"), qPrintable(window.status()));
}

void TestWorkflowInWindow::nextUnfinishedCellInOrderWithWrapAround_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("visited");

    // The unfinished German cells are Exit (row 1), Files (row 2) and Cancel (row 4). Down from
    // Open (row 0) they come as 1, 2, 4 and then 1 again.
    QTest::newRow("Ctrl+Enter goes down the unfinished cells and wraps to the top")
        << "Open" << false << QStringList { "Exit", "Files", "Cancel", "Exit" };
    // Up from Title (row 3) come rows 2 and 1, then the wrap to row 4. The next step skips Title,
    // which is finished, and reaches row 2 again.
    QTest::newRow("Ctrl+Shift+Enter goes up and wraps to the bottom")
        << "Title" << true << QStringList { "Files", "Exit", "Cancel", "Files" };
}

void TestWorkflowInWindow::nextUnfinishedCellInOrderWithWrapAround()
{
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QStringList, visited);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo(from, De);
    const Qt::KeyboardModifiers modifiers
        = backwards ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;

    QStringList keys;
    for (int step = 0; step < visited.size(); ++step) {
        window.press(Qt::Key_Return, modifiers);
        keys << window.currentKey();
        // Checked at each step, because the search has to stay in the column it began in, also
        // when it wraps.
        QCOMPARE(window.grid()->currentIndex().column(), int(De));
    }
    QCOMPARE(keys, visited);
}

void TestWorkflowInWindow::ctrlBCopiesTheReferenceText()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Cancel", De);

    window.press(Qt::Key_B, Qt::ControlModifier);

    QCOMPARE(window.stored("Cancel", De), Cell("Cancel"));
    // Moves off the row first, so that the colour is read from a cell that is no longer current.
    window.goTo("Open", De);
    // Green marks a text equal to the reference, and a copied reference text is just that.
    QCOMPARE(window.backgroundOf("Cancel", De), moneyGreen);
    QVERIFY(window.form.isWindowModified());
}

void TestWorkflowInWindow::useAsReferenceMovesTheGreenCellsAndMarks()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    const QColor base = window.grid()->palette().color(QPalette::Base);
    window.goTo("Title", De);
    // Exit reads the same in both languages, so the colour shows which column is being compared:
    // the reference itself keeps the base colour. The mark on Files moves between the columns in
    // the same way.
    QCOMPARE(window.backgroundOf("Exit", De), moneyGreen);
    QCOMPARE(window.backgroundOf("Exit", En), base);
    QVERIFY(window.isMarked("Files", De));
    QVERIFY(!window.isMarked("Files", En));

    window.press(Qt::Key_R, Qt::ControlModifier);

    QCOMPARE(window.form.reference()->referenceColumn(), int(De));
    // German has four keys against the five of English, as Cancel has no German cell.
    QVERIFY(window.status().endsWith(": reference, 4 keys"));
    QCOMPARE(window.backgroundOf("Exit", En), moneyGreen);
    QCOMPARE(window.backgroundOf("Exit", De), base);
    QVERIFY(window.isMarked("Files", En));
    QVERIFY(!window.isMarked("Files", De));

    // Colours go by the model's column, wherever the columns are dragged.
    QHeaderView *titles = window.grid()->horizontalHeader();
    // Moving a section changes only its visual position; the model's column number, which the
    // colour checks use, stays the same.
    titles->moveSection(titles->visualIndex(De), 0);
    QCOMPARE(window.backgroundOf("Exit", En), moneyGreen);
    QCOMPARE(window.backgroundOf("Exit", De), base);

    // A changed reference text changes the row's other cells at once.
    QVERIFY(window.type(window.cell("Open", De), QStringLiteral("Open")));
    QCOMPARE(window.backgroundOf("Open", En), moneyGreen);

    // Ctrl+R on the key column changes nothing.
    window.goTo("Title", Key);
    window.press(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(window.form.reference()->referenceColumn(), int(De));
}

void TestWorkflowInWindow::loadMakesTheFirstFileTheReferenceAgain()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Title", De);
    window.press(Qt::Key_R, Qt::ControlModifier);
    QVERIFY(window.type(window.cell("Title", De), QStringLiteral("Titel")));

    // The unsaved Titel raises a question during the click, so the answer must already be waiting.
    window.dialogs.messageAnswers << QMessageBox::Discard;
    QTest::mouseClick(window.form.Button2, Qt::LeftButton);

    QCOMPARE(window.form.reference()->referenceColumn(), int(En));
    // The load replaces the rows that the undo steps refer to, so no step may outlive it.
    QVERIFY(!window.form.history()->undoStack()->canUndo());
    QCOMPARE(window.backgroundOf("Exit", De), moneyGreen);
}

void TestWorkflowInWindow::undoAndRedoRestoreExactCells_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Cell>("before");

    // Cell() is an absent entry, which differs from an entry with an empty text. The first case
    // has to return to absent, and the second has to redo to an empty entry and not to an absent
    // one.
    QTest::newRow("a text typed into an absent cell: undo makes it absent again")
        << "Cancel"
        << "Abbrechen" << Cell();
    QTest::newRow("a text cleared: undo brings the text back, redo leaves it empty")
        << "Title"
        << "" << Cell("Einstellungen");
    QTest::newRow("a text changed: undo and redo swap the two texts")
        << "Open"
        << "Aufmachen" << Cell("Öffnen");
}

void TestWorkflowInWindow::undoAndRedoRestoreExactCells()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(Cell, before);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.type(window.cell(key, De), typed));
    QCOMPARE(window.stored(key, De), Cell(typed));

    window.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.stored(key, De), before);
    // Redo has two shortcuts, Ctrl+Shift+Z here and Ctrl+Y below. The undo between them gives the
    // second one something to redo.
    window.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.stored(key, De), Cell(typed));
    window.press(Qt::Key_Z, Qt::ControlModifier);
    window.press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.stored(key, De), Cell(typed));
}

void TestWorkflowInWindow::undoFollowsTheRowsThroughSave()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.type(window.cell("Open", De), QStringLiteral("Aufmachen")));
    const int rowBefore = window.rowOf("Open");

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);
    // Sorted, the rows are Cancel, Title, Exit, Files, Open, so Open goes from row 0 to row 4. An
    // undo that kept the old row number would write Öffnen into Cancel.
    QVERIFY(window.rowOf("Open") != rowBefore); // [Dialog] sorts before [Menu]
    QVERIFY(!window.form.isWindowModified());

    window.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.stored("Open", De), Cell("Öffnen"));
    QCOMPARE(window.stored("Title", De), Cell("Einstellungen"));
    // The file on disk holds Aufmachen, so taking the edit back after a save is itself an unsaved
    // change.
    QVERIFY(window.form.isWindowModified());
}

void TestWorkflowInWindow::deletedRowComesBackWithUndo()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.findByKeys("dialog");
    window.goTo("Cancel", En);
    // Deleting asks first, and the answer has to be queued before the key press.
    window.dialogs.messageAnswers << QMessageBox::Ok;

    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(window.dialogs.messageTexts(), QStringList { "Delete record?" });
    // A row number of -1 means that no row has this key.
    QCOMPARE(window.rowOf("Cancel"), -1);
    QCOMPARE(window.rowOf("Title"), 3);

    window.press(Qt::Key_Z, Qt::ControlModifier);
    // The row returns to its old place, not merely to the end of the filtered view, and its German
    // cell is absent again instead of empty.
    QCOMPARE(window.rowOf("Cancel"), 4);
    QCOMPARE(window.stored("Cancel", En), Cell("Cancel"));
    QCOMPARE(window.stored("Cancel", De), Cell());
    QCOMPARE(window.stored("Cancel", Section), Cell("Dialog"));
}

void TestWorkflowInWindow::pastedBlockIsOneStep()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    // Tabs part the columns and line ends part the rows. Pasted at the German column, the last of
    // the table, Auf and Ende fit, while Ouvrir and Quitter would need a column 4.
    QApplication::clipboard()->setText(QStringLiteral("Auf\tOuvrir\nEnde\tQuitter\n"));
    window.goTo("Open", De);

    window.press(Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(window.stored("Open", De), Cell("Auf"));
    QCOMPARE(window.stored("Exit", De), Cell("Ende"));
    // Past the last column the block is cut off.
    QCOMPARE(window.model()->columnCount(), 4);
    QCOMPARE(window.stored("Open", En), Cell("Open"));
    // A single undo has to restore both rows; one step per cell would leave one of them changed.
    window.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.stored("Open", De), Cell("Öffnen"));
    QCOMPARE(window.stored("Exit", De), Cell("Exit"));
}

void TestWorkflowInWindow::f1ShowsTheShortcutsAndTheVersion()
{
    // Set before the window is built, so that the dialog has a known version to show whenever it
    // reads it.
    QApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Open", De);

    window.press(Qt::Key_F1);

    auto *dialog = window.form.findChild<ShortcutsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // Not being modal, the dialog leaves the grid usable while the shortcuts are being read.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->versionLabel()->text(), QStringLiteral("Verbatrix 9.8.7"));
    // Compared with the form's own list, so the check keeps up when shortcuts are added.
    QCOMPARE(dialog->table()->rowCount(), TVerbatrixForm::shortcutEntries().size());
    QStringList keys;
    for (int row = 0; row < dialog->table()->rowCount(); ++row)
        keys << dialog->table()->item(row, 0)->text();
    for (const QKeySequence &sequence : { QKeySequence("Ctrl+S"), QKeySequence("Ctrl+F"),
             QKeySequence("Ctrl+Z"), QKeySequence("F1") })
        QVERIFY2(keys.contains(sequence.toString(QKeySequence::NativeText)),
            qPrintable(sequence.toString()));

    // A second F1 brings the same window forward.
    window.form.activateWindow();
    // The second F1 is meant for the form, so the form has to be the active window again before
    // the key is sent.
    QTRY_VERIFY(window.form.isActiveWindow());
    window.grid()->setFocus();
    window.press(Qt::Key_F1);
    QCOMPARE(window.form.findChildren<ShortcutsDialog *>().size(), 1);
}

QTEST_MAIN(TestWorkflowInWindow)
#include "tst_workflowinwindow.moc"
