/*
 * Checks the undo history of a translation table by comparing whole-table snapshots taken before
 * and after undo and redo. Edits enter through the recording proxy, or through the filter stacked
 * on it, and reach the table by way of the history, which leaves a step on its undo stack. Changes
 * made straight on the model bypass the history, and so play the part of a sort or of somebody
 * else's edit. The tests also count the steps on the stack, because a spare or missing step would
 * make one undo do too much or too little.
 */
#include "workflow_fixture.h"

#include <edit_history.h>
#include <recording_proxy_model.h>
#include <reference_setting.h>
#include <translation_filter_proxy.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>
#include <QUndoStack>

using namespace WorkflowFixture;

namespace {

using Snapshot = QList<QList<Cell>>;

// Every cell of the table, section and key included, absent told from empty.
Snapshot snapshot(const TableModel &model)
{
    // The inner index is the model's column, so rows[r][c] is the cell at index(r, c) and can be
    // checked against the column an edit was made in.
    Snapshot rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QList<Cell> cells;
        for (int field = 0; field < model.columnCount(); ++field)
            cells.append(model.table().cell(row, field));
        rows.append(cells);
    }
    return rows;
}

// An absent cell becomes an invalid QVariant and an empty one a valid QVariant holding "". Passing
// an empty string for both would lose the difference that the history has to restore.
QVariant variant(const Cell &cell)
{
    return cell ? QVariant(*cell) : QVariant();
}

// A model that refuses an empty key, as the table does on posting a row.
class RefusingModel : public TableModel
{
public:
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // An invalid QVariant also converts to an empty string, so an absent key is refused just
        // like an empty one. Other columns pass through to the table.
        if (index.column() == Key && value.toString().isEmpty())
            return false;
        return TableModel::setData(index, value, role);
    }
};

// The sample with its history, seen through the recording proxy and a filter over it, as the
// window stacks them.
struct RecordedSample
{
    // The history exists before the sample is loaded, so it sees the load as a change that isn't
    // its own; the stack is still empty then, and each test starts with no steps.
    RecordedSample()
    {
        load(model);
        filter.setSourceModel(&recording);
    }
    // The order of the members matters twice. Each one takes the address of members above it, so
    // those must be built first and destroyed last. The tests also unpack the struct with a
    // structured binding, which names the members by position and must list them all: adding or
    // moving one means changing every such line.
    TableModel model;
    EditHistory history { &model };
    RecordingProxyModel recording { &history };
    ReferenceSetting reference;
    TranslationFilterProxy filter { &reference };
};

} // namespace

class tst_EditHistory : public QObject
{
    Q_OBJECT

private slots:
    void undoRestoresTheExactCell_data();
    void undoRestoresTheExactCell();
    void editsWhileFilteredUndoInTheirRow();
    void rowsComeBackWhereTheyWere();
    void discardedRowLeavesNoStep();
    void undoFollowsRowsThroughASort();
    void randomEditsUndoAndRedoToEveryState();
    void noStepForNoChange();
    void forgetsWhenTheRowsAreNotItsOwn();
    void groupsAreOneStep();
    void recordingProxyIsASoundModel();
};

void tst_EditHistory::undoRestoresTheExactCell_data()
{
    // QTest checks at run time that a value has the type its column was declared with, hence the
    // int(...) around the enum values and the explicit Cell(...) around the texts.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Cell>("value");
    QTest::newRow("an absent cell gets a text") << 1 << int(Fr) << Cell("Quitter");
    QTest::newRow("an absent cell becomes empty, and absent again") << 1 << int(Fr) << Cell("");
    QTest::newRow("an empty cell becomes absent, and empty again") << 3 << int(Fr) << Absent;
    QTest::newRow("an empty cell gets a text") << 3 << int(Fr) << Cell("Paramètres");
    QTest::newRow("a text becomes empty") << 0 << int(De) << Cell("");
    QTest::newRow("a text becomes absent") << 0 << int(De) << Absent;
    QTest::newRow("a reference text changes") << 2 << int(En) << Cell("%1 file(s)");
    QTest::newRow("a section changes") << 4 << int(Section) << Cell("Progress");
    QTest::newRow("a key changes") << 4 << int(Key) << Cell("done");
}

void tst_EditHistory::undoRestoresTheExactCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Cell, value);
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    const Snapshot before = snapshot(model);

    QVERIFY(recording.setData(recording.index(row, column), variant(value)));
    const Snapshot after = snapshot(model);
    // Proves that the edit reached the right cell with absent and empty kept apart; otherwise an
    // edit that did nothing would pass the undo check below.
    QCOMPARE(after[row][column], value);
    QCOMPARE(history.undoStack()->count(), 1);
    history.undoStack()->undo();
    QCOMPARE(snapshot(model), before);
    history.undoStack()->redo();
    QCOMPARE(snapshot(model), after);
}

void tst_EditHistory::editsWhileFilteredUndoInTheirRow()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    filter.setNeedsWorkOnly(true);
    // The filter's rows 0 to 3 are the table's rows 1, 2, 3 and 5, so a row number taken from the
    // filter is wrong for the table and has to be mapped on the way down.
    QCOMPARE(keysOf(filter), QStringList({ "exit", "files", "title", "extra" }));
    const Snapshot before = snapshot(model);

    // Filter row 2 is "title", table row 3. The edit completes it and it drops out of the filter,
    // but filter row 1 is still "files" because only rows after the dropped one move up.
    QVERIFY(filter.setData(filter.index(2, Fr), "Paramètres"));
    QCOMPARE(model.table().value(3, 2), Cell("Paramètres"));
    QVERIFY(filter.setData(filter.index(1, De), "%1 Dateien"));
    QCOMPARE(model.table().value(2, 1), Cell("%1 Dateien"));
    QCOMPARE(keysOf(filter), QStringList({ "exit", "extra" }));

    filter.setFindText("extra");
    // With both filters on, "extra" is the one row left, so filter row 0 is table row 5. An
    // invalid QVariant makes its German text absent.
    QVERIFY(filter.setData(filter.index(0, De), QVariant()));
    QCOMPARE(model.table().value(5, 1), Absent);
    QCOMPARE(history.undoStack()->count(), 3);

    // Undo reaches rows the filter hides.
    while (history.undoStack()->canUndo())
        history.undoStack()->undo();
    QCOMPARE(snapshot(model), before);
}

void tst_EditHistory::rowsComeBackWhereTheyWere()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    const Snapshot loaded = snapshot(model);

    // Filter row 2 is table row 2 here, as nothing is filtered yet. The insertion and the three
    // cell edits after it are four separate steps.
    QVERIFY(filter.insertRows(2, 1));
    QVERIFY(filter.setData(filter.index(2, Section), "Menu"));
    QVERIFY(filter.setData(filter.index(2, Key), "new"));
    QVERIFY(filter.setData(filter.index(2, De), ""));
    const Snapshot withNewRow = snapshot(model);
    QCOMPARE(withNewRow.size(), loaded.size() + 1);
    QCOMPARE(withNewRow[2], QList<Cell>({ "Menu", "new", Absent, "", Absent }));

    // Rows 1 ("exit", absent fr), 3 ("files") and 6 ("extra", absent en and fr): not side by side.
    filter.setFindText("x");
    QCOMPARE(keysOf(filter), QStringList({ "exit", "extra" }));
    // The indexes belong to the filter and lie in different columns: what counts is the row each
    // one maps to, here table rows 1 and 6. Both rows go in a single step, which brings the count
    // to 4 + 1 = 5.
    QVERIFY(history.removeRows(QModelIndexList { filter.index(0, Key), filter.index(1, De) }));
    QCOMPARE(model.rowCount(), withNewRow.size() - 2);
    QCOMPARE(history.undoStack()->count(), 5);

    history.undoStack()->undo();
    // Rows that were apart must return to their own places: "exit" to row 1 and "extra" to row 6,
    // with their absent cells still absent.
    QCOMPARE(snapshot(model), withNewRow);
    history.undoStack()->redo();
    QCOMPARE(model.rowCount(), withNewRow.size() - 2);
    for (int i = 0; i < 5; ++i)
        history.undoStack()->undo();
    QCOMPARE(snapshot(model), loaded);
    for (int i = 0; i < 5; ++i)
        history.undoStack()->redo();
    QCOMPARE(model.rowCount(), withNewRow.size() - 2);
    QCOMPARE(keysOf(model), QStringList({ "open", "new", "files", "title", "progress", "cancel" }));
}

void tst_EditHistory::undoFollowsRowsThroughASort()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    QVERIFY(recording.setData(recording.index(1, Fr), "Quitter")); // Menu/exit
    QVERIFY(recording.removeRows(5, 1)); // Dialog/extra
    const Snapshot edited = snapshot(model);
    // Sorting goes straight to the model and adds no step, yet it moves "exit" from row 1 to row
    // 3. A step that remembered a bare row number would now change "title".
    model.sortRows();
    QCOMPARE(
        keysOf(model), QStringList({ "cancel", "progress", "title", "exit", "files", "open" }));
    QCOMPARE(history.undoStack()->count(), 2);

    history.undoStack()->undo();
    QCOMPARE(model.rowCount(), 7);
    history.undoStack()->undo();
    // The row is looked up by key, since the test fixes what undo restores and not where a removed
    // row lands in a table that has been sorted since.
    const int exitRow = int(keysOf(model).indexOf("exit"));
    QCOMPARE(model.table().value(exitRow, 2), Absent);
    const int extraRow = int(keysOf(model).indexOf("extra"));
    QCOMPARE(model.table().value(extraRow, 1), Cell("Extra"));
    history.undoStack()->redo();
    history.undoStack()->redo();
    QCOMPARE(model.table().value(int(keysOf(model).indexOf("exit")), 2), Cell("Quitter"));
    QVERIFY(!keysOf(model).contains("extra"));
    QCOMPARE(model.rowCount(), edited.size());
}

void tst_EditHistory::randomEditsUndoAndRedoToEveryState()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    // The fixed seed gives the same run each time, so a failure can be repeated.
    QRandomGenerator random(42);
    const QList<Cell> values = { Absent, "", "a", "b", "%1" };
    // Holds the starting state plus one state for each step, so the stack's count must stay one
    // below its size.
    QList<Snapshot> states { snapshot(model) };
    for (int step = 0; step < 300; ++step) {
        const int rows = recording.rowCount();
        const int action = random.bounded(10);
        bool changed = false;
        // Of ten draws, 0 to 5 edit a cell, 6 and 7 insert, 8 removes and 9 sorts. In an empty
        // table a draw for an edit falls through to inserting, and a draw for a removal to
        // sorting.
        if (action < 6 && rows > 0) {
            const QModelIndex index = recording.index(random.bounded(rows), random.bounded(5));
            const Cell value = values.at(random.bounded(int(values.size())));
            // A section or key has no absent state: making it absent leaves it empty. So absent
            // over an already empty section or key changes nothing and must leave no step, while
            // absent over "a" does change it.
            changed = model.table().cell(index.row(), index.column()) != value
                && !(index.column() <= Key && !value
                    && model.table().cell(index.row(), index.column())->isEmpty());
            QVERIFY(recording.setData(index, variant(value)));
        } else if (action < 8) {
            // bounded() excludes its upper limit, so rows + 1 lets the new rows also go after the
            // last one.
            changed = recording.insertRows(random.bounded(rows + 1), 1 + random.bounded(2));
        } else if (action < 9 && rows > 0) {
            const int first = random.bounded(rows);
            // Removes one to three rows without passing the end: with 7 rows and first = 6 the
            // limit is 1, bounded(1) gives 0, and one row goes.
            changed = recording.removeRows(first, 1 + random.bounded(std::min(3, rows - first)));
        } else {
            model.sortRows(); // no step
            continue;
        }
        if (changed)
            states.append(snapshot(model));
        QCOMPARE(history.undoStack()->count(), states.size() - 1);
    }
    // A sort changes the order of the rows, not which rows there are: states compare as sets.
    const auto sortedRows = [](Snapshot rows) {
        // An absent cell is ordered as "\x01", which lies after "" and before the other texts used
        // here. Were it ordered as "", rows differing only in absent against empty would tie and
        // could come out in either order, and equal states would look different.
        std::sort(rows.begin(), rows.end(), [](const QList<Cell> &a, const QList<Cell> &b) {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(), [](const Cell &x, const Cell &y) {
                    return x.value_or("\x01") < y.value_or("\x01");
                });
        });
        return rows;
    };
    // Goes from the newest state down to 1, comparing before each undo; the starting state is
    // compared after the loop, when there is nothing left to undo.
    for (int i = int(states.size()) - 1; i > 0; --i) {
        QCOMPARE(sortedRows(snapshot(model)), sortedRows(states.at(i)));
        history.undoStack()->undo();
    }
    QCOMPARE(sortedRows(snapshot(model)), sortedRows(states.front()));
    for (int i = 1; i < states.size(); ++i) {
        history.undoStack()->redo();
        QCOMPARE(sortedRows(snapshot(model)), sortedRows(states.at(i)));
    }
}

void tst_EditHistory::noStepForNoChange()
{
    RefusingModel model;
    load(model);
    EditHistory history(&model);
    RecordingProxyModel recording(&history);
    // Writing the text a cell already holds succeeds but leaves no step; the same goes for making
    // an absent cell absent.
    QVERIFY(recording.setData(recording.index(0, De), "Ö&ffnen"));
    QVERIFY(recording.setData(recording.index(1, Fr), QVariant()));
    // The model refuses this one, so the history must pass the failure on and record nothing: a
    // step here would undo an edit that never happened.
    QVERIFY(!recording.setData(recording.index(0, Key), ""));
    QCOMPARE(model.table().row(0).key, QString("open"));
    QCOMPARE(history.undoStack()->count(), 0);
    // Absent and empty are two states: that is a change.
    QVERIFY(recording.setData(recording.index(1, Fr), ""));
    QCOMPARE(history.undoStack()->count(), 1);
}

void tst_EditHistory::forgetsWhenTheRowsAreNotItsOwn()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    QVERIFY(recording.setData(recording.index(1, Fr), "Quitter"));
    // Someone else removes a row no step needs: the steps stay, and still land.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(history.undoStack()->count(), 1);
    history.undoStack()->undo();
    // "exit" moved up from row 1 to row 0 when "open" went, and the step followed it there.
    QCOMPARE(model.table().value(0, 2), Absent);
    // Puts the step back in the done state, so the next removal takes the row from under a step
    // that could be undone.
    history.undoStack()->redo();
    // ... a row a step needs: they go, rather than land in another row.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(history.undoStack()->count(), 0);

    QVERIFY(recording.setData(recording.index(0, Fr), "x"));
    // Loading replaces all rows, so the step for "x" has no row left to return to, even though the
    // same sample comes back.
    load(model);
    QCOMPARE(history.undoStack()->count(), 0);
    QVERIFY(recording.setData(recording.index(0, Fr), "y"));
    history.undoStack()->undo();
    // The history works again after being emptied: undoing "y" gives the freshly loaded text, not
    // the earlier "x".
    QCOMPARE(model.table().value(0, 2), Cell("&Ouvrir"));
}

void tst_EditHistory::groupsAreOneStep()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    const Snapshot before = snapshot(model);
    history.beginMacro("Paste");
    QVERIFY(recording.setData(recording.index(1, Fr), "Quitter"));
    QVERIFY(recording.setData(recording.index(3, Fr), "Paramètres"));
    // Inserted last and above the edited rows, so undo has to run the group backwards: the new row
    // must go before rows 1 and 3 mean the edited ones again.
    QVERIFY(recording.insertRows(0, 1));
    history.endMacro();
    QCOMPARE(history.undoStack()->count(), 1);
    QCOMPARE(history.undoStack()->undoText(), QString("Paste"));
    history.undoStack()->undo();
    QCOMPARE(snapshot(model), before);

    history.beginMacro("Paste");
    // "exit" already reads "Exit" in German, so this group ends up empty. It must neither add a
    // step nor drop the undone "Paste", which is still there to redo; QUndoStack's own
    // beginMacro() discards redo steps at once.
    QVERIFY(recording.setData(recording.index(1, De), "Exit"));
    history.endMacro();
    QCOMPARE(history.undoStack()->count(), 1);
    QVERIFY(history.undoStack()->canRedo());
}

void tst_EditHistory::recordingProxyIsASoundModel()
{
    RecordedSample r;
    auto &[model, history, recording, reference, filter] = r;
    const Snapshot loaded = snapshot(model);
    // Watches the proxy's signals and structure during the calls below and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(
        &recording, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(recording.insertRows(1, 2));
    // Takes out "open" and the first of the two new rows, mixing a loaded row with an added one in
    // one step. Row 0 is then the second new row, and that is where "z" goes.
    QVERIFY(recording.removeRows(0, 2));
    QVERIFY(recording.setData(recording.index(0, De), "z"));
    history.undoStack()->undo();
    history.undoStack()->undo();
    history.undoStack()->undo();
    QCOMPARE(snapshot(model), loaded);
}

void tst_EditHistory::discardedRowLeavesNoStep()
{
    RecordedSample sample;
    QVERIFY(sample.recording.setData(sample.recording.index(0, Fr), QStringLiteral("Ouvrir")));
    const Snapshot edited = snapshot(sample.model);
    // There are seven rows, so 7 adds the new one at the end.
    QVERIFY(sample.recording.insertRows(7, 1));
    // Only the row of the latest step can be discarded.
    QVERIFY(!sample.history.discardAddedRow(0));

    QVERIFY(sample.history.discardAddedRow(7));

    QCOMPARE(snapshot(sample.model), edited);
    QCOMPARE(sample.history.undoStack()->count(), 1);
    // Discarding must take the step away altogether. A plain undo would restore the same table but
    // leave the blank row waiting to be redone.
    QVERIFY(!sample.history.undoStack()->canRedo());
    // The latest step is now the edit of row 0, which added no row, so there is nothing to
    // discard.
    QVERIFY(!sample.history.discardAddedRow(0));
    sample.history.undoStack()->undo();
    QCOMPARE(sample.model.table().value(0, 2), Cell("&Ouvrir"));
}

QTEST_MAIN(tst_EditHistory)
#include "tst_edithistory.moc"
