/*
 * Checks RowMatches, which holds for each row of a TranslationTable whether a text was found,
 * against a plain model: matchedByCopies asks QString::contains about the fields of a row one by
 * one. One RowMatches is carried through a series of searches, so a result that may build on
 * earlier ones has to equal both the model and a search from scratch. When the table is edited,
 * the edit comes first and the report to RowMatches second, before the two are compared again.
 */
#include <text_search.h>
#include <translation_table.h>

#include <QRandomGenerator>
#include <QTest>

namespace {

using Step = QPair<QString, bool>; // a find text and whether case must match

// Sections, keys and texts with case, accents, a text outside the BMP, empty and absent cells.
void fill(TranslationTable &table)
{
    // A new table already has language field 0, so it is renamed, not added; with the two added
    // next, it makes the three values each row below supplies.
    table.renameField(TranslationTable::languageField(0), "en");
    table.addLanguageField("de");
    table.addLanguageField("el");
    table.open();
    // nullopt is an absent cell, in which nothing is found, not even an empty text; QString("") is
    // present and contains the empty text.
    const QList<TableRow> rows = {
        { "Menu", "open", { QString("&Open"), QString("Ö&ffnen"), QString("Άνοιγμα") } },
        { "Menu", "exit", { QString("Exit"), std::nullopt, QString("") } },
        { "Dialog", "title", { QString("Settings"), QString("EINSTELLUNGEN"), std::nullopt } },
        { "Dialog", "kelvin", { QString("273 \u212A"), QString("Straße"), QString("ΣΊΣΥΦΟΣ") } },
        { "Emoji", "face", { QString("Smile \U0001F600 now"), QString("\U0001F600"), QString("x") } },
        { "Emoji", "", { QString("keyless"), std::nullopt, std::nullopt } },
    };
    for (const TableRow &row : rows)
        table.insertRow(table.rowCount(), row);
}

// What a match is: any field of the row contains the text, each copied out of the table.
QList<bool> matchedByCopies(const TranslationTable &table, const QString &text, bool matchCase)
{
    // The field loop covers section and key as well as the languages and ends at the first hit. A
    // text has to lie within a single cell to count.
    QList<bool> matched;
    for (int row = 0; row < table.rowCount(); ++row) {
        bool found = false;
        for (int field = 0; field < table.fieldCount() && !found; ++field) {
            const Cell cell = table.cell(row, field);
            found = cell && cell->contains(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        }
        matched.append(found);
    }
    return matched;
}

// Gives the result the shape of the model's list, so one QCOMPARE covers the number of rows as
// well as each outcome.
QList<bool> matchedRows(const RowMatches &matches)
{
    QList<bool> matched;
    for (int row = 0; row < matches.rowCount(); ++row)
        matched.append(matches.matches(row));
    return matched;
}

} // namespace

class tst_TextSearch : public QObject
{
    Q_OBJECT

private slots:
    void aResultFromTheLastTextIsTheResultAfresh_data();
    void aResultFromTheLastTextIsTheResultAfresh();
    void followsTheTablesChanges();
    void manyRowsAreSharedAmongThreads();
};

void tst_TextSearch::aResultFromTheLastTextIsTheResultAfresh_data()
{
    QTest::addColumn<QList<Step>>("steps");

    // Gives the prefixes from one character up to the whole text, then back down to the empty one:
    // "exit" makes the eight steps e, ex, exi, exit, exi, ex, e and "". On the way up each text
    // contains the one before, on the way down the reverse.
    const auto typed = [](const QString &text, bool matchCase = false) {
        QList<Step> steps;
        for (int size = 1; size <= text.size(); ++size)
            steps.append({ text.left(size), matchCase });
        for (int size = text.size() - 1; size >= 0; --size)
            steps.append({ text.left(size), matchCase });
        return steps;
    };
    QTest::newRow("typing a key narrows, deleting it widens again") << typed("exit");
    QTest::newRow("typing a section in another case") << typed("DIALOG");
    QTest::newRow("typing with match case") << typed("Men", true);
    QTest::newRow("an accelerator mark in the text") << typed("ö&f");
    QTest::newRow("a sign that folds to a plain letter") << typed("k");
    QTest::newRow("a Greek final sigma against a capital one") << typed("σύφος");
    // left() cuts by QChar and the face takes two, so the first step searches for a high surrogate
    // alone.
    QTest::newRow("a character outside the BMP") << typed("\U0001F600 n");
    // "ettin" extends "ttin" at the front, and "tin" is then a part of "ettin" that is not its
    // beginning.
    QTest::newRow("a text that goes on in the middle, not at its end")
        << QList<Step> { { "tt", false }, { "ttin", false }, { "ettin", false }, { "tin", false } };
    QTest::newRow("a text that is no part of the last starts afresh")
        << QList<Step> { { "exit", false }, { "open", false }, { "xyz", false }, { "e", false } };
    // "EXIT" is in no cell when case matters but is in row 1 when it does not, so a result for one
    // must not answer the other.
    QTest::newRow("match case switched on and off with the same text")
        << QList<Step> { { "exit", false }, { "exit", true }, { "EXIT", true }, { "EXIT", false },
               { "EX", true } };
    QTest::newRow("a text typed again after others")
        << QList<Step> { { "ex", false }, { "exi", false }, { "o", false }, { "op", false },
               { "exi", false }, { "ex", true }, { "ex", false }, { "op", false } };
    // "penEx" would join "&Open" of row 0 to "Exit" of row 1. The last text, "ow", does lie within
    // one cell, the "now" of row 4, and has to be found.
    QTest::newRow("the end of one cell and the start of the next are no match")
        << QList<Step> { { "penEx", false }, { "nE", true }, { "gs2", false }, { "wk", false },
               { "ow", false } };
    QTest::newRow("half of a surrogate pair, then the whole pair")
        << QList<Step> { { QString(QChar(0xD83D)), false }, { "\U0001F600", false },
               { QString(QChar(0xDE00)), false }, { "\U0001F600", false } };
}

void tst_TextSearch::aResultFromTheLastTextIsTheResultAfresh()
{
    QFETCH(QList<Step>, steps);
    TranslationTable table;
    fill(table);
    // Lives through all the steps, while `afresh` below is new in each and has no earlier search
    // to draw on.
    RowMatches matches;
    for (const auto &[text, matchCase] : steps) {
        matches.search(table, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QVERIFY(matches.isValid());
        QCOMPARE(matchedRows(matches), matchedByCopies(table, text, matchCase));
        RowMatches afresh;
        afresh.search(table, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        // The carried result has already equalled the model here, so a failure on this line points
        // to the fresh search.
        QCOMPARE(matchedRows(matches), matchedRows(afresh));
    }
}

void tst_TextSearch::followsTheTablesChanges()
{
    TranslationTable table;
    fill(table);
    RowMatches matches;
    matches.search(table, "ex", Qt::CaseInsensitive);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "ex", false));

    // Row 2 begins to match through "Extras"; row 1 loses "Exit" but still matches through its
    // key. The range reported includes both ends.
    table.setValue(2, 1, QString("Extras"));
    table.setValue(1, 0, std::nullopt);
    matches.rowsChanged(table, 1, 2);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "ex", false));

    // Both rows go in at 1, so "none" ends up at 1 and "next" at 2; the range reported counts rows
    // as they stand after the insertions.
    table.insertRow(1, { "Index", "next", { QString("Next"), std::nullopt, std::nullopt } });
    table.insertRow(1, { "Index", "none", { QString("None"), std::nullopt, std::nullopt } });
    matches.rowsInserted(table, 1, 2);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "ex", false));

    table.removeRow(0);
    matches.rowsRemoved(0, 0);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "ex", false));

    // The next text narrows from the result kept in step with the table.
    matches.search(table, "ext", Qt::CaseInsensitive);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "ext", false));

    // Earlier results, taken up again when their text comes back, followed the changes too.
    table.setValue(3, 2, QString("Nexus"));
    table.setKey(0, "exact");
    // Rows 0 and 3 are not neighbours, so each is reported as a range of its own.
    matches.rowsChanged(table, 0, 0);
    matches.rowsChanged(table, 3, 3);
    table.insertRow(0, { "Extra", "x", { std::nullopt, std::nullopt, std::nullopt } });
    matches.rowsInserted(table, 0, 0);
    // "ex" and "ext" were searched before these edits; "e" is new and wider than both, so
    // narrowing either could not give it.
    for (const QString &text : { "ex", "ext", "e" }) {
        matches.search(table, text, Qt::CaseInsensitive);
        QCOMPARE(matchedRows(matches), matchedByCopies(table, text, false));
    }

    matches.clear();
    QVERIFY(!matches.isValid());
    matches.search(table, "e", Qt::CaseInsensitive);
    QCOMPARE(matchedRows(matches), matchedByCopies(table, "e", false));
}

void tst_TextSearch::manyRowsAreSharedAmongThreads()
{
    // Enough rows for several threads, with words of a few letters, so that short texts match
    // most rows and longer ones few; every tenth cell absent.
    TranslationTable table;
    table.renameField(TranslationTable::languageField(0), "en");
    table.addLanguageField("de");
    table.open();
    QRandomGenerator random(22);
    const auto word = [&random] {
        QString text;
        // `size` is drawn once, before the first round: 2 plus 0 to 5 makes words of two to seven
        // letters.
        for (int i = 0, size = 2 + random.bounded(6); i < size; ++i)
            text += QChar(u"abcdeéfgAB"[random.bounded(10)]);
        return text;
    };
    for (int row = 0; row < 20000; ++row) {
        const auto cell = [&]() -> Cell { return random.bounded(10) == 0 ? Cell() : Cell(word()); };
        // A hundred rows share a section, S0 to S199. The table starts empty, so the row appended
        // here has the index `row` that the setValue calls use.
        table.appendRow(QString("S%1").arg(row / 100), word());
        table.setValue(row, 0, cell());
        table.setValue(row, 1, cell());
    }
    RowMatches matches;
    // Narrows down to "abéf", widens again, then turns to "gA", which has no part in "b", and to
    // the empty text, which each row contains.
    for (const QString &text : { "a", "ab", "abé", "abéf", "abé", "ab", "b", "gA", "" }) {
        for (const bool matchCase : { false, true }) {
            matches.search(table, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
            QCOMPARE(matchedRows(matches), matchedByCopies(table, text, matchCase));
        }
    }
}

QTEST_GUILESS_MAIN(tst_TextSearch)
#include "tst_textsearch.moc"
