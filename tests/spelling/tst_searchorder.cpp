/*
 * Checks in which order SearchOrder hands out word indexes while search times are reported back to
 * it, and that threads sharing one order neither lose nor repeat an index. One test replays short
 * scripts of draws and reports, so each expected order can be worked out from the numbers in its
 * row. The other has four threads draw and report on the same object until it runs out.
 */
#include <search_order.h>

#include <QTest>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

class tst_SearchOrder : public QObject
{
    Q_OBJECT

private slots:
    void handsOutTheSlowestSearchesFirst_data();
    void handsOutTheSlowestSearchesFirst();
    void handsOutEveryWordOnceAcrossThreads();
};

void tst_SearchOrder::handsOutTheSlowestSearchesFirst_data()
{
    // The two lists run in parallel: entry N of each describes word N, and next() answers with
    // that N, or with -1 once no word is left.
    QTest::addColumn<QList<int>>("dictionaryOf");
    QTest::addColumn<QList<qsizetype>>("lengthOf");
    // "next" hands out a word, "WORD:NANOSECONDS" reports its search.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qsizetype>>("handedOut");

    QTest::newRow("no words, none handed out") << QList<int> {} << QList<qsizetype> {}
                                               << QStringList { "next" } << QList<qsizetype> { -1 };
    // By falling length dictionary 0 offers words 1, 4, 0 and dictionary 1 offers 3, 2. Taking
    // turns gives 1, 3, 4, 2, then the leftover 0.
    QTest::newRow("the dictionaries not measured take turns, each with its longest word first")
        << QList<int> { 0, 0, 1, 1, 0 } << QList<qsizetype> { 3, 5, 2, 4, 4 }
        << QStringList { "next", "next", "next", "next", "next", "next" }
        << QList<qsizetype> { 1, 3, 4, 2, 0, -1 };
    QTest::newRow("once both are measured, the slower dictionary's words come first")
        << QList<int> { 0, 0, 1, 1, 0 } << QList<qsizetype> { 3, 5, 2, 4, 4 }
        << QStringList { "next", "next", "1:100", "3:1000", "next", "next", "next", "next" }
        << QList<qsizetype> { 1, 3, 2, 4, 0, -1 };
    QTest::newRow("a dictionary not measured yet comes before a measured one")
        << QList<int> { 0, 0, 1, 1 } << QList<qsizetype> { 2, 2, 2, 2 }
        << QStringList { "next", "next", "0:5000", "next", "next", "next" }
        << QList<qsizetype> { 0, 2, 3, 1, -1 };
    // Dictionary 0 took 300 + 300, a mean of 300, and dictionary 1 took 400 once. Sums would put
    // 600 before 400 and hand out word 2 before word 4.
    QTest::newRow("the means decide, not the sums")
        << QList<int> { 0, 0, 0, 1, 1 } << QList<qsizetype> { 1, 1, 1, 1, 1 }
        << QStringList { "next", "next", "next", "0:300", "1:300", "3:400", "next", "next" }
        << QList<qsizetype> { 0, 3, 1, 4, 2 };
    QTest::newRow("words of the same length keep their order")
        << QList<int> { 0, 0, 0 } << QList<qsizetype> { 4, 4, 4 }
        << QStringList { "next", "next", "next" } << QList<qsizetype> { 0, 1, 2 };
}

void tst_SearchOrder::handsOutTheSlowestSearchesFirst()
{
    QFETCH(QList<int>, dictionaryOf);
    QFETCH(QList<qsizetype>, lengthOf);
    QFETCH(QStringList, steps);
    QFETCH(QList<qsizetype>, handedOut);
    SearchOrder order(dictionaryOf, lengthOf);
    QList<qsizetype> words;
    for (const QString &step : steps) {
        if (step == u"next") {
            words << order.next();
        } else {
            // "3:1000" reports 1000 ns for word 3. Any step other than "next" needs the colon, as
            // the second part is read unchecked.
            const QStringList measured = step.split(u':');
            order.searched(measured[0].toLongLong(), measured[1].toLongLong());
        }
    }
    QCOMPARE(words, handedOut);
}

void tst_SearchOrder::handsOutEveryWordOnceAcrossThreads()
{
    constexpr int Words = 3000;
    QList<int> dictionaryOf;
    QList<qsizetype> lengthOf;
    for (int word = 0; word < Words; ++word) {
        dictionaryOf << word % 3;
        lengthOf << word % 17;
    }
    SearchOrder order(dictionaryOf, lengthOf);
    std::vector<QList<qsizetype>> taken(4);
    std::vector<std::thread> threads;
    // Each thread appends to a list of its own, so only the order is shared. The vector has its
    // full size beforehand, which keeps these references valid.
    for (QList<qsizetype> &words : taken) {
        threads.emplace_back([&order, &words] {
            for (qsizetype word = order.next(); word >= 0; word = order.next()) {
                words << word;
                order.searched(word, 1000 + word % 7);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QList<qsizetype> all;
    for (const QList<qsizetype> &words : taken)
        all += words;
    // Which thread got which word varies from run to run. Sorted, the lists must be exactly 0 to
    // 2999, so a lost and a repeated index both show.
    std::sort(all.begin(), all.end());
    QList<qsizetype> expected(Words);
    std::iota(expected.begin(), expected.end(), 0);
    QCOMPARE(all, expected);
}

QTEST_GUILESS_MAIN(tst_SearchOrder)
#include "tst_searchorder.moc"
