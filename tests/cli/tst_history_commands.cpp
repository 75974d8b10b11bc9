/*
 * Tests how check and stats use the git history to find translations older than the reference text
 * they belong to. Before each test, init builds a new repository with two commits and keeps their
 * ids; run then starts the program in its lang folder, and the test compares the output with texts
 * made from those ids. Each test may therefore change or damage the repository without touching
 * the next. The expected line numbers and dates follow from what init writes, so changes there
 * must be carried into the tests.
 */
#include "../history/git_fixture.h"
#include "cli_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// check and stats on language files in a git working tree: en.lng is the reference; de.lng's
// Open was translated in March, then en.lng's Open was reworded in November, while its Exit
// changed together with de.lng's.
class tst_HistoryCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows this name and calls it before each test function, and again before each data
    // row.
    void init();
    void checkReportsOutdatedTranslations();
    void checkJsonNamesTheFinding();
    void outdatedFindingsAreWarnings_data();
    void outdatedFindingsAreWarnings();
    void statsCountsOutdatedTranslations_data();
    void statsCountsOutdatedTranslations();
    void wrongHistoryDepthIsAWrongCommandLine_data();
    void wrongHistoryDepthIsAWrongCommandLine();
    void unreadableRepositoryIsWarnedOf();

private:
    Run run(const QStringList &args) const;

    // Replaced by init for every test, so no path taken from it may be kept between tests.
    std::unique_ptr<GitFixture> m_git;
    // Both ids are kept in full: messages show their first seven characters, while the object
    // file's path needs all of them.
    QString m_translated; // the commit that translated Open
    QString m_reworded; // the commit that reworded it
};

// Starts in lang and not in the root, so files are named without a folder and the repository has
// to be found from below its top.
Run tst_HistoryCommands::run(const QStringList &args) const
{
    return runCli(m_git->path("lang"), args);
}

void tst_HistoryCommands::init()
{
    m_git = std::make_unique<GitFixture>();
    QVERIFY(m_git->isValid());
    m_git->write("lang/en.lng", "[Menu]\r\nOpen=Open\r\nExit=Exit\r\n");
    m_git->write("lang/de.lng", "[Menu]\r\nExit=Ende\r\nOpen=Öffnen\r\n");
    m_translated = m_git->commit("Translate the menu", { "lang/en.lng", "lang/de.lng" }, commitDate(3, 14));
    QVERIFY(!m_translated.isEmpty());
    m_git->write("lang/en.lng", "[Menu]\r\nOpen=Open a file\r\nExit=Quit\r\n");
    // Open is written with the same text as before, so its last change stays in the first commit
    // although the file changes in the second. Exit changes in both files in one commit and is not
    // outdated.
    m_git->write("lang/de.lng", "[Menu]\r\nExit=Beenden\r\nOpen=Öffnen\r\n");
    m_reworded = m_git->commit("Reword the menu", { "lang/en.lng", "lang/de.lng" }, commitDate(11, 2));
    QVERIFY(!m_reworded.isEmpty());
}

// A finding names the line in the translation, then both commits with their dates. The second part
// changes the reference's Exit without a commit; de.lng's Exit dates from the second commit, so it
// becomes outdated too, and the findings come in the order of de.lng's lines, 2 before 3.
void tst_HistoryCommands::checkReportsOutdatedTranslations()
{
    const Run result = run({ "check", "--encoding", "utf-8", "en.lng", "de.lng" });
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out,
        QStringLiteral("de.lng:3: warning: [Menu] Open: outdated: the reference changed in %1 "
                       "(2026-11-02) after this text was last changed in %2 (2026-03-14)\n")
            .arg(m_reworded.left(7), m_translated.left(7))
            .toUtf8());

    // An uncommitted change of the reference is the working tree's.
    m_git->write("lang/en.lng", "[Menu]\r\nOpen=Open a file\r\nExit=Leave\r\n");
    QCOMPARE(run({ "check", "--encoding", "utf-8", "en.lng", "de.lng" }).out,
        QStringLiteral("de.lng:2: warning: [Menu] Exit: outdated: the reference changed in the "
                       "working tree after this text was last changed in %1 (2026-11-02)\n"
                       "de.lng:3: warning: [Menu] Open: outdated: the reference changed in %1 "
                       "(2026-11-02) after this text was last changed in %2 (2026-03-14)\n")
            .arg(m_reworded.left(7), m_translated.left(7))
            .toUtf8());
}

void tst_HistoryCommands::checkJsonNamesTheFinding()
{
    const Run result = run({ "check", "--encoding", "utf-8", "--format", "json", "en.lng", "de.lng" });
    QCOMPARE(result.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(result.out).object();
    // Also fails when the output is not JSON: the document is then empty and the count reads as 0.
    QCOMPARE(document["warnings"].toInt(), 1);
    QCOMPARE(document["errors"].toInt(), 0);
    const QJsonObject finding = document["findings"].toArray().at(0).toObject();
    QCOMPARE(finding["check"].toString(), QStringLiteral("outdated"));
    QCOMPARE(finding["severity"].toString(), QStringLiteral("warning"));
    QCOMPARE(finding["file"].toString(), QStringLiteral("de.lng"));
    QCOMPARE(finding["line"].toInt(), 3);
    QCOMPARE(finding["key"].toString(), QStringLiteral("Open"));
}

// An outdated text is a warning, so it changes the exit status only with --strict. The rows with
// no lines keep --strict to show that nothing was found, rather than found and let pass.
void tst_HistoryCommands::outdatedFindingsAreWarnings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("lines");
    QTest::newRow("without --strict a warning passes") << QStringList {} << 0 << 1;
    QTest::newRow("with --strict it fails") << QStringList { "--strict" } << 1 << 1;
    QTest::newRow("--no-history reports none") << QStringList { "--no-history", "--strict" } << 0 << 0;
    // Only the November commit is looked at, so nothing shows that de.lng's Open is older than the
    // reference's. With a depth of 2 the March commit comes in and the finding appears.
    QTest::newRow("a history of one commit cannot tell")
        << QStringList { "--history-depth", "1", "--strict" } << 0 << 0;
    QTest::newRow("a history of two commits can")
        << QStringList { "--history-depth", "2", "--strict" } << 1 << 1;
}

void tst_HistoryCommands::outdatedFindingsAreWarnings()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(int, lines);
    const Run result = run(QStringList { "check", "--encoding", "utf-8" } + options
        + QStringList { "en.lng", "de.lng" });
    QCOMPARE(result.err, QString());
    // Counts findings, as each takes one line.
    QCOMPARE(result.out.count('\n'), lines);
    QCOMPARE(result.status, status);
}

// Being outdated is counted apart from being translated: de.lng has one outdated text and still
// 100.0% done. With --no-history the column is left out instead of showing 0, which would read as
// a result.
void tst_HistoryCommands::statsCountsOutdatedTranslations_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a column after failing")
        << QStringList {}
        << QByteArray("file                keys  translated  missing  empty  unchanged  failing  outdated    done\n"
                      "en.lng (reference)     2           2        0      0          0        0         0  100.0%\n"
                      "de.lng                 2           2        0      0          0        0         1  100.0%\n");
    QTest::newRow("none with --no-history")
        << QStringList { "--no-history" }
        << QByteArray("file                keys  translated  missing  empty  unchanged  failing    done\n"
                      "en.lng (reference)     2           2        0      0          0        0  100.0%\n"
                      "de.lng                 2           2        0      0          0        0  100.0%\n");
    QTest::newRow("a field after failing in json")
        << QStringList { "--format", "json" }
        << QByteArray("{\"reference\": \"en.lng\", \"languages\": [\n"
                      "  {\"file\": \"en.lng\", \"reference\": true, \"keys\": 2, \"translated\": 2, \"missing\": 0, \"empty\": 0, \"unchanged\": 0, \"failing\": 0, \"outdated\": 0, \"percentDone\": 100.0, \"encoding\": \"UTF-8\"},\n"
                      "  {\"file\": \"de.lng\", \"reference\": false, \"keys\": 2, \"translated\": 2, \"missing\": 0, \"empty\": 0, \"unchanged\": 0, \"failing\": 0, \"outdated\": 1, \"percentDone\": 100.0, \"encoding\": \"UTF-8\"}\n"
                      "]}\n");
}

void tst_HistoryCommands::statsCountsOutdatedTranslations()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, out);
    const Run result = run(QStringList { "stats", "--encoding", "utf-8" } + options
        + QStringList { "en.lng", "de.lng" });
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, out);
}

// 0 is the nearest value that must be refused, as one commit is accepted in
// outdatedFindingsAreWarnings_data. The command is a column because the message ends by pointing
// to that command's own help.
void tst_HistoryCommands::wrongHistoryDepthIsAWrongCommandLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("depth");
    QTest::newRow("check with no commits") << "check" << "0";
    QTest::newRow("stats with a word") << "stats" << "many";
    QTest::newRow("check with a negative number") << "check" << "-3";
}

void tst_HistoryCommands::wrongHistoryDepthIsAWrongCommandLine()
{
    QFETCH(QString, command);
    QFETCH(QString, depth);
    const Run result = run({ command, "--history-depth", depth, "en.lng", "de.lng" });
    QCOMPARE(result.status, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err,
        QStringLiteral("verbatrix-cli: --history-depth takes a number of commits above 0, not "
                       "\"%1\"\nTry 'verbatrix-cli %2 --help'.\n")
            .arg(depth, command));
}

// Git stores a loose object in a folder named by the first two digits of its id, in a file named
// by the rest, so the path is put together from left(2) and mid(2). Without it the history cannot
// be read: check warns, reports no outdated texts and ends with 0 even under --strict, which
// counts findings and not this warning.
void tst_HistoryCommands::unreadableRepositoryIsWarnedOf()
{
    // The newest commit's object is gone.
    QVERIFY(QFile::remove(m_git->path(QStringLiteral(".git/objects/%1/%2")
                                          .arg(m_reworded.left(2), m_reworded.mid(2)))));
    const Run result = run({ "check", "--encoding", "utf-8", "--strict", "en.lng", "de.lng" });
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 0);
    // The message has the path with symbolic links resolved, hence canonicalPath. Only its start
    // and end are compared; the reason in between is left open.
    QVERIFY2(result.err.startsWith(QStringLiteral("warning: Cannot read the git history in %1: ")
                                              .arg(QDir(m_git->path(".")).canonicalPath())),
        qPrintable(result.err));
    QVERIFY2(result.err.endsWith(QStringLiteral("; outdated translations are not reported\n")),
        qPrintable(result.err));
}

QTEST_GUILESS_MAIN(tst_HistoryCommands)
#include "tst_history_commands.moc"
