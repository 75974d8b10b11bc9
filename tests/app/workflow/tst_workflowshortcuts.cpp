/*
 * Checks the table of workflow shortcuts and the actions built from it. The first tests read the
 * table alone: the keys of each action, that no two entries share a key, and that the dialog lists
 * what it is given. The last two press keys in a shown window with an EditAndGrid, where the
 * widget an action was created on decides whether its keys work from the line edit or only from
 * the grid.
 */
#include <shortcuts_dialog.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

// Test data is kept in QVariants, so the enum must be known to the meta-type system before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(WorkflowAction)

namespace {

// A window with a line edit above a grid, as the find bar stands above the grid.
struct EditAndGrid
{
    EditAndGrid()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(grid);
    }
    // The window comes first because the other two take it as parent when they are initialised. It
    // deletes them, so they are made with new and not deleted here.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QTableView *grid = new QTableView(&window);
};

} // namespace

class tst_WorkflowShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void everyActionHasKeys_data();
    void everyActionHasKeys();
    void noKeyDoesTwoThings();
    void dialogListsTheTable();
    void actionsFireOnTheirKeys();
    void gridKeysStayInTheGrid();
};

void tst_WorkflowShortcuts::everyActionHasKeys_data()
{
    QTest::addColumn<WorkflowAction>("action");
    QTest::addColumn<QString>("keys");
    QTest::newRow("find") << WorkflowAction::Find << "Ctrl+F";
    // Qt has separate keys for the main Return and the keypad's Enter, so both are listed.
    QTest::newRow("next unfinished") << WorkflowAction::NextUnfinished << "Ctrl+Return, Ctrl+Enter";
    QTest::newRow("previous unfinished")
        << WorkflowAction::PreviousUnfinished << "Ctrl+Shift+Return, Ctrl+Shift+Enter";
    QTest::newRow("copy reference") << WorkflowAction::CopyReference << "Ctrl+B";
    QTest::newRow("use as reference") << WorkflowAction::UseAsReference << "Ctrl+R";
    QTest::newRow("undo") << WorkflowAction::Undo << "Ctrl+Z";
    QTest::newRow("redo") << WorkflowAction::Redo << "Ctrl+Shift+Z, Ctrl+Y";
    QTest::newRow("copy") << WorkflowAction::Copy << "Ctrl+C";
    QTest::newRow("paste") << WorkflowAction::Paste << "Ctrl+V";
    QTest::newRow("shortcuts window") << WorkflowAction::ShowShortcuts << "F1";
}

void tst_WorkflowShortcuts::everyActionHasKeys()
{
    QFETCH(WorkflowAction, action);
    QFETCH(QString, keys);
    const ShortcutEntry entry = shortcutEntry(action);
    // An entry's action is optional, as some entries only describe a key, so the expected value is
    // wrapped to compare like with like.
    QCOMPARE(entry.action, std::optional<WorkflowAction>(action));
    QStringList texts;
    for (const QKeySequence &key : entry.keys)
        texts.append(key.toString(QKeySequence::PortableText));
    QCOMPARE(texts.join(", "), keys);
    QVERIFY(!entry.description.isEmpty());
}

void tst_WorkflowShortcuts::noKeyDoesTwoThings()
{
    // Escape both cancels an edit and closes the find bar: each where it has the focus, handled
    // by the editor and the bar; every key with an action is one action's only.
    QHash<QKeySequence, QString> owner;
    for (const ShortcutEntry &entry : workflowShortcuts()) {
        for (const QKeySequence &key : entry.keys) {
            // Only Escape is passed over: any other key of an entry without an action still takes
            // its place in the hash and clashes with a second use.
            if (!entry.action && key == QKeySequence(Qt::Key_Escape))
                continue;
            QVERIFY2(!owner.contains(key),
                qPrintable(
                    key.toString() + " is for " + owner.value(key) + " and " + entry.description));
            owner.insert(key, entry.description);
        }
    }
}

void tst_WorkflowShortcuts::dialogListsTheTable()
{
    // The added entry is not in the workflow table, so its row shows that the dialog lists the
    // entries passed to it.
    const QList<ShortcutEntry> entries = workflowShortcuts()
        + QList<ShortcutEntry> { { "Delete the row", { QKeySequence(Qt::CTRL | Qt::Key_Delete) },
            {} } };
    ShortcutsDialog dialog(entries);
    QCOMPARE(dialog.table()->rowCount(), entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        QCOMPARE(dialog.table()->item(row, 0)->text(), keysText(entries.at(row).keys));
        QCOMPARE(dialog.table()->item(row, 1)->text(), entries.at(row).description);
    }
    QCOMPARE(dialog.table()->item(entries.size() - 1, 1)->text(), QString("Delete the row"));
}

void tst_WorkflowShortcuts::actionsFireOnTheirKeys()
{
    EditAndGrid w;
    auto &[window, edit, grid] = w;
    QUndoStack stack;
    QAction *undo = stack.createUndoAction(&window);
    QAction *redo = stack.createRedoAction(&window);
    applyShortcuts(undo, WorkflowAction::Undo, &window);
    applyShortcuts(redo, WorkflowAction::Redo, &window);
    // The stack is empty, so its actions start out disabled, and a disabled action does not answer
    // its keys. Enabling them by hand lets the signals be counted with no command to undo.
    undo->setEnabled(true);
    redo->setEnabled(true);
    QSignalSpy undone(undo, &QAction::triggered);
    QSignalSpy redone(redo, &QAction::triggered);
    QSignalSpy shown(
        createWorkflowAction(WorkflowAction::ShowShortcuts, &window), &QAction::triggered);
    window.show();
    window.activateWindow();
    // Shortcuts fire only in the active window, so the key clicks have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();

    QTest::keyClick(grid, Qt::Key_F1);
    QCOMPARE(shown.count(), 1);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone.count(), 1);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    // Redo has two key sequences, and each must fire it once.
    QCOMPARE(redone.count(), 2);
}

void tst_WorkflowShortcuts::gridKeysStayInTheGrid()
{
    EditAndGrid w;
    auto &[window, edit, grid] = w;
    // This action is created on the grid and the next one on the window; that is the difference
    // tested below.
    QSignalSpy next(
        createWorkflowAction(WorkflowAction::NextUnfinished, grid), &QAction::triggered);
    QSignalSpy find(createWorkflowAction(WorkflowAction::Find, &window), &QAction::triggered);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setFocus();
    // With the focus in the line edit the grid's key must do nothing, while Ctrl+F works there
    // because its action is on the window.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(next.count(), 0);
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(find.count(), 1);
    grid->setFocus();
    // The same key now fires once, which shows that the focus made the difference above and not a
    // missing shortcut.
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(next.count(), 1);
}

QTEST_MAIN(tst_WorkflowShortcuts)
#include "tst_workflowshortcuts.moc"
