/*
 * Runs the command-line program on small language files and compares the exit status, both output
 * streams and the files left behind. Each test builds its own CliFixture, writes the inputs there,
 * passes an argument list to run and checks the Run that comes back, so the tests share no member
 * state. A test with a _data companion runs once per row, and the names and types it fetches must
 * match the columns declared there. Many expectations are exact bytes, so a change of wording,
 * line ends or row order in the output shows up here.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QTest>

class tst_CliTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots of this section as tests and takes a slot named like another
    // plus _data as the source of its rows. A test renamed without its companion loses its rows.
    void exportPrintsJson();
    void exportPrintsCsv();
    void exportPrintsCsvOfOddTextsAndManyRowsInOrder();
    void exportPrintsCsvOfACharacterAnywhereInALongRun_data();
    void exportPrintsCsvOfACharacterAnywhereInALongRun();
    void wrongCommandLinesExitWithTwo_data();
    void wrongCommandLinesExitWithTwo();
    void failuresExitWithOne();
    void exportNeedsAReadableReference_data();
    void exportNeedsAReadableReference();
    void everyExportFormatWritesToOutput_data();
    void everyExportFormatWritesToOutput();
    void quietLeavesOutProgressOnly();
    void warningsGoToStandardError();
    void encodingHints_data();
    void encodingHints();
    void utf8FilesExportAsTheirUtf16Forms_data();
    void utf8FilesExportAsTheirUtf16Forms();
    void convertFromAutoReadsEachFileAsItIs();
    void helpNamesTheSubcommand();
    void convertRewritesTheFiles();
    void convertRefusesLossUnlessAllowed();
    void exportThenImportIsTheIdentity();
    void importRejectsOtherDocuments_data();
    void importRejectsOtherDocuments();
};

// The table starts with the rows of en.lng; Extra/Only, which only de.lng has, follows them. A key
// that a file lacks gives null, a key with nothing after it gives an empty text: de.lng has no Tab
// but an empty Quote.
void tst_CliTable::exportPrintsJson()
{
    CliFixture cli;
    cli.writeExamples();
    const Run run = cli.run({ "export", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("{\"files\": [\"en.lng\", \"de.lng\"], \"rows\": [\n"
                            "  {\"section\": \"Menu\", \"key\": \"Open\", \"values\": [\"Open\", \"Öffnen\"]},\n"
                            "  {\"section\": \"Menu\", \"key\": \"Quote\", \"values\": [\"Say \\\"hi\\\", \\\\o/\", \"\"]},\n"
                            "  {\"section\": \"Menu\", \"key\": \"Tab\", \"values\": [\"a\\tb\", null]},\n"
                            "  {\"section\": \"Extra\", \"key\": \"Only\", \"values\": [null, \"de\"]}\n"
                            "]}\n"));
}

// The same table as in exportPrintsJson, with less told apart: de.lng's empty Quote and its absent
// Tab both end the row with a bare comma. A tab alone needs no quotes, while the quotes and comma
// in Quote do. Rows end in CR LF, the last one too.
void tst_CliTable::exportPrintsCsv()
{
    CliFixture cli;
    cli.writeExamples();
    const Run run = cli.run({ "export", "--format", "csv", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("section,key,en.lng,de.lng\r\n"
                            "Menu,Open,Open,Öffnen\r\n"
                            "Menu,Quote,\"Say \"\"hi\"\", \\o/\",\r\n"
                            "Menu,Tab,a\tb,\r\n"
                            "Extra,Only,,de\r\n"));
}

// An unpaired surrogate prints as '?', a pair as its four UTF-8 bytes, quotes anywhere in a
// text are doubled; rows come out in table order however many there are.
void tst_CliTable::exportPrintsCsvOfOddTextsAndManyRowsInOrder()
{
    CliFixture cli;
    QString english = QStringLiteral("[Odd]\r\n");
    // The surrogates are joined on as single code units, since a string literal cannot spell an
    // unpaired one.
    english += QStringLiteral("Lone=x") + QChar(0xD800) + QStringLiteral("y\r\n");
    english += QStringLiteral("LoneQuoted=\"") + QChar(0xDC00) + QStringLiteral(",\"\r\n");
    english += QStringLiteral("Pair=") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral(" ok\r\n");
    // These quotes do not enclose the whole text, so they belong to it: a"b" is printed as
    // "a""b""".
    english += QStringLiteral("Quotes=a\"b\"\r\n");
    QByteArray expected = "section,key,en.lng\r\n"
                          "Odd,Lone,x?y\r\n"
                          "Odd,LoneQuoted,\"?,\"\r\n" // the file's quotes enclose the text
                          "Odd,Pair,\xF0\x9F\x98\x80 ok\r\n"
                          "Odd,Quotes,\"a\"\"b\"\"\"\r\n";
    english += QStringLiteral("[Many]\r\n");
    // Keys count up as numbers, so K2 must come before K10; an output sorted as text would fail.
    // Both %1 in the pattern take the same number, giving K7=v7 for key 7.
    for (int key = 0; key < 2000; ++key) {
        english += QStringLiteral("K%1=v%1\r\n").arg(key);
        expected += QStringLiteral("Many,K%1,v%1\r\n").arg(key).toUtf8();
    }
    cli.write("en.lng", utf16(english));
    const Run run = cli.run({ "export", "--format", "csv", "en.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected);
}

// Each row gives one character, or one surrogate pair, that the test moves through a run of 24
// letters. The rows cover what CSV must quote, control characters, and values on both sides of the
// limits where the UTF-8 form or a signed comparison of code units would change.
void tst_CliTable::exportPrintsCsvOfACharacterAnywhereInALongRun_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("a comma, which needs quotes") << QStringLiteral(",");
    QTest::newRow("a quote, which needs quotes and is doubled") << QStringLiteral("\"");
    QTest::newRow("a control character, which stands for itself") << QString(QChar(0x01));
    QTest::newRow("DEL") << QString(QChar(0x7F));
    QTest::newRow("the first character beyond ASCII") << QString(QChar(0x80));
    QTest::newRow("a character above U+00FF") << QString(QChar(0x100));
    QTest::newRow("a character from U+8000 up") << QString(QChar(0x8022));
    QTest::newRow("the last code unit") << QString(QChar(0xFFFF));
    // Two code units that must stay together and come out as one character of four bytes, wherever
    // the pair lies in the run.
    QTest::newRow("a surrogate pair") << QStringLiteral("\U0001F600");
    QTest::newRow("an unpaired surrogate, printed as '?'") << QString(QChar(0xDC22));
}

// Runs of plain ASCII are written in blocks: a character at any place before, in or after a
// block is printed as on its own, quoted where it needs quotes.
void tst_CliTable::exportPrintsCsvOfACharacterAnywhereInALongRun()
{
    QFETCH(QString, character);
    const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwx");
    QString english = QStringLiteral("[S]\r\n");
    QByteArray expected = "section,key,en.lng\r\n";
    // Both ends count: at 0 the character comes before the a, at 24 behind the x, which makes 25
    // rows. Each text holds it a second time near its end; a comma at 1 gives
    // a,bcdefghijklmnopqrstuvwx,. with the full stop last.
    for (qsizetype at = 0; at <= ascii.size(); ++at) {
        // Ending in '.', so that the reader takes no quote pair off.
        const QString text = ascii.first(at) + character + ascii.sliced(at) + character + u'.';
        english += QStringLiteral("K%1=%2\r\n").arg(at).arg(text);
        // The expected field is worked out here apart from the program. It is a copy because
        // replace changes the string in place. With a quote at 0 the text "abc…x". has its quotes
        // doubled and is then enclosed, giving """abc…x""." in the output.
        QString field = text;
        if (text.contains(u',') || text.contains(u'"'))
            field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
        // toUtf8 turns an unpaired surrogate into '?', which is just what the export has to print,
        // so that row needs no case of its own.
        expected += QStringLiteral("S,K%1,").arg(at).toUtf8() + field.toUtf8() + "\r\n";
    }
    CliFixture cli;
    cli.write("en.lng", utf16(english));
    const Run run = cli.run({ "export", "--format", "csv", "--csv-raw", "en.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected);
}

// Each row is a whole argument list. Where a row names en.lng the file does exist, so that the
// arguments alone are the reason for the failure.
void tst_CliTable::wrongCommandLinesExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList {};
    QTest::newRow("unknown command") << QStringList { "frobnicate", "en.lng" };
    QTest::newRow("no files") << QStringList { "export" };
    QTest::newRow("unknown encoding") << QStringList { "export", "--encoding", "latin1", "en.lng" };
    QTest::newRow("unknown format") << QStringList { "export", "--format", "xml", "en.lng" };
    QTest::newRow("unknown code page") << QStringList { "export", "--codepage", "no-such", "en.lng" };
    QTest::newRow("unknown option") << QStringList { "export", "--fast", "en.lng" };
    QTest::newRow("convert without --to") << QStringList { "convert", "en.lng" };
    QTest::newRow("import without a table") << QStringList { "import" };
}

void tst_CliTable::wrongCommandLinesExitWithTwo()
{
    QFETCH(QStringList, args);
    CliFixture cli;
    cli.writeExamples();
    const Run run = cli.run(args);
    // Status 2 stands for a command line that cannot be carried out as written; a run that starts
    // and then fails gives 1, as in failuresExitWithOne. Scripts can tell the two apart, so keep
    // them distinct.
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("verbatrix-cli: "), qPrintable(run.err));
}

// The names differ only in case and still count as the same column; the message quotes the later
// one. The comparison is of names, whether or not the file system tells them apart.
void tst_CliTable::failuresExitWithOne()
{
    CliFixture cli;
    cli.writeExamples();
    const Run run = cli.run({ "export", "en.lng", "EN.lng" });
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "verbatrix-cli: Duplicate field name 'EN.lng'\n");
}

// The first file is the reference, and without it there is no table: a missing file or a folder
// there ends the run with 1. A later file may be missing, because a new language starts out as an
// empty column.
void tst_CliTable::exportNeedsAReadableReference_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("a reference that does not exist fails")
            << QStringList { "Englsh.lng", "de.lng" } << 1 << "verbatrix-cli: Englsh.lng: no such file\n";
    QTest::newRow("a folder as reference fails")
            << QStringList { "sub", "de.lng" } << 1 << "verbatrix-cli: sub: is a folder, not a language file\n";
    QTest::newRow("a later file that does not exist is warned of and starts empty")
            << QStringList { "en.lng", "it.lng" } << 0
            << "warning: it.lng: no such file; its column starts empty\n";
}

void tst_CliTable::exportNeedsAReadableReference()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QString, err);
    CliFixture cli;
    cli.writeExamples();
    // Made for every row, though only one names it. It lies beside the example files, so the
    // relative name sub finds it.
    QVERIFY(QDir(cli.path(QString())).mkdir("sub"));
    for (const QString &format : { "json", "csv" }) {
        const Run run = cli.run(QStringList { "export", "--format", format } + files);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
        // Output is empty exactly when the run fails: a failed export prints no part of a table,
        // and a warning does not hold the table back.
        QCOMPARE(run.out.isEmpty(), status != 0);
    }
    // XLIFF takes one target, so it has its own command line with the second file as target. In
    // the it.lng row that is the file which does not exist. The exact comparison of err also shows
    // that the warning comes once and not again for the target.
    const Run xliff = cli.run(QStringList { "export", "--format", "xliff", "--target", files[1],
                                            "--source-language", "en", "--target-language", "it" } + files);
    QCOMPARE(xliff.err, err);
    QCOMPARE(xliff.status, status);
}

// Each row must name en.lng as its reference, since the test replaces that argument to make the
// export fail.
void tst_CliTable::everyExportFormatWritesToOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("json") << QStringList { "export", "en.lng", "de.lng" };
    QTest::newRow("csv") << QStringList { "export", "--format", "csv", "en.lng", "de.lng" };
    QTest::newRow("xliff") << QStringList { "export", "--format", "xliff", "--target", "de.lng", "en.lng", "de.lng" };
}

// -o OUT holds what standard output would, and - is standard output; a failed export leaves
// OUT as it was.
void tst_CliTable::everyExportFormatWritesToOutput()
{
    QFETCH(QStringList, args);
    CliFixture cli;
    cli.writeExamples();
    // This run to standard output is the yardstick for the two below; it must not be empty, or
    // equal results would prove nothing.
    const Run plain = cli.run(args);
    QCOMPARE(plain.status, 0);
    QVERIFY(!plain.out.isEmpty());
    const Run toFile = cli.run(args + QStringList { "-o", "out.txt" });
    QCOMPARE(toFile.status, 0);
    QCOMPARE(toFile.out, QByteArray());
    QCOMPARE(cli.read("out.txt"), plain.out);
    const Run toDash = cli.run(args + QStringList { "--output", "-" });
    QCOMPARE(toDash.status, 0);
    QCOMPARE(toDash.out, plain.out);
    // read gives <missing> for a file that is not there, so this shows that - was not taken as a
    // file name.
    QCOMPARE(cli.read("-"), QByteArray("<missing>"));
    // Known contents take the place of the earlier export, so that a file truncated or replaced by
    // the failing run would be noticed.
    cli.write("out.txt", "before");
    QStringList failing = args;
    // Only the reference is renamed, to a file that does not exist. In the xliff row de.lng stays
    // in place both as target and as file, so the failure is the same for all formats.
    failing.replace(failing.indexOf("en.lng"), "English.lng");
    QCOMPARE(cli.run(failing + QStringList { "-o", "out.txt" }).status, 1);
    QCOMPARE(cli.read("out.txt"), QByteArray("before"));
}

// Progress lines such as "unchanged" go away with -q or --quiet, while warnings about the content
// stay. The same conversion runs loud and quiet, and the two expected texts differ by just that
// one line.
void tst_CliTable::quietLeavesOutProgressOnly()
{
    CliFixture cli;
    cli.writeExamples();
    // In UTF-8 the byte E9 opens a sequence of three bytes, but a carriage return follows it, so
    // the value cannot be UTF-8.
    cli.write("bad.lng", "[S]\r\nk=caf\xE9\r\n");
    const Run loud = cli.run({ "convert", "--from", "utf-8", "--to", "utf-8", "bad.lng" });
    QCOMPARE(loud.status, 0);
    // The value keeps the bytes it was read from, so the file stays as it is.
    QCOMPARE(loud.err, "warning: bad.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; "
                       "Save keeps their bytes unless they are edited\n"
                       "unchanged " + cli.path("bad.lng") + "\n");
    // Written again so that the quiet run starts from the same bytes, whatever the loud one left.
    cli.write("bad.lng", "[S]\r\nk=caf\xE9\r\n");
    const Run quiet = cli.run({ "convert", "-q", "--from", "utf-8", "--to", "utf-8", "bad.lng" });
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.err, "warning: bad.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; "
                        "Save keeps their bytes unless they are edited\n");
    // With nothing to warn of, the quiet run prints nothing at all.
    QCOMPARE(cli.run({ "convert", "--quiet", "--to", "utf-8", "en.lng" }).err, QString());
}

// The warning must stay out of standard output, where it would break the JSON. The value is still
// exported: the byte E9 is read as é and printed as the UTF-8 bytes C3 A9.
void tst_CliTable::warningsGoToStandardError()
{
    CliFixture cli;
    cli.write("en.lng", "[S]\r\nk=caf\xE9\r\n");
    const Run run = cli.run({ "export", "--encoding", "utf-8", "en.lng" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, "warning: en.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; Save keeps their bytes unless they are edited\n");
    QVERIFY(run.out.contains("caf\xC3\xA9"));
}

// One choice of --encoding meets one form of the file per row. The letter ä is C3 A4 in UTF-8 and
// E4 in windows-1252, so the value read tells which way was taken: UTF-8 bytes read as ANSI show
// up as Ã¤. The hints change only what is warned of, never the value.
void tst_CliTable::encodingHints_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("value"); // as read
    const QByteArray utf8 = "[S]\r\nk=\xC3\xA4\r\n";
    const QByteArray ansi = "[S]\r\nk=\xE4\r\n";
    // The same content behind a byte-order mark, which outweighs the choice in the rows for ansi,
    // unicode and auto.
    const QByteArray marked = "\xEF\xBB\xBF" + utf8;
    // Ends the line, so a message that carries this hint must not bring its own line end.
    const QString looksLikeUtf8 = "; looks like UTF-8: --encoding utf-8\n";
    QTest::newRow("unicode: UTF-8 without a mark is read as ANSI, with both hints")
            << "unicode" << utf8 << "warning: de.lng: no byte-order mark; read as ANSI (windows-1252)" + looksLikeUtf8 << "Ã¤";
    QTest::newRow("unicode: ANSI without a mark is warned of")
            << "unicode" << ansi << "warning: de.lng: no byte-order mark; read as ANSI (windows-1252)\n" << "ä";
    // No warning here, although the mark is missing: ASCII bytes mean the same either way, so
    // there is nothing to choose wrongly.
    QTest::newRow("unicode: ASCII alone reads the same in any encoding")
            << "unicode" << QByteArray("[S]\r\nk=a\r\n") << "" << "a";
    QTest::newRow("ansi: UTF-8 gets the hint")
            << "ansi" << utf8 << "warning: de.lng: read as ANSI (windows-1252)" + looksLikeUtf8 << "Ã¤";
    QTest::newRow("ansi: ANSI is as chosen") << "ansi" << ansi << "" << "ä";
    QTest::newRow("ansi: the UTF-8 mark reads the file as UTF-8") << "ansi" << marked << "" << "ä";
    QTest::newRow("unicode: the UTF-8 mark reads the file as UTF-8") << "unicode" << marked << "" << "ä";
    QTest::newRow("auto: UTF-8 beyond ASCII is UTF-8") << "auto" << utf8 << "" << "ä";
    QTest::newRow("auto: other bytes are ANSI") << "auto" << ansi << "" << "ä";
    QTest::newRow("auto: a mark decides") << "auto" << marked << "" << "ä";
    QTest::newRow("utf-8: ANSI values fall back as before")
            << "utf-8" << ansi << "warning: de.lng: 1 value(s) not valid UTF-8, read as ANSI text instead; "
                                  "Save keeps their bytes unless they are edited\n" << "ä";
}

void tst_CliTable::encodingHints()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, err);
    QFETCH(QString, value);
    CliFixture cli;
    // The reference is UTF-16 with its mark and must add nothing to err under any choice, so each
    // message expected is about de.lng.
    cli.write("en.lng", utf16("[S]\r\nk=x\r\n"));
    cli.write("de.lng", bytes);
    // The code page is named so that the values and messages do not depend on the ANSI code page
    // of the machine.
    const Run run = cli.run({ "export", "--format", "csv", "--codepage", "windows-1252", "--encoding", choice, "en.lng", "de.lng" });
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out), "section,key,en.lng,de.lng\r\nS,k,x," + value + "\r\n");
}

// The texts put characters that need care at places where a writer working in blocks could miss
// them, and mix in UTF-8 sequences of two, three and four bytes.
void tst_CliTable::utf8FilesExportAsTheirUtf16Forms_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("commas and quotes, which CSV quotes") << "a,b \"c\" d";
    // Sixteen ASCII bytes and the two bytes of é come first, so the quote is byte 18 counted from
    // 0.
    QTest::newRow("a quote after the first sixteen bytes") << "0123456789abcdef\u00e9\"\u00e9";
    // Twenty ASCII bytes, two for the Cyrillic letter, then the comma as byte 23 and last.
    QTest::newRow("a comma as the last byte of a long text") << "0123456789abcdefghij\u0416,";
    QTest::newRow("a formula's first character") << "=SUM(A1),\u00e9";
    QTest::newRow("a tab, a backslash and a control character") << "a\tb\\c\u0001d\u001f";
    QTest::newRow("Cyrillic, CJK and a character beyond the BMP")
            << "\u041e\u0442\u043a\u0440\u044b\u0442\u044c \u6253\u5f00 \U0001F600 and more text after it";
    QTest::newRow("an empty text") << "";
}

// A UTF-8 file's texts go out as they were read (not decoded and encoded again); JSON and CSV
// are byte for byte those of the same texts read from UTF-16.
void tst_CliTable::utf8FilesExportAsTheirUtf16Forms()
{
    QFETCH(QString, text);
    // k holds the text inside quotes that the reader takes off, so its own commas and quotes stay;
    // plain holds the first three characters without quotes. For the formula row plain is =SU.
    const QString content = "[S]\r\nk=\"" + text + "\"\r\nplain=" + text.left(3).trimmed() + "\r\n";
    for (const QString &format : { "json", "csv" }) {
        CliFixture cli;
        cli.write("en.lng", utf16(content));
        // The key only is not in en.lng, so both forms must also agree on a row with an absent
        // cell.
        cli.write("de.lng", utf16(content + "only=x\r\n"));
        const Run fromUtf16 = cli.run({ "export", "--format", format, "--encoding", "unicode", "en.lng", "de.lng" });
        // The same names are used again because they appear in the output; other names would make
        // the two exports differ.
        cli.write("en.lng", content.toUtf8());
        cli.write("de.lng", (content + "only=x\r\n").toUtf8());
        const Run fromUtf8 = cli.run({ "export", "--format", format, "--encoding", "utf-8", "en.lng", "de.lng" });
        QCOMPARE(fromUtf8.status, 0);
        QCOMPARE(fromUtf8.err, fromUtf16.err);
        QCOMPARE(fromUtf8.out, fromUtf16.out);
        // Guards against two outputs that are equal only because both lack the rows.
        QVERIFY(fromUtf8.out.contains("only"));
    }
}

// Each file keeps the encoding it was in: the mark of UTF-8 stays, UTF-16 is rewritten as such.
void tst_CliTable::convertFromAutoReadsEachFileAsItIs()
{
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=\u00e9\r\n"));
    cli.write("de.lng", "[S]\r\nk=\xC3\xA4\r\n");
    // E0 followed by a carriage return is not valid UTF-8, so auto takes this file as ANSI, where
    // the byte is à. The C3 A4 in de.lng is valid and becomes ä.
    cli.write("fr.lng", "[S]\r\nk=\xE0\r\n");
    const Run run = cli.run({ "convert", "-q", "--from", "auto", "--to", "unicode", "--codepage", "windows-1252",
                              "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(cli.read("en.lng"), utf16("[S]\r\nk=\u00e9\r\n"));
    QCOMPARE(cli.read("de.lng"), utf16("[S]\r\nk=\u00e4\r\n"));
    QCOMPARE(cli.read("fr.lng"), utf16("[S]\r\nk=\u00e0\r\n"));
    // auto describes how to read a file and names no encoding to write, so --to refuses it as a
    // wrong command line with status 2.
    const Run wrong = cli.run({ "convert", "--from", "ansi", "--to", "auto", "en.lng" });
    QCOMPARE(wrong.status, 2);
    QVERIFY2(wrong.err.startsWith("verbatrix-cli: --to takes ansi, unicode or utf-8, not \"auto\""), qPrintable(wrong.err));
}

// Help that was asked for is a success: it goes to standard output with status 0.
void tst_CliTable::helpNamesTheSubcommand()
{
    CliFixture cli;
    const Run run = cli.run({ "export", "--help" });
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("Usage: verbatrix-cli export [options] FILE..."));
    // simplified turns line breaks and indents into single spaces, so the sentence is found
    // wherever the help text wraps it.
    QVERIFY(QString::fromUtf8(run.out).simplified().contains("CSV cannot tell an absent cell from an empty"));
    QCOMPARE(cli.run({ "--help" }).status, 0);
    QVERIFY(cli.run({ "--version" }).out.startsWith("verbatrix-cli "));
}

void tst_CliTable::convertRewritesTheFiles()
{
    CliFixture cli;
    cli.writeExamples();
    const Run run = cli.run({ "convert", "--to", "utf-8", "en.lng", "de.lng" });
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains("wrote ") && run.err.contains("de.lng (UTF-8)"), qPrintable(run.err));
    // The two f are written as \x66 because f is a hexadecimal digit: written plainly after \x96
    // they would become part of that escape. The file has no byte-order mark, which is why the
    // next call names utf-8 with --from.
    QCOMPARE(cli.read("de.lng"), QByteArray("[Extra]\r\nOnly=de\r\n[Menu]\r\nOpen=\xC3\x96\x66\x66nen\r\nQuote=\r\n"));
    QCOMPARE(cli.run({ "convert", "--from", "utf-8", "--to", "unicode", "de.lng" }).status, 0);
    QCOMPARE(cli.read("de.lng"), utf16("[Extra]\r\nOnly=de\r\n[Menu]\r\nOpen=Öffnen\r\nQuote=\r\n"));
}

// Д and а do not exist in windows-1252. The conversion is refused with status 1 and the file keeps
// its bytes; a code page that has the letters, or --allow-lossy, lets it through. The message
// counts texts, not characters: two lost letters in one value make "1 text(s)".
void tst_CliTable::convertRefusesLossUnlessAllowed()
{
    CliFixture cli;
    const QByteArray russian = utf16("[S]\r\nk=Да\r\n");
    cli.write("ru.lng", russian);
    const Run refused = cli.run({ "convert", "--to", "ansi", "--codepage", "windows-1252", "ru.lng" });
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("ru.lng: 1 text(s)") && refused.err.contains("--allow-lossy"),
             qPrintable(refused.err));
    QCOMPARE(cli.read("ru.lng"), russian);
    QCOMPARE(cli.run({ "convert", "--to", "ansi", "--codepage", "windows-1251", "ru.lng" }).status, 0);
    QCOMPARE(cli.read("ru.lng"), QByteArray("[S]\r\nk=\xC4\xE0\r\n"));
    // The run before left the file in windows-1251, so the UTF-16 form is put back for the lossy
    // conversion.
    cli.write("ru.lng", russian);
    QCOMPARE(cli.run({ "convert", "--to", "ansi", "--codepage", "windows-1252", "--allow-lossy", "ru.lng" }).status, 0);
    QCOMPARE(cli.read("ru.lng"), QByteArray("[S]\r\nk=??\r\n"));
}

// Unpaired surrogates and control characters survive the JSON too.
void tst_CliTable::exportThenImportIsTheIdentity()
{
    CliFixture cli;
    cli.writeExamples();
    QByteArray odd = utf16("[S]\r\nk=x");
    // Builds x, U+DC01, U+0001, y. The unpaired surrogate goes in as its two little-endian bytes,
    // and mid(2) drops the byte-order mark that utf16 puts in front, which would otherwise stand
    // in the middle of the value.
    odd += QByteArray("\x01\xDC", 2) + utf16("\x01y\r\n").mid(2);
    cli.write("odd.lng", odd);
    const Run exported = cli.run({ "export", "en.lng", "de.lng", "odd.lng" });
    QCOMPARE(exported.status, 0);
    // Both odd characters are escaped in the JSON, so import can restore the exact code units; a
    // '?' as in CSV would lose them.
    QVERIFY(exported.out.contains("x\\udc01\\u0001y"));
    cli.write("table.json", exported.out);
    const Run imported = cli.run({ "import", "table.json" });
    // Nothing changed: import writes no file.
    QCOMPARE(imported.err.count("unchanged "), 3);
    QCOMPARE(imported.err.count("wrote "), 0);
    QCOMPARE(imported.status, 0);
    const Run again = cli.run({ "export", "en.lng", "de.lng", "odd.lng" });
    QCOMPARE(again.status, 0);
    // The second round starts from files that convert has just rewritten. Export, import and
    // export again must then give the same bytes.
    QCOMPARE(cli.run({ "convert", "--to", "unicode", "en.lng", "de.lng", "odd.lng" }).status, 0);
    cli.write("sorted.json", cli.run({ "export", "en.lng", "de.lng", "odd.lng" }).out);
    QCOMPARE(cli.run({ "import", "sorted.json" }).status, 0);
    QCOMPARE(cli.run({ "export", "en.lng", "de.lng", "odd.lng" }).out, cli.read("sorted.json"));
}

// From broken JSON through wrong shapes to contents that cannot be stored. Rows are counted from 1
// in the messages. Each expected text is only a part of the message, so a parser's own wording
// after "Not a table of language files: " may vary.
void tst_CliTable::importRejectsOtherDocuments_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{\"files\": [") << "Not a table of language files: ";
    QTest::newRow("an array") << QByteArray("[]") << "the document must be one object";
    QTest::newRow("files missing") << QByteArray("{\"rows\": []}") << "\"files\" must be an array";
    QTest::newRow("too few values") << QByteArray("{\"files\": [\"a.lng\", \"b.lng\"], \"rows\": [{\"section\": \"S\", \"key\": \"k\", \"values\": [\"x\"]}]}") << "row 1: needs one value per file";
    QTest::newRow("a number as value") << QByteArray("{\"files\": [\"a.lng\"], \"rows\": [{\"section\": \"S\", \"key\": \"k\", \"values\": [1]}]}") << "row 1: values must be texts or null";
    // Such an entry would be written as a=b=x, a line that no longer shows where the key ends.
    QTest::newRow("a key that cannot be stored") << QByteArray("{\"files\": [\"a.lng\"], \"rows\": [{\"section\": \"S\", \"key\": \"a=b\", \"values\": [\"x\"]}]}") << "Cannot save \"a.lng\": [S] a=b: ";
    QTest::newRow("duplicate file names") << QByteArray("{\"files\": [\"a.lng\", \"A.lng\"], \"rows\": []}") << "Duplicate field name 'A.lng'";
}

void tst_CliTable::importRejectsOtherDocuments()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    CliFixture cli;
    cli.write("a.lng", "[S]\r\nk=keep\r\n");
    cli.write("table.json", json);
    const Run run = cli.run({ "import", "table.json" });
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The file must be untouched in every row, also where the table names a.lng and brings a new
    // value for it: a rejected table is not written in part.
    QCOMPARE(cli.read("a.lng"), QByteArray("[S]\r\nk=keep\r\n"));
}

// Runs the tests with a core application and no window system. The include below brings in moc's
// output, needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_CliTable)
#include "tst_cli_table.moc"
