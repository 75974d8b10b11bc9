/*
 * Joins a find bar, grid, status line, clipboard and undo history in one window and works them by
 * key presses, to show that each key reaches the right piece. WorkflowWindow holds the pieces and
 * turns each action into a call on them; an edit typed into the grid passes through the filter and
 * the recording proxy to the model, and can then be undone. The status line is rewritten when the
 * current cell moves or the tracker reports progress. init() builds a new window for each test and
 * waits until it is active, as the key presses depend on focus. A test then picks a cell with
 * setCurrent(), sends keys with press() and looks at the table, the status or the focus.
 */
#include "workflow_fixture.h"

#include <cell_clipboard.h>
#include <cell_navigation.h>
#include <check_marks.h>
#include <edit_history.h>
#include <find_bar.h>
#include <progress_header_view.h>
#include <progress_tracker.h>
#include <recording_proxy_model.h>
#include <reference_setting.h>
#include <shortcuts_dialog.h>
#include <translation_filter_proxy.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace WorkflowFixture;

namespace {

// Every workflow piece wired into one window the way the main window wires them: the find bar
// above the grid, the status line below it, the grid over filter <- recording <- model.
class WorkflowWindow : public QWidget
{
public:
    WorkflowWindow()
    {
        load(model);
        filter.setSourceModel(&recording);
        grid->setHorizontalHeader(new ProgressHeaderView(&tracker, &reference, grid));
        grid->setItemDelegate(new CheckMarkDelegate(&reference, grid));
        grid->setModel(&filter);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(findBar);
        layout->addWidget(grid);
        layout->addWidget(status);

        connect(findBar, &FindBar::closed, grid, [this] { grid->setFocus(); });
        // setModel() gives the view a new selection model, so this connection has to come after
        // it; made earlier, it would listen to an object the grid no longer uses.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &WorkflowWindow::showStatus);
        connect(&tracker, &ProgressTracker::progressChanged, this, &WorkflowWindow::showStatus);
        connect(&reference, &ReferenceSetting::referenceColumnChanged, grid->viewport(),
            qOverload<>(&QWidget::update));
        addActions();
    }

    // The grid's column goes to the tracker unmapped, which holds only while the proxies leave the
    // columns in place. With no current cell it is -1.
    void showStatus() { status->setText(tracker.statusText(grid->currentIndex().column())); }

    void addActions()
    {
        const auto on = [](QAction *action, auto handler) {
            connect(action, &QAction::triggered, action, handler);
        };
        on(createWorkflowAction(WorkflowAction::Find, this), [this] { findBar->openBar(); });
        on(createWorkflowAction(WorkflowAction::NextUnfinished, grid),
            [this] { moveToUnfinishedCell(grid, SearchDirection::Next, reference); });
        on(createWorkflowAction(WorkflowAction::PreviousUnfinished, grid),
            [this] { moveToUnfinishedCell(grid, SearchDirection::Previous, reference); });
        on(createWorkflowAction(WorkflowAction::CopyReference, grid),
            [this] { copyReferenceIntoCell(grid, reference); });
        on(createWorkflowAction(WorkflowAction::UseAsReference, grid), [this] {
            // Section and Key cannot serve as the reference: with the current cell in Key (column
            // 1) the key press changes nothing.
            if (isLanguageColumn(grid->model(), grid->currentIndex().column()))
                reference.setReferenceColumn(grid->currentIndex().column());
        });
        on(createWorkflowAction(WorkflowAction::Copy, grid),
            [this] { clipboard.copy(QApplication::clipboard()); });
        on(createWorkflowAction(WorkflowAction::Paste, grid),
            [this] { clipboard.paste(QApplication::clipboard()); });
        on(createWorkflowAction(WorkflowAction::ShowShortcuts, this), [this] {
            auto *dialog = new ShortcutsDialog(workflowShortcuts(), this);
            // show() returns at once, so the dialog has to outlive this handler; it deletes itself
            // when closed, or goes with the window, its parent.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
        applyShortcuts(history.undoStack()->createUndoAction(this), WorkflowAction::Undo, this);
        applyShortcuts(history.undoStack()->createRedoAction(this), WorkflowAction::Redo, this);
    }

    // Looks the key up among the rows the filter lets through, so a hidden key gives row -1 and no
    // valid index. The focus moves to the grid as well, because press() sends its key to whatever
    // has it.
    void setCurrent(const QString &key, int column)
    {
        grid->setCurrentIndex(filter.index(int(keysOf(filter).indexOf(key)), column));
        grid->setFocus();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, key, modifiers);
    }

    // Members are built in this order, and several take the address of an earlier one: the history
    // needs the model, the recording proxy the history, the clipboard the grid. Moving one up
    // would hand out a pointer not yet set.
    TableModel model;
    ReferenceSetting reference;
    EditHistory history { &model };
    RecordingProxyModel recording { &history };
    TranslationFilterProxy filter { &reference };
    ProgressTracker tracker { &model, &reference };
    FindBar *findBar = new FindBar(&filter, this);
    QTableView *grid = new QTableView(this);
    QLabel *status = new QLabel(this);
    CellClipboard clipboard { grid, &history };
};

} // namespace

class tst_WorkflowWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findEditEscapeUndo();
    void statusFollowsTheCurrentColumnAndEdits();
    void useAsReferenceByKey();
    void copyAndPasteByKey();
    void f1ListsTheShortcuts();

private:
    WorkflowWindow *w = nullptr;
};

void tst_WorkflowWiring::init()
{
    w = new WorkflowWindow;
    w->resize(760, 360);
    w->show();
    w->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and press() would fall back on
    // the grid even where a test expects the find bar to get the key.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void tst_WorkflowWiring::cleanup()
{
    delete w;
}

void tst_WorkflowWiring::findEditEscapeUndo()
{
    w->setCurrent("open", En);
    w->press(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(w->findBar->findEdit()->hasFocus());
    QTest::keyClicks(w->findBar->findEdit(), "menu");
    // The match ignores case and is made on the section: none of the three rows has "menu" in its
    // key or texts, but all stand in section Menu.
    QCOMPARE(keysOf(*w->grid->model()), QStringList({ "open", "exit", "files" }));

    // Type into the grid while it is filtered: the text lands in the row of the table.
    w->setCurrent("exit", Fr);
    // The first key opens the editor, which takes the focus and the keys that follow.
    QTest::keyClick(w->grid->viewport(), 'Q');
    QWidget *editor = w->grid->indexWidget(w->grid->currentIndex());
    QVERIFY(editor);
    QTest::keyClicks(editor, "uitter");
    QTest::keyClick(editor, Qt::Key_Return);
    // The table counts languages only, so fr.lng is column 2 here and Fr (4) in the grid, after
    // Section and Key. The editor commits through the event loop, hence the retrying compare.
    QTRY_COMPARE(w->model.table().value(1, 2), Cell("Quitter"));

    w->findBar->findEdit()->setFocus();
    w->press(Qt::Key_Escape);
    QCOMPARE(w->grid->model()->rowCount(), int(rows().size()));
    QTRY_VERIFY(w->grid->hasFocus());

    w->press(Qt::Key_Z, Qt::ControlModifier);
    // One undo takes back the whole edit and restores an absent text, which is not the same as an
    // empty one.
    QCOMPARE(w->model.table().value(1, 2), Absent);
    w->press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->model.table().value(1, 2), Cell("Quitter"));
}

void tst_WorkflowWiring::statusFollowsTheCurrentColumnAndEdits()
{
    w->setCurrent("exit", Fr);
    // The reference has 6 keys, as "extra" is not in it. In fr.lng open, files, progress and
    // cancel are translated, exit is missing and title is empty; 4 of 6 is 66.66...%, cut to 66.6
    // and not rounded up.
    QCOMPARE(w->status->text(),
        QString("fr.lng: 4 of 6 translated (66.6%), 1 missing, 1 empty, 0 unchanged, 0 failing "
                "checks"));
    w->press(Qt::Key_B, Qt::ControlModifier);
    // Ctrl+B fills the missing text with the reference's "Exit", so it moves from missing to
    // unchanged and the translated count stays at 4. The current cell has not moved: the new
    // status comes from the tracker's signal.
    QCOMPARE(w->status->text(),
        QString("fr.lng: 4 of 6 translated (66.6%), 0 missing, 1 empty, 1 unchanged, 0 failing "
                "checks"));
    w->setCurrent("exit", En);
    QCOMPARE(w->status->text(), QString("en.lng: reference, 6 keys"));
}

void tst_WorkflowWiring::useAsReferenceByKey()
{
    w->setCurrent("open", De);
    w->press(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(w->reference.referenceColumn(), int(De));
    QCOMPARE(w->status->text(), QString("de.lng: reference, 7 keys"));
    w->setCurrent("open", Key);
    w->press(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(w->reference.referenceColumn(), int(De));
}

void tst_WorkflowWiring::copyAndPasteByKey()
{
    w->setCurrent("title", De);
    w->press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("Einstellungen\n"));
    w->setCurrent("exit", De);
    w->press(Qt::Key_V, Qt::ControlModifier);
    // The copied text ends with a line break, even for one cell; pasting must take it as the end
    // of the row and not as part of the text.
    QCOMPARE(w->model.table().value(1, 1), Cell("Einstellungen"));
    w->press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->model.table().value(1, 1), Cell("Exit"));
}

void tst_WorkflowWiring::f1ListsTheShortcuts()
{
    w->setCurrent("open", De);
    w->press(Qt::Key_F1);
    ShortcutsDialog *dialog = w->findChild<ShortcutsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->table()->rowCount(), workflowShortcuts().size());
}

QTEST_MAIN(tst_WorkflowWiring)
#include "tst_workflowwiring.moc"
