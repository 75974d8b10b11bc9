// The end of a run of verbatrix-cli: the process ends without freeing its table, so what it
// wrote must be out whole by then, to a pipe as to a file, with the command's exit status.

#include "cli_fixture.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace {

// Enough keys that the output is many times the size of a pipe's and of stdio's buffer.
constexpr int KeyCount = 20000;

// en.lng has "Open %s N" for key kN, fr.lng "Ouvrir N": every translation lacks the
// placeholder.
void writeLanguages(const CliFixture &files)
{
    QByteArray en = "[S]\n";
    QByteArray fr = "[S]\n";
    for (int i = 1; i <= KeyCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        en += "k" + n + "=Open %s " + n + "\n";
        fr += "k" + n + "=Ouvrir " + n + "\n";
    }
    files.write(QStringLiteral("en.lng"), en);
    files.write(QStringLiteral("fr.lng"), fr);
}

QByteArray expectedJson()
{
    QByteArray json = "{\"files\": [\"en.lng\", \"fr.lng\"], \"rows\": [\n";
    for (int i = 1; i <= KeyCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += "  {\"section\": \"S\", \"key\": \"k" + n + "\", \"values\": [\"Open %s " + n
            + "\", \"Ouvrir " + n + "\"]}" + (i < KeyCount ? ",\n" : "\n");
    }
    return json + "]}\n";
}

// CSV lines end in CRLF.
QByteArray expectedCsv()
{
    QByteArray csv = "section,key,en.lng,fr.lng\r\n";
    for (int i = 1; i <= KeyCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "S,k" + n + ",Open %s " + n + ",Ouvrir " + n + "\r\n";
    }
    return csv;
}

QByteArray expectedFindings()
{
    QByteArray findings;
    for (int i = 1; i <= KeyCount; ++i)
        findings += "fr.lng:" + QByteArray::number(i + 1) + ": error: [S] k" + QByteArray::number(i)
            + ": placeholders: the reference has %s, this text has none\n";
    return findings;
}

// The run with its standard output in a file instead of a pipe.
Run runToFile(const CliFixture &files, const QStringList &args, const QString &outputPath)
{
    QProcess process;
    process.setWorkingDirectory(files.path(QString()));
    process.setStandardOutputFile(outputPath);
    process.start(QStringLiteral(VERBATRIX_CLI), args);
    if (!process.waitForFinished(60000))
        return {};
    return Run { process.exitCode(), {}, QString::fromUtf8(process.readAllStandardError()) };
}

} // namespace

class TestCliExit : public QObject
{
    Q_OBJECT

private slots:
    void outputArrivesWhole_data();
    void outputArrivesWhole();
    void convertedFilesAreWhole();
    void helpArrivesWhole_data();
    void helpArrivesWhole();
    void failedWriteFailsTheRun_data();
    void failedWriteFailsTheRun();
    void outputToDeviceKeepsTheDevice();
    void outputToNamedPipeArrivesWhole();
};

void TestCliExit::outputArrivesWhole_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expectedOut");
    QTest::addColumn<int>("expectedStatus");
    const QStringList files { QStringLiteral("--encoding"), QStringLiteral("utf-8"),
        QStringLiteral("en.lng"), QStringLiteral("fr.lng") };
    QTest::newRow("export as JSON ends with the last row and the closing bracket")
        << QStringList { QStringLiteral("export") } + files << expectedJson() << 0;
    QTest::newRow("export as CSV ends with the last row")
        << QStringList { QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv") }
            + files
        << expectedCsv() << 0;
    QTest::newRow("check prints every finding and exits 1 for them")
        << QStringList { QStringLiteral("check") } + files << expectedFindings() << 1;
}

void TestCliExit::outputArrivesWhole()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expectedOut);
    QFETCH(int, expectedStatus);
    CliFixture files;
    writeLanguages(files);

    const Run piped = files.run(args);
    QCOMPARE(piped.err, QString());
    QCOMPARE(piped.status, expectedStatus);
    QCOMPARE(piped.out.size(), expectedOut.size());
    QCOMPARE(piped.out, expectedOut);

    const Run toFile = runToFile(files, args, files.path(QStringLiteral("out.txt")));
    QCOMPARE(toFile.err, QString());
    QCOMPARE(toFile.status, expectedStatus);
    QCOMPARE(files.read(QStringLiteral("out.txt")), expectedOut);

    if (args.first() == u"export") {
        const Run withOption = files.run(args + QStringList { QStringLiteral("-o"), QStringLiteral("out2.txt") });
        QCOMPARE(withOption.err, QString());
        QCOMPARE(withOption.status, expectedStatus);
        QCOMPARE(withOption.out, QByteArray());
        QCOMPARE(files.read(QStringLiteral("out2.txt")), expectedOut);
    }
}

// Every file convert wrote is complete when the process has ended: read back, the files give
// the table they were made from.
void TestCliExit::convertedFilesAreWhole()
{
    CliFixture files;
    writeLanguages(files);
    const Run converted = files.run({ QStringLiteral("convert"), QStringLiteral("--from"),
        QStringLiteral("utf-8"), QStringLiteral("--to"), QStringLiteral("unicode"),
        QStringLiteral("en.lng"), QStringLiteral("fr.lng") });
    QCOMPARE(converted.err,
        QStringLiteral("wrote %1 (UNICODE)\nwrote %2 (UNICODE)\n")
            .arg(files.path(QStringLiteral("en.lng")), files.path(QStringLiteral("fr.lng"))));
    QCOMPARE(converted.status, 0);

    const Run exported = files.run({ QStringLiteral("export"), QStringLiteral("--encoding"),
        QStringLiteral("unicode"), QStringLiteral("en.lng"), QStringLiteral("fr.lng") });
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.status, 0);
    // Sorted by key: the rows are the same, in another order.
    QList<QByteArray> rows = exported.out.split('\n');
    QList<QByteArray> expectedRows = expectedJson().split('\n');
    QCOMPARE(rows.size(), expectedRows.size());
    const auto sortWithoutCommas = [](QList<QByteArray> &lines) {
        for (QByteArray &line : lines) {
            if (line.endsWith(','))
                line.chop(1);
        }
        std::sort(lines.begin(), lines.end());
    };
    sortWithoutCommas(rows);
    sortWithoutCommas(expectedRows);
    QCOMPARE(rows, expectedRows);
}

void TestCliExit::helpArrivesWhole_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("lastLineStart");
    QTest::newRow("the list of commands ends with the hint on a command's help")
        << QStringList { QStringLiteral("--help") }
        << QByteArray("'verbatrix-cli COMMAND --help' describes a command.");
    QTest::newRow("the version is the one line")
        << QStringList { QStringLiteral("--version") }
        << QByteArray("verbatrix-cli " VERBATRIX_VERSION);
    QTest::newRow("a command's help ends with the machine's default code page")
        << QStringList { QStringLiteral("stats"), QStringLiteral("--help") }
        << QByteArray("The default code page here is ");
}

// What these print is left in the standard output's buffer until the end of the process.
void TestCliExit::helpArrivesWhole()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, lastLineStart);
    CliFixture files;
    const Run run = files.run(args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.endsWith('\n'), run.out.right(200).constData());
    const QByteArray lastLine = run.out.chopped(1).mid(run.out.chopped(1).lastIndexOf('\n') + 1);
    QVERIFY2(lastLine.startsWith(lastLineStart), lastLine.constData());
}

void TestCliExit::failedWriteFailsTheRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("expectedStatus");
    const QStringList files { QStringLiteral("--encoding"), QStringLiteral("utf-8"),
        QStringLiteral("en.lng"), QStringLiteral("fr.lng") };
    QTest::newRow("export fails with status 1") << QStringList { QStringLiteral("export") } + files << 1;
    QTest::newRow("stats fails with status 1") << QStringList { QStringLiteral("stats") } + files << 1;
    // check keeps 1 for its findings.
    QTest::newRow("check fails with status 2") << QStringList { QStringLiteral("check") } + files << 2;
}

// Standard output on a full disk: what is written is lost, and the run says so.
void TestCliExit::failedWriteFailsTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(int, expectedStatus);
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    CliFixture files;
    writeLanguages(files);
    const Run run = runToFile(files, args, QStringLiteral("/dev/full"));
    QCOMPARE(run.err, QStringLiteral("verbatrix-cli: Unable to write to standard output\n"));
    QCOMPARE(run.status, expectedStatus);
}

// -o naming a device writes to it: the device stays a device (it was once replaced by a
// regular file holding the output), and a write it refuses fails the run.
void TestCliExit::outputToDeviceKeepsTheDevice()
{
    if (!QFile::exists(QStringLiteral("/dev/full")) || !QFile::exists(QStringLiteral("/dev/null")))
        QSKIP("no /dev/full and /dev/null here");
    CliFixture files;
    writeLanguages(files);
    const QStringList args { QStringLiteral("export"), QStringLiteral("--encoding"), QStringLiteral("utf-8"),
        QStringLiteral("en.lng"), QStringLiteral("fr.lng"), QStringLiteral("-o") };

    const Run toNull = files.run(args + QStringList { QStringLiteral("/dev/null") });
    QCOMPARE(toNull.err, QString());
    QCOMPARE(toNull.status, 0);
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
    QCOMPARE(QFileInfo(QStringLiteral("/dev/null")).size(), 0);

    const Run toFull = files.run(args + QStringList { QStringLiteral("/dev/full") });
    QVERIFY2(toFull.err.startsWith(QStringLiteral("verbatrix-cli: Unable to write to /dev/full: ")), qPrintable(toFull.err));
    QCOMPARE(toFull.status, 1);
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
}

// A reader on a named pipe gets the whole output, and the pipe stays a pipe.
void TestCliExit::outputToNamedPipeArrivesWhole()
{
#ifdef Q_OS_UNIX
    CliFixture files;
    writeLanguages(files);
    const QString pipe = files.path(QStringLiteral("out.pipe"));
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), { pipe }), 0);
    QProcess reader;
    reader.setStandardOutputFile(files.path(QStringLiteral("from-pipe.txt")));
    reader.start(QStringLiteral("cat"), { pipe });
    QVERIFY(reader.waitForStarted());

    const Run run = files.run({ QStringLiteral("export"), QStringLiteral("--encoding"), QStringLiteral("utf-8"),
        QStringLiteral("en.lng"), QStringLiteral("fr.lng"), QStringLiteral("-o"), pipe });
    const bool stillPipe = !QFileInfo(pipe).isFile();
    if (!stillPipe || !reader.waitForFinished(60000))
        reader.kill(); // nothing will open the pipe for writing: cat would wait forever
    reader.waitForFinished();
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(stillPipe);
    QCOMPARE(files.read(QStringLiteral("from-pipe.txt")), expectedJson());
#else
    QSKIP("named pipes are made with mkfifo");
#endif
}

QTEST_GUILESS_MAIN(TestCliExit)
#include "tst_cli_exit.moc"
