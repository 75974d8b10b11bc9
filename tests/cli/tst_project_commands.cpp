/*
 * Checks that a project file given with --project can take the place of file names and options on
 * the command line. The tests write windows-1251 or plain ASCII language files and a JSON project
 * into a CliFixture of their own, run a command and compare the result with literal text or with
 * the same command spelled out in options. They cover init writing a project, the other commands
 * reading it, and options on the command line overriding or adding to it. Paths in a project count
 * from the project's own folder, while paths in arguments and output count from where the command
 * runs.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// en.lng is the reference; de.lng keeps "OK" on purpose, lacks "Gone" and has an orphan; the
// files are windows-1251 ANSI, so a command that ignores the project's encoding reads them
// wrongly.
void writeLanguages(const CliFixture &cli, const QString &folder = QStringLiteral("lang"))
{
    QDir(cli.path(QString())).mkpath(folder);
    cli.write(folder + "/en.lng", "[B]\r\nOK=OK\r\nSave=Save.\r\nGone=Gone\r\n");
    // The bytes after "Save=" are not valid UTF-8, since 0xD1 would need a continuation byte and
    // 0xEF is none. A command that reads the file as UTF-8 therefore cannot bring the same text
    // back.
    cli.write(folder + "/de.lng", "[B]\r\nOK=OK\r\nSave=\xD1\xEF\xE0\xF1\r\n[X]\r\nOnly=de\r\n");
}

QJsonObject projectJson(const QString &files, const QString &extra = QString())
{
    // Both arguments are pieces of JSON, pasted in as they are: files is a list of quoted names,
    // extra is empty or starts with its own comma. The arg call with two values fills both places
    // in one pass, so a percent sign in files is not taken for a place. Text that does not parse
    // gives an empty object without an error.
    const QByteArray text = QStringLiteral(R"({"files": [%1], "encoding": "ansi",
        "codePage": "windows-1251"%2})")
                                .arg(files, extra)
                                .toUtf8();
    return QJsonDocument::fromJson(text).object();
}

void writeProject(const CliFixture &cli, const QString &name, const QJsonObject &project)
{
    cli.write(name, QJsonDocument(project).toJson());
}

QStringList lines(const QByteArray &out)
{
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_ProjectCommands : public QObject
{
    Q_OBJECT

private slots:
    void initWritesTheFileList();
    void initWithoutFilesTakesTheFolder();
    void initKeepsAnExistingProject();
    void projectStandsForFilesAndOptions_data();
    void projectStandsForFilesAndOptions();
    void checkHonoursTheProject_data();
    void checkHonoursTheProject();
    void statsCountsAcceptedCellsAsDone();
    void movedProjectFindsItsFiles();
    void spellingTakesTheProjectsDictionaries();
    void importXliffTakesTheProjectsFiles();
    void pretranslateTakesTheProjectsMemoryFiles_data();
    void pretranslateTakesTheProjectsMemoryFiles();
    void saveTakesTheProjectsLayout_data();
    void saveTakesTheProjectsLayout();
    void badProjectFails_data();
    void badProjectFails();
};

void tst_ProjectCommands::initWritesTheFileList()
{
    CliFixture cli;
    writeLanguages(cli);
    QDir(cli.path(QString())).mkpath("ci");
    // The files are named from the folder the command runs in, but the project lies in ci, so init
    // has to turn "lang/en.lng" into "../lang/en.lng". The first file named becomes the reference.
    const Run run
        = cli.run({ "init", "--project", "ci/team.vbxproj", "--encoding", "ansi", "--codepage",
            "windows-1251", "--disable", "orphan,punctuation", "lang/en.lng", "lang/de.lng" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains("wrote ci/team.vbxproj (2 language files)"), qPrintable(run.err));
    const QJsonObject project = QJsonDocument::fromJson(cli.read("ci/team.vbxproj")).object();
    QCOMPARE(project.value("files").toArray(), QJsonArray({ "../lang/en.lng", "../lang/de.lng" }));
    QCOMPARE(project.value("reference").toString(), QString("../lang/en.lng"));
    QCOMPARE(project.value("encoding").toString(), QString("ansi"));
    QCOMPARE(project.value("codePage").toString(), QString("windows-1251"));
    QCOMPARE(project.value("disabledChecks").toArray(), QJsonArray({ "orphan", "punctuation" }));

    // What init wrote is what check takes: the same findings as the options give.
    const Run withOptions = cli.run({ "check", "--encoding", "ansi", "--codepage", "windows-1251",
        "--disable", "orphan,punctuation", "lang/en.lng", "lang/de.lng" });
    const Run withProject = cli.run({ "check", "--project", "ci/team.vbxproj" });
    QCOMPARE(withProject.status, withOptions.status);
    QCOMPARE(withProject.out, withOptions.out);
}

void tst_ProjectCommands::initWithoutFilesTakesTheFolder()
{
    CliFixture cli;
    cli.write("Russian.lng", "[S]\r\nk=v\r\n");
    cli.write("English.lng", "[S]\r\nk=v\r\n");
    cli.write("French.lng", "[S]\r\nk=v\r\n");
    cli.write("notes.txt", "[S]\r\nk=v\r\n");
    // The list must come out alphabetically although Russian.lng was written first, and notes.txt
    // must stay out although its content is the same as that of the language files.
    QCOMPARE(cli.run({ "init", "--project", "all.vbxproj" }).status, 0);
    const QJsonObject project = QJsonDocument::fromJson(cli.read("all.vbxproj")).object();
    QCOMPARE(project.value("files").toArray(),
        QJsonArray({ "English.lng", "French.lng", "Russian.lng" }));

    CliFixture empty;
    const Run run = empty.run({ "init", "--project", "none.vbxproj" });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("No language files given"), qPrintable(run.err));
}

void tst_ProjectCommands::initKeepsAnExistingProject()
{
    CliFixture cli;
    writeLanguages(cli);
    cli.write("team.vbxproj", "{\"files\": [\"lang/en.lng\"], \"exceptions\": []}");
    // The existing project names one language file and the command names two, so the comparison of
    // bytes below would fail if init had written anything.
    const Run run = cli.run({ "init", "--project", "team.vbxproj", "lang/en.lng", "lang/de.lng" });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("team.vbxproj exists already; give --force to replace it"),
        qPrintable(run.err));
    QCOMPARE(
        cli.read("team.vbxproj"), QByteArray("{\"files\": [\"lang/en.lng\"], \"exceptions\": []}"));

    QCOMPARE(
        cli.run({ "init", "--force", "--project", "team.vbxproj", "lang/en.lng", "lang/de.lng" })
            .status,
        0);
    QVERIFY(cli.read("team.vbxproj").contains("lang/de.lng"));
    // An unknown check name is refused here with status 2, while a project that already holds one
    // is still read with a warning, as checkHonoursTheProject shows.
    QCOMPARE(
        cli.run({ "init", "--project", "x.vbxproj", "--disable", "speling", "lang/en.lng" }).status,
        2);
}

void tst_ProjectCommands::projectStandsForFilesAndOptions_data()
{
    QTest::addColumn<QStringList>("withProject");
    QTest::addColumn<QStringList>("withoutProject");
    const QStringList ansi { "--encoding", "ansi", "--codepage", "windows-1251" };
    QTest::newRow("export takes the files, the encoding and the code page")
        << QStringList { "export" }
        << QStringList { "export" } + ansi + QStringList { "lang/en.lng", "lang/de.lng" };
    QTest::newRow("stats takes them") << QStringList { "stats", "--format", "json" }
                                      << QStringList { "stats", "--format", "json" } + ansi
            + QStringList { "lang/en.lng", "lang/de.lng" };
    // later.vbxproj lists de.lng first and names en.lng as its reference, so the expected order of
    // en before de comes from the reference setting and not from the list.
    QTest::newRow("the reference comes first though listed later")
        << QStringList { "export", "--project", "later.vbxproj" }
        << QStringList { "export" } + ansi + QStringList { "lang/en.lng", "lang/de.lng" };
    QTest::newRow("files given win over the project's") << QStringList { "export",
        "lang/de.lng" } << QStringList { "export" } + ansi + QStringList { "lang/de.lng" };
    QTest::newRow("an encoding given wins over the project's")
        << QStringList { "export", "--encoding", "utf-8" }
        << QStringList { "export", "--encoding", "utf-8", "--codepage", "windows-1251",
               "lang/en.lng", "lang/de.lng" };
    // The encoding still comes from the project and just the code page is replaced, which is why
    // the other side spells out ansi.
    QTest::newRow("a code page given wins over the project's")
        << QStringList { "export", "--codepage", "windows-1252" }
        << QStringList { "export", "--encoding", "ansi", "--codepage", "windows-1252",
               "lang/en.lng", "lang/de.lng" };
}

void tst_ProjectCommands::projectStandsForFilesAndOptions()
{
    QFETCH(QStringList, withProject);
    QFETCH(QStringList, withoutProject);
    CliFixture cli;
    writeLanguages(cli);
    writeProject(cli, "team.vbxproj", projectJson(R"("lang/en.lng", "lang/de.lng")"));
    writeProject(cli, "later.vbxproj",
        projectJson(R"("lang/de.lng", "lang/en.lng")", R"(, "reference": "lang/en.lng")"));
    if (!withProject.contains("--project"))
        withProject << "--project"
                    << "team.vbxproj";
    const Run expected = cli.run(withoutProject);
    const Run run = cli.run(withProject);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected.out);
    // Two runs that both print nothing would compare equal, so the output must hold something.
    QVERIFY(!run.out.isEmpty());
}

void tst_ProjectCommands::checkHonoursTheProject_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("findings"); // "check section key" of each finding

    // The findings follow from the lines of writeLanguages: OK has the same text in both files,
    // "Save." ends with a full stop that the translation lacks, Gone is absent from de.lng, and
    // Only stands in a section the reference does not have. Their order here does not matter, as
    // the test sorts both lists.
    const QStringList all { "unchanged B OK", "punctuation B Save", "missing B Gone",
        "orphan X Only" };
    QTest::newRow("without settings every finding stands") << QString() << all;
    // An exception names a cell by file, section and key and records the reference and the text it
    // was made for; it holds while both are still the same. Here both are "OK", as in the files,
    // so the unchanged finding goes.
    QTest::newRow("an accepted cell gives no finding")
        << R"(, "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "OK",
               "reference": "OK", "text": "OK", "reason": "same on purpose"}])"
        << QStringList { "punctuation B Save", "missing B Gone", "orphan X Only" };
    // A null text stands for a key the file does not have, so this exception matches as long as
    // Gone stays absent.
    QTest::newRow("an accepted absent cell gives no missing")
        << R"(, "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "Gone",
               "reference": "Gone", "text": null}])"
        << QStringList { "unchanged B OK", "punctuation B Save", "orphan X Only" };
    // The exception was made for "Sichern" and the file holds another text, so it no longer
    // applies and punctuation is reported again.
    QTest::newRow("an exception lapses when the text changed")
        << R"(, "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "Save",
               "reference": "Save.", "text": "Sichern"}])"
        << all;
    QTest::newRow("an exception lapses when the reference changed")
        << R"(, "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "OK",
               "reference": "Okay", "text": "OK"}])"
        << all;
    QTest::newRow("an exception of another file does not hold")
        << R"(, "exceptions": [{"file": "lang/fr.lng", "section": "B", "key": "OK",
               "reference": "OK", "text": "OK"}])"
        << all;
    QTest::newRow("checks switched off for every file")
        << R"(, "disabledChecks": ["orphan", "missing"])"
        << QStringList { "unchanged B OK", "punctuation B Save" };
    QTest::newRow("checks switched off for this file")
        << R"(, "disabledChecksByFile": {"lang/de.lng": ["punctuation"]})"
        << QStringList { "unchanged B OK", "missing B Gone", "orphan X Only" };
    QTest::newRow("checks switched off for another file")
        << R"(, "disabledChecksByFile": {"lang/fr.lng": ["punctuation"]})" << all;
    // The raw string keeps both backslashes, JSON turns them into one, and the resulting pattern
    // matches a full stop. "Save." has one and its translation has none, so a placeholders finding
    // joins the others.
    QTest::newRow("the project's placeholder patterns count")
        << R"(, "placeholders": ["\\."])" << all + QStringList { "placeholders B Save" };
    // orphan stands behind the unknown name and must still be switched off; the unknown name gives
    // a warning, which the test looks for.
    QTest::newRow("a check this version does not know is passed over")
        << R"(, "disabledChecks": ["terminology", "orphan"])"
        << QStringList { "unchanged B OK", "punctuation B Save", "missing B Gone" };
}

void tst_ProjectCommands::checkHonoursTheProject()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, findings);
    CliFixture cli;
    writeLanguages(cli);
    writeProject(cli, "team.vbxproj", projectJson(R"("lang/en.lng", "lang/de.lng")", settings));
    const Run run = cli.run({ "check", "--format", "json", "--project", "team.vbxproj" });
    // Of the findings in these rows it is the missing key that makes check exit with 1; rows
    // without it expect 0 although other findings remain.
    QVERIFY2(run.status == (findings.contains("missing B Gone") ? 1 : 0), qPrintable(run.err));
    QStringList found;
    for (const QJsonValue &value :
        QJsonDocument::fromJson(run.out).object().value("findings").toArray()) {
        const QJsonObject finding = value.toObject();
        found << finding.value("check").toString() + ' ' + finding.value("section").toString() + ' '
                + finding.value("key").toString();
    }
    found.sort();
    findings.sort();
    QCOMPARE(found, findings);
    QCOMPARE(
        run.err.contains("no check is named \"terminology\""), settings.contains("terminology"));

    // --placeholder given replaces the project's patterns.
    const Run own = cli.run({ "check", "--project", "team.vbxproj", "--placeholder", "#" });
    // No text in the files holds a "#", so this pattern can find nothing. In the row whose project
    // has a pattern for the full stop, a finding would remain if the two lists were joined.
    QVERIFY(!own.out.contains("placeholders"));

    // --disable adds to what the project switches off.
    const Run strict = cli.run({ "check", "--project", "team.vbxproj", "--disable", "unchanged" });
    QVERIFY(!strict.out.contains("unchanged"));
}

void tst_ProjectCommands::statsCountsAcceptedCellsAsDone()
{
    CliFixture cli;
    writeLanguages(cli);
    const QString exceptions = R"(, "disabledChecks": ["orphan"], "exceptions": [
        {"file": "lang/de.lng", "section": "B", "key": "OK", "reference": "OK", "text": "OK"},
        {"file": "lang/de.lng", "section": "B", "key": "Gone", "reference": "Gone", "text": null},
        {"file": "lang/de.lng", "section": "B", "key": "Save", "reference": "Save.", "text": "x"}])";
    writeProject(cli, "team.vbxproj", projectJson(R"("lang/en.lng", "lang/de.lng")", exceptions));
    const Run run = cli.run({ "stats", "--format", "json", "--project", "team.vbxproj" });
    QCOMPARE(run.status, 0);
    // Entry 0 is the reference, so de.lng is entry 1.
    const QJsonObject de
        = QJsonDocument::fromJson(run.out).object().value("languages").toArray().at(1).toObject();
    // OK (unchanged) and Gone (missing) are done; Save's exception is for another text, so it
    // still fails punctuation; the orphan fails nothing with orphan switched off.
    QCOMPARE(de.value("translated").toInt(), 3);
    QCOMPARE(de.value("unchanged").toInt(), 0);
    QCOMPARE(de.value("missing").toInt(), 0);
    QCOMPARE(de.value("failing").toInt(), 1);
    QCOMPARE(de.value("keys").toInt(), 3);
    // 3 of 3 keys are translated, which gives 100 although Save still fails a check: failing is
    // counted beside translated and not taken off it.
    QCOMPARE(de.value("percentDone").toDouble(), 100.0);
}

void tst_ProjectCommands::movedProjectFindsItsFiles()
{
    CliFixture cli;
    writeLanguages(cli, "moved/lang");
    // The exception names "lang/de.lng" as seen from the project's folder, not from where the
    // command runs. It still has to hold, which shows in the output below having no unchanged
    // finding for OK.
    writeProject(cli, "moved/team.vbxproj",
        projectJson(R"("lang/en.lng", "lang/de.lng")",
            R"(, "exceptions": [{"file": "lang/de.lng", "section": "B", "key": "OK",
               "reference": "OK", "text": "OK"}])"));
    // Run from the folder above: files are named from where the command runs.
    const Run run = cli.run({ "check", "--project", "moved/team.vbxproj" });
    QCOMPARE(lines(run.out),
        QStringList({ "moved/lang/de.lng:3: warning: [B] Save: punctuation: the reference ends "
                      "with '.', this text with none of . : ! ? \u2026",
            "moved/lang/de.lng:5: warning: [X] Only: orphan: the reference lacks this key",
            "moved/lang/en.lng:4: error: [B] Gone: missing: the reference has this key, "
            "moved/lang/de.lng lacks it" }));
}

void tst_ProjectCommands::spellingTakesTheProjectsDictionaries()
{
    CliFixture cli;
    // x.lng's name tells no language: the project names its dictionary.
    cli.write("en.lng", "[S]\r\na=Open the file\r\nb=Close\r\n");
    cli.write("x.lng", "[S]\r\na=Die Dattei\r\nb=Schliessen\r\n");
    cli.write("team.vbxproj",
        R"({"files": ["en.lng", "x.lng"], "encoding": "utf-8", "dictionaries": {"x.lng": "de_DE"},
            "exceptions": [{"file": "x.lng", "section": "S", "key": "b", "reference": "Close",
                            "text": "Schliessen"}]})");
    const Run run = cli.run({ "check", "--spelling", "--project", "team.vbxproj" });
    // Whether the dictionary is installed shows in the run itself, so the command runs first and
    // the test is skipped on the program's own message.
    if (run.err.contains("no dictionary for de_DE is installed"))
        QSKIP("the de_DE dictionary is not installed");
    QVERIFY2(!run.err.contains("not spell-checked"), qPrintable(run.err));
    // Schliessen is accepted as it is: its spelling finding is left out too.
    QCOMPARE(lines(run.out).size(), 1);
    QVERIFY2(run.out.contains(
                 "x.lng:2: warning: [S] a: spelling: 'Dattei' is not in the de_DE dictionary"),
        run.out.constData());

    // --dictionary given wins.
    const Run off = cli.run({ "check", "--dictionary", "x.lng=off", "--project", "team.vbxproj" });
    QVERIFY2(!off.out.contains("spelling"), off.out.constData());
}

void tst_ProjectCommands::saveTakesTheProjectsLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("commentKept");
    // The files are in ansi already, so the conversion changes no text and the comment line alone
    // tells which layout was used.
    const QStringList convert { "convert", "--to", "ansi" };
    const QStringList import { "import", "table.json" };
    QTest::newRow("convert keeps layout when the project says keep") << "keep" << convert << true;
    QTest::newRow("convert rewrites sorted when the project says sorted")
        << "sorted" << convert << false;
    // The table is what export has just printed, so the import changes no text; the file must be
    // rewritten sorted all the same.
    QTest::newRow("import rewrites sorted when the project says sorted")
        << "sorted" << import << false;
    QTest::newRow("import keeps layout when the project says keep") << "keep" << import << true;
    QTest::newRow("--keep-layout given wins over the project's sorted")
        << "sorted" << import + QStringList { "--keep-layout" } << true;
    QTest::newRow("--sorted given wins over the project's keep")
        << "keep" << import + QStringList { "--sorted" } << false;
}

void tst_ProjectCommands::saveTakesTheProjectsLayout()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, args);
    QFETCH(bool, commentKept);
    CliFixture cli;
    writeLanguages(cli);
    // This replaces the de.lng of writeLanguages by one with a comment line, which a save that
    // keeps the layout preserves and a sorted one drops.
    cli.write("lang/de.lng", "; Deutsch\r\n[B]\r\nOK=OK\r\nSave=\xD1\xEF\xE0\xF1\r\n");
    writeProject(cli, "team.vbxproj",
        projectJson(R"("lang/en.lng", "lang/de.lng")", QString(R"(, "layout": "%1")").arg(layout)));
    const Run exported = cli.run({ "export", "--project", "team.vbxproj" });
    QCOMPARE(exported.status, 0);
    cli.write("table.json", exported.out);
    const Run run = cli.run(args + QStringList { "--project", "team.vbxproj" });
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(cli.read("lang/de.lng").contains("; Deutsch"), commentKept);
    // In the project's encoding and code page either way.
    QVERIFY(cli.read("lang/de.lng").contains("Save=\xD1\xEF\xE0\xF1\r\n"));
}

void tst_ProjectCommands::pretranslateTakesTheProjectsMemoryFiles_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("filled");
    // The two memories translate Gone differently, Weg and Fort, so the filled text tells which of
    // them was used.
    QTest::newRow("the project's memory") << QStringList() << QByteArray("Gone=Weg\r\n");
    QTest::newRow("--memory given wins")
        << QStringList { "--memory", "other/en.lng,other/de.lng" } << QByteArray("Gone=Fort\r\n");
}

void tst_ProjectCommands::pretranslateTakesTheProjectsMemoryFiles()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, filled);
    CliFixture cli;
    writeLanguages(cli);
    QDir(cli.path(QString())).mkpath("old");
    QDir(cli.path(QString())).mkpath("other");
    cli.write("old/en.lng", "[B]\r\nGone=Gone\r\n");
    cli.write("old/de.lng", "[B]\r\nGone=Weg\r\n");
    cli.write("other/en.lng", "[B]\r\nGone=Gone\r\n");
    cli.write("other/de.lng", "[B]\r\nGone=Fort\r\n");
    // A memory of language files, named from the project's folder.
    QDir(cli.path(QString())).mkpath("ci");
    // The project lies in ci, so its memory files start with "..", while the names after --memory
    // count from the folder the command runs in. Two names joined by a comma make one memory: the
    // first holds the reference texts, the second their translations.
    writeProject(cli, "ci/team.vbxproj",
        projectJson(R"("../lang/en.lng", "../lang/de.lng")",
            R"(, "memoryFiles": ["../old/en.lng,../old/de.lng"])"));
    const Run run
        = cli.run(QStringList { "pretranslate", "--exact", "--project", "ci/team.vbxproj" } + args);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(cli.read("lang/de.lng").contains(filled), qPrintable(run.err));
}

void tst_ProjectCommands::importXliffTakesTheProjectsFiles()
{
    CliFixture cli;
    writeLanguages(cli);
    writeProject(cli, "team.vbxproj", projectJson(R"("lang/en.lng", "lang/de.lng")"));
    QCOMPARE(cli.run({ "export", "--project", "team.vbxproj", "--format", "xliff", "--target",
                         "lang/de.lng", "-o", "de.xlf" })
                 .status,
        0);
    QByteArray document = cli.read("de.xlf");
    // This stands in for the translator's work: Gone is the one reference key that de.lng lacks,
    // so the empty target belongs to it. Were export to write that element differently, nothing
    // would be replaced and the check for "Gone=Weg" below would fail.
    document.replace("<target state=\"needs-translation\"></target>",
        "<target state=\"translated\">Weg</target>");
    cli.write("de.xlf", document);
    const Run run
        = cli.run({ "import", "--format", "xliff", "--project", "team.vbxproj", "de.xlf" });
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Written back in the project's encoding and code page.
    QVERIFY(cli.read("lang/de.lng").contains("Gone=Weg\r\n"));
    QVERIFY(cli.read("lang/de.lng").contains("Save=\xD1\xEF\xE0\xF1\r\n"));
}

void tst_ProjectCommands::badProjectFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("files=en.lng\n") << "is no JSON document";
    QTest::newRow("a wrong type") << QByteArray(R"({"files": "lang/en.lng"})")
                                  << "\"files\" must be a list of texts";
    QTest::newRow("no files") << QByteArray(R"({"encoding": "ansi"})") << "lists no language files";
    // Empty bytes tell the test to write no file, so the program is given a path that does not
    // exist.
    QTest::newRow("absent") << QByteArray() << "Cannot open project file";
}

void tst_ProjectCommands::badProjectFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    CliFixture cli;
    writeLanguages(cli);
    if (!bytes.isEmpty())
        cli.write("bad.vbxproj", bytes);
    for (const QString &command : { "export", "stats", "check" }) {
        const Run run = cli.run({ command, "--project", "bad.vbxproj" });
        // A command that fails exits with 1; check keeps 1 for findings and fails with 2.
        QCOMPARE(run.status, command == u"check" ? 2 : 1);
        QVERIFY2(run.err.contains("bad.vbxproj") && run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_ProjectCommands)
#include "tst_project_commands.moc"
