/*
 * Tests the conversion between a block of cells and clipboard data, both as tab-separated text and
 * as mime data. The first table only reads text, since several spellings can mean the same block;
 * the second writes a block and reads it back, so its texts are the exact form the writer
 * produces. The last test covers the difference that text cannot carry, between an absent cell and
 * an empty one.
 */
#include <cell_block.h>

#include <QMimeData>
#include <QTest>

namespace {
// A default-constructed cell is absent, which is not equal to a cell holding an empty string.
const Cell Absent;
}

class tst_CellBlock : public QObject
{
    Q_OBJECT

private slots:
    void readsSpreadsheetText_data();
    void readsSpreadsheetText();
    void writesWhatItReads_data();
    void writesWhatItReads();
    void ownFormatKeepsAbsentCells();
};

void tst_CellBlock::readsSpreadsheetText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CellBlock>("expected");
    QTest::newRow("one value") << "Öffnen" << CellBlock { { "Öffnen" } };
    QTest::newRow("a row of a spreadsheet ends with a line break") << "a\tb\r\n"
                                                                   << CellBlock { { "a", "b" } };
    QTest::newRow("two rows with Windows line breaks") << "a\tb\r\nc\td\r\n"
                                                       << CellBlock { { "a", "b" }, { "c", "d" } };
    QTest::newRow("two rows with Unix line breaks")
        << "a\tb\nc\td" << CellBlock { { "a", "b" }, { "c", "d" } };
    // Tabs separate fields and do not end them: two tabs make three fields, also in a last row
    // without a line break.
    QTest::newRow("empty fields stay in their place")
        << "\tb\t\n\t\t" << CellBlock { { "", "b", "" }, { "", "", "" } };
    QTest::newRow("rows may differ in length") << "a\nb\tc" << CellBlock { { "a" }, { "b", "c" } };
    QTest::newRow("a quoted field holds a line break and a tab")
        << "\"line 1\nline\t2\"\tx\n"
        << CellBlock { { "line 1\nline\t2", "x" } };
    QTest::newRow("doubled quotes in a quoted field are one quote")
        << "\"say \"\"hi\"\"\"" << CellBlock { { "say \"hi\"" } };
    // A quote opens a quoted field only as the field's first character.
    QTest::newRow("a quote inside a field is plain text")
        << "5\" disk\tx" << CellBlock { { "5\" disk", "x" } };
    // With no closing quote the tab still separates, so the result is two fields, the first
    // keeping its quote.
    QTest::newRow("an unclosed quote is plain text")
        << "\"open\tx" << CellBlock { { "\"open", "x" } };
    // Compare the line break at the end of a text, which ends the last row and adds no blank one.
    QTest::newRow("a blank line is a row of one empty field")
        << "a\n\nb" << CellBlock { { "a" }, { "" }, { "b" } };
    QTest::newRow("an empty text is no block") << "" << CellBlock {};
}

void tst_CellBlock::readsSpreadsheetText()
{
    QFETCH(QString, text);
    QFETCH(CellBlock, expected);
    QCOMPARE(fromTabSeparated(text), expected);
}

void tst_CellBlock::writesWhatItReads_data()
{
    QTest::addColumn<CellBlock>("block");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain texts") << CellBlock { { "a", "b" }, { "c", "d" } } << "a\tb\nc\td\n";
    // A tab, a quote or a line break in a cell makes the writer quote it, doubling the quotes
    // inside: "quoted" comes out with three quotes on either side.
    QTest::newRow("texts that need quotes")
        << CellBlock { { "tab\there", "\"quoted\"", "line\nbreak" } }
        << "\"tab\there\"\t\"\"\"quoted\"\"\"\t\"line\nbreak\"\n";
    // The line break tells one empty cell from no block at all, which is the empty text.
    QTest::newRow("one empty cell") << CellBlock { { "" } } << "\n";
    QTest::newRow("percent signs and ampersands are plain")
        << CellBlock { { "100% &Done" } } << "100% &Done\n";
}

void tst_CellBlock::writesWhatItReads()
{
    QFETCH(CellBlock, block);
    QFETCH(QString, text);
    QCOMPARE(toTabSeparated(block), text);
    QCOMPARE(fromTabSeparated(text), block);
}

void tst_CellBlock::ownFormatKeepsAbsentCells()
{
    const CellBlock block { { "a", Absent }, { "", "\"x\"\ty" } };
    // The caller owns the returned mime data, so the scoped pointer deletes it.
    QScopedPointer<QMimeData> data(mimeDataFromCellBlock(block));
    // As text the absent cell looks like an empty field; the block read back below still has it
    // absent.
    QCOMPARE(data->text(), QString("a\t\n\t\"\"\"x\"\"\ty\"\n"));
    QCOMPARE(cellBlockFromMimeData(data.get()), std::optional<CellBlock>(block));

    QMimeData plain;
    // Plain text alone cannot say that a cell is absent, so the empty field is read as an empty
    // cell.
    plain.setText("a\t\n");
    QCOMPARE(cellBlockFromMimeData(&plain), std::optional<CellBlock>(CellBlock { { "a", "" } }));
    QMimeData nothing;
    QVERIFY(!cellBlockFromMimeData(&nothing));
    QVERIFY(!cellBlockFromMimeData(nullptr));
}

QTEST_GUILESS_MAIN(tst_CellBlock)
#include "tst_cellblock.moc"
