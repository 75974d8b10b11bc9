/*
 * Drives the application's window with keys and resizes and checks that the row panel and the grid
 * agree on the current cell. PanelWindow adds a height at which the panel shows and a helper that
 * types into the panel's editor. The tests move the cursor with goTo or the arrow keys, edit on
 * one side, then compare the panel's labels and editor, the stored cell and the undo stack. The
 * cursor has to be on a cell before the panel is typed into, because the editor works on the
 * current cell.
 */
#include "workflow_window.h"

#include <edit_history.h>
#include <panel_editor.h>
#include <row_panel.h>

#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QUndoStack>

namespace {

// The workflow window made as tall as a laptop screen, so that the row panel shows.
struct PanelWindow : WorkflowWindow
{
    PanelWindow()
    {
        form.resize(1280, 800);
        // Lets the event loop run once, so that what the resize has queued is handled before a
        // test looks at the panel.
        QTest::qWait(0);
    }
    RowPanel *panel() const { return form.rowPanel(); }
    PanelEditor *panelEditor() const { return panel()->editor(); }
    // Types into the panel's editor over its text, then presses Return.
    void typeInPanel(const QString &key, int column, const QString &text)
    {
        goTo(key, column);
        panelEditor()->setFocus();
        // Selecting and deleting comes first because keyClicks sends no key for an empty text.
        // With "" the Delete alone empties the cell, and Return commits that.
        panelEditor()->selectAll();
        QTest::keyClick(panelEditor(), Qt::Key_Delete);
        QTest::keyClicks(panelEditor(), text);
        QTest::keyClick(panelEditor(), Qt::Key_Return);
    }
};

} // namespace

class TestRowPanel : public QObject
{
    Q_OBJECT

private slots:
    void panelShowsWhenTheWindowIsTallerThanTheDesign();
    void editingInThePanelEqualsEditingTheCell_data();
    void editingInThePanelEqualsEditingTheCell();
    void panelFollowsTheCursorWithTheReferenceAndFindings();
    void hiddenPanelCatchesUpWhenShown();
    void typingUpdatesBackgroundAndFindingsBeforeTheCommit();
    void ctrlEnterInThePanelCommitsAndGoesToTheNextUnfinishedCell();
    void pastedLineBreaksBecomeSpaces();
    void f2OpensAWrappedEditorOnALongTextWhileThePanelIsHidden_data();
    void f2OpensAWrappedEditorOnALongTextWhileThePanelIsHidden();
};

void TestRowPanel::panelShowsWhenTheWindowIsTallerThanTheDesign()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    // A height only 20 above the design's still leaves the panel hidden, while 800 below shows it.
    window.form.resize(1400, TVerbatrixForm::ClientSize.height() + 20);
    QVERIFY(window.form.rowPanel()->isHidden());

    window.form.resize(1280, 800);
    QVERIFY(window.form.rowPanel()->isVisible());
    const QRect panel = window.form.rowPanel()->geometry();
    const QRect grid = window.grid()->geometry();
    // The panel has to fit strictly between the list box and the grid, overlapping neither.
    QVERIFY(panel.top() > window.form.ListBox1->geometry().bottom());
    QVERIFY(panel.bottom() < grid.top());
    // The design's controls keep their sizes: the grid stays 234 high at the bottom.
    QCOMPARE(grid.height(), 234);
    QCOMPARE(window.form.ListBox1->height(), 89);
}

void TestRowPanel::editingInThePanelEqualsEditingTheCell_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // A Cell can be absent, Cell(), or hold an empty text, Cell(""). The second and third rows
    // differ in just that: emptying a cell that had a text stores Cell(""), while leaving an
    // absent one empty stores nothing.
    QTest::addColumn<Cell>("stored");

    QTest::newRow("a translation lands in the cell") << "Exit" << int(De) << "Beenden" << Cell("Beenden");
    QTest::newRow("an absent cell left empty stays absent") << "Cancel" << int(De) << "" << Cell();
    QTest::newRow("a text emptied is an empty text") << "Open" << int(De) << "" << Cell("");
    QTest::newRow("a key edited renames the row") << "Open" << int(Key) << "Opened" << Cell("Opened");
    QTest::newRow("the reference edited changes the reference") << "Title" << int(En) << "Options"
                                                                 << Cell("Options");
}

// Makes the same edit in two windows, once in the grid and once in the panel, and expects the same
// cell, modified flag and step count from both. Undoing in each then has to bring back the first
// value.
void TestRowPanel::editingInThePanelEqualsEditingTheCell()
{
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(Cell, stored);
    PanelWindow inGrid;
    QVERIFY(inGrid.isReady());
    // Row number and old value are read before the edit, because renaming Open to Opened would
    // leave no row to find under the old key.
    const int row = inGrid.rowOf(key);
    const Cell before = inGrid.stored(key, column);
    QVERIFY(inGrid.type(inGrid.cell(key, column), text));

    PanelWindow inPanel;
    QVERIFY(inPanel.isReady());
    inPanel.typeInPanel(key, column, text);

    for (PanelWindow *window : { &inGrid, &inPanel }) {
        QCOMPARE(window->form.kbmMemTable1.cell(row, column), stored);
        QCOMPARE(window->form.isWindowModified(), stored != before);
        // An edit that changes nothing leaves no step: for Cancel both stored and before are
        // Cell(), so the count is 0 and the window stays unmodified. The other data rows give 1.
        QCOMPARE(window->form.history()->undoStack()->count(), stored != before ? 1 : 0);
    }
    // The editor shows an absent cell as empty text, so the two kinds of empty look alike here and
    // only the table tells them apart.
    QCOMPARE(inPanel.panelEditor()->text(), stored.value_or(QString()));

    // Undo, from the grid or from the panel's editor once its typing is committed.
    QTest::keyClick(inPanel.panelEditor(), Qt::Key_Z, Qt::ControlModifier);
    // inPanel was opened later, so inGrid is brought up again before it gets its key press.
    QVERIFY(inGrid.show());
    inGrid.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(inGrid.form.kbmMemTable1.cell(row, column), before);
    QCOMPARE(inPanel.form.kbmMemTable1.cell(row, column), before);
    QCOMPARE(inPanel.panelEditor()->text(), before.value_or(QString()));
}

void TestRowPanel::panelFollowsTheCursorWithTheReferenceAndFindings()
{
    PanelWindow window;
    QVERIFY(window.isReady());
    window.goTo("Files", De);
    QCOMPARE(window.panel()->namesLabel()->text(), QStringLiteral("[Menu] Files"));
    QCOMPARE(window.panel()->referenceView()->toPlainText(), QStringLiteral("%1 files"));
    QCOMPARE(window.panelEditor()->text(), QStringLiteral("Dateien"));
    // The reference has %1 and "Dateien" does not, which gives the placeholders finding. Only the
    // start of the text is compared, and the whole of it is printed on failure.
    QVERIFY2(window.panel()->findingsLabel()->text().startsWith("placeholders: "),
        qPrintable(window.panel()->findingsLabel()->text()));

    window.press(Qt::Key_Down);
    QCOMPARE(window.panel()->namesLabel()->text(), QStringLiteral("[Dialog] Title"));
    QCOMPARE(window.panel()->findingsLabel()->text(), QStringLiteral("No findings"));
    // Cancel has no German text yet, so its finding is a missing translation.
    window.press(Qt::Key_Down);
    QVERIFY(window.panel()->findingsLabel()->text().startsWith("missing: "));

    // An edit in the grid shows in the panel at once.
    QVERIFY(window.type(window.cell("Cancel", De), QStringLiteral("Abbrechen")));
    QCOMPARE(window.panelEditor()->text(), QStringLiteral("Abbrechen"));
}

// Hidden (a window of the design's size), the panel does not follow each move of the cursor;
// shown again, it shows the cell the cursor is on, as that cell now is.
void TestRowPanel::hiddenPanelCatchesUpWhenShown()
{
    PanelWindow window;
    QVERIFY(window.isReady());
    window.goTo("Files", De);
    window.form.resize(1400, TVerbatrixForm::ClientSize.height() + 20);
    QVERIFY(window.panel()->isHidden());

    // Two moves, from Files over Title to Cancel, and an edit all happen while the panel is
    // hidden. On showing, it therefore has to pick up a new cell and that cell's new text.
    window.press(Qt::Key_Down);
    window.press(Qt::Key_Down);
    QVERIFY(window.type(window.cell("Cancel", De), QStringLiteral("Abbrechen")));
    // Makes sure that the cursor is still on the edited cell, since the checks below rely on it.
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(window.cell("Cancel", De)));
    window.form.resize(1280, 800);
    QVERIFY(window.panel()->isVisible());
    QCOMPARE(window.panel()->namesLabel()->text(), QStringLiteral("[Dialog] Cancel"));
    QCOMPARE(window.panel()->referenceView()->toPlainText(), QStringLiteral("Cancel"));
    QCOMPARE(window.panelEditor()->text(), QStringLiteral("Abbrechen"));
    // Before the edit this cell had the missing finding, so the findings have to be worked out
    // anew as well.
    QCOMPARE(window.panel()->findingsLabel()->text(), QStringLiteral("No findings"));

    // Shown, it follows each move again.
    window.press(Qt::Key_Up);
    QCOMPARE(window.panel()->namesLabel()->text(), QStringLiteral("[Dialog] Title"));
}

void TestRowPanel::typingUpdatesBackgroundAndFindingsBeforeTheCommit()
{
    PanelWindow window;
    QVERIFY(window.isReady());
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    window.goTo("Cancel", De);
    // The colour of the cell while it has no text. It has to change with the typing below, before
    // anything is stored.
    QCOMPARE(window.panel()->editorBackground(), skyBlue);

    window.panelEditor()->setFocus();
    // The typed text equals the reference "Cancel", so it counts as unchanged. One more key makes
    // it "Cancel!", whose ending differs from the reference, and the finding turns into
    // punctuation.
    QTest::keyClicks(window.panelEditor(), "Cancel");
    QCOMPARE(window.panel()->editorBackground(), moneyGreen);
    QVERIFY(window.panel()->findingsLabel()->text().startsWith("unchanged: "));
    QTest::keyClicks(window.panelEditor(), "!");
    QVERIFY2(window.panel()->findingsLabel()->text().startsWith("punctuation: "),
        qPrintable(window.panel()->findingsLabel()->text()));
    // Return was not pressed, so the table still has no text here although background and findings
    // have already followed the typing.
    QCOMPARE(window.stored("Cancel", De), Cell());
}

void TestRowPanel::ctrlEnterInThePanelCommitsAndGoesToTheNextUnfinishedCell()
{
    PanelWindow window;
    QVERIFY(window.isReady());
    window.goTo("Exit", De);
    window.panelEditor()->setFocus();
    window.panelEditor()->selectAll();
    QTest::keyClicks(window.panelEditor(), "Beenden");
    QTest::keyClick(window.panelEditor(), Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(window.stored("Exit", De), Cell("Beenden"));
    // The row has been posted, not just left with its new text.
    QCOMPARE(window.model()->editedRow(), -1);
    // Files already has a text, but its missing %1 is a finding, and the cursor stops there.
    QCOMPARE(window.currentKey(), QStringLiteral("Files"));
    QCOMPARE(window.panelEditor()->text(), QStringLiteral("Dateien"));
    // The focus stays in the panel, so the next text can be typed without a click.
    QVERIFY(window.panelEditor()->hasFocus());
}

void TestRowPanel::pastedLineBreaksBecomeSpaces()
{
    PanelWindow window;
    QVERIFY(window.isReady());
    window.goTo("Title", De);
    // Holds both kinds of line break. "\r\n" has to become one space, not two, which gives "Ein
    // stel lungen".
    QApplication::clipboard()->setText(QStringLiteral("Ein\r\nstel\nlungen"));
    window.panelEditor()->setFocus();
    window.panelEditor()->selectAll();
    QTest::keyClick(window.panelEditor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(window.panelEditor(), Qt::Key_Return);
    QCOMPARE(window.stored("Title", De), Cell("Ein stel lungen"));
}

void TestRowPanel::f2OpensAWrappedEditorOnALongTextWhileThePanelIsHidden_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("longText");
    QTest::addColumn<bool>("wrapped");

    // At this height the panel is hidden, at 800 it is shown. The wrapped editor needs both a
    // hidden panel and a long text, and the last two rows each take away one of these.
    const int design = TVerbatrixForm::ClientSize.height() + 20;
    QTest::newRow("at the design's size, a long text: wrapped") << design << true << true;
    QTest::newRow("at the design's size, a short text: one line") << design << false << false;
    QTest::newRow("with the panel shown, a long text: one line") << 800 << true << false;
}

void TestRowPanel::f2OpensAWrappedEditorOnALongTextWhileThePanelIsHidden()
{
    QFETCH(int, height);
    QFETCH(bool, longText);
    QFETCH(bool, wrapped);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.form.resize(1400, height);
    const QString text = longText
        ? QStringLiteral("Die Einstellungen werden erst nach einem Neustart des Programms "
                         "wirksam; ungespeicherte Änderungen gehen dabei nicht verloren.")
        : QStringLiteral("Optionen");
    window.model()->setData(window.cell("Title", De), text);
    // Ends the edit of the row, so that F2 starts from a stored text and not from a row still
    // being edited.
    window.model()->post();

    window.goTo("Title", De);
    window.press(Qt::Key_F2);
    // F2 gives the focus to the editor it opens. The cast then tells the kinds apart: it yields a
    // pointer for the wrapped editor and null for a one-line one.
    QWidget *editor = QApplication::focusWidget();
    auto *wrappedEditor = qobject_cast<QPlainTextEdit *>(editor);
    QCOMPARE(wrappedEditor != nullptr, wrapped);
    if (!wrapped)
        return;
    QCOMPARE(wrappedEditor->toPlainText(), text);
    // More than three grid rows high, so the editor reaches well beyond its own cell.
    QVERIFY(wrappedEditor->height() > 3 * window.rectOf("Title", De).height());
    // Moving the cursor also clears any selection, which the insertion would otherwise replace.
    wrappedEditor->moveCursor(QTextCursor::End);
    wrappedEditor->insertPlainText(QStringLiteral("\nDanke."));
    // Return commits here instead of adding a line, and the inserted line break is stored as a
    // space.
    QTest::keyClick(wrappedEditor, Qt::Key_Return);
    // Retries while events are processed, since the editor need not have closed when the key press
    // returns.
    QTRY_VERIFY(!window.grid()->isEditing());
    QCOMPARE(window.stored("Title", De), Cell(text + QStringLiteral(" Danke.")));
}

QTEST_MAIN(TestRowPanel)
#include "tst_rowpanel.moc"
