/*
 * Checks what verbatrix-cli stats prints, as a text table and as JSON, and how it refuses bad
 * input. The first file named is the reference and the others are measured against its keys, so
 * the expected counts follow from how the test files differ. writeLanguages gives the small set
 * that the text test and the first JSON test share; the long list and the encoding test write
 * their own files. Each row of a _data slot runs with a fresh fixture.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// en is the reference. de: one key translated, one unchanged, one translated with a broken
// placeholder and a lost full stop, one empty, one key en lacks. fr: one key of four.
void writeLanguages(const CliFixture &cli)
{
    cli.write("en.lng", utf16("[Menu]\r\nOpen=&Open\r\nExit=E&xit\r\nSave=Saved %d files.\r\nAbout=About\r\n"));
    cli.write("de.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nExit=E&xit\r\nSave=%s gespeichert\r\nAbout=\r\n"
                              "[Extra]\r\nOnly=de\r\n"));
    cli.write("fr.lng", utf16("[Menu]\r\nOpen=&Ouvrir\r\n"));
}

} // namespace

class tst_StatsCommand : public QObject
{
    Q_OBJECT

private slots:
    void prints_data();
    void prints();
    void jsonHasOneObjectPerLanguage();
    void countsEveryRowOfALongList();
    void jsonSaysWhichEncodingEachFileWasReadIn_data();
    void jsonSaysWhichEncodingEachFileWasReadIn();
};

void tst_StatsCommand::prints_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // For de.lng the failing keys are Save, whose %d became %s, and Only, which the reference
    // lacks. Save still counts as translated, and done is measured against the reference's keys:
    // Open and Save out of 4 give 50.0%, although de.lng has 5 keys.
    QTest::newRow("an aligned table, one line per language")
            << QStringList { "stats", "en.lng", "de.lng", "fr.lng" } << 0
            << "file                keys  translated  missing  empty  unchanged  failing    done\n"
               "en.lng (reference)     4           4        0      0          0        0  100.0%\n"
               "de.lng                 5           2        0      1          1        2   50.0%\n"
               "fr.lng                 1           1        3      0          0        0   25.0%\n"
            << "";
    // With fr.lng as reference, Open is the one key to translate, so en.lng is at 100.0%; its
    // three other keys are unknown to the reference and count as failing.
    QTest::newRow("the first file is the reference, whichever it is")
            << QStringList { "stats", "fr.lng", "en.lng" } << 0
            << "file                keys  translated  missing  empty  unchanged  failing    done\n"
               "fr.lng (reference)     1           1        0      0          0        0  100.0%\n"
               "en.lng                 4           1        0      0          0        3  100.0%\n"
            << "";
    QTest::newRow("a file that does not exist fails the command line")
            << QStringList { "stats", "en.lng", "it.lng" } << 2 << ""
            << "verbatrix-cli: it.lng: no such file\n";
    QTest::newRow("a mistyped reference fails the command line")
            << QStringList { "stats", "Englsh.lng", "de.lng" } << 2 << ""
            << "verbatrix-cli: Englsh.lng: no such file\n";
    // The complaints follow the order of the command line and do not stop at the first. One bad
    // file is enough to keep the table from being printed.
    QTest::newRow("each file that cannot be read is reported")
            << QStringList { "stats", "en.lng", "folder", "binary.lng", "notes.lng", "it.lng" } << 2 << ""
            << "verbatrix-cli: folder: is a folder, not a language file\n"
               "verbatrix-cli: binary.lng: is not a language file (it holds NUL bytes)\n"
               "verbatrix-cli: notes.lng: holds no key; is it a language file?\n"
               "verbatrix-cli: it.lng: no such file\n";
    QTest::newRow("an unknown format is a wrong command line")
            << QStringList { "stats", "--format", "csv", "en.lng" } << 2 << ""
            << "verbatrix-cli: --format takes text or json, not \"csv\"\nTry 'verbatrix-cli stats --help'.\n";
    QTest::newRow("no files is a wrong command line")
            << QStringList { "stats" } << 2 << ""
            << "verbatrix-cli: No language files given\nTry 'verbatrix-cli stats --help'.\n";
}

void tst_StatsCommand::prints()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    CliFixture cli;
    writeLanguages(cli);
    QVERIFY(QDir(cli.path(QString())).mkdir("folder"));
    // The length of 9 is needed because the text holds a NUL, at which a plain C string would end.
    cli.write("binary.lng", QByteArray("[S]\nk=\0v\n", 9));
    cli.write("notes.lng", "Some notes, no language file\n");
    const Run run = cli.run(args);
    QCOMPARE(run.err, err);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(run.status, status);
}

void tst_StatsCommand::jsonHasOneObjectPerLanguage()
{
    CliFixture cli;
    writeLanguages(cli);
    const Run run = cli.run({ "stats", "--format", "json", "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("{\"reference\": \"en.lng\", \"languages\": [\n"
                            "  {\"file\": \"en.lng\", \"reference\": true, \"keys\": 4, \"translated\": 4, \"missing\": 0, \"empty\": 0, \"unchanged\": 0, \"failing\": 0, \"percentDone\": 100.0, \"encoding\": \"UNICODE\"},\n"
                            "  {\"file\": \"de.lng\", \"reference\": false, \"keys\": 5, \"translated\": 2, \"missing\": 0, \"empty\": 1, \"unchanged\": 1, \"failing\": 2, \"percentDone\": 50.0, \"encoding\": \"UNICODE\"},\n"
                            "  {\"file\": \"fr.lng\", \"reference\": false, \"keys\": 1, \"translated\": 1, \"missing\": 3, \"empty\": 0, \"unchanged\": 0, \"failing\": 0, \"percentDone\": 25.0, \"encoding\": \"UNICODE\"}\n"
                            "]}\n"));
    QJsonParseError error;
    // The comparison above fixes the layout of the text; parsing it as well shows that the text is
    // valid JSON.
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object().value("languages").toArray().size(), 3);
}

// Long lists are counted in blocks of rows: 5,000 keys, each fifth of them in one state, and
// orphans after the last block.
void tst_StatsCommand::countsEveryRowOfALongList()
{
    QString en = QStringLiteral("[S]\r\n");
    QString de = QStringLiteral("[S]\r\n");
    for (int i = 0; i < 5000; ++i) {
        const QString key = QStringLiteral("k%1=").arg(i);
        const QString number = QString::number(i);
        // The pieces are joined with + and not with arg(), which would replace the %1 that has to
        // stay in the text as a placeholder.
        en += key + QStringLiteral("Text %1 number ") + number + QStringLiteral("\r\n");
        // Indexed by i % 5, with entry 0 unused. For example, k7 takes entry 2 and equals the
        // reference, k8 takes entry 3 and loses its %1, and k9 takes entry 4 and is a sound
        // translation.
        const QString texts[] = { QString(), QString(), QStringLiteral("Text %1 number ") + number,
            QStringLiteral("Texte numéro ") + number, QStringLiteral("Texte %1 numéro ") + number };
        if (i % 5 != 0) // the first of each five is missing, the second empty
            de += key + texts[i % 5] + QStringLiteral("\r\n");
    }
    de += QStringLiteral("[Extra]\r\na=1\r\nb=2\r\nc=3\r\n");
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write("de.lng", utf16(de));
    const Run run = cli.run({ "stats", "--format", "json", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    // The 4003 keys are four fifths of 5000 plus the three in [Extra]. Entries 3 and 4 make 2000
    // translated, or 40.0% of 5000; the 1000 without %1 and the three orphans make 1003 failing.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("{\"reference\": \"en.lng\", \"languages\": [\n"
                            "  {\"file\": \"en.lng\", \"reference\": true, \"keys\": 5000, \"translated\": 5000, \"missing\": 0, \"empty\": 0, \"unchanged\": 0, \"failing\": 0, \"percentDone\": 100.0, \"encoding\": \"UNICODE\"},\n"
                            "  {\"file\": \"de.lng\", \"reference\": false, \"keys\": 4003, \"translated\": 2000, \"missing\": 1000, \"empty\": 1000, \"unchanged\": 1000, \"failing\": 1003, \"percentDone\": 40.0, \"encoding\": \"UNICODE\"}\n"
                            "]}\n"));
}

// A byte-order mark decides whatever the choice; the other files are read as chosen (UNICODE
// reading them as ANSI), or with auto each as its bytes tell.
void tst_StatsCommand::jsonSaysWhichEncodingEachFileWasReadIn_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("encodings"); // en (UTF-16), de (UTF-8 bytes), fr (UTF-8 mark), it (ANSI)
    QTest::newRow("ansi") << "ansi" << QStringList { "UNICODE", "ANSI", "UTF-8", "ANSI" };
    // it.lng is reported as UTF-8 although its lone E0 is not valid UTF-8: an explicit choice is
    // not overruled by the bytes.
    QTest::newRow("utf-8") << "utf-8" << QStringList { "UNICODE", "UTF-8", "UTF-8", "UTF-8" };
    QTest::newRow("unicode reads files without a mark as ANSI") << "unicode" << QStringList { "UNICODE", "ANSI", "UTF-8", "ANSI" };
    // C3 A4 in de.lng is a complete UTF-8 sequence, while E0 before a line end in it.lng is not,
    // so auto falls back to ANSI there.
    QTest::newRow("auto picks per file") << "auto" << QStringList { "UNICODE", "UTF-8", "UTF-8", "ANSI" };
}

void tst_StatsCommand::jsonSaysWhichEncodingEachFileWasReadIn()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, encodings);
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write("de.lng", "[S]\r\nk=\xC3\xA4\r\n");
    cli.write("fr.lng", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA0\r\n");
    cli.write("it.lng", "[S]\r\nk=\xE0\r\n");
    const Run run = cli.run({ "stats", "--format", "json", "--encoding", choice, "en.lng", "de.lng", "fr.lng", "it.lng" });
    QCOMPARE(run.status, 0);
    QStringList given;
    // The objects come in the order of the command line, so the list lines up with the expected
    // encodings.
    for (const QJsonValue language : QJsonDocument::fromJson(run.out).object().value("languages").toArray())
        given << language.toObject().value("encoding").toString();
    QCOMPARE(given, encodings);
}

QTEST_GUILESS_MAIN(tst_StatsCommand)
#include "tst_stats_command.moc"
