/*
 * Checks the counts a ProgressTracker keeps for each column of the sample table while the model
 * and the reference setting change under it. The tests change cells, rows or the reference through
 * TableModel and ReferenceSetting, not through the tracker, then ask it for progress. The answers
 * are compared with fixed numbers or, through compareWithRecount, with languageProgress run afresh
 * over the whole table. That recount is the measure for the random edits and the big table, where
 * no numbers could be written out by hand.
 */
#include "workflow_fixture.h"

#include <progress_tracker.h>
#include <reference_setting.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace WorkflowFixture;

namespace {

// The expected lists in the tests depend on this order. The sum translated + missing + empty +
// unchanged gives the reference keys, as in de.lng's 5 + 0 + 0 + 1 = 6, while failing is counted
// apart from them.
QList<int> countsOf(const LanguageProgress &p)
{
    return { p.keys, p.referenceKeys, p.translated, p.missing, p.empty, p.unchanged, p.failing };
}

// The tracker's counts for every language, against a count from scratch over the table.
void compareWithRecount(
    const ProgressTracker &tracker, const TableModel &model, int referenceColumn)
{
    // The tracker is asked by table column but languageProgress takes language numbers, so columns
    // are converted here and languages are converted back in the loop.
    const int reference = TranslationTable::languageOfField(referenceColumn);
    for (int language = 0; language < model.table().languageCount(); ++language) {
        const LanguageProgress expected = languageProgress(model.table(), reference, language);
        QCOMPARE(countsOf(tracker.progress(TranslationTable::languageField(language))),
            countsOf(expected));
    }
}

} // namespace

// A slot ending in _data is no test of its own: Qt Test calls it first, and the slot it is named
// after then runs once for each row it adds.
class tst_ProgressTracker : public QObject
{
    Q_OBJECT

private slots:
    void countsTheSample();
    void followsEdits_data();
    void followsEdits();
    void followsRandomEditsRowsAndResets_data();
    void followsRandomEditsRowsAndResets();
    void countsEveryRowOfABigTable_data();
    void countsEveryRowOfABigTable();
    void statusAndToolTipTexts();
};

void tst_ProgressTracker::countsTheSample()
{
    TableModel model;
    load(model);
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    // keys, reference keys, translated, missing, empty, unchanged, failing
    QCOMPARE(countsOf(tracker.progress(En)), QList<int>({ 6, 6, 6, 0, 0, 0, 0 }));
    // de.lng has 7 keys against 6 reference keys because one of its texts has no text in en.lng
    // beside it; that key is in none of the four counts that add up to 6.
    QCOMPARE(countsOf(tracker.progress(De)), QList<int>({ 7, 6, 5, 0, 0, 1, 2 }));
    QCOMPARE(countsOf(tracker.progress(Fr)), QList<int>({ 5, 6, 4, 1, 1, 0, 0 }));
    QVERIFY(tracker.isReference(En));
    // The key column holds no language, so its progress is the default, empty one.
    QCOMPARE(countsOf(tracker.progress(Key)), countsOf(LanguageProgress()));
}

void tst_ProgressTracker::followsEdits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Cell>("value");
    QTest::addColumn<int>("changedColumn");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("translating a missing text")
        << 1 << int(Fr) << Cell("Quitter") << int(Fr) << QList<int> { 6, 6, 5, 0, 1, 0, 0 };
    // An empty text still counts as a key, so fr.lng keeps its 5 keys while translated goes from 4
    // to 3 and empty from 1 to 2. The absent text in the next row does lose a key: 7 becomes 6.
    QTest::newRow("emptying a translated text")
        << 0 << int(Fr) << Cell("") << int(Fr) << QList<int> { 5, 6, 3, 1, 2, 0, 0 };
    QTest::newRow("making a text absent")
        << 6 << int(De) << Absent << int(De) << QList<int> { 6, 6, 4, 1, 0, 1, 2 };
    QTest::newRow("fixing the placeholder")
        << 2 << int(De) << Cell("%1 Dateien") << int(De) << QList<int> { 7, 6, 5, 0, 0, 1, 1 };
    // The edited column and the checked one differ here: the new en.lng text equals de.lng's, so
    // de.lng goes from 5 translated and 1 unchanged to 4 and 2.
    QTest::newRow("an edit of the reference changes the other columns")
        << 0 << int(En) << Cell("Ö&ffnen") << int(De) << QList<int> { 7, 6, 4, 0, 0, 2, 2 };
}

void tst_ProgressTracker::followsEdits()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Cell, value);
    QFETCH(int, changedColumn);
    QFETCH(QList<int>, expected);
    TableModel model;
    load(model);
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    QSignalSpy changed(&tracker, &ProgressTracker::progressChanged);
    // An invalid QVariant makes the text absent, while a QVariant with an empty string makes it
    // empty; the counts tell the two apart.
    QVERIFY(model.setData(model.index(row, column), value ? QVariant(*value) : QVariant()));
    // One edit gives one signal, even an edit of the reference that changes several columns, and
    // although no count has been asked for yet.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(countsOf(tracker.progress(changedColumn)), expected);
    compareWithRecount(tracker, model, En);
}

// The tracker reads cells through the model, or straight from the table the model shows.
static void addCellSources()
{
    QTest::addColumn<bool>("readsTable");
    QTest::newRow("cells read through the model") << false;
    QTest::newRow("cells read from the table") << true;
}

void tst_ProgressTracker::followsRandomEditsRowsAndResets_data()
{
    // A column is counted when first asked for: one asked for all along follows the edits while
    // the others are counted at the end.
    QTest::addColumn<bool>("readsTable");
    QTest::addColumn<bool>("asksForAll");
    QTest::newRow("cells read through the model") << false << true;
    QTest::newRow("cells read from the table") << true << true;
    QTest::newRow("cells read through the model, one column asked for") << false << false;
    QTest::newRow("cells read from the table, one column asked for") << true << false;
}

void tst_ProgressTracker::followsRandomEditsRowsAndResets()
{
    QFETCH(bool, readsTable);
    QFETCH(bool, asksForAll);
    TableModel model;
    load(model);
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    // The table belongs to the model, which is declared before the tracker and so outlives it.
    if (readsTable)
        tracker.readCellsFrom(&model.table());
    // The fixed seed repeats the same steps on each run, so a failure can be reproduced.
    QRandomGenerator random(8);
    // With so few values, cells often hold equal texts and so count as unchanged. The last ones
    // differ from "Neu" only by a space, a full stop or an accelerator mark.
    const QList<Cell> values = { Absent, "", "Exit", "%1 x", "Neu", " Neu", "Neu.", "&Neu" };
    for (int step = 0; step < 400; ++step) {
        // 0 to 5 edit a cell, 6 and 7 insert rows, 8 removes rows and 9 moves the reference. With
        // no rows left, 0 to 5 insert instead and 8 moves the reference.
        const int action = random.bounded(10);
        const int rows = model.rowCount();
        if (action < 6 && rows > 0) {
            const Cell value = values.at(random.bounded(int(values.size())));
            model.setData(model.index(random.bounded(rows), En + random.bounded(3)),
                value ? QVariant(*value) : QVariant());
        } else if (action < 8) {
            // The position may equal the row count, which appends; in an empty table it is 0.
            model.insertRows(random.bounded(rows + 1), 1 + random.bounded(2));
        } else if (action < 9 && rows > 0) {
            const int first = random.bounded(rows);
            // The count stays within the rows from first on: with 7 rows and first at 5 it is 1 or
            // 2. From row 0 it can empty the table.
            model.removeRows(first, 1 + random.bounded(rows - first));
        } else {
            reference.setReferenceColumn(En + random.bounded(3));
        }
        if (asksForAll) {
            compareWithRecount(tracker, model, reference.referenceColumn());
        } else {
            const int referenceLanguage = TranslationTable::languageOfField(reference.referenceColumn());
            const int language = TranslationTable::languageOfField(De);
            QCOMPARE(countsOf(tracker.progress(De)),
                countsOf(languageProgress(model.table(), referenceLanguage, language)));
        }
    }
    compareWithRecount(tracker, model, reference.referenceColumn());
    // The new table has no third language, so Fr must drop the counts kept for the old one. The
    // reference may still be set to Fr, which is why the next comparison asks for the reference
    // column in this model.
    model.load(languages().mid(0, 2), rows().mid(0, 3));
    QCOMPARE(countsOf(tracker.progress(Fr)), countsOf(LanguageProgress()));
    compareWithRecount(tracker, model, reference.referenceColumnIn(&model));
}

// A big table is counted in blocks of rows on several threads: every row counts once, and the
// counts per row stay right for the edits that follow.
void tst_ProgressTracker::countsEveryRowOfABigTable_data()
{
    addCellSources();
}

void tst_ProgressTracker::countsEveryRowOfABigTable()
{
    QFETCH(bool, readsTable);
    const QList<TableRow> sample = rows();
    QList<TableRow> many;
    for (int copy = 0; copy < 2000; ++copy) {
        for (TableRow row : sample) {
            // The copy's number keeps the keys distinct, as in "open0" and "open1".
            row.key += QString::number(copy);
            many.append(row);
        }
    }
    TableModel model;
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    if (readsTable)
        tracker.readCellsFrom(&model.table());
    // The tracker is already attached, so it has to take the rows from the load itself.
    model.load(languages(), many);
    QCOMPARE(tracker.progress(En).keys, 6 * 2000);
    compareWithRecount(tracker, model, En);

    // Edits in the last and the first row reach both ends of the counted rows.
    const int last = model.rowCount() - 1;
    QVERIFY(model.setData(model.index(last, De), QVariant()));
    QVERIFY(model.setData(model.index(0, Fr), QString()));
    compareWithRecount(tracker, model, En);
    reference.setReferenceColumn(De);
    compareWithRecount(tracker, model, De);
}

void tst_ProgressTracker::statusAndToolTipTexts()
{
    TableModel model;
    load(model);
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    QCOMPARE(tracker.statusText(De),
        QString("de.lng: 5 of 6 translated (83.3%), 0 missing, 0 empty, 1 unchanged, 2 failing "
                "checks"));
    QCOMPARE(tracker.statusText(En), QString("en.lng: reference, 6 keys"));
    QCOMPARE(tracker.statusText(Key), QString());
    // Percentages are cut, not rounded: 4 of 6 is 66.67% and reads 66.6%.
    QCOMPARE(tracker.toolTip(Fr),
        QString("fr.lng\nTranslated: 4 of 6 (66.6%)\nMissing: 1\nEmpty: 1\nUnchanged: 0\nFailing "
                "checks: 0"));
    reference.setReferenceColumn(Fr);
    QCOMPARE(tracker.statusText(Fr), QString("fr.lng: reference, 5 keys"));
}

QTEST_MAIN(tst_ProgressTracker)
#include "tst_progresstracker.moc"
