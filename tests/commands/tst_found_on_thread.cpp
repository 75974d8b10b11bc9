/*
 * Checks FoundOnThread, which runs a function that fills in a value and hands that value, or the
 * exception the function threw, to whoever calls get. The tests ask once, several times or not at
 * all, since each of these must end well: with the same value, with the same failure again, or
 * with nothing.
 */
#include <found_on_thread.h>

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

class tst_FoundOnThread : public QObject
{
    Q_OBJECT

private slots:
    void everyAskWaitsForTheValue_data();
    void everyAskWaitsForTheValue();
    void everyAskAfterAFailureRethrowsIt_data();
    void everyAskAfterAFailureRethrowsIt();
    void aValueReferringToItselfStaysValid();
    void unaskedFailureIsDroppedQuietly();
};

void tst_FoundOnThread::everyAskWaitsForTheValue_data()
{
    QTest::addColumn<int>("asks");
    QTest::newRow("one ask") << 1;
    QTest::newRow("asked again, the same value") << 3;
}

void tst_FoundOnThread::everyAskWaitsForTheValue()
{
    QFETCH(int, asks);
    FoundOnThread<std::vector<int>> found([](std::vector<int> &numbers) {
        // Gives the asking thread a chance to reach get before the value is there, so that the
        // waiting itself is tried.
        std::this_thread::yield();
        numbers = { 3, 1, 2 };
    });
    for (int ask = 0; ask < asks; ++ask)
        QCOMPARE(found.get(), (std::vector<int> { 3, 1, 2 }));
}

void tst_FoundOnThread::everyAskAfterAFailureRethrowsIt_data()
{
    QTest::addColumn<bool>("partlyFound");
    QTest::newRow("failing before anything is found") << false;
    QTest::newRow("failing after part of the value is found") << true;
}

// A later ask must not go on with a value never (or only partly) found.
void tst_FoundOnThread::everyAskAfterAFailureRethrowsIt()
{
    QFETCH(bool, partlyFound);
    FoundOnThread<std::vector<int>> found([&](std::vector<int> &numbers) {
        if (partlyFound)
            numbers = { 1 };
        // Thrown inside the function but expected from get: the exception has to be kept and
        // thrown again for each of the three asks, even when the value already holds a 1.
        throw std::runtime_error("out of room");
    });
    for (int ask = 0; ask < 3; ++ask) {
        try {
            found.get();
            QFAIL(qPrintable(QStringLiteral("ask %1 gave a value").arg(ask + 1)));
        } catch (const std::runtime_error &error) {
            QCOMPARE(std::string(error.what()), std::string("out of room"));
        }
    }
}

struct Indexed
{
    std::vector<int> values;
    // A copy of Indexed would still point into the vector of the original, so this member shows
    // whether the value was copied on its way to the asker.
    const int *largest = nullptr; // into values
};

void tst_FoundOnThread::aValueReferringToItselfStaysValid()
{
    FoundOnThread<Indexed> found([](Indexed &indexed) {
        indexed.values = { 4, 9, 2 };
        indexed.largest = &indexed.values[1];
    });
    QCOMPARE(*found.get().largest, 9);
    // Comparing addresses, not numbers, proves that get gives the very object the function filled
    // in, at the same place each time.
    QCOMPARE(found.get().largest, &found.get().values[1]);
}

// Save gives up before it needs the sorted rows when the user cancels: the failure found
// meanwhile is nobody's to report.
void tst_FoundOnThread::unaskedFailureIsDroppedQuietly()
{
    {
        // The inner block destroys the object without an ask. An exception leaving a thread's
        // function uncaught would end the program, so reaching the line after the block is the
        // result.
        FoundOnThread<int> found([](int &) { throw std::runtime_error("never asked"); });
    }
    QVERIFY(true);
}

QTEST_GUILESS_MAIN(tst_FoundOnThread)
#include "tst_found_on_thread.moc"
