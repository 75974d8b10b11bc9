/*
 * Checks that the failing checks of a language are shown alike everywhere in the window: as cell
 * marks, in the progress numbers, in the status line and in the row panel. Every test starts from
 * a fresh WorkflowWindow, in whose De column only "Files" is marked among the keys looked at.
 * Ctrl+E must land on that cell, and switching the placeholder check off from a title's menu must
 * clear the mark and bring the count to 0.
 */
#include "workflow_window.h"

#include <language_progress.h>
#include <progress_header_view.h>
#include <progress_tracker.h>
#include <reference_setting.h>

#include <QMenu>
#include <row_panel.h>

namespace {

// The action of a title's context menu under "submenu" named "name".
QAction *menuAction(QMenu *menu, const QString &submenu, const QString &name)
{
    // Entries without a submenu have a null menu() and are passed over. Texts must match exactly;
    // when nothing matches, the result is null, which a caller has to check before using it.
    for (QAction *entry : menu->actions()) {
        if (entry->menu() && entry->text() == submenu) {
            for (QAction *action : entry->menu()->actions()) {
                if (action->text() == name)
                    return action;
            }
        }
    }
    return nullptr;
}

} // namespace

class TestChecksInWindow : public QObject
{
    Q_OBJECT

private slots:
    void marksCountsAndTheCommandLinesStatsAgree();
    void ctrlEGoesToTheCellsFailingAChecks_data();
    void ctrlEGoesToTheCellsFailingAChecks();
    void titleMenuSwitchesAChecksOff_data();
    void titleMenuSwitchesAChecksOff();
};

void TestChecksInWindow::marksCountsAndTheCommandLinesStatsAgree()
{
    WorkflowWindow window;
    QVERIFY(window.isReady());
    int marked = 0;
    // isMarked() counts as 0 or 1 here, so the sum is the number of marked cells.
    for (const QString &key : { "Open", "Exit", "Files", "Title", "Cancel" })
        marked += window.isMarked(key, De);
    QCOMPARE(marked, 1); // Files; Cancel is missing, sky blue and counted as missing
    const LanguageProgress shown = window.form.progress()->progress(De);
    QCOMPARE(shown.failing, marked);
    // verbatrix-cli stats counts from the table the same way.
    QCOMPARE(languageProgress(window.form.kbmMemTable1, 0, 1), shown);
    // The status is read with a cell of the De column current, so that its numbers are that
    // column's.
    window.goTo("Open", De);
    QVERIFY2(window.status().endsWith("1 missing, 0 empty, 1 unchanged, 1 failing checks"),
        qPrintable(window.status()));
}

// "Files" is the marked cell, so it is the target from every start, above or below it and in
// either direction.
void TestChecksInWindow::ctrlEGoesToTheCellsFailingAChecks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("to");

    QTest::newRow("Ctrl+E goes down to the cell failing a check, past the missing one")
        << "Open" << false << "Files";
    QTest::newRow("Ctrl+E wraps around the end") << "Title" << false << "Files";
    QTest::newRow("Ctrl+Shift+E goes up") << "Cancel" << true << "Files";
}

void TestChecksInWindow::ctrlEGoesToTheCellsFailingAChecks()
{
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QString, to);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo(from, De);
    window.press(Qt::Key_E, backwards ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QCOMPARE(window.currentKey(), to);
    // The jump changes the row but has to stay in the language column it started from.
    QCOMPARE(window.grid()->currentIndex().column(), int(De));
}

void TestChecksInWindow::titleMenuSwitchesAChecksOff_data()
{
    QTest::addColumn<QString>("submenu");

    QTest::newRow("in this column") << "Checks in this column";
    QTest::newRow("in all columns") << "Checks in all columns";
}

void TestChecksInWindow::titleMenuSwitchesAChecksOff()
{
    QFETCH(QString, submenu);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Files", De);
    // The mark must be there first, or its absence after the trigger would prove nothing.
    QVERIFY(window.isMarked("Files", De));
    QMenu *menu = window.form.columnTitles()->createContextMenu(De, &window.form);
    QAction *placeholders = menuAction(menu, submenu, "placeholders");
    QVERIFY(placeholders);
    QVERIFY(placeholders->isChecked());

    // The entry is checked, so triggering it unchecks it and turns the check off. "Files" is still
    // the current cell, which is why the panel's findings are its own.
    placeholders->trigger();
    QVERIFY(!window.isMarked("Files", De));
    QVERIFY2(window.status().endsWith("0 failing checks"), qPrintable(window.status()));
    QCOMPARE(window.form.rowPanel()->findingsLabel()->text(), QStringLiteral("No findings"));
    // Deleting the menu also deletes its entries, so "placeholders" must not be used from here on.
    delete menu;

    // Its own menu shows the choice; in all columns, the column's entry is greyed.
    menu = window.form.columnTitles()->createContextMenu(De, &window.form);
    QAction *again = menuAction(menu, "Checks in this column", "placeholders");
    QVERIFY(!again->isChecked());
    // Expects an enabled entry after the choice for this column, and a disabled one after the
    // choice for all columns.
    QCOMPARE(again->isEnabled(), submenu == "Checks in this column");
    delete menu;
}

// These tests open real windows and menus, so they need the application object that QTEST_MAIN
// creates.
QTEST_MAIN(TestChecksInWindow)
#include "tst_checksinwindow.moc"
