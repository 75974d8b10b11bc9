/*
 * Checks how parallelInOrder and parallelInOrderStarted spread items over threads while handing
 * their results to a consumer in index order. The tests pass lambdas that note what they see in
 * locals and atomics, let the call return or throw, and then compare the notes. Sleeps and
 * deadlines inside the items shape the overlap between threads, so that order, the limit on items
 * ahead and the handling of exceptions become visible. One test also narrows the global thread
 * pool while it runs.
 */
#include <parallel_in_order.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>
#include <vector>

class tst_ParallelInOrder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot whose name ends in _data runs before the
    // test it is named after and supplies the rows that QFETCH reads, so the two names must be
    // changed together.
    void consumesEveryResultInIndexOrder_data();
    void consumesEveryResultInIndexOrder();
    void failureOfAnItemComesInItsTurn_data();
    void failureOfAnItemComesInItsTurn();
    void failureOfTheConsumerStopsTheLoop();
    void neverMoreThanAheadWaiting();
    void runsAheadOfThreadsOnlyWhereAllowed_data();
    void runsAheadOfThreadsOnlyWhereAllowed();
    void startedRunsOnceWhileTheFirstItemsRun_data();
    void startedRunsOnceWhileTheFirstItemsRun();
    void failureOfStartedStopsTheLoop();
};

void tst_ParallelInOrder::consumesEveryResultInIndexOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("ahead");
    QTest::newRow("no item consumes nothing") << 0 << 4;
    QTest::newRow("one item") << 1 << 4;
    QTest::newRow("more items than threads") << 200 << 64;
    QTest::newRow("one at a time") << 50 << 1;
    // With nothing allowed ahead, the item being consumed must still be started, or the loop would
    // wait forever on its first result.
    QTest::newRow("ahead of zero still makes progress") << 5 << 0;
}

// Later items finish first (the earlier ones sleep longer), and still come in order.
void tst_ParallelInOrder::consumesEveryResultInIndexOrder()
{
    QFETCH(int, count);
    QFETCH(int, ahead);
    std::vector<qsizetype> consumed;
    parallelInOrder(
            count, ahead,
            [count](qsizetype i) {
                // The delay falls from one item to the next and jumps back up every seven items.
                // With a count of 200, item 0 sleeps 400 µs (200 % 7 = 4) and item 4 not at all
                // (196 % 7 = 0), so item 4 can overtake it.
                QThread::usleep(unsigned((count - i) % 7) * 100);
                return i * i;
            },
            [&](qsizetype i, qsizetype square) {
                QCOMPARE(square, i * i);
                consumed.push_back(i);
            });
    QCOMPARE(qsizetype(consumed.size()), qsizetype(count));
    for (qsizetype i = 0; i < qsizetype(consumed.size()); ++i)
        QCOMPARE(consumed[i], i);
}

void tst_ParallelInOrder::failureOfAnItemComesInItsTurn_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("the first item fails") << 0;
    QTest::newRow("an item in the middle fails") << 17;
    QTest::newRow("the last item fails") << 39;
}

// The items before the failing one are all consumed, none after it, as in a plain loop.
void tst_ParallelInOrder::failureOfAnItemComesInItsTurn()
{
    QFETCH(int, failing);
    std::vector<qsizetype> consumed;
    // Stays empty if nothing is thrown or the loop swallows the exception, and the comparison
    // below then fails.
    QString message;
    try {
        parallelInOrder(
                40, 8,
                [failing](qsizetype i) {
                    if (i == failing)
                        throw std::runtime_error("item failed");
                    return i;
                },
                [&](qsizetype i, qsizetype) { consumed.push_back(i); });
    } catch (const std::runtime_error &error) {
        message = QString::fromLatin1(error.what());
    }
    QCOMPARE(message, QStringLiteral("item failed"));
    // Indexes start at 0, so the failing index is also the number of items before it: with 17
    // failing, items 0 to 16 make 17 results.
    QCOMPARE(qsizetype(consumed.size()), qsizetype(failing));
}

void tst_ParallelInOrder::failureOfTheConsumerStopsTheLoop()
{
    std::atomic<int> produced { 0 };
    int consumed = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             parallelInOrder(
                                     100, 8,
                                     [&produced](qsizetype i) {
                                         ++produced;
                                         return i;
                                     },
                                     [&consumed](qsizetype i, qsizetype) {
                                         if (i == 3)
                                             throw std::runtime_error("consumer failed");
                                         ++consumed;
                                     }));
    // Items 0, 1 and 2 are counted and item 3 throws. While item 3 is being consumed, items 3 to
    // 10 may have been started, hence the bound of 3 + 8 = 11 below.
    QCOMPARE(consumed, 3);
    // Nothing is started after the failure, and what was started has finished.
    QVERIFY(produced <= 3 + 8);
    // An item still starting in the background would raise the count during the pause.
    const int settled = produced;
    QThread::msleep(20);
    QCOMPARE(int(produced), settled);
}

void tst_ParallelInOrder::neverMoreThanAheadWaiting()
{
    std::atomic<int> mostAhead { 0 };
    int consumedSoFar = 0;
    std::atomic<int> consumedShared { 0 };
    parallelInOrder(
            60, 3,
            [&](qsizetype i) {
                // consumedShared counts the items already consumed. At 10, items 10, 11 and 12 may
                // be running, so the largest difference is 2. A late read can only make the
                // difference smaller, so timing cannot fail the test wrongly.
                const int ahead = int(i) - consumedShared;
                int seen = mostAhead;
                // Keeps the maximum without a lock: a failed exchange reloads seen, and the loop
                // ends once the stored value is at least this item's.
                while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) { }
                QThread::usleep(200);
                return i;
            },
            [&](qsizetype, qsizetype) { consumedShared = ++consumedSoFar; });
    QCOMPARE(consumedSoFar, 60);
    // Item i starts only while fewer than 3 items from the one being consumed on are started.
    QVERIFY2(mostAhead < 3, qPrintable(QString::number(mostAhead)));
}

void tst_ParallelInOrder::runsAheadOfThreadsOnlyWhereAllowed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("othersWhileTheFirstRuns");
    // Eight items from item 0 on are items 0 to 7, which leaves seven others for the second
    // thread.
    QTest::newRow("allowed: the free thread goes on with the items after") << true << 7;
    QTest::newRow("not allowed: one item per thread") << false << 1;
}

// Two threads, eight items ahead, and the first item runs long.
void tst_ParallelInOrder::runsAheadOfThreadsOnlyWhereAllowed()
{
    QFETCH(bool, allowed);
    QFETCH(int, othersWhileTheFirstRuns);
    struct PoolOfTwo
    {
        // The constructor body changes the pool only after threads has saved the old limit, and
        // threads needs pool declared before it. The destructor restores the limit even when a
        // check returns early, since the pool is shared with the other tests.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        PoolOfTwo() { pool->setMaxThreadCount(2); }
        ~PoolOfTwo() { pool->setMaxThreadCount(threads); }
    } poolOfTwo;
    std::atomic<int> others { 0 };
    int seenByTheFirst = -1;
    parallelInOrder(
            20, 8,
            [&](qsizetype i) {
                if (i > 0)
                    return ++others;
                // The deadline of ten seconds turns items that fail to start into a failed
                // comparison instead of a hang.
                QDeadlineTimer patience(10000);
                while (others < othersWhileTheFirstRuns && !patience.hasExpired())
                    QThread::usleep(100);
                QThread::msleep(20); // room for an item that should not start
                seenByTheFirst = others;
                return 0;
            },
            [](qsizetype, int) {}, allowed ? AheadOfThreads::Allowed : AheadOfThreads::NotAllowed);
    QCOMPARE(seenByTheFirst, othersWhileTheFirstRuns);
}

void tst_ParallelInOrder::startedRunsOnceWhileTheFirstItemsRun_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("no item: started is not run") << 0;
    QTest::newRow("one item") << 1;
    QTest::newRow("more items than are started at first") << 12;
}

// The items wait for started to have run: were it run only after the first result, the first
// item would give up waiting and say so.
void tst_ParallelInOrder::startedRunsOnceWhileTheFirstItemsRun()
{
    QFETCH(int, count);
    std::atomic<bool> startedRan { false };
    int startedRuns = 0;
    int consumedBeforeStarted = 0;
    int consumed = 0;
    const QThread *caller = QThread::currentThread();
    const QThread *startedOn = nullptr;
    parallelInOrderStarted(
            count, 4,
            [&](qsizetype) {
                QDeadlineTimer patience(10000);
                while (!startedRan && !patience.hasExpired())
                    QThread::usleep(100);
                // False means that the wait ran out, which the consumer below reports.
                return bool(startedRan);
            },
            [&] {
                ++startedRuns;
                startedOn = QThread::currentThread();
                consumedBeforeStarted = consumed;
                // Set last, so that consumed is read before the waiting items are let go.
                startedRan = true;
            },
            [&](qsizetype, bool sawStarted) {
                // A failed check leaves just this lambda, so consumed also falls short of count
                // and the test fails there too.
                QVERIFY(sawStarted);
                ++consumed;
            });
    QCOMPARE(consumed, count);
    QCOMPARE(startedRuns, count > 0 ? 1 : 0);
    QCOMPARE(consumedBeforeStarted, 0);
    if (count > 0)
        QCOMPARE(startedOn, caller);
}

void tst_ParallelInOrder::failureOfStartedStopsTheLoop()
{
    std::atomic<int> produced { 0 };
    std::atomic<int> finished { 0 };
    int consumed = 0;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             parallelInOrderStarted(
                                     50, 6,
                                     [&](qsizetype i) {
                                         ++produced;
                                         // The pause keeps items between the two counters while
                                         // started throws. The counters are equal afterwards only
                                         // if the call waited for the items it had begun.
                                         QThread::msleep(5);
                                         ++finished;
                                         return i;
                                     },
                                     [] { throw std::runtime_error("started failed"); },
                                     [&consumed](qsizetype, qsizetype) { ++consumed; }));
    QCOMPARE(consumed, 0);
    // Only the first items were started, and they have finished.
    QVERIFY(produced <= 6);
    QCOMPARE(int(finished), int(produced));
}

QTEST_GUILESS_MAIN(tst_ParallelInOrder)
#include "tst_parallel_in_order.moc"
