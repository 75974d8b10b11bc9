#include "cli_fixture.h"

#include <QDir>

// convert and import: the layout they write, the files they leave alone, what they report.
class tst_SaveCommands : public QObject
{
    Q_OBJECT

private slots:
    void convertReportsEachFile_data();
    void convertReportsEachFile();
    void convertKeepingLayoutChangesOnlyTheEncoding();
    void jsonImportWritesOnlyWhatChanged();
    void jsonImportLoadsItsTargetsFirst_data();
    void jsonImportLoadsItsTargetsFirst();
};

namespace {

const QByteArray CommentedFile("; Translators: keep it short\r\n[Menu]\r\nOpen=Open\r\n; end\r\n");

} // namespace

void tst_SaveCommands::convertReportsEachFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err"); // %1: the folder
    QTest::newRow("the sorted rewrite warns of the comments it drops")
            << QStringList { "convert", "--to", "ansi", "en.lng", "new.lng" }
            << "warning: en.lng: 2 comment lines dropped; --keep-layout keeps them\n"
               "wrote %1/en.lng (ANSI)\nunchanged %1/new.lng\n";
    QTest::newRow("keeping layout a file that stays the same is unchanged")
            << QStringList { "convert", "--keep-layout", "--to", "ansi", "en.lng", "new.lng" }
            << "unchanged %1/en.lng\nunchanged %1/new.lng\n";
    QTest::newRow("in UNICODE the file still missing is created as its mark")
            << QStringList { "convert", "--to", "unicode", "en.lng", "new.lng" }
            << "warning: en.lng: 2 comment lines dropped; --keep-layout keeps them\n"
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
    QCOMPARE(run.err, err.arg(QDir(cli.path("")).absolutePath()));
}

void tst_SaveCommands::convertKeepingLayoutChangesOnlyTheEncoding()
{
    CliFixture cli;
    cli.write("de.lng", "; \xDC\x62\x65rsetzer\r\n[Menu]\r\nOpen = \"\xD6\x66\x66nen \"\r\n");
    QCOMPARE(cli.run({ "convert", "--keep-layout", "--from", "ansi", "--to", "utf-8", "--codepage", "windows-1252", "de.lng" }).status, 0);
    QCOMPARE(cli.read("de.lng"), QByteArray("; \xC3\x9C\x62\x65rsetzer\r\n[Menu]\r\nOpen = \"\xC3\x96\x66\x66nen \"\r\n"));
    QCOMPARE(cli.run({ "convert", "--keep-layout", "--from", "utf-8", "--to", "unicode", "--codepage", "windows-1252", "de.lng" }).status, 0);
    QCOMPARE(cli.read("de.lng"), utf16("; Übersetzer\r\n[Menu]\r\nOpen = \"Öffnen \"\r\n"));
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
    QCOMPARE(imported.err, QStringLiteral("unchanged %1\nwrote %2 (ANSI)\n").arg(cli.path("en.lng"), cli.path("de.lng")));
    QCOMPARE(cli.read("en.lng"), CommentedFile);
    QCOMPARE(cli.read("de.lng"), QByteArray("[Menu]\r\nOpen=\xD6\x66\x66ne\r\n"));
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
    QTest::newRow("a folder fails before any file is written")
            << "folder.lng" << QStringList() << 1 << "warning: Cannot read folder.lng: it is a folder";
    QTest::newRow("a file outside the folders needs --allow-outside")
            << "../outside.lng" << QStringList() << 1 << "give --allow-outside to write it";
    QTest::newRow("with --allow-outside it is written")
            << "../outside.lng" << QStringList { "--allow-outside" } << 0 << "created ";
}

void tst_SaveCommands::jsonImportLoadsItsTargetsFirst()
{
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir parent;
    QDir(parent.path()).mkdir("work");
    const QString work = parent.filePath("work");
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(work).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("de.lng", "[Menu]\r\nOpen=alt\r\n");
    write("program.lng", QByteArray("\x7F" "ELF\x02\x01", 6) + QByteArray(8, '\0') + "[a]\nb=c\n");
    QDir(work).mkdir("folder.lng");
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
    QCOMPARE(QFile::exists(parent.filePath("outside.lng")), status == 0);
}

QTEST_GUILESS_MAIN(tst_SaveCommands)
#include "tst_save_commands.moc"
