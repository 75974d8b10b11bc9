/*
 * Drives the command-line program through its suggest, pretranslate and export commands and
 * compares exit status, output streams and written files with literal expectations. A test builds
 * its own CliFixture, writes small language files into it, runs a command there and reads back the
 * result, so the tests share no files and do not depend on their order. Where a slot has a partner
 * ending in _data, Qt Test calls the partner first and then runs the slot once per row. Two tests
 * exchange TMX documents with Translate Toolkit and are skipped where it is not installed.
 */
#include "cli_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

class tst_MemoryCommands : public QObject
{
    Q_OBJECT

private slots:
    void suggestPrintsTheBestForTextsThatNeedWork();
    void suggestTakesMemoryFiles_data();
    void suggestTakesMemoryFiles();
    void suggestPrintsJson();
    void pretranslateFillsExactMatchesAndSaves();
    void pretranslateLeavesFilesWithoutMatchesAlone();
    void exportedTmxServesAsMemory();
    void translateToolkitReadsTheTmx();
    void tmxOfTranslateToolkitServesAsMemory();
    void wrongCommandLinesExitWithTwo_data();
    void wrongCommandLinesExitWithTwo();
    void badMemoryFilesFail_data();
    void badMemoryFilesFail();
};

namespace {

// en.lng is the reference; de.lng translates "&Open" in one key, not in another, leaves "Save"
// empty, "Close" untranslated and lacks "Files", whose text is close to that of "OpenAll".
void writeMenu(const CliFixture &cli)
{
    // Open and Open2 share the text "&Open", so the German of the one is an exact match for the
    // other. "Open all file" is one letter short of the 14 characters of "Open all files", which
    // gives a near match that scores 92.
    cli.write("en.lng", utf16("[Menu]\r\nOpen=&Open\r\nOpen2=&Open\r\nOpenAll=Open all files\r\n"
                              "Save=Save\r\nClose=Close\r\nFiles=Open all file\r\n"));
    cli.write("de.lng", utf16("; German\r\n[Menu]\r\nOpen=Ö&ffnen\r\nOpen2=\r\nOpenAll=Alle Dateien öffnen\r\n"
                              "Save=\r\nClose=Close\r\n"));
}

// The language codes carry a region here (en-US, de-DE) while the files are en.lng and de.lng, so
// a match also shows that the region does not stand in the way. The unit "close" has no French
// text, which is why fr.lng can get "Save" from this memory but not "Close".
const QByteArray MenuTmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
 <header srclang="en-US" datatype="plaintext" segtype="sentence" adminlang="en" creationtool="hand" creationtoolversion="1" o-tmf="hand"/>
 <body>
  <tu tuid="save"><tuv xml:lang="en-US"><seg>Save</seg></tuv><tuv xml:lang="de-DE"><seg>Speichern</seg></tuv><tuv xml:lang="fr"><seg>Enregistrer</seg></tuv></tu>
  <tu tuid="close"><tuv xml:lang="en-US"><seg>Close</seg></tuv><tuv xml:lang="de-DE"><seg>Schließen</seg></tuv></tu>
 </body>
</tmx>
)";

} // namespace

void tst_MemoryCommands::suggestPrintsTheBestForTextsThatNeedWork()
{
    CliFixture cli;
    writeMenu(cli);
    // No --memory is given, so the pairs come from the language files themselves and the origin in
    // brackets names a key of de.lng. Save and Close need work too but print nothing, since no
    // translated key has a text near theirs.
    const Run run = cli.run({ "suggest", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
        QStringLiteral("de.lng: [Menu] Open2: 100: Ö&ffnen (de.lng [Menu] Open)\n"
                       "de.lng: [Menu] Files: 92: Alle Dateien öffnen (de.lng [Menu] OpenAll, for \"Open all files\")\n"));
    // The near match scores 92, so a limit of 93 drops it and the exact match remains.
    const Run strict = cli.run({ "suggest", "--min-score", "93", "en.lng", "de.lng" });
    QCOMPARE(QString::fromUtf8(strict.out),
        QStringLiteral("de.lng: [Menu] Open2: 100: Ö&ffnen (de.lng [Menu] Open)\n"));
}

void tst_MemoryCommands::suggestTakesMemoryFiles_data()
{
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("origin");

    QTest::newRow("a TMX document") << "m.tmx" << "m.tmx save";
    QTest::newRow("language files joined by commas") << "old/English.lng,old/German.lng"
                                                     << "old/German.lng [Old] Store";
}

void tst_MemoryCommands::suggestTakesMemoryFiles()
{
    QFETCH(QString, memory);
    QFETCH(QString, origin);
    // replace() changes the string it is called on, so it works on a copy and origin stays as
    // fetched. In a row one of the two calls finds its word: "m.tmx save" becomes "m.tmx close",
    // and "[Old] Store" becomes "[Old] Shut".
    const QString closeOrigin = QString(origin).replace("save", "close").replace("Store", "Shut");
    CliFixture cli;
    writeMenu(cli);
    cli.write("m.tmx", MenuTmx);
    QVERIFY(QDir(cli.path(QString())).mkdir("old"));
    cli.write("old/English.lng", utf16("[Old]\r\nStore=Save\r\nShut=Close\r\n"));
    cli.write("old/German.lng", utf16("[Old]\r\nStore=Speichern\r\nShut=Schließen\r\n"));
    // The limit of 100 keeps the near match for Files out. Close is listed although de.lng has a
    // text for it: that text equals the reference, so it counts as needing work.
    const Run run = cli.run({ "suggest", "--memory", memory, "--min-score", "100", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(QString::fromUtf8(run.out),
        "de.lng: [Menu] Open2: 100: Ö&ffnen (de.lng [Menu] Open)\n"
        "de.lng: [Menu] Save: 100: Speichern (" + origin + ")\n"
        "de.lng: [Menu] Close: 100: Schließen (" + closeOrigin + ")\n");
}

void tst_MemoryCommands::suggestPrintsJson()
{
    CliFixture cli;
    writeMenu(cli);
    const Run run = cli.run({ "suggest", "--format", "json", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.value("reference").toString(), QStringLiteral("en.lng"));
    const QJsonArray cells = document.value("cells").toArray();
    QCOMPARE(cells.size(), 2);
    // Cells come in the order of the reference, so index 0 is Open2 and index 1 is Files, whose
    // suggestion has a source that differs from its own.
    const QJsonObject files = cells[1].toObject();
    QCOMPARE(files.value("file").toString(), QStringLiteral("de.lng"));
    QCOMPARE(files.value("section").toString(), QStringLiteral("Menu"));
    QCOMPARE(files.value("key").toString(), QStringLiteral("Files"));
    QCOMPARE(files.value("source").toString(), QStringLiteral("Open all file"));
    const QJsonObject best = files.value("suggestions").toArray().at(0).toObject();
    QCOMPARE(best.value("score").toInt(), 92);
    QCOMPARE(best.value("target").toString(), QStringLiteral("Alle Dateien öffnen"));
    QCOMPARE(best.value("source").toString(), QStringLiteral("Open all files"));
    QCOMPARE(best.value("origin").toString(), QStringLiteral("de.lng [Menu] OpenAll"));

    // Both files are replaced by a pair with nothing left to translate. The document must still be
    // printed, with an empty list of cells.
    cli.write("de.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\n"));
    cli.write("en.lng", utf16("[Menu]\r\nOpen=&Open\r\n"));
    QCOMPARE(cli.run({ "suggest", "--format", "json", "en.lng", "de.lng" }).out,
        QByteArray("{\"reference\": \"en.lng\", \"cells\": []}\n"));
}

void tst_MemoryCommands::pretranslateFillsExactMatchesAndSaves()
{
    CliFixture cli;
    writeMenu(cli);
    cli.write("m.tmx", MenuTmx);
    cli.write("fr.lng", utf16("[Menu]\r\nOpen=&Ouvrir\r\n"));
    // The counts cover the cells that are empty or absent. In de.lng these are Open2, Save and
    // Files: Open2 is filled from the file's own Open, Save from the TMX document, and Files has
    // just a near match, which gives 2 of 3. In fr.lng five of the six keys are absent; Open2 and
    // Save are filled, which gives 2 of 5.
    const Run run = cli.run({ "pretranslate", "--exact", "--memory", "m.tmx", "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
        QStringLiteral("de.lng: filled 2 of 3\nfr.lng: filled 2 of 5\n"));
    // Each file keeps its layout; a key it lacked is added at the end of its section.
    QCOMPARE(cli.read("de.lng"),
        utf16("; German\r\n[Menu]\r\nOpen=Ö&ffnen\r\nOpen2=Ö&ffnen\r\nOpenAll=Alle Dateien öffnen\r\n"
              "Save=Speichern\r\nClose=Close\r\n"));
    QCOMPARE(cli.read("fr.lng"), utf16("[Menu]\r\nOpen=&Ouvrir\r\nOpen2=&Ouvrir\r\nSave=Enregistrer\r\n"));
    QVERIFY2(run.err.contains("unchanged " + cli.path("en.lng")), qPrintable(run.err));
}

void tst_MemoryCommands::pretranslateLeavesFilesWithoutMatchesAlone()
{
    CliFixture cli;
    cli.write("en.lng", utf16("[Menu]\r\nSave=Save\r\n"));
    // The original bytes are kept because the comment, the empty value and the line ends must come
    // back unchanged when nothing was filled.
    const QByteArray german = utf16("; mine\r\n[Menu]\r\nSave=\r\n");
    cli.write("de.lng", german);
    const Run run = cli.run({ "pretranslate", "--exact", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("de.lng: filled 0 of 1\n"));
    QCOMPARE(cli.read("de.lng"), german);
}

void tst_MemoryCommands::exportedTmxServesAsMemory()
{
    CliFixture cli;
    // Quote holds characters that have a meaning in XML (angle brackets, quotation marks, an
    // ampersand), so its text must survive the way out through export and back in through suggest.
    cli.write("English.lng", utf16("[Menu]\r\nOpen=&Open\r\nQuote=Say <\"hi\"> & bye\r\nTab=a\tb\r\n"));
    cli.write("German.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nQuote=Sag <\"hallo\"> & tschüss\r\nTab=a\tb\r\n"));
    cli.write("Russian.lng", utf16("[Menu]\r\nOpen=&Открыть\r\nQuote=\r\n"));
    const Run exported = cli.run({ "export", "--format", "tmx", "-o", "all.tmx", "English.lng", "German.lng", "Russian.lng" });
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.status, 0);
    QVERIFY(exported.out.isEmpty());
    const QByteArray tmx = cli.read("all.tmx");
    QVERIFY2(tmx.contains("<tu tuid=\"Menu/Open\">"), tmx.constData());
    // A text still the reference's is no translation.
    QVERIFY2(tmx.contains("  <tu tuid=\"Menu/Tab\">\n   <tuv xml:lang=\"en\">\n    <seg>a\tb</seg>\n"
                          "   </tuv>\n  </tu>\n"),
        tmx.constData());

    // The new files use another section, and their translations hold just an unrelated key, so a
    // match has to come from the text in all.tmx and not from section and key. Russian gets no
    // line for Quote because its text was empty at the export.
    cli.write("en.lng", utf16("[New]\r\nOpen=&Open\r\nQuote=Say <\"hi\"> & bye\r\n"));
    cli.write("de.lng", utf16("[Other]\r\nKey=Wert\r\n"));
    cli.write("ru.lng", utf16("[Other]\r\nKey=Значение\r\n"));
    const Run suggested = cli.run({ "suggest", "--memory", "all.tmx", "--min-score", "100", "en.lng", "de.lng", "ru.lng" });
    QCOMPARE(suggested.err, QString());
    QCOMPARE(QString::fromUtf8(suggested.out),
        QStringLiteral("de.lng: [New] Open: 100: Ö&ffnen (all.tmx Menu/Open)\n"
                       "de.lng: [New] Quote: 100: Sag <\"hallo\"> & tschüss (all.tmx Menu/Quote)\n"
                       "ru.lng: [New] Open: 100: &Открыть (all.tmx Menu/Open)\n"));
}

void tst_MemoryCommands::translateToolkitReadsTheTmx()
{
    // The search is limited to /usr/bin, so a python3 elsewhere in PATH is not taken.
    const QString python = QStandardPaths::findExecutable("python3", { "/usr/bin" });
    QProcess probe;
    probe.start(python, { "-c", "import translate.storage.tmx" });
    // A non-zero exit code means that the import failed: Python is there, but the toolkit is not.
    if (python.isEmpty() || !probe.waitForFinished(30000) || probe.exitCode() != 0)
        QSKIP("Translate Toolkit (python3-translate) is not installed");
    CliFixture cli;
    cli.write("English.lng", utf16("[Menu]\r\nOpen=&Open\r\nQuote=Say <\"hi\"> & bye\r\n"));
    cli.write("German.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nQuote=Sag <\"hallo\"> & tschüss\r\n"));
    QCOMPARE(cli.run({ "export", "--format", "tmx", "-o", "de.tmx", "English.lng", "German.lng" }).status, 0);
    QProcess reader;
    reader.setWorkingDirectory(cli.path(QString()));
    reader.start(python, { "-c", "from translate.storage import tmx\n"
                                 "for unit in tmx.tmxfile.parsefile('de.tmx').units:\n"
                                 "    print(unit.getid(), '|', unit.source, '|', unit.target)\n" });
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
        QStringLiteral("Menu/Open | &Open | Ö&ffnen\n"
                       "Menu/Quote | Say <\"hi\"> & bye | Sag <\"hallo\"> & tschüss\n"));
}

// po2tmx writes the DOCTYPE of the TMX DTD, as TMX documents of most tools have it.
void tst_MemoryCommands::tmxOfTranslateToolkitServesAsMemory()
{
    const QString po2tmx = QStandardPaths::findExecutable("po2tmx");
    if (po2tmx.isEmpty())
        QSKIP("po2tmx of Translate Toolkit is not installed");
    CliFixture cli;
    cli.write("de.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                       "msgid \"&Open\"\nmsgstr \"Ö&ffnen\"\n");
    QProcess convert;
    convert.setWorkingDirectory(cli.path(QString()));
    convert.start(po2tmx, { "-l", "de", "-i", "de.po", "-o", "de.tmx" });
    QVERIFY(convert.waitForFinished(30000));
    QCOMPARE(convert.exitCode(), 0);
    // Without this check the test could pass on a document that has no DOCTYPE and would prove
    // nothing about reading one.
    QVERIFY(cli.read("de.tmx").contains("<!DOCTYPE"));
    cli.write("en.lng", utf16("[Menu]\r\nOpen=&Open\r\n"));
    cli.write("de.lng", utf16("[Menu]\r\nOther=Andere\r\n"));
    const Run run = cli.run({ "suggest", "--memory", "de.tmx", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    // Just the start of the line is compared, because what follows the file name depends on what
    // po2tmx wrote.
    QVERIFY2(run.out.startsWith("de.lng: [Menu] Open: 100: Ö&ffnen (de.tmx "), run.out.constData());
}

void tst_MemoryCommands::wrongCommandLinesExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("a score above 100") << QStringList { "suggest", "--min-score", "101", "en.lng" }
                                       << "--min-score takes a number from 0 to 100, not \"101\"";
    QTest::newRow("a score that is no number") << QStringList { "suggest", "--min-score", "high", "en.lng" }
                                               << "--min-score takes a number from 0 to 100, not \"high\"";
    QTest::newRow("pretranslate without --exact") << QStringList { "pretranslate", "en.lng", "de.lng" }
                                                  << "pretranslate fills exact matches only; give --exact";
    QTest::newRow("an option of xliff with tmx")
        << QStringList { "export", "--format", "tmx", "--target", "de.lng", "en.lng", "de.lng" }
        << "--target is only for --format xliff";
}

void tst_MemoryCommands::wrongCommandLinesExitWithTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliFixture cli;
    writeMenu(cli);
    const Run run = cli.run(args);
    QCOMPARE(run.status, 2);
    // args[0] has to be the command, since the hint names it: a wrong suggest line ends with "Try
    // 'verbatrix-cli suggest --help'."
    QCOMPARE(run.err, "verbatrix-cli: " + message + "\nTry 'verbatrix-cli " + args[0] + " --help'.\n");
}

void tst_MemoryCommands::badMemoryFilesFail_data()
{
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("a TMX document with entity declarations")
        << "m.tmx"
        << QByteArray("<!DOCTYPE tmx [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                      "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu><tuv xml:lang=\"en\">"
                      "<seg>&b;</seg></tuv></tu></body></tmx>")
        << "m.tmx:1: a DOCTYPE with declarations is not accepted in a translation memory";
    QTest::newRow("a TMX document cut short")
        << "m.tmx" << QByteArray("<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n<tu>")
        << "m.tmx:2: not well-formed XML: Premature end of document.";
    QTest::newRow("a file of another kind")
        << "m.txt" << QByteArray("Save=Speichern")
        << "m.txt: a memory file is a TMX document (.tmx), an XLIFF document (.xlf) or language "
           "files joined by commas";
}

void tst_MemoryCommands::badMemoryFilesFail()
{
    QFETCH(QString, memory);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    CliFixture cli;
    writeMenu(cli);
    const QByteArray german = cli.read("de.lng");
    cli.write(memory, bytes);
    // Both commands have to fail alike with status 1, which sets a bad memory file apart from a
    // wrong command line with its 2.
    for (const QStringList &args : { QStringList { "suggest", "--memory", memory, "en.lng", "de.lng" },
             QStringList { "pretranslate", "--exact", "--memory", memory, "en.lng", "de.lng" } }) {
        const Run run = cli.run(args);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "verbatrix-cli: " + message + "\n");
        QVERIFY(run.out.isEmpty());
    }
    // pretranslate saves into de.lng when it succeeds, so the untouched bytes show that a bad
    // memory file stops it from writing.
    QCOMPARE(cli.read("de.lng"), german);
}

QTEST_GUILESS_MAIN(tst_MemoryCommands)
#include "tst_memory_commands.moc"
