/*
 * Checks KeyLines, which keeps a line number for each row, against a std::map given the same
 * pairs. A data row holds the pairs in the order they are set and the count passed to reserveRows.
 * The test replays them once without and once with reserveFor, then reads every row from before
 * the first to well past the last. The cases vary the order, the distance between lines and how
 * far rows lie beyond the reserved count.
 */
#include <key_lines.h>

#include <QList>
#include <QPoint>
#include <QTest>

#include <climits>
#include <map>

// Each case sets the lines of some rows (x: row, y: line), in the order given.
class tst_KeyLines : public QObject
{
    Q_OBJECT

private slots:
    void givesBackEveryLineSet_data();
    void givesBackEveryLineSet();
};

static QList<QPoint> rowsInOrder(int rows, int firstLine, int linesApart)
{
    QList<QPoint> lines;
    for (int row = 0; row < rows; ++row)
        lines << QPoint(row, firstLine + row * linesApart);
    return lines;
}

void tst_KeyLines::givesBackEveryLineSet_data()
{
    QTest::addColumn<QList<QPoint>>("lines");
    QTest::addColumn<int>("reserved");
    QTest::newRow("no line set") << QList<QPoint> {} << 0;
    QTest::newRow("keys in row order, a line apart, over many blocks")
        << rowsInOrder(1000, 2, 1) << 1000;
    QTest::newRow("keys in row order, many lines apart, so most are kept on their own")
        << rowsInOrder(300, 5, 100) << 300;
    // Row 200 lies beyond the 100 rows reserved, and rows such as 2 and 65 between the set ones
    // must read as 0.
    QTest::newRow("keys in row order with gaps and rows the file lacks")
        << QList<QPoint> { { 0, 3 }, { 1, 4 }, { 3, 9 }, { 64, 70 }, { 66, 300 }, { 200, 301 } }
        << 100;
    QTest::newRow("keys in reverse order")
        << QList<QPoint> { { 5, 2 }, { 4, 3 }, { 3, 4 }, { 2, 5 }, { 1, 6 }, { 0, 7 } } << 6;
    QTest::newRow(
        "lines before and after the block's first one, as far as a step reaches and one beyond")
        << QList<QPoint> { { 10, 400 }, { 11, 400 - 127 }, { 12, 400 + 126 }, { 13, 400 - 128 },
               { 14, 400 + 127 }, { 15, 1 } }
        << 0;
    QTest::newRow("lines too far from their block's are kept on their own, set in any row order")
        << QList<QPoint> { { 30, 5 }, { 31, 100000 }, { 2, 200000 }, { 20, 300000 },
               { 63, INT_MAX }, { 64, 1 } }
        << 64;
    QTest::newRow("rows of later blocks only, set last first, as rows added by later files")
        << QList<QPoint> { { 50000, 7 }, { 49999, 6 }, { 40000, 90000 }, { 130, 2 } } << 64;
    QTest::newRow("every row of a file of shuffled keys far apart") << [] {
        QList<QPoint> lines;
        for (int row = 0; row < 500; ++row)
            lines << QPoint((row * 37) % 500, 1 + ((row * 7919) % 500) * 211);
        return lines;
    }() << 500;
}

// Every row reads as the line set for it, and every other row (before, between and after them)
// as 0, whether room was made for the rows first or not.
void tst_KeyLines::givesBackEveryLineSet()
{
    QFETCH(QList<QPoint>, lines);
    QFETCH(int, reserved);
    for (const bool roomForTheRows : { false, true }) {
        KeyLines keyLines;
        keyLines.reserveRows(reserved);
        if (roomForTheRows) {
            std::vector<int> rows;
            // The rows are passed in the order they will be set, which in several cases is not
            // ascending.
            for (const QPoint &set : lines)
                rows.push_back(set.x());
            keyLines.reserveFor(rows);
        }
        std::map<int, int> expected;
        int lastRow = 0;
        for (const QPoint &set : lines) {
            keyLines.set(set.x(), set.y());
            expected[set.x()] = set.y();
            lastRow = std::max(lastRow, set.x());
        }
        // Starts at -1 and ends 199 rows past the last one set, so reads outside the stored range
        // must give 0 as well. With no line set, rows -1 to 199 are read.
        for (int row = -1; row < lastRow + 200; ++row) {
            const auto found = expected.find(row);
            const int line = found == expected.end() ? 0 : found->second;
            if (keyLines.line(row) != line)
                QFAIL(qPrintable(QStringLiteral("row %1: line %2, expected %3")
                                     .arg(row)
                                     .arg(keyLines.line(row))
                                     .arg(line)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_KeyLines)
#include "tst_keylines.moc"
