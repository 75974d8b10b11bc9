/*
 * Checks how a language's progress against a reference column is counted: keys present, reference
 * keys, and translated, missing, empty, unchanged and failing cells. fillTable() builds one
 * five-row table that several tests share, so a changed row can alter the expected numbers in more
 * than one place. languageProgress() counts one column and progressOfRows() a block of rows for
 * each language, and the two are compared with each other. The last two tests need no table: one
 * sets the counts directly, the other feeds in a single cell.
 */
#include <language_progress.h>

#include <translation_table.h>

#include <QTest>

namespace {

// Columns en (reference), de, fr; one row per case the counts tell apart.
void fillTable(TranslationTable &table)
{
    table.renameField(TranslationTable::languageField(0), QStringLiteral("en.lng"));
    table.addLanguageField(QStringLiteral("de.lng"));
    table.addLanguageField(QStringLiteral("fr.lng"));
    table.open();
    // std::nullopt stands for a key the language lacks, an empty string for a key it has without
    // text; the counts keep missing and empty apart.
    const auto add = [&](const QString &key, const Cell &en, const Cell &de, const Cell &fr) {
        const int row = table.appendRow(QStringLiteral("S"), key);
        table.setValue(row, 0, en);
        table.setValue(row, 1, de);
        table.setValue(row, 2, fr);
    };
    add("translated", "Open", "Öffnen", std::nullopt);
    add("unchanged", "Exit", "Exit", "");
    add("failing", "%1 files", "Dateien", "%1 fichiers");
    add("empty reference", "", "", "x");
    add("orphan", std::nullopt, "Extra", std::nullopt);
}

} // namespace

class tst_LanguageProgress : public QObject
{
    Q_OBJECT

private slots:
    void countsEachKeyOnce_data();
    void countsEachKeyOnce();
    void blocksOfRowsAddUpToEachColumn_data();
    void blocksOfRowsAddUpToEachColumn();
    void rowsCountEachLanguageAsItsOwn_data();
    void rowsCountEachLanguageAsItsOwn();
    void percentDoneRoundsDown_data();
    void percentDoneRoundsDown();
    void needsWorkAgreesWithTheCounts_data();
    void needsWorkAgreesWithTheCounts();
};

void tst_LanguageProgress::countsEachKeyOnce_data()
{
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("language");
    // Only the position in the list ties a number to its count, so this order must match the lists
    // built in countsEachKeyOnce() and rowsCountEachLanguageAsItsOwn().
    QTest::addColumn<QList<int>>("expected"); // keys, reference keys, translated, missing, empty, unchanged, failing

    QTest::newRow("the reference column is done") << 0 << 0 << QList<int> { 4, 4, 4, 0, 0, 0, 0 };
    // The three translated rows are "translated", "failing" and "empty reference": a text with a
    // broken placeholder counts as translated and again as failing. The second failing cell is the
    // orphan, which has no reference key and so is not among the four.
    QTest::newRow("an unchanged text, a broken placeholder and an orphan")
            << 0 << 1 << QList<int> { 5, 4, 3, 0, 0, 1, 2 };
    QTest::newRow("a missing key and an empty text") << 0 << 2 << QList<int> { 3, 4, 2, 1, 1, 0, 0 };
    // de has all five keys, so en lacks the orphan's. The failing cell is "%1 files" against
    // "Dateien": a placeholder too many counts just like one too few.
    QTest::newRow("another column as reference turns its orphan into a missing key")
            << 1 << 0 << QList<int> { 4, 5, 3, 1, 0, 1, 1 };
}

void tst_LanguageProgress::countsEachKeyOnce()
{
    QFETCH(int, reference);
    QFETCH(int, language);
    QFETCH(QList<int>, expected);
    TranslationTable table;
    fillTable(table);
    const LanguageProgress progress = languageProgress(table, reference, language);
    const QList<int> counts { progress.keys, progress.referenceKeys, progress.translated, progress.missing,
                              progress.empty, progress.unchanged, progress.failing };
    QCOMPARE(counts, expected);
}

// Rows are counted in blocks on threads of their own: any split gives each column's counts.
void tst_LanguageProgress::blocksOfRowsAddUpToEachColumn_data()
{
    QTest::addColumn<int>("reference");
    QTest::newRow("the first column as reference") << 0;
    QTest::newRow("another column as reference") << 1;
}

void tst_LanguageProgress::blocksOfRowsAddUpToEachColumn()
{
    QFETCH(int, reference);
    TranslationTable table;
    fillTable(table);
    const int rows = table.rowCount();
    const QList<CheckSet> checks(table.languageCount());
    // The blocks are half-open, [0, split) and [split, rows), so no row is counted twice. The loop
    // includes both ends to let either block be empty.
    for (int split = 0; split <= rows; ++split) {
        QList<LanguageProgress> sum = progressOfRows(table, reference, checks, 0, split);
        const QList<LanguageProgress> rest = progressOfRows(table, reference, checks, split, rows);
        for (int language = 0; language < table.languageCount(); ++language) {
            sum[language] += rest[language];
            QCOMPARE(sum[language], languageProgress(table, reference, language));
        }
    }
    for (const LanguageProgress &progress : progressOfRows(table, reference, checks, 2, 2))
        QCOMPARE(progress, LanguageProgress());
}

// Each language of a row is counted with its own checks, and an accepted cell is done.
void tst_LanguageProgress::rowsCountEachLanguageAsItsOwn_data()
{
    QTest::addColumn<int>("acceptedRow"); // of de; -1 for none
    QTest::addColumn<QString>("germanCheckOff");
    QTest::addColumn<QList<int>>("german"); // as in countsEachKeyOnce
    QTest::newRow("all checks and no accepted cell") << -1 << QString() << QList<int> { 5, 4, 3, 0, 0, 1, 2 };
    // Two failing cells become one: with the placeholder check off, the orphan still counts as
    // failing.
    QTest::newRow("the broken placeholder switched off for de alone")
            << -1 << "placeholders" << QList<int> { 5, 4, 3, 0, 0, 1, 1 };
    QTest::newRow("the broken placeholder accepted") << 2 << QString() << QList<int> { 5, 4, 3, 0, 0, 1, 1 };
    // Accepting row 1 moves "Exit" from unchanged to translated, 3 to 4; the two failing cells
    // stay.
    QTest::newRow("the unchanged text accepted") << 1 << QString() << QList<int> { 5, 4, 4, 0, 0, 0, 2 };
}

void tst_LanguageProgress::rowsCountEachLanguageAsItsOwn()
{
    QFETCH(int, acceptedRow);
    QFETCH(QString, germanCheckOff);
    QFETCH(QList<int>, german);
    TranslationTable table;
    fillTable(table);
    QList<CheckSet> checks(table.languageCount());
    // The name must be one that checkFromName() knows, as its result is dereferenced. An empty
    // name leaves the checks as they are.
    if (!germanCheckOff.isEmpty())
        checks[1].setEnabled(*checkFromName(germanCheckOff), false);
    // The callback tells which cells are accepted. Rows count from 0, so 1 is "unchanged" and 2 is
    // "failing"; -1 matches no row.
    const QList<LanguageProgress> progress = progressOfRows(table, 0, checks, 0, table.rowCount(),
        [&](int row, int language, CellView, CellView) { return language == 1 && row == acceptedRow; });
    const LanguageProgress &de = progress[1];
    QCOMPARE(QList<int>({ de.keys, de.referenceKeys, de.translated, de.missing, de.empty, de.unchanged, de.failing }),
             german);
    // The switched-off check and the accepted cell belong to de, so en and fr must count as if
    // neither were there.
    QCOMPARE(progress[0], languageProgress(table, 0, 0));
    QCOMPARE(progress[2], languageProgress(table, 0, 2));
}

void tst_LanguageProgress::percentDoneRoundsDown_data()
{
    QTest::addColumn<int>("translated");
    QTest::addColumn<int>("referenceKeys");
    QTest::addColumn<double>("expected");
    QTest::newRow("a third") << 1 << 3 << 33.3;
    // The result is cut to one decimal, not rounded to the nearest: 2 / 3 is 66.67 percent and
    // gives 66.6. In the same way 9999 of 10000 stays at 99.9 instead of showing as 100.
    QTest::newRow("two thirds round down") << 2 << 3 << 66.6;
    QTest::newRow("one key short of a thousand is not done") << 999 << 1000 << 99.9;
    QTest::newRow("one key short of ten thousand is not done either") << 9999 << 10000 << 99.9;
    QTest::newRow("all keys") << 7 << 7 << 100.0;
    QTest::newRow("a reference without keys") << 0 << 0 << 100.0;
}

void tst_LanguageProgress::percentDoneRoundsDown()
{
    QFETCH(int, translated);
    QFETCH(int, referenceKeys);
    QFETCH(double, expected);
    LanguageProgress progress;
    progress.translated = translated;
    progress.referenceKeys = referenceKeys;
    QCOMPARE(progress.percentDone(), expected);
}

void tst_LanguageProgress::needsWorkAgreesWithTheCounts_data()
{
    QTest::addColumn<Cell>("reference");
    QTest::addColumn<Cell>("text");
    QTest::addColumn<bool>("expected");
    const Cell absent;
    QTest::newRow("a text of its own is done") << Cell("Open") << Cell("Öffnen") << false;
    QTest::newRow("an absent cell of a reference key needs work") << Cell("Open") << absent << true;
    QTest::newRow("an empty text needs work") << Cell("Open") << Cell("") << true;
    QTest::newRow("the reference's text needs work") << Cell("Open") << Cell("Open") << true;
    QTest::newRow("a broken placeholder needs work") << Cell("%1 files") << Cell("Dateien") << true;
    QTest::newRow("an orphan needs work") << absent << Cell("Extra") << true;
    QTest::newRow("a key neither has is nothing to do") << absent << absent << false;
    QTest::newRow("an empty text of an empty reference is done") << Cell("") << Cell("") << false;
    QTest::newRow("a percent sign that is no placeholder is done")
            << Cell("100% done") << Cell("100% fertig") << false;
    QTest::newRow("a letterless text equal to the reference is done") << Cell("%1 (%2)") << Cell("%1 (%2)") << false;
    // With an empty reference there are no placeholders to hold the text to, so its two "%n" are
    // not counted as a mismatch.
    QTest::newRow("any text of an empty reference is done") << Cell("") << Cell("%n, %n") << false;
}

void tst_LanguageProgress::needsWorkAgreesWithTheCounts()
{
    QFETCH(Cell, reference);
    QFETCH(Cell, text);
    QFETCH(bool, expected);
    QCOMPARE(needsWork(reference, text), expected);
    LanguageProgress progress;
    progress.addCell(reference, text);
    // needsWork() judges a cell alone while addCell() counts it; both must reach the same verdict
    // for each data row.
    QCOMPARE(progress.unfinished() > 0, expected);
    // Adding the same counts twice and taking them away once must give back the original.
    LanguageProgress sum = progress;
    sum += progress;
    sum -= progress;
    QCOMPARE(sum, progress);
}

QTEST_GUILESS_MAIN(tst_LanguageProgress)
#include "tst_languageprogress.moc"
