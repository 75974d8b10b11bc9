/*
 * Checks that inOrderOnOwnThreads produces items on threads and hands their results to the
 * consumer in index order. An exception from a producer must reach the caller after the items
 * before it were consumed, and one from the consumer must end the call long before all items are
 * produced.
 */
#include <own_threads.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

class tst_OwnThreads : public QObject
{
    Q_OBJECT

private slots:
    void consumesInIndexOrder_data();
    void consumesInIndexOrder();
    void failingItemIsRethrownAtItsTurn();
    void failingConsumerStopsTheProducers();
};

void tst_OwnThreads::consumesInIndexOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("no items consume nothing") << 0;
    QTest::newRow("one item") << 1;
    QTest::newRow("many more items than threads") << 200;
}

void tst_OwnThreads::consumesInIndexOrder()
{
    QFETCH(int, count);
    QList<qsizetype> consumed;
    inOrderOnOwnThreads(
        count,
        [](qsizetype i) {
            // Later items finish first, so the order comes from the consumer's waiting.
            std::this_thread::sleep_for(std::chrono::microseconds((i % 7) * 200));
            // The result is derived from the index, so a result handed over with another item's
            // index is noticed.
            return i * 10;
        },
        [&](qsizetype i, qsizetype result) {
            QCOMPARE(result, i * 10);
            consumed.append(i);
        });
    QList<qsizetype> expected;
    for (qsizetype i = 0; i < count; ++i)
        expected.append(i);
    QCOMPARE(consumed, expected);
}

void tst_OwnThreads::failingItemIsRethrownAtItsTurn()
{
    QList<qsizetype> consumed;
    bool thrown = false;
    try {
        inOrderOnOwnThreads(
            50,
            [](qsizetype i) {
                if (i == 30)
                    throw std::runtime_error("item 30");
                return i;
            },
            [&](qsizetype i, qsizetype) { consumed.append(i); });
    } catch (const std::runtime_error &error) {
        thrown = QByteArray(error.what()) == "item 30";
    }
    QVERIFY(thrown);
    // Items 0 to 29 come before the failing one and must all arrive; nothing from item 30 on may,
    // even if its result was ready.
    QCOMPARE(consumed.size(), 30);
    QCOMPARE(consumed.back(), 29);
}

void tst_OwnThreads::failingConsumerStopsTheProducers()
{
    // Atomic because producers on several threads count in it.
    std::atomic<int> produced { 0 };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
        inOrderOnOwnThreads(
            100000,
            [&](qsizetype i) {
                ++produced;
                return i;
            },
            [](qsizetype i, qsizetype) {
                if (i == 3)
                    throw std::runtime_error("stop");
            }));
    // Producers run at most a few items per thread ahead of the consumer.
    QVERIFY(produced.load() < 1000);
}

QTEST_GUILESS_MAIN(tst_OwnThreads)
#include "tst_ownthreads.moc"
