/*
 * Runs verbatrix-cli on small language files and compares its exit status, its messages and the
 * bytes left on disk, chiefly for convert, import and export. A test writes its files into the
 * folder of its fixture, runs the command there and reads the files back; a slot ending in _data
 * fills the table of rows for the test it is named after. runShell stands in for the fixture's own
 * run where a test needs raw bytes in an argument or a limit on file descriptors. The test of
 * import targets starts the program itself, because it needs a folder above the working one.
 */
#include "cli_fixture.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// convert and import: the layout they write, the files they leave alone, what they report.
class tst_SaveCommands : public QObject
{
    Q_OBJECT

private slots:
    void convertReportsEachFile_data();
    void convertReportsEachFile();
    void convertKeepingLayoutChangesOnlyTheEncoding();
    void keyGivenTwiceIsReportedOnce_data();
    void keyGivenTwiceIsReportedOnce();
    void jsonImportWritesOnlyWhatChanged();
    void jsonImportLoadsItsTargetsFirst_data();
    void jsonImportLoadsItsTargetsFirst();
    void nameThatIsNotExactIsRefused();
    void fewFileDescriptorsAreNoAbort();
    void csvGuardsCellsASpreadsheetWouldRun_data();
    void csvGuardsCellsASpreadsheetWouldRun();
    void exportNeverWritesOverAnInput_data();
    void exportNeverWritesOverAnInput();
    void textOutputShowsControlCharactersEscaped();
};

namespace {

// Pure ASCII with exactly two comment lines: the warnings expected below count those two, and
// ASCII text has the same bytes in ANSI, so a conversion that keeps the layout changes nothing.
const QByteArray CommentedFile("; Translators: keep it short\r\n[Menu]\r\nOpen=Open\r\n; end\r\n");

} // namespace

void tst_SaveCommands::convertReportsEachFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err"); // %1: the folder
    // A file to be begun is warned of, in case its name is mistyped.
    const QString beginning = "warning: new.lng: no such file; its column starts empty\n";
    // Dropping the comments changes the bytes of en.lng, so it is written although its text was
    // ASCII already. An empty ANSI file has no bytes, so the missing new.lng gives nothing to
    // create.
    QTest::newRow("the sorted rewrite warns of the comments it drops")
            << QStringList { "convert", "--to", "ansi", "en.lng", "new.lng" }
            << beginning + "warning: en.lng: 2 comment lines dropped; --keep-layout keeps them\n"
               "wrote %1/en.lng (ANSI)\nunchanged %1/new.lng\n";
    QTest::newRow("keeping layout a file that stays the same is unchanged")
            << QStringList { "convert", "--keep-layout", "--to", "ansi", "en.lng", "new.lng" }
            << beginning + "unchanged %1/en.lng\nunchanged %1/new.lng\n";
    // A UNICODE file begins with a byte-order mark even when it holds no key, so here new.lng has
    // bytes to write and is reported as created.
    QTest::newRow("in UNICODE the file still missing is created as its mark")
            << QStringList { "convert", "--to", "unicode", "en.lng", "new.lng" }
            << beginning + "warning: en.lng: 2 comment lines dropped; --keep-layout keeps them\n"
               "wrote %1/en.lng (UNICODE)\ncreated %1/new.lng\n";
}

void tst_SaveCommands::convertReportsEachFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    CliFixture cli;
    cli.write("en.lng", CommentedFile);
    const Run run = cli.run(args);
    QCOMPARE(run.status, 0);
    // arg() fills each %1 in the template with the folder. The whole of standard error is
    // compared, so an extra message or another order fails too.
    QCOMPARE(run.err, err.arg(QDir(cli.path("")).absolutePath()));
}

void tst_SaveCommands::convertKeepingLayoutChangesOnlyTheEncoding()
{
    CliFixture cli;
    // The letters b, e and f after an escape are spelled in hex because a C++ hex escape takes in
    // every hex digit that follows: \xDCbe would be one number. The spaces around the equals sign
    // and before the closing quote must survive both conversions.
    cli.write("de.lng", "; \xDC\x62\x65rsetzer\r\n[Menu]\r\nOpen = \"\xD6\x66\x66nen \"\r\n");
    QCOMPARE(cli.run({ "convert", "--keep-layout", "--from", "ansi", "--to", "utf-8", "--codepage", "windows-1252", "de.lng" }).status, 0);
    QCOMPARE(cli.read("de.lng"), QByteArray("; \xC3\x9C\x62\x65rsetzer\r\n[Menu]\r\nOpen = \"\xC3\x96\x66\x66nen \"\r\n"));
    QCOMPARE(cli.run({ "convert", "--keep-layout", "--from", "utf-8", "--to", "unicode", "--codepage", "windows-1252", "de.lng" }).status, 0);
    QCOMPARE(cli.read("de.lng"), utf16("; Übersetzer\r\n[Menu]\r\nOpen = \"Öffnen \"\r\n"));
}

void tst_SaveCommands::keyGivenTwiceIsReportedOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("a sorted conversion")
            << QStringList { "convert", "--to", "utf-8", "en.lng", "de.lng" };
    QTest::newRow("a conversion keeping layout")
            << QStringList { "convert", "--keep-layout", "--to", "utf-8", "en.lng", "de.lng" };
    QTest::newRow("a sorted import of a table")
            << QStringList { "import", "--sorted", "table.json" };
    QTest::newRow("an import of a table keeping layout") << QStringList { "import", "table.json" };
    QTest::newRow("a sorted import of an XLIFF document")
            << QStringList { "import", "--format", "xliff", "--sorted", "de.xlf", "en.lng", "de.lng" };
    QTest::newRow("an export") << QStringList { "export", "en.lng", "de.lng" };
    QTest::newRow("the statistics") << QStringList { "stats", "en.lng", "de.lng" };
}

// Load warns of the key; the sorted rewrite, which keeps its first value, does not again.
void tst_SaveCommands::keyGivenTwiceIsReportedOnce()
{
    QFETCH(QStringList, args);
    CliFixture cli;
    cli.write("en.lng", "[Menu]\r\nOpen=Open\r\nSave=Save\r\n");
    cli.write("de.lng", "[Menu]\r\nOpen=Offen\r\nSave=Sichern\r\nOpen=Auf\r\n");
    // The table changes Save and leaves Open out, so an import has a reason to write de.lng
    // without setting the key that is doubled.
    cli.write("table.json", R"({"files": ["en.lng", "de.lng"], "rows": [
        {"section": "Menu", "key": "Save", "values": ["Save", "Speichern"]}]})");
    // The XLIFF document comes from the program itself and is then edited, so it fits both files.
    // Warnings of this run stay in exported.err and are not counted below.
    const Run exported = cli.run({ "export", "--format", "xliff", "--target", "de.lng", "en.lng", "de.lng" });
    QCOMPARE(exported.status, 0);
    cli.write("de.xlf", QByteArray(exported.out).replace(">Sichern<", ">Speichern<"));

    const Run run = cli.run(args);
    QCOMPARE(run.status, 0);
    // Other lines may be printed too, so only warnings about de.lng are kept; comparing with a
    // list of one catches a repeated warning and a lost one.
    const QStringList warnings = run.err.split(u'\n').filter(QStringLiteral("warning: de.lng"));
    QCOMPARE(warnings,
        QStringList { "warning: de.lng: [Menu] Open occurs more than once; the first value is used" });
}

void tst_SaveCommands::jsonImportWritesOnlyWhatChanged()
{
    CliFixture cli;
    cli.write("en.lng", CommentedFile);
    cli.write("de.lng", "[Menu]\r\nOpen=\xD6\x66\x66nen\r\n");
    const Run exported = cli.run({ "export", "--codepage", "windows-1252", "en.lng", "de.lng" });
    QCOMPARE(exported.status, 0);
    cli.write("table.json", QByteArray(exported.out).replace("\"Öffnen\"", "\"Öffne\""));
    const Run imported = cli.run({ "import", "--codepage", "windows-1252", "table.json" });
    QCOMPARE(imported.status, 0);
    // Read in UNICODE (the default), the ANSI file with a letter beyond ASCII is warned of.
    QCOMPARE(imported.err, QStringLiteral("warning: de.lng: no byte-order mark; read as ANSI (windows-1252)\n"
                                          "unchanged %1\nwrote %2 (ANSI)\n")
                                   .arg(cli.path("en.lng"), cli.path("de.lng")));
    QCOMPARE(cli.read("en.lng"), CommentedFile);
    QCOMPARE(cli.read("de.lng"), QByteArray("[Menu]\r\nOpen=\xD6\x66\x66ne\r\n"));
    // Both files hold the table's values by now, so the changes here come from --sorted and --to
    // utf-8 alone: en.lng loses its comments, and Ö in de.lng goes from D6 to C3 96.
    QCOMPARE(cli.run({ "import", "--sorted", "--to", "utf-8", "--codepage", "windows-1252", "table.json" }).status, 0);
    QCOMPARE(cli.read("en.lng"), QByteArray("[Menu]\r\nOpen=Open\r\n"));
    QCOMPARE(cli.read("de.lng"), QByteArray("[Menu]\r\nOpen=\xC3\x96\x66\x66ne\r\n"));
}

void tst_SaveCommands::jsonImportLoadsItsTargetsFirst_data()
{
    QTest::addColumn<QString>("target"); // the file the table names besides de.lng
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // a line standard error holds
    QTest::newRow("a binary file is not written over")
            << "program.lng" << QStringList() << 1 << "verbatrix-cli: program.lng cannot be written: it is no language file that could be read";
    // Opening a FIFO for reading normally blocks until something opens it for writing, so the kind
    // of file must be known before it is opened, or the run would hang until the time limit.
    QTest::newRow("a named pipe is never opened")
            << "pipe.lng" << QStringList() << 1 << "warning: Cannot read pipe.lng: it is not a regular file";
    QTest::newRow("a folder fails before any file is written")
            << "folder.lng" << QStringList() << 1 << "warning: Cannot read folder.lng: it is a folder";
    QTest::newRow("a file outside the folders needs --allow-outside")
            << "../outside.lng" << QStringList() << 1 << "give --allow-outside to write it";
    QTest::newRow("a NUL in a file name is refused")
            << "de\\u0000.lng" << QStringList() << 1
            << "verbatrix-cli: The table names a file with a NUL character in its name: \"de\\0.lng\"";
    QTest::newRow("with --allow-outside it is written")
            << "../outside.lng" << QStringList { "--allow-outside" } << 0 << "created ";
}

void tst_SaveCommands::jsonImportLoadsItsTargetsFirst()
{
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The working folder lies one level down, so ../outside.lng is outside it but still within the
    // temporary folder that is removed at the end.
    QTemporaryDir parent;
    QDir(parent.path()).mkdir("work");
    const QString work = parent.filePath("work");
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(work).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("de.lng", "[Menu]\r\nOpen=alt\r\n");
    // The literal is split because E is a hex digit and would join \x7F. Six bytes and eight NULs
    // come before a readable section and key, which must not make this a language file.
    write("program.lng", QByteArray("\x7F" "ELF\x02\x01", 6) + QByteArray(8, '\0') + "[a]\nb=c\n");
    QDir(work).mkdir("folder.lng");
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(QDir(work).filePath("pipe.lng")).constData(), 0600) == 0);
#endif
    // de.lng comes first in the table with a new value, so a program that wrote each file as it
    // went would have changed it before it reached the bad target.
    write("table.json", QStringLiteral(R"({"files": ["de.lng", "%1"], "rows": [{"section": "Menu", "key": "Open", "values": ["neu", "x"]}]})")
                                .arg(target).toUtf8());
    QProcess process;
    process.setWorkingDirectory(work);
    process.start(QStringLiteral(VERBATRIX_CLI), QStringList { "import" } + options + QStringList { "table.json" });
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(err.contains(message), qPrintable(err));
    QFile de(QDir(work).filePath("de.lng"));
    QVERIFY(de.open(QIODevice::ReadOnly));
    QCOMPARE(de.readAll(), status == 0 ? QByteArray("[Menu]\r\nOpen=neu\r\n") : QByteArray("[Menu]\r\nOpen=alt\r\n"));
    // Status 0 stands only in the row with --allow-outside, so that row must create the outside
    // file and the others must not.
    QCOMPARE(QFile::exists(parent.filePath("outside.lng")), status == 0);
}

// Runs a shell command line in the fixture's folder; $0 is verbatrix-cli.
Run runShell(const CliFixture &cli, const QString &commandLine)
{
    QProcess process;
    process.setWorkingDirectory(cli.path(""));
    // With -c, sh takes the word after the command line as $0, so the program's path is passed as
    // an argument and not parsed as shell text.
    process.start(QStringLiteral("/bin/sh"), { "-c", commandLine, QStringLiteral(VERBATRIX_CLI) });
    process.waitForFinished(60000);
    return Run { process.exitCode(), process.readAllStandardOutput(),
                 QString::fromUtf8(process.readAllStandardError()) };
}

void tst_SaveCommands::nameThatIsNotExactIsRefused()
{
    CliFixture cli;
    cli.write("en.lng", CommentedFile);
    // printf turns octal 377 into the byte FF, which never occurs in UTF-8. The shell hands the
    // byte on as it is, where a QString argument would first be encoded; the message shows it as
    // %FF.
    const Run run = runShell(cli, R"sh(exec "$0" convert --to ansi en.lng "$(printf 'de\377.lng')")sh");
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("verbatrix-cli: The argument \"de%FF.lng\" holds bytes that are not "
                                     "valid in the locale's encoding, so it cannot be taken exactly\n"));
    QCOMPARE(QDir(cli.path("")).entryList(QDir::Files), QStringList { "en.lng" });
    QCOMPARE(cli.read("en.lng"), CommentedFile);
}

// With few file descriptors (ulimit -n 16) and 200 files, the commands run, on fewer threads.
void tst_SaveCommands::fewFileDescriptorsAreNoAbort()
{
    CliFixture cli;
    for (int file = 0; file < 200; ++file)
        cli.write(QStringLiteral("f%1.lng").arg(file, 3, 10, QLatin1Char('0')), "[S]\r\nk=v\r\n");
    const Run converted = runShell(cli, R"(ulimit -n 16 && exec "$0" convert -q --to utf-8 f*.lng)");
    QCOMPARE(converted.err, QString());
    QCOMPARE(converted.status, 0);
    const Run exported = runShell(cli, R"(ulimit -n 16 && exec "$0" export f*.lng)");
    QCOMPARE(exported.status, 0);
    // Each file holds one key with the value v, so 200 quoted values mean that no file was left
    // out of the table.
    QCOMPARE(exported.out.count("\"v\""), 200);
}

void tst_SaveCommands::csvGuardsCellsASpreadsheetWouldRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("guarded");
    QTest::newRow("an equals sign") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("a plus sign") << "+1" << QByteArray("\"'+1\"");
    QTest::newRow("a minus sign") << "-2+3" << QByteArray("\"'-2+3\"");
    QTest::newRow("an at sign") << "@SUM(A1)" << QByteArray("\"'@SUM(A1)\"");
    QTest::newRow("a tab") << "\tx" << QByteArray("\"'\tx\"");
    QTest::newRow("plain text stays plain") << "a=b" << QByteArray("a=b");
}

void tst_SaveCommands::csvGuardsCellsASpreadsheetWouldRun()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, guarded);
    CliFixture cli;
    cli.write("en.lng", utf16(QStringLiteral("[S]\r\nk=\"%1\"\r\n").arg(text)));
    const Run run = cli.run({ "export", "--format", "csv", "en.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "section,key,en.lng\r\nS,k," + guarded + "\r\n");
    const Run raw = cli.run({ "export", "--format", "csv", "--csv-raw", "en.lng" });
    QCOMPARE(raw.status, 0);
    // --csv-raw drops the apostrophe but not the quoting CSV itself needs. A text with a quote is
    // expected as the guarded cell without its apostrophe, "=HYPERLINK(""x"")"; the others are
    // expected bare, such as +1.
    QVERIFY2(raw.out.endsWith(",k," + (text.contains(u'"') ? guarded.replace("\"'", "\"") : text.toUtf8()) + "\r\n"),
             raw.out.constData());
}

void tst_SaveCommands::exportNeverWritesOverAnInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("json over the reference") << QStringList { "export", "-o", "en.lng", "en.lng", "de.lng" };
    // The output is spelled ./de.lng and the input de.lng, so comparing the names as text would
    // miss that they are one file.
    QTest::newRow("xliff over its target") << QStringList { "export", "--format", "xliff", "--target", "de.lng",
                                                            "-o", "./de.lng", "en.lng", "de.lng" };
}

void tst_SaveCommands::exportNeverWritesOverAnInput()
{
    QFETCH(QStringList, args);
    CliFixture cli;
    cli.write("en.lng", CommentedFile);
    cli.write("de.lng", "[Menu]\r\nOpen=Offnen\r\n");
    const Run run = cli.run(args);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("names one of the language files; export does not write over its input"),
             qPrintable(run.err));
    QCOMPARE(cli.read("en.lng"), CommentedFile);
    QCOMPARE(cli.read("de.lng"), QByteArray("[Menu]\r\nOpen=Offnen\r\n"));
}

void tst_SaveCommands::textOutputShowsControlCharactersEscaped()
{
    CliFixture cli;
    // The reference has %s and the translation lacks it, which gives check a problem to report on
    // a line that holds both the file name and the key.
    cli.write("en.lng", "[M]\r\nk\x1b[31m=a %s\r\n");
    cli.write("de\x1b]0;x\x07.lng", "[M]\r\nk\x1b[31m=b\x1b]0;title\x07\r\n");
    const QString german = QStringLiteral("de\x1b]0;x\x07.lng");
    const Run check = cli.run({ "check", "--encoding", "ansi", "en.lng", german });
    QVERIFY2(!check.out.contains('\x1b') && !check.out.contains('\x07'), check.out.constData());
    // Each control byte comes out as four visible characters, such as \x1b. The 2 is the line of
    // the key, just below [M].
    QVERIFY2(check.out.startsWith("de\\x1b]0;x\\x07.lng:2: error: [M] k\\x1b[31m: placeholders: "),
             check.out.constData());
    const Run stats = cli.run({ "stats", "en.lng", german });
    QCOMPARE(stats.status, 0);
    QVERIFY2(stats.out.contains("de\\x1b]0;x\\x07.lng") && !stats.out.contains('\x1b'), stats.out.constData());
}

QTEST_GUILESS_MAIN(tst_SaveCommands)
#include "tst_save_commands.moc"
