#include <text_column.h>

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <vector>

using Cell = std::optional<QString>;

namespace {

QList<Cell> cellsOf(const TextColumn &column)
{
    QList<Cell> cells;
    for (int row = 0; row < column.size(); ++row)
        cells.append(column.cell(row));
    return cells;
}

qsizetype liveCharacters(const QList<Cell> &cells)
{
    qsizetype count = 0;
    for (const Cell &cell : cells)
        count += cell ? cell->size() : 0;
    return count;
}

} // namespace

class tst_TextColumn : public QObject
{
    Q_OBJECT

private slots:
    void absentEmptyAndTextDiffer();
    void rowsComeAndGoWithTheirTexts();
    void reorderMovesEveryCell();
    void aTextTakenFromTheColumnItselfIsCopiedWhole();
    void followsRandomEditsAndStaysSmall();
    void copiesAreIndependentAndAMovedColumnIsEmpty();
};

void tst_TextColumn::absentEmptyAndTextDiffer()
{
    TextColumn column(3);
    column.set(1, Cell(QString("")));
    column.set(2, Cell(QStringLiteral("Öffnen")));
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, QString(""), QStringLiteral("Öffnen") }));
    QVERIFY(!column.has(0));
    QVERIFY(column.has(1));
    QVERIFY(column.view(1).has_value());
    QVERIFY(column.view(1)->isEmpty());
    QCOMPARE(column.view(2)->toString(), QStringLiteral("Öffnen"));
    column.setAbsent(2);
    column.set(0, Cell(QStringLiteral("Open")));
    QCOMPARE(cellsOf(column), QList<Cell>({ QStringLiteral("Open"), QString(""), std::nullopt }));
}

void tst_TextColumn::rowsComeAndGoWithTheirTexts()
{
    TextColumn column(2);
    column.set(0, Cell(QStringLiteral("a")));
    column.set(1, Cell(QStringLiteral("b")));
    column.insert(1);
    column.insert(3);
    QCOMPARE(cellsOf(column), QList<Cell>({ "a", std::nullopt, "b", std::nullopt }));
    column.remove(0);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, "b", std::nullopt }));
    column.resize(5);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt }));
    column.resize(1);
    QCOMPARE(cellsOf(column), QList<Cell>({ std::nullopt }));
}

void tst_TextColumn::reorderMovesEveryCell()
{
    TextColumn column(4);
    column.set(0, Cell("zero"));
    column.set(2, Cell(""));
    column.set(3, Cell("three"));
    TextColumn::ReorderBuffer buffer;
    column.reorder({ 3, 2, 1, 0 }, buffer);
    QCOMPARE(cellsOf(column), QList<Cell>({ "three", "", std::nullopt, "zero" }));
    column.reorder({ 1, 0, 2, 3 }, buffer);
    QCOMPARE(cellsOf(column), QList<Cell>({ "", "three", std::nullopt, "zero" }));
}

// A view of the column's own text stays valid only until the buffer grows; setting it must not
// read from the old buffer.
void tst_TextColumn::aTextTakenFromTheColumnItselfIsCopiedWhole()
{
    TextColumn column(2);
    const QString long_(10000, u'x');
    column.set(0, Cell(long_));
    column.squeeze();
    column.setText(1, *column.view(0));
    QCOMPARE(column.cell(1), Cell(long_));
    column.setText(0, column.view(0)->sliced(1, 3));
    QCOMPARE(column.cell(0), Cell("xxx"));
    QCOMPARE(column.cell(1), Cell(long_));
}

// Against a plain list of cells: every operation in any order gives the same cells, and the
// characters left behind by changes never make the buffer much more than twice what it holds.
void tst_TextColumn::followsRandomEditsAndStaysSmall()
{
    QRandomGenerator random(11);
    TextColumn column;
    QList<Cell> expected;
    const auto randomText = [&] {
        const int length = random.bounded(3) == 0 ? random.bounded(2000) : random.bounded(12);
        QString text(length, QChar(u'a' + random.bounded(26)));
        if (length > 0)
            text[0] = QChar(char16_t(0x400 + random.bounded(0x100)));
        return text;
    };
    for (int step = 0; step < 5000; ++step) {
        const int rows = int(expected.size());
        const int action = random.bounded(10);
        if (action < 5 && rows > 0) {
            const int row = random.bounded(rows);
            const Cell value = random.bounded(5) == 0 ? Cell() : Cell(randomText());
            column.set(row, value);
            expected[row] = value;
        } else if (action < 7) {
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
            for (const int row : order)
                reordered.append(expected.at(row));
            expected = reordered;
        } else {
            const int size = random.bounded(rows + 3);
            column.resize(size);
            expected.resize(size);
        }
        QCOMPARE(column.size(), int(expected.size()));
        if (step % 50 == 0)
            QCOMPARE(cellsOf(column), expected);
        QVERIFY(column.bufferSize() <= 2 * liveCharacters(expected) + 64 * 1024 + 2000);
    }
    QCOMPARE(cellsOf(column), expected);
}

void tst_TextColumn::copiesAreIndependentAndAMovedColumnIsEmpty()
{
    TextColumn original(2);
    original.set(0, Cell("one"));
    original.set(1, Cell(""));
    TextColumn copy = original;
    copy.set(0, Cell("changed"));
    copy.insert(0);
    QCOMPARE(cellsOf(original), QList<Cell>({ "one", "" }));
    QCOMPARE(cellsOf(copy), QList<Cell>({ std::nullopt, "changed", "" }));
    copy = original;
    QCOMPARE(cellsOf(copy), cellsOf(original));

    TextColumn moved = std::move(original);
    QCOMPARE(cellsOf(moved), QList<Cell>({ "one", "" }));
    QCOMPARE(original.size(), 0);
    QCOMPARE(original.bufferSize(), 0);
    original.insert(0);
    original.set(0, Cell("again"));
    QCOMPARE(cellsOf(original), QList<Cell>({ "again" }));
}

QTEST_GUILESS_MAIN(tst_TextColumn)
#include "tst_textcolumn.moc"
