/*
 * Runs one conversion to its end, to time it and to collect the expected new files, then starts
 * the same conversion again and again in fresh folders and kills it after a random delay. After
 * each kill the files are compared byte for byte with their old and new contents. The two data
 * rows differ only in the window of time in which the kill falls.
 */
#include "reliability_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int FileCount = 40;
constexpr int Runs = 24;
// The runs stop early once this much time has passed, so a slow machine still ends in time.
constexpr qint64 TimeBudgetMs = 60 * 1000;

// Pads the number to two digits: 7 gives lang07.lng.
QString fileName(int file)
{
    return QStringLiteral("lang%1.lng").arg(file, 2, 10, QLatin1Char('0'));
}

// ANSI files, keys in reverse order, so that converting rewrites every byte.
QList<QByteArray> originals()
{
    QList<QByteArray> files;
    for (int file = 0; file < FileCount; ++file) {
        QByteArray bytes("[Menu]\r\n");
        // The file number is part of each value, so no two files are alike: in file 3 the first
        // entry is Key1500=Text 3/1500.
        for (int key = 1500; key > 0; --key)
            bytes += "Key" + QByteArray::number(key) + "=Text " + QByteArray::number(file) + '/'
                + QByteArray::number(key) + "\r\n";
        files << bytes;
    }
    return files;
}

void writeFiles(const QString &folder, const QList<QByteArray> &files)
{
    for (int file = 0; file < FileCount; ++file)
        writeBytes(QDir(folder).filePath(fileName(file)), files[file]);
}

// The file names are relative, so the process must run with the files' folder as its working
// directory.
QStringList convertArguments()
{
    QStringList arguments { QStringLiteral("convert"), QStringLiteral("--from"),
        QStringLiteral("ansi"), QStringLiteral("--to"), QStringLiteral("unicode"),
        QStringLiteral("--codepage"), QStringLiteral("windows-1252") };
    for (int file = 0; file < FileCount; ++file)
        arguments << fileName(file);
    return arguments;
}

} // namespace

// verbatrix-cli convert killed with SIGKILL at random moments: every file is then its old or
// its new version, never partly written or missing.
class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedConvertLeavesEveryFileOldOrNew_data();
    void killedConvertLeavesEveryFileOldOrNew();
};

void TestCrashSafety::killedConvertLeavesEveryFileOldOrNew_data()
{
    // When the kill comes, as a share of a conversion's time: the files are replaced at its end.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("killed at any moment") << 0.0 << 1.0;
    QTest::newRow("killed while the files are being replaced") << 0.8 << 1.1;
}

void TestCrashSafety::killedConvertLeavesEveryFileOldOrNew()
{
    QFETCH(double, from);
    QFETCH(double, to);
    const QList<QByteArray> before = originals();
    QTemporaryDir reference;
    writeFiles(reference.path(), before);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCli(reference.path(), convertArguments()).exitCode, 0);
    // At least 1 ms, since a measured 0 would turn every delay below into 0.
    const qint64 conversionMs = qMax<qint64>(timer.elapsed(), 1);
    QList<QByteArray> after;
    for (int file = 0; file < FileCount; ++file)
        after << fileBytes(reference.filePath(fileName(file)));

    // The fixed seed gives the same sequence of random fractions whenever this function runs; only
    // the measured time varies.
    QRandomGenerator random(20261222);
    int allOld = 0;
    int mixed = 0;
    int allNew = 0;
    QElapsedTimer budget;
    budget.start();
    // The budget is looked at between runs, so a run that has begun is still carried through.
    for (int run = 0; run < Runs && budget.elapsed() < TimeBudgetMs; ++run) {
        QTemporaryDir folder;
        writeFiles(folder.path(), before);
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(cliPath(), convertArguments());
        QVERIFY(process.waitForStarted());
        // With a conversion of 500 ms, the row 0.8 to 1.1 and a random 0.5, the wait is 500 * 0.95
        // = 475 ms.
        QTest::qSleep(int(conversionMs * (from + (to - from) * random.generateDouble())));
        process.kill();
        // qSleep handles no events, so a process that ended by itself before the kill still counts
        // as running here, and waitForFinished can succeed for it too.
        QVERIFY(process.waitForFinished());

        int old = 0;
        for (int file = 0; file < FileCount; ++file) {
            const QByteArray now = fileBytes(folder.filePath(fileName(file)));
            if (now != before[file] && now != after[file])
                QFAIL(qPrintable(QStringLiteral("run %1: %2 is neither its old nor its new version")
                                     .arg(run)
                                     .arg(fileName(file))));
            old += now == before[file];
        }
        (old == FileCount ? allOld : old == 0 ? allNew : mixed) += 1;
    }
    // The split is reported and not checked, because it depends on timing.
    qInfo("killed conversions (%lld ms each): %d left every file old, %d some old and some new, "
          "%d every file new",
        conversionMs, allOld, mixed, allNew);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
