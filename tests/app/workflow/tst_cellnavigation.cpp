/*
 * Tests moving to the next or previous unfinished cell of a column and copying the reference text
 * into a cell. The search is first called directly on a model, where start rows outside the table
 * can be tried as well. The remaining tests mostly send key presses to a NavigationGrid, whose
 * actions call the same functions the way shortcuts do, with and without an open editor. They wait
 * for the window to be active first, because shortcuts are not delivered to an inactive one.
 */
#include "workflow_fixture.h"

#include <cell_navigation.h>
#include <reference_setting.h>
#include <translation_filter_proxy.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace WorkflowFixture;

namespace {

// A grid over a filter, with the navigation actions on it as the window registers them.
class NavigationGrid
{
public:
    NavigationGrid()
        : proxy(&reference)
    {
        load(model);
        proxy.setSourceModel(&model);
        grid.setModel(&proxy);
        // The grid is the connection's context, so a handler is disconnected when the grid goes.
        // The handlers capture this, and the grid is declared last and destroyed first, before the
        // proxy and reference they use.
        const auto add = [this](WorkflowAction action, auto handler) {
            QObject::connect(
                createWorkflowAction(action, &grid), &QAction::triggered, &grid, handler);
        };
        add(WorkflowAction::NextUnfinished,
            [this] { moveToUnfinishedCell(&grid, SearchDirection::Next, reference); });
        add(WorkflowAction::PreviousUnfinished,
            [this] { moveToUnfinishedCell(&grid, SearchDirection::Previous, reference); });
        add(WorkflowAction::CopyReference, [this] { copyReferenceIntoCell(&grid, reference); });
        grid.show();
        grid.activateWindow();
    }

    // Finds the row by its key in the proxy, so it is a row of the view. A key the filter hides
    // gives -1 and fails the check.
    void setCurrent(const QString &key, int column)
    {
        const int row = int(keysOf(proxy).indexOf(key));
        QVERIFY(row >= 0);
        grid.setCurrentIndex(proxy.index(row, column));
        grid.setFocus();
    }
    // Reads the key from the current row. Without a current cell the result is an empty string, so
    // a comparison fails instead of crashing.
    QString currentKey() const
    {
        return grid.currentIndex().siblingAtColumn(Key).data().toString();
    }
    // Opens the editor on the current cell and asks the view for the widget it placed there. The
    // result is null if no line edit was opened, so callers check it before typing.
    QLineEdit *openEditor()
    {
        grid.edit(grid.currentIndex());
        return qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    }
    // A null target means the grid's viewport. With an editor open, pass the editor, since it has
    // the focus and receives the keys first.
    void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target ? target : grid.viewport(), key, modifiers);
    }

    TableModel model;
    ReferenceSetting reference;
    TranslationFilterProxy proxy;
    QTableView grid;
};

} // namespace

class tst_CellNavigation : public QObject
{
    Q_OBJECT

private slots:
    void findsTheNearestUnfinishedCell_data();
    void findsTheNearestUnfinishedCell();
    void findsTheOneUnfinishedCellFromItself();
    void ctrlEnterWalksTheColumnAndWraps();
    void ctrlEnterCommitsTheEditFirst();
    void ctrlEnterGoesOnWhenTheFilterHidesTheRow_data();
    void ctrlEnterGoesOnWhenTheFilterHidesTheRow();
    void ctrlBCopiesTheReference();
    void ctrlBFillsAnOpenEditor();
    void ctrlBNeedsAReferenceText();
};

void tst_CellNavigation::findsTheNearestUnfinishedCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    // Unfinished in de.lng: rows 1 (unchanged), 2 (placeholder), 5 (orphan); in fr.lng: 1
    // (missing), 3 (empty).
    QTest::newRow("next after an unfinished cell") << int(De) << 1 << true << 2;
    // From row 2 the search passes the finished rows 3 and 4 and stops at 5.
    QTest::newRow("next skips finished rows") << int(De) << 2 << true << 5;
    QTest::newRow("next from the last one wraps to the first") << int(De) << 5 << true << 1;
    QTest::newRow("next from a finished row at the end wraps") << int(De) << 6 << true << 1;
    QTest::newRow("previous before an unfinished cell") << int(De) << 5 << false << 2;
    QTest::newRow("previous from the first one wraps to the last") << int(De) << 1 << false << 5;
    QTest::newRow("previous from a finished row at the top wraps") << int(De) << 0 << false << 5;
    // Row -1 stands before the first row, so row 0 is looked at too; below, row 7 is one past the
    // last of the seven rows and serves the backward search.
    QTest::newRow("next from above the first row") << int(Fr) << -1 << true << 1;
    QTest::newRow("previous from below the last row") << int(Fr) << 7 << false << 3;
    QTest::newRow("missing and empty cells count") << int(Fr) << 1 << true << 3;
    // An invalid index has row -1, which the tables use for "nothing found".
    QTest::newRow("the reference column has none") << int(En) << 0 << true << -1;
    QTest::newRow("the key column has none") << int(Key) << 0 << true << -1;
}

void tst_CellNavigation::findsTheNearestUnfinishedCell()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    TableModel model;
    load(model);
    ReferenceSetting reference;
    const QModelIndex found = findUnfinishedCell(&model, row, column,
        forward ? SearchDirection::Next : SearchDirection::Previous, reference);
    QCOMPARE(found.row(), expected);
    if (found.isValid())
        QCOMPARE(found.column(), column);
}

void tst_CellNavigation::findsTheOneUnfinishedCellFromItself()
{
    TableModel model;
    load(model);
    ReferenceSetting reference;
    // Leaves row 3 as the one unfinished fr cell. The start cell is looked at last, after a full
    // turn, so the search returns the cell it began from.
    model.setData(model.index(1, Fr), "Quitter");
    QCOMPARE(findUnfinishedCell(&model, 3, Fr, SearchDirection::Next, reference).row(), 3);
    // With the column finished, the full turn ends with an invalid index and does not go on
    // forever.
    model.setData(model.index(3, Fr), "Paramètres");
    QVERIFY(!findUnfinishedCell(&model, 3, Fr, SearchDirection::Next, reference).isValid());
}

void tst_CellNavigation::ctrlEnterWalksTheColumnAndWraps()
{
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    g.setCurrent("open", De);
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        g.press(nullptr, Qt::Key_Return, Qt::ControlModifier);
        visited.append(g.currentKey());
    }
    // The start row "open" is finished and not visited. The fourth press wraps from "extra" in row
    // 5 to "exit" in row 1.
    QCOMPARE(visited, QStringList({ "exit", "files", "extra", "exit" }));
    QCOMPARE(g.grid.currentIndex().column(), int(De));
    // Going back from "exit" wraps over the top to "extra".
    g.press(nullptr, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(g.currentKey(), QString("extra"));
    // The keypad's Enter is a key code of its own and comes with the keypad modifier, so the
    // shortcut has to accept it separately.
    g.press(nullptr, Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(g.currentKey(), QString("files"));
}

void tst_CellNavigation::ctrlEnterCommitsTheEditFirst()
{
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    g.setCurrent("exit", Fr);
    QLineEdit *editor = g.openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, "Quitter");
    // The key goes to the open editor, so the action must store the typed text before it moves.
    // Otherwise "exit" would still be absent in fr when the search starts.
    g.press(editor, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(g.model.table().value(1, 2), Cell("Quitter"));
    QCOMPARE(g.currentKey(), QString("title"));
    // No widget on the old cell means that the editor was closed and not just left behind.
    QVERIFY(!g.grid.indexWidget(g.proxy.index(1, Fr)));
    // The only unfinished fr cell left is "title" itself: the cursor stays.
    g.press(nullptr, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(g.currentKey(), QString("title"));
}

void tst_CellNavigation::ctrlEnterGoesOnWhenTheFilterHidesTheRow_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");
    // "title" follows the hidden row in view but is there for its empty fr text. Its de text is
    // finished, so the search in de goes on to "extra".
    QTest::newRow("next goes to the row after the hidden one") << true << "extra";
    QTest::newRow("previous goes to the row before the hidden one") << false << "exit";
}

void tst_CellNavigation::ctrlEnterGoesOnWhenTheFilterHidesTheRow()
{
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    g.proxy.setNeedsWorkOnly(true);
    QCOMPARE(keysOf(g.proxy), QStringList({ "exit", "files", "title", "extra" }));
    g.setCurrent("files", De);
    QLineEdit *editor = g.openEditor();
    QVERIFY(editor);
    // The typed text must replace the old one and not be added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "%1 Dateien");
    // Committing gives de its placeholder, so "files" no longer needs work and its row leaves the
    // view during the key press. The move has to start from where the row was, not from an index
    // that no longer exists.
    g.press(editor, Qt::Key_Return,
        forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);

    QCOMPARE(g.model.table().value(2, 1), Cell("%1 Dateien"));
    QCOMPARE(keysOf(g.proxy), QStringList({ "exit", "title", "extra" }));
    QCOMPARE(g.currentKey(), expected);
    QCOMPARE(g.grid.currentIndex().column(), int(De));
}

void tst_CellNavigation::ctrlBCopiesTheReference()
{
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    g.setCurrent("exit", Fr);
    g.press(nullptr, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(g.model.table().value(1, 2), Cell("Exit"));
    // The handler reads the reference setting at each press, so a new reference column counts from
    // the next copy on.
    g.reference.setReferenceColumn(De);
    g.setCurrent("title", Fr);
    g.press(nullptr, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(g.model.table().value(3, 2), Cell("Einstellungen"));
}

void tst_CellNavigation::ctrlBFillsAnOpenEditor()
{
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    g.setCurrent("title", Fr);
    QLineEdit *editor = g.openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, "Par");
    g.press(editor, Qt::Key_B, Qt::ControlModifier);
    // The reference replaces the "Par" typed so far, and only in the editor: the model keeps its
    // empty text until the edit is committed.
    QCOMPARE(editor->text(), QString("Settings"));
    QCOMPARE(g.model.table().value(3, 2), Cell(""));
    // Typing on shows that the cursor stands after the inserted text and the editor is still open.
    QTest::keyClicks(editor, " (FR)");
    QCOMPARE(editor->text(), QString("Settings (FR)"));
    g.press(editor, Qt::Key_Return);
    // The delegate commits on Return through the event loop, so the value may arrive after the key
    // press is handled.
    QTRY_COMPARE(g.model.table().value(3, 2), Cell("Settings (FR)"));
}

void tst_CellNavigation::ctrlBNeedsAReferenceText()
{
    NavigationGrid g;
    QVERIFY(QTest::qWaitForWindowActive(&g.grid));
    // Called directly to see the return value. Three cells must refuse: one whose reference text
    // is absent, one in the reference column itself, and one in the key column, which holds no
    // translation.
    g.setCurrent("extra", Fr);
    QVERIFY(!copyReferenceIntoCell(&g.grid, g.reference));
    QCOMPARE(g.model.table().value(5, 2), Absent);
    g.setCurrent("exit", En);
    QVERIFY(!copyReferenceIntoCell(&g.grid, g.reference));
    g.setCurrent("exit", Key);
    QVERIFY(!copyReferenceIntoCell(&g.grid, g.reference));
    QCOMPARE(g.model.table().row(1).key, QString("exit"));
}

QTEST_MAIN(tst_CellNavigation)
#include "tst_cellnavigation.moc"
