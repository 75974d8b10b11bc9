/*
 * These tests check a column of optional texts that keeps its characters in one buffer, as UTF-16
 * or as UTF-8. Most of them run once for each storage and compare all cells with a plain list, so
 * both kinds must behave alike from outside. An absent cell and an empty text are different values
 * throughout. The rest cover what the storages do not share: raw bytes, the change to UTF-16 for a
 * text that UTF-8 cannot hold, reading from several threads, and copying between the two kinds.
 */
#include <text_column.h>

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

// Lets the enum be used as a column type in the test tables, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(TextStorage)

using Cell = std::optional<QString>;

namespace {

// Reads the column through its const interface alone, which is why the thread test can call it
// from several threads at once.
QList<Cell> cellsOf(const TextColumn &column)
{
    QList<Cell> cells;
    for (int row = 0; row < column.size(); ++row)
        cells.append(column.cell(row));
    return cells;
}

// Counts the UTF-16 units of the present texts. Absent and empty cells add nothing, so the sum is
// what a buffer without leftovers would hold in UTF-16.
qsizetype liveCharacters(const QList<Cell> &cells)
{
    qsizetype count = 0;
    for (const Cell &cell : cells)
        count += cell ? cell->size() : 0;
    return count;
}

// Every test of a column's behaviour runs on both ways of keeping the texts.
void storages()
{
    QTest::addColumn<TextStorage>("storage");
    QTest::newRow("texts kept as UTF-16") << TextStorage::Utf16;
    QTest::newRow("texts kept as UTF-8") << TextStorage::Utf8;
}

} // namespace

class tst_TextColumn : public QObject
{
    Q_OBJECT

private slots:
    // QTest looks for a data function by the name of its test, so each test that runs on both
    // storages needs this small forwarder to the shared table.
    void absentEmptyAndTextDiffer_data() { storages(); }
    void absentEmptyAndTextDiffer();
    void rowsComeAndGoWithTheirTexts_data() { storages(); }
    void rowsComeAndGoWithTheirTexts();
    void reorderMovesEveryCell_data() { storages(); }
    void reorderMovesEveryCell();
    void aTextTakenFromTheColumnItselfIsCopiedWhole_data() { storages(); }
    void aTextTakenFromTheColumnItselfIsCopiedWhole();
    void followsRandomEditsAndStaysSmall_data() { storages(); }
    void followsRandomEditsAndStaysSmall();
    void copiesAreIndependentAndAMovedColumnIsEmpty_data() { storages(); }
    void copiesAreIndependentAndAMovedColumnIsEmpty();
    void aUtf8ColumnKeepsTheBytesItIsGiven();
    void aTextUtf8CannotHoldTurnsTheColumnToUtf16();
    void threadsReadingAUtf8ColumnAtOnceSeeTheSameTexts();
    void copiesTakeTheTextsAsTheOtherKeepsThem_data();
    void copiesTakeTheTextsAsTheOtherKeepsThem();
    void appendingAColumnAddsItsRowsAfterThese_data();
    void appendingAColumnAddsItsRowsAfterThese();
};

void tst_TextColumn::absentEmptyAndTextDiffer()
{
    QFETCH(TextStorage, storage);
    // New rows start absent: row 0 is never written before the first comparison.
    TextColumn column(3, storage);
    // QString("") is an empty text, not an absent cell. The column has to keep the two apart
    // although neither has any characters.
    column.set(1, Cell(QString("")));
    column.set(2, Cell(QStringLiteral("Öffnen")));
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, QString(""), QStringLiteral("Öffnen") }));
    QVERIFY(!column.has(0));
    QVERIFY(column.has(1));
    // The view makes the same distinction as has(): an empty text gives a view of length zero, an
    // absent cell gives no view.
    QVERIFY(column.view(1).has_value());
    QVERIFY(column.view(1)->isEmpty());
    QCOMPARE(column.view(2)->toString(), QStringLiteral("Öffnen"));
    column.setAbsent(2);
    column.set(0, Cell(QStringLiteral("Open")));
    QCOMPARE(cellsOf(column), QList<Cell>({ QStringLiteral("Open"), QString(""), std::nullopt }));
}

void tst_TextColumn::rowsComeAndGoWithTheirTexts()
{
    QFETCH(TextStorage, storage);
    TextColumn column(2, storage);
    column.set(0, Cell(QStringLiteral("a")));
    column.set(1, Cell(QStringLiteral("b")));
    column.insert(1);
    // By now there are three rows, so 3 is the position after the last one: inserting there
    // appends.
    column.insert(3);
    QCOMPARE(cellsOf(column), QList<Cell>({ "a", std::nullopt, "b", std::nullopt }));
    column.remove(0);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, "b", std::nullopt }));
    // Growing adds absent rows at the end, and shrinking cuts rows off there, so row 0 comes
    // through both.
    column.resize(5);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt }));
    column.resize(1);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt }));
}

void tst_TextColumn::reorderMovesEveryCell()
{
    QFETCH(TextStorage, storage);
    TextColumn column(4, storage);
    column.set(0, Cell("zero"));
    column.set(2, Cell(""));
    column.set(3, Cell("three"));
    TextColumn::ReorderBuffer buffer;
    // Each entry names the old row that moves to this place: new row 0 takes old row 3, "three".
    // The absent and the empty cell must move like the others.
    column.reorder({ 3, 2, 1, 0 }, buffer);
    QCOMPARE(cellsOf(column), QList<Cell>({ "three", "", std::nullopt, "zero" }));
    // The second call uses the same buffer again, so nothing left in it from the first may show in
    // the result.
    column.reorder({ 1, 0, 2, 3 }, buffer);
    QCOMPARE(cellsOf(column), QList<Cell>({ "", "three", std::nullopt, "zero" }));
}

// A view of the column's own text stays valid only until the buffer grows; setting it must not
// read from the old buffer.
void tst_TextColumn::aTextTakenFromTheColumnItselfIsCopiedWhole()
{
    QFETCH(TextStorage, storage);
    TextColumn column(2, storage);
    const QString long_(10000, u'x');
    column.set(0, Cell(long_));
    column.squeeze();
    // The source lies in the column that is being written. All 10000 characters are compared
    // afterwards, so a copy that reads from a buffer already replaced would show.
    column.setText(1, *column.view(0));
    QCOMPARE(column.cell(1), Cell(long_));
    // Here source and target are the same cell, and the new text is a part of the old one. Row 1
    // must not change with it.
    column.setText(0, column.view(0)->sliced(1, 3));
    QCOMPARE(column.cell(0), Cell("xxx"));
    QCOMPARE(column.cell(1), Cell(long_));
}

// Against a plain list of cells: every operation in any order gives the same cells, and the
// characters left behind by changes never make the buffer much more than twice what it holds.
void tst_TextColumn::followsRandomEditsAndStaysSmall()
{
    QFETCH(TextStorage, storage);
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    QRandomGenerator random(11);
    TextColumn column(0, storage);
    QList<Cell> expected;
    const auto randomText = [&] {
        // About a third of the texts can reach 1999 characters, the others stay below 12. Short
        // ones test the bookkeeping, and long ones quickly leave much unused text behind.
        const int length = random.bounded(3) == 0 ? random.bounded(2000) : random.bounded(12);
        QString text(length, QChar(u'a' + random.bounded(26)));
        // The first character comes from U+0400 to U+04FF, which takes two bytes in UTF-8. A text
        // of 5 characters thus has 6 bytes, and mixing up the two lengths shows in the comparison.
        if (length > 0)
            text[0] = QChar(char16_t(0x400 + random.bounded(0x100)));
        return text;
    };
    for (int step = 0; step < 5000; ++step) {
        const int rows = int(expected.size());
        const int action = random.bounded(10);
        // Half of the actions change a cell. While there are no rows, these numbers fall through
        // to the insertion below, so an empty column soon fills again.
        if (action < 5 && rows > 0) {
            const int row = random.bounded(rows);
            // One change in five makes the cell absent, which leaves its old text unused in the
            // buffer.
            const Cell value = random.bounded(5) == 0 ? Cell() : Cell(randomText());
            column.set(row, value);
            expected[row] = value;
        } else if (action < 7) {
            // The bound is one more than the number of rows, so that inserting after the last row
            // happens too.
            const int at = random.bounded(rows + 1);
            column.insert(at);
            expected.insert(at, std::nullopt);
        } else if (action < 8 && rows > 0) {
            const int at = random.bounded(rows);
            column.remove(at);
            expected.removeAt(at);
        } else if (action < 9) {
            std::vector<int> order(rows);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), random);
            TextColumn::ReorderBuffer buffer;
            column.reorder(order, buffer);
            QList<Cell> reordered;
            // Fixes the direction of reorder(): the new row i is the old row order[i]. A random
            // order tells this from its inverse, which the reversal and the swap in the test above
            // cannot do.
            for (const int row : order)
                reordered.append(expected.at(row));
            expected = reordered;
        } else {
            // The new size runs from 0 to two more than the present one, so this both cuts and
            // adds rows.
            const int size = random.bounded(rows + 3);
            column.resize(size);
            expected.resize(size);
        }
        QCOMPARE(column.size(), int(expected.size()));
        // Comparing every cell is slow, so it is done at each fiftieth step only. The size and the
        // buffer limit are checked after every step.
        if (step % 50 == 0)
            QCOMPARE(cellsOf(column), expected);
        // The fixed part of the limit is 65536 + 2000 = 67536, so a small column may keep
        // leftovers for a while. Beyond that, the buffer may hold at most twice the live
        // characters.
        QVERIFY(column.bufferSize() <= 2 * liveCharacters(expected) + 64 * 1024 + 2000);
    }
    // The last comparison inside the loop is at step 4950, so this one covers the 49 steps after
    // it.
    QCOMPARE(cellsOf(column), expected);
}

void tst_TextColumn::copiesAreIndependentAndAMovedColumnIsEmpty()
{
    QFETCH(TextStorage, storage);
    TextColumn original(2, storage);
    original.set(0, Cell("one"));
    original.set(1, Cell(""));
    TextColumn copy = original;
    // The copy is changed both in a text and in its number of rows, and neither may reach the
    // original.
    copy.set(0, Cell("changed"));
    copy.insert(0);
    QCOMPARE(cellsOf(original), QList<Cell>({ "one", "" }));
    QCOMPARE(cellsOf(copy), QList<Cell>({ std::nullopt, "changed", "" }));
    // Assignment has to replace everything in a column that already has other texts and one row
    // more.
    copy = original;
    QCOMPARE(cellsOf(copy), cellsOf(original));

    TextColumn moved = std::move(original);
    QCOMPARE(cellsOf(moved), QList<Cell>({ "one", "" }));
    // The language alone promises no particular state for a moved object. The column does: no
    // rows, no buffer, and it can be filled again as if new.
    QCOMPARE(original.size(), 0);
    QCOMPARE(original.bufferSize(), 0);
    original.insert(0);
    original.set(0, Cell("again"));
    QCOMPARE(cellsOf(original), QList<Cell>({ "again" }));
}

void tst_TextColumn::aUtf8ColumnKeepsTheBytesItIsGiven()
{
    TextColumn column(4, TextStorage::Utf8);
    // The two f are written as escapes because a plain f after \x96 would be read as another digit
    // of that escape.
    column.setUtf8Text(0, "\xC3\x96\x66\x66nen");
    // The other rows are given bytes, this one UTF-16, which has to be encoded on the way in. Its
    // first character takes two UTF-16 units but four bytes.
    column.setText(1, QStringLiteral("\U0001F600 \u6253\u5F00"));
    column.setUtf8Text(2, "");
    QCOMPARE(column.storage(), TextStorage::Utf8);
    QCOMPARE(column.utf8View(0)->toByteArray(), QByteArray("\xC3\x96\x66\x66nen"));
    QCOMPARE(column.utf8View(1)->toByteArray(), QStringLiteral("\U0001F600 \u6253\u5F00").toUtf8());
    QVERIFY(column.utf8View(2).has_value());
    QVERIFY(column.utf8View(2)->isEmpty());
    // An absent cell gives no view of bytes at all, unlike the empty text in row 2.
    QCOMPARE(column.utf8View(3), std::nullopt);
    QCOMPARE(cellsOf(column), QList<Cell>({ QStringLiteral("Öffnen"), QStringLiteral("\U0001F600 \u6253\u5F00"),
                                            QString(""), std::nullopt }));
    // A text beginning with U+FEFF keeps it (it is no byte-order mark here), in either storage.
    column.setUtf8Text(2, "\xEF\xBB\xBFx");
    QCOMPARE(column.cell(2), Cell(QStringLiteral("\uFEFFx")));
    TextColumn utf16(1);
    utf16.setUtf8Text(0, "\xEF\xBB\xBFx");
    QCOMPARE(utf16.cell(0), Cell(QStringLiteral("\uFEFFx")));
    column.setUtf8Text(2, "");
    // A change after the texts were read decoded is read anew.
    column.setUtf8Text(0, "\xD0\x9E");
    // cellsOf() has already read row 0 as Öffnen, so a decoded text kept from then would be
    // returned here in place of the new one.
    QCOMPARE(column.cell(0), Cell(QStringLiteral("\u041E")));
    // The source is the decoded view of a row of the same column. It must stay readable while row
    // 3 is written, and encoding it again must give the same bytes.
    column.setText(3, *column.view(1));
    QCOMPARE(column.utf8View(3)->toByteArray(), column.utf8View(1)->toByteArray());
}

void tst_TextColumn::aTextUtf8CannotHoldTurnsTheColumnToUtf16()
{
    TextColumn column(3, TextStorage::Utf8);
    column.setUtf8Text(0, "\xC3\xA9t\xC3\xA9");
    column.setText(1, QStringLiteral("ok"));
    // A surrogate without its partner is possible in a QString but has no valid form in UTF-8, so
    // encoding it would change the text.
    const QString lone = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("z");
    column.setText(2, lone);
    QCOMPARE(column.storage(), TextStorage::Utf16);
    // Rows 0 and 1 were stored as UTF-8 before the change and must come out of the conversion
    // unaltered.
    QCOMPARE(cellsOf(column), QList<Cell>({ QStringLiteral("\u00E9t\u00E9"), QStringLiteral("ok"), lone }));
}

void tst_TextColumn::threadsReadingAUtf8ColumnAtOnceSeeTheSameTexts()
{
    constexpr int Rows = 2000;
    TextColumn column(Rows, TextStorage::Utf8);
    QList<Cell> expected;
    for (int row = 0; row < Rows; ++row) {
        // Rows 0, 7, 14 and so on stay absent, so the threads meet both kinds of cell.
        expected.append(row % 7 == 0 ? Cell() : Cell(QStringLiteral("\u0416-%1").arg(row)));
        column.set(row, expected.back());
    }
    // All eight lists exist before the first thread starts. Each thread keeps a reference to its
    // own list, which a growing vector would make invalid.
    std::vector<QList<Cell>> seen(8);
    std::vector<std::thread> threads;
    // The column is complete by now and nobody writes to it again. The threads share only reads,
    // and the first of them to need a text in UTF-16 may come at the same moment as others.
    for (QList<Cell> &cells : seen)
        threads.emplace_back([&column, &cells] { cells = cellsOf(column); });
    // The lists may be read only after every thread has ended, so all are joined before the first
    // comparison.
    for (std::thread &thread : threads)
        thread.join();
    for (const QList<Cell> &cells : seen)
        QCOMPARE(cells, expected);
}

void tst_TextColumn::copiesTakeTheTextsAsTheOtherKeepsThem_data()
{
    QTest::addColumn<TextStorage>("from");
    QTest::addColumn<TextStorage>("to");
    QTest::newRow("UTF-8 to UTF-8") << TextStorage::Utf8 << TextStorage::Utf8;
    QTest::newRow("UTF-8 to UTF-16") << TextStorage::Utf8 << TextStorage::Utf16;
    QTest::newRow("UTF-16 to UTF-8") << TextStorage::Utf16 << TextStorage::Utf8;
}

// setFrom() copies a cell between columns of either kind, absent cells included.
void tst_TextColumn::copiesTakeTheTextsAsTheOtherKeepsThem()
{
    QFETCH(TextStorage, from);
    QFETCH(TextStorage, to);
    TextColumn source(3, from);
    // This text has different lengths in the two storages: 2 + 4 = 6 bytes in UTF-8, 1 + 2 = 3
    // units in UTF-16. A length taken over from the source would be wrong in the target.
    source.set(0, Cell(QStringLiteral("\u00C4\U0001F600")));
    source.set(1, Cell(QString("")));
    TextColumn target(4, to);
    target.set(3, Cell(QStringLiteral("old")));
    for (int row = 0; row < 3; ++row)
        target.setFrom(row + 1, source, row);
    QCOMPARE(target.storage(), to);
    QCOMPARE(cellsOf(target), QList<Cell>({ std::nullopt, QStringLiteral("\u00C4\U0001F600"), QString(""), std::nullopt }));
}

void tst_TextColumn::appendingAColumnAddsItsRowsAfterThese_data()
{
    // Takes over the three pairs of the setFrom() test and adds the fourth, so all combinations of
    // storage are run.
    copiesTakeTheTextsAsTheOtherKeepsThem_data();
    QTest::newRow("UTF-16 to UTF-16") << TextStorage::Utf16 << TextStorage::Utf16;
}

// appendColumn() adds the other column's cells, absent and empty ones too, after this one's;
// texts the other left behind when it changed are no cells, and later changes of either
// column leave the other as it is.
void tst_TextColumn::appendingAColumnAddsItsRowsAfterThese()
{
    QFETCH(TextStorage, from);
    QFETCH(TextStorage, to);
    TextColumn source(4, from);
    source.set(0, Cell(QStringLiteral("replaced")));
    // Writing row 0 twice leaves "replaced" behind as text that belongs to no cell. It must not
    // appear among the rows added to the target.
    source.set(0, Cell(QStringLiteral("\u00C4\U0001F600")));
    source.set(1, Cell(QString("")));
    source.set(3, Cell(QStringLiteral("last")));
    TextColumn target(2, to);
    target.set(1, Cell(QStringLiteral("first")));
    target.appendColumn(source);
    QCOMPARE(target.storage(), to);
    const QList<Cell> appended { std::nullopt, QStringLiteral("first"), QStringLiteral("\u00C4\U0001F600"),
                                 QString(""), std::nullopt, QStringLiteral("last") };
    QCOMPARE(cellsOf(target), appended);
    source.set(3, Cell(QStringLiteral("changed")));
    target.set(1, Cell(QStringLiteral("again")));
    QCOMPARE(cellsOf(source).last(), Cell(QStringLiteral("changed")));
    // The rows from 2 on came from the source. They must survive both its change and the change of
    // the target's own row 1.
    QCOMPARE(cellsOf(target).mid(2), appended.mid(2));
    // Appending a column without rows adds nothing: the size stays at 2 + 4 = 6.
    target.appendColumn(TextColumn(0, from));
    QCOMPARE(target.size(), 6);
}

QTEST_GUILESS_MAIN(tst_TextColumn)
#include "tst_textcolumn.moc"
