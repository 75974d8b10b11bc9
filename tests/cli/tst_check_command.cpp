/*
 * Runs the program's check command on small language files written into a fixture folder and
 * compares standard output, standard error and exit status with exact expected text. The
 * table-driven tests fill rows in a _data slot, and the slot of the same name fetches them by
 * column name, writes the files, then runs the command. The larger tests build their translations
 * and the expected findings in one loop, so that both follow the same line count. Exit status 0
 * stands for no failing finding, 1 for an error (or a warning under --strict), 2 for a check that
 * could not run.
 */
#include "cli_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// For the tests that run once per output form.
void addFormatRows()
{
    // The column's name and type must match QFETCH(QString, format) in the tests that use these
    // rows; a different spelling or type aborts the test at run time, not at compile time.
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << "text";
    QTest::newRow("json") << "json";
}

// A reference of section S with keys k0 to k(count - 1): "Text N." for key kN, "Same." for the
// keys in `shared`.
QByteArray referenceOfKeys(int count, const QList<int> &shared)
{
    QByteArray reference = "[S]\n";
    for (int i = 0; i < count; ++i)
        reference += (QStringLiteral("k%1=").arg(i)
                      + (shared.contains(i) ? QStringLiteral("Same.") : QStringLiteral("Text %1.").arg(i)))
                         .toUtf8()
            + '\n';
    return reference;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its _data slot by name alone, so
// the order of the declarations does not matter for the pairing. A _data slot whose name no longer
// matches would leave its test without rows.
class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void printsOneLinePerFinding_data();
    void printsOneLinePerFinding();
    void findingsFollowTheFilesAndTheirLines();
    void printsJson();
    void wrongCommandLinesExitWithTwo_data();
    void wrongCommandLinesExitWithTwo();
    void inputsThatCannotBeCheckedExitWithTwo_data();
    void inputsThatCannotBeCheckedExitWithTwo();
    void manyLanguagesComeInListOrder_data();
    void manyLanguagesComeInListOrder();
    void repeatedKeysAreFindingsInsteadOfWarnings();
    void findingsOfABigFileComeInItsLineOrder_data();
    void inconsistentMessagesShowTheNamesAsTheFindingsDo_data();
    void inconsistentMessagesShowTheNamesAsTheFindingsDo();
    void findingsOfABigFileComeInItsLineOrder();
    void inconsistentFindingsStandAmongTheirLanguagesOthers();
    void cellMessagesShowTheirPartsAsTheWholeTextWouldBe_data();
    void cellMessagesShowTheirPartsAsTheWholeTextWouldBe();
};

// One reference file en.lng and one later file de.lng per row (UTF-16, CRLF, as Save writes
// them), checked with the extra arguments.
void tst_CheckCommand::printsOneLinePerFinding_data()
{
    // `args` goes between "check" and the two files, `status` is the exit status and `out` the
    // whole of standard output; an empty `out` means that nothing at all may be printed. Rows with
    // warnings alone expect 0, rows with an error expect 1.
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("de");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");

    QTest::newRow("blank")
            << "[S]\r\nk=Open\r\n" << "[S]\r\n\r\nk=\r\n" << QStringList {} << 0
            << "de.lng:3: warning: [S] k: blank: this text is empty\n";
    QTest::newRow("unchanged")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Open\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] k: unchanged: this text is the same as the reference\n";
    QTest::newRow("placeholders is an error")
            << "[S]\r\nk=%1 of %2\r\n" << "[S]\r\nk=%1 von\r\n" << QStringList {} << 1
            << "de.lng:2: error: [S] k: placeholders: the reference has %1 and %2, this text has %1\n";
    QTest::newRow("accelerators")
            << "[S]\r\nk=&Open\r\n" << "[S]\r\nk=Öffnen\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] k: accelerators: the reference has 1 '&' accelerator(s), this text has 0\n";
    // The quotes in the file keep the trailing space and are not part of the text. The punctuation
    // check must look past that space to the ':', which both texts have, or a second finding would
    // appear here.
    QTest::newRow("whitespace")
            << "[S]\r\nk=\"Name: \"\r\n" << "[S]\r\nk=Nom:\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] k: whitespace: the reference ends with 1 space, this text with no whitespace\n";
    QTest::newRow("punctuation")
            << "[S]\r\nk=Saved.\r\n" << "[S]\r\nk=Gespeichert\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] k: punctuation: the reference ends with '.', this text with none of . : ! ? \u2026\n";
    // The key has no line in de.lng, so the finding points into en.lng: "[S]" 1, a 2, k 3. The
    // value of a differs from the reference only to keep the unchanged check quiet.
    QTest::newRow("missing is an error at the key's line in the reference")
            << "[S]\r\na=A\r\nk=Open\r\n" << "[S]\r\na=B\r\n" << QStringList {} << 1
            << "en.lng:3: error: [S] k: missing: the reference has this key, de.lng lacks it\n";
    QTest::newRow("orphan")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Auf\r\n[T]\r\nx=y\r\n" << QStringList {} << 0
            << "de.lng:4: warning: [T] x: orphan: the reference lacks this key\n";
    // The keys a and b agree, so each names only c, while c names both. Rows with the same
    // translation are not listed against each other.
    QTest::newRow("inconsistent names the other keys of the same reference text")
            << "[S]\r\na=Open\r\nb=Open\r\n[T]\r\nc=Open\r\n"
            << "[S]\r\na=Öffnen\r\nb=Öffnen\r\n[T]\r\nc=Aufmachen\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] a: inconsistent: the same reference text is translated differently in [T] c\n"
               "de.lng:3: warning: [S] b: inconsistent: the same reference text is translated differently in [T] c\n"
               "de.lng:5: warning: [T] c: inconsistent: the same reference text is translated differently in [S] a, [S] b\n";
    QTest::newRow("inconsistent can be switched off")
            << "[S]\r\na=Open\r\nb=Open\r\n" << "[S]\r\na=Öffnen\r\nb=Auf\r\n"
            << QStringList { "--disable", "inconsistent" } << 0 << "";
    QTest::newRow("a key given twice is a duplicate at the line of the copy; the first value is checked")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Open\r\n; comment\r\nk=Auf\r\n" << QStringList {} << 1
            << "de.lng:2: warning: [S] k: unchanged: this text is the same as the reference\n"
               "de.lng:4: error: [S] k: duplicate: the key stands at line 2 already, whose value is the one used\n";
    QTest::newRow("a key only the later file has is an orphan at its line there, its copy a duplicate")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Auf\r\n\r\n; c\r\n[T]\r\nx=y\r\nx=z\r\n" << QStringList {} << 1
            << "de.lng:6: warning: [T] x: orphan: the reference lacks this key\n"
               "de.lng:7: error: [T] x: duplicate: the key stands at line 6 already, whose value is the one used\n";
    QTest::newRow("a section that occurs again: its keys keep their own lines")
            << "[S]\r\na=Open\r\n[T]\r\nb=Close\r\n" << "[T]\r\nb=Close\r\n[S]\r\nx=1\r\n[T]\r\nb=Zu\r\n[S]\r\na=Open\r\n"
            << QStringList {} << 1
            << "de.lng:2: warning: [T] b: unchanged: this text is the same as the reference\n"
               "de.lng:4: warning: [S] x: orphan: the reference lacks this key\n"
               "de.lng:6: error: [T] b: duplicate: the key stands at line 2 already, whose value is the one used\n"
               "de.lng:8: warning: [S] a: unchanged: this text is the same as the reference\n";
    QTest::newRow("a key the reference gives twice is a duplicate of the reference")
            << "[S]\r\nk=Open\r\n[S]\r\nk=Open\r\n" << "[S]\r\nk=Auf\r\n" << QStringList {} << 1
            << "en.lng:4: error: [S] k: duplicate: the key stands at line 2 already, whose value is the one used\n";
    QTest::newRow("duplicates switched off for one file")
            << "[S]\r\nk=Open\r\nk=Open\r\n" << "[S]\r\nk=Auf\r\nk=Zu\r\n" << QStringList { "--disable", "duplicate:de.lng" } << 1
            << "en.lng:3: error: [S] k: duplicate: the key stands at line 2 already, whose value is the one used\n";
    // The file may be written another way than in the file list: ./de.lng has to match de.lng. The
    // comma starts a new check name, so "unchanged" stands without a file and is not looked up as
    // one.
    QTest::newRow("a check switched off for one file runs on the others")
            << "[S]\r\nk=Open.\r\n" << "[S]\r\nk=Auf\r\n" << QStringList { "--disable", "punctuation:./de.lng,unchanged" } << 0 << "";
    QTest::newRow("credits with an empty reference text are not compared")
            << "[About]\r\nCredits=\r\n" << "[About]\r\nCredits=Übersetzt von Anna%nBen%nCem\r\n" << QStringList {} << 0 << "";
    QTest::newRow("a changed bracketed name is an error")
            << "[S]\r\nk=[gb] free\r\n" << "[S]\r\nk=[mb] frei\r\n" << QStringList {} << 1
            << "de.lng:2: error: [S] k: placeholders: the reference has [gb], this text has [mb]\n";
    // The option is given twice, in both spellings. The second pattern matches nothing in these
    // texts and must not replace the first, which still has to find $(APP).
    QTest::newRow("a project's own placeholder pattern")
            << "[S]\r\nk=Install $(APP)\r\n" << "[S]\r\nk=Installieren\r\n"
            << QStringList { "--placeholder", "\\$\\(\\w+\\)", "--placeholder=%[A-Z]+%" } << 1
            << "de.lng:2: error: [S] k: placeholders: the reference has $(APP), this text has none\n";
    QTest::newRow("a letterless text equal to the reference is no finding")
            << "[S]\r\nk=%1 (%2)\r\nn=0\r\n" << "[S]\r\nk=%1 (%2)\r\nn=0\r\n" << QStringList { "--strict" } << 0 << "";
    QTest::newRow("an ampersand before a space is a broken accelerator")
            << "[S]\r\nk=Save && Exit\r\n" << "[S]\r\nk=Speichern & Beenden\r\n" << QStringList {} << 0
            << "de.lng:2: warning: [S] k: accelerators: this text has '& ', which makes a space the accelerator (an ampersand is written '&&')\n";
    // "% s", "% d" and "% o" have the shape of printf conversions with a space flag. Were they
    // counted, the translation's "% s", "% f" and "% R" would not match them and the row would end
    // in a placeholders error.
    QTest::newRow("percent signs that only look like placeholders pass")
            << "[S]\r\nk=100% sure, 50% done, 5% off\r\n" << "[S]\r\nk=100 % sicher, zu 50 % fertig, 5 % Rabatt\r\n"
            << QStringList {} << 0 << "";
    // Left on, these files would give placeholders and punctuation for k and missing for m. The
    // two --disable options add up; if the last one won, the findings for k would come back.
    QTest::newRow("switched-off checks find nothing")
            << "[S]\r\nk=%1 files.\r\nm=Open\r\n" << "[S]\r\nk=Dateien\r\n"
            << QStringList { "--disable", "placeholders,punctuation", "--disable=missing" } << 0 << "";
    QTest::newRow("with --strict a warning fails")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Open\r\n" << QStringList { "--strict" } << 1
            << "de.lng:2: warning: [S] k: unchanged: this text is the same as the reference\n";
    QTest::newRow("with --strict no finding passes")
            << "[S]\r\nk=Open\r\n" << "[S]\r\nk=Auf\r\n" << QStringList { "--strict" } << 0 << "";
}

void tst_CheckCommand::printsOneLinePerFinding()
{
    // QCOMPARE leaves the function at the first mismatch. With the output compared before the
    // status, a failing row shows the text that differs and not just a wrong number.
    QFETCH(QString, en);
    QFETCH(QString, de);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write("de.lng", utf16(de));
    const Run run = cli.run(QStringList { "check" } + args + QStringList { "en.lng", "de.lng" });
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(run.status, status);
}

// Lines count in ANSI files with LF endings too; each language's own findings come by line,
// then the keys it lacks.
void tst_CheckCommand::findingsFollowTheFilesAndTheirLines()
{
    CliFixture cli;
    // In en.lng the keys stand at x 2, y 3, z 5; in de.lng at z 2 and y 5, in the other order of
    // sections. The findings for de.lng therefore start with z, which comes last in the reference,
    // and the missing x follows although its line, 2, is smaller than 5.
    cli.write("en.lng", "[A]\nx=X.\ny=Y\n[B]\nz=%s\n");
    cli.write("de.lng", "[B]\nz=%d\n[A]\n\ny=Y\n");
    cli.write("fr.lng", "[A]\nx=X\n");
    const Run run = cli.run({ "check", "--encoding", "ansi", "en.lng", "de.lng", "fr.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("de.lng:2: error: [B] z: placeholders: the reference has %s, this text has %d\n"
                            "de.lng:5: warning: [A] y: unchanged: this text is the same as the reference\n"
                            "en.lng:2: error: [A] x: missing: the reference has this key, de.lng lacks it\n"
                            "fr.lng:2: warning: [A] x: punctuation: the reference ends with '.', this text with none of . : ! ? \u2026\n"
                            "en.lng:3: error: [A] y: missing: the reference has this key, fr.lng lacks it\n"
                            "en.lng:5: error: [B] z: missing: the reference has this key, fr.lng lacks it\n"));
    QCOMPARE(run.status, 1);
}

void tst_CheckCommand::printsJson()
{
    // The expected text fixes the layout too: one finding per line, the commas at the line ends
    // and the totals after the list. Parsing it as well makes sure that this layout is valid JSON.
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=%1 \"files\"\r\nm=Open\r\n"));
    cli.write("de.lng", utf16("[S]\r\nk=Dateien\r\nm=Open\r\n"));
    const Run run = cli.run({ "check", "--format", "json", "en.lng", "de.lng" });
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("{\"reference\": \"en.lng\", \"findings\": [\n"
                            "  {\"file\": \"de.lng\", \"line\": 2, \"severity\": \"error\", \"language\": \"de.lng\", \"section\": \"S\", \"key\": \"k\", \"check\": \"placeholders\", \"message\": \"the reference has %1, this text has none\"},\n"
                            "  {\"file\": \"de.lng\", \"line\": 3, \"severity\": \"warning\", \"language\": \"de.lng\", \"section\": \"S\", \"key\": \"m\", \"check\": \"unchanged\", \"message\": \"this text is the same as the reference\"}\n"
                            "], \"errors\": 1, \"warnings\": 1}\n"));
    QJsonParseError error;
    QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);

    // The same fixture runs again with a corrected de.lng: the placeholder is there and both texts
    // differ from the reference. An empty list has to close on the same line, as [], with both
    // totals at 0.
    cli.write("de.lng", utf16("[S]\r\nk=%1 Dateien\r\nm=Auf\r\n"));
    QCOMPARE(QString::fromUtf8(cli.run({ "check", "--format", "json", "en.lng", "de.lng" }).out),
             QStringLiteral("{\"reference\": \"en.lng\", \"findings\": [], \"errors\": 0, \"warnings\": 0}\n"));
}

void tst_CheckCommand::wrongCommandLinesExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown check")
            << QStringList { "check", "--disable", "blank,grammar", "en.lng" }
            << "--disable takes check names (blank, unchanged, placeholders, accelerators, "
               "whitespace, punctuation, missing, orphan, duplicate, spelling, inconsistent), not \"grammar\"";
    QTest::newRow("a check switched off for a file not given")
            << QStringList { "check", "--disable", "blank:fr.lng", "en.lng" }
            << "--disable blank:fr.lng: \"fr.lng\" is not one of the files given";
    // The words after the colon are the error text of the regular expression library behind
    // QRegularExpression, so this row depends on that library's wording.
    QTest::newRow("a placeholder pattern that is no regular expression")
            << QStringList { "check", "--placeholder", "[a-", "en.lng" }
            << "--placeholder \"[a-\" is no regular expression: missing terminating ] for character class";
    QTest::newRow("an unknown format") << QStringList { "check", "--format", "xml", "en.lng" }
                                       << "--format takes text or json, not \"xml\"";
    QTest::newRow("no files") << QStringList { "check" } << "No language files given";
}

void tst_CheckCommand::wrongCommandLinesExitWithTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliFixture cli;
    // The one file the rows name exists and can be read, so status 2 can only come from the
    // command line itself.
    cli.write("en.lng", utf16("[S]\r\nk=v\r\n"));
    const Run run = cli.run(args);
    QCOMPARE(run.status, 2);
    // The whole of standard error is compared: `message` holds only the middle part, and the
    // program name before it and the help hint after it are the same for every row.
    QCOMPARE(run.err, "verbatrix-cli: " + message + "\nTry 'verbatrix-cli check --help'.\n");
    QVERIFY(run.out.isEmpty());
}

// 1 is kept for findings: a check that cannot run says so and exits with 2, with nothing on
// standard output for a gate to mistake for a report.
void tst_CheckCommand::inputsThatCannotBeCheckedExitWithTwo_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("err");
    QTest::newRow("a mistyped reference")
            << QStringList { "Englsh.lng", "de.lng" } << "verbatrix-cli: Englsh.lng: no such file\n";
    // The run does not stop at the first bad file: the three messages come in the order of the
    // files given, and en.lng, which can be read, gets none.
    QTest::newRow("each file that cannot be checked")
            << QStringList { "en.lng", "sub", "it.lng", "binary.lng" }
            << "verbatrix-cli: sub: is a folder, not a language file\n"
               "verbatrix-cli: it.lng: no such file\n"
               "verbatrix-cli: binary.lng: is not a language file (it holds NUL bytes)\n";
    QTest::newRow("a text file without a key")
            << QStringList { "en.lng", "notes.txt" } << "verbatrix-cli: notes.txt: holds no key; is it a language file?\n";
    // EN.lng is not written by the test. On a file system that tells case apart it does not exist,
    // yet the message must be about the clash of names and not about a missing file.
    QTest::newRow("one file given twice under names that differ in case")
            << QStringList { "en.lng", "EN.lng" } << "verbatrix-cli: Duplicate field name 'EN.lng'\n";
}

void tst_CheckCommand::inputsThatCannotBeCheckedExitWithTwo()
{
    QFETCH(QStringList, files);
    QFETCH(QString, err);
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=v\r\n"));
    cli.write("de.lng", utf16("[S]\r\nk=%1\r\n"));
    // The size is given because a QByteArray made from the pointer alone would end at the first
    // NUL. The 14 bytes are 4 before the NULs, the 2 NULs and 8 of language text; that text holds
    // a real key, so the NUL bytes are the reason for the refusal. The literal is split after \x7F
    // since the E would otherwise be read as another hex digit.
    cli.write("binary.lng", QByteArray("\x7F" "ELF\0\0[S]\nk=v\n", 14));
    cli.write("notes.txt", "just notes\n");
    QVERIFY(QDir(cli.path(QString())).mkdir("sub"));
    // The JSON form is run as well because it could have written the opening of its object before
    // a file turned out to be unreadable; standard output must stay empty there too.
    for (const QString &format : { "text", "json" }) {
        const Run run = cli.run(QStringList { "check", "--format", format } + files);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.status, 2);
    }
}

void tst_CheckCommand::manyLanguagesComeInListOrder_data()
{
    addFormatRows();
}

// More languages than are checked at once: each one's findings come in the order of the list,
// the JSON objects separated by commas wherever the first finding stands.
void tst_CheckCommand::manyLanguagesComeInListOrder()
{
    QFETCH(QString, format);
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=Open.\r\nm=Close\r\n"));
    QStringList files { "en.lng" };
    QString text;
    QStringList objects;
    for (int i = 1; i <= 20; ++i) {
        // Padding to two digits gives l01.lng to l20.lng.
        const QString name = QStringLiteral("l%1.lng").arg(i, 2, 10, QChar(u'0'));
        files << name;
        // Every third language has no finding, the first of them before any other.
        if (i % 3 == 1) {
            // These files are UTF-16 although the run passes --encoding ansi. They must still be
            // read as UTF-16, since no finding and no error is expected for them.
            cli.write(name, utf16("[S]\r\nk=Auf.\r\nm=Zu\r\n"));
            continue;
        }
        cli.write(name, QByteArray("[S]\nm=Close\n\nk=Auf\n"));
        text += name + ":2: warning: [S] m: unchanged: this text is the same as the reference\n"
            + name + ":4: warning: [S] k: punctuation: the reference ends with '.', this text with none of . : ! ? \u2026\n";
        objects << "{\"file\": \"" + name + "\", \"line\": 2, \"severity\": \"warning\", \"language\": \"" + name
                + "\", \"section\": \"S\", \"key\": \"m\", \"check\": \"unchanged\", \"message\": \"this text is the same as the reference\"}"
            << "{\"file\": \"" + name + "\", \"line\": 4, \"severity\": \"warning\", \"language\": \"" + name
                + "\", \"section\": \"S\", \"key\": \"k\", \"check\": \"punctuation\", \"message\": \"the reference ends with '.', this text with none of . : ! ? \u2026\"}";
    }
    const Run run = cli.run(QStringList { "check", "--encoding", "ansi", "--format", format } + files);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    if (format == u"text") {
        QCOMPARE(QString::fromUtf8(run.out), text);
        return;
    }
    // The languages 1, 4, 7, 10, 13, 16 and 19 have no finding; the other 13 have two each, which
    // makes 26 objects and "warnings": 26. Joining them puts a comma between neighbours only, so
    // none may stand before the first finding or after the last.
    QCOMPARE(QString::fromUtf8(run.out),
             "{\"reference\": \"en.lng\", \"findings\": [\n  " + objects.join(",\n  ")
                 + QStringLiteral("\n], \"errors\": 0, \"warnings\": %1}\n").arg(objects.size()));
}

// A key given three times is two duplicate findings, and Load's warning of it is not printed
// as well; where the duplicate check is off, the warning stays.
void tst_CheckCommand::repeatedKeysAreFindingsInsteadOfWarnings()
{
    CliFixture cli;
    cli.write("en.lng", utf16("[S]\r\nk=Open\r\n"));
    cli.write("de.lng", utf16("[S]\r\nk=Auf\r\nk=Zu\r\nk=Offen\r\n"));
    Run run = cli.run({ "check", "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("de.lng:3: error: [S] k: duplicate: the key stands at line 2 already, whose value is the one used\n"
                            "de.lng:4: error: [S] k: duplicate: the key stands at line 2 already, whose value is the one used\n"));
    QCOMPARE(run.status, 1);

    // With the check off for de.lng, the two copies together give one warning on standard error.
    // It does not count as a finding: standard output is empty and the status is 0.
    run = cli.run({ "check", "--disable", "duplicate:de.lng", "en.lng", "de.lng" });
    QCOMPARE(run.err,
             QStringLiteral("warning: de.lng: [S] k occurs more than once; the first value is used\n"));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 0);
}

void tst_CheckCommand::findingsOfABigFileComeInItsLineOrder_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("reversed"); // the translation's keys in the reference's order or reversed
    QTest::newRow("text, the keys in reverse order") << "text" << true;
    QTest::newRow("json, the keys in reverse order") << "json" << true;
    // The keys the file lacks then stand among the findings of the same rows.
    QTest::newRow("text, the keys in the reference's order") << "text" << false;
    QTest::newRow("json, the keys in the reference's order") << "json" << false;
}

// A file of many keys, written in the reverse order of the reference's: its findings, whichever
// checks make them and wherever their rows stand in the table, come by its lines, then the keys
// it lacks by theirs in the reference.
void tst_CheckCommand::findingsOfABigFileComeInItsLineOrder()
{
    QFETCH(QString, format);
    QFETCH(bool, reversed);
    constexpr int Keys = 10000;
    const QList<int> lacked { 1234, 8765 };
    // k0 and k9999 are the first and last row of the table and k5000 lies in the middle, so rows
    // that must be compared with each other are far apart.
    const QList<int> shared { 0, 5000, Keys - 1 }; // rows of one reference text
    const auto key = [](int i) { return QStringLiteral("k%1").arg(i); };
    const QByteArray reference = referenceOfKeys(Keys, shared);
    // One finding of de.lng, free of any output form. The severity is not stored, because it
    // follows from the check: here only duplicate is an error.
    struct Expected
    {
        int line;
        QString key;
        QString check;
        QString message;
    };
    QList<Expected> expected;
    QByteArray translation = "[S]\n";
    int line = 1;
    int firstLineOf42 = 0;
    for (int n = 0; n < Keys; ++n) {
        const int i = reversed ? Keys - 1 - n : n;
        if (lacked.contains(i))
            continue;
        ++line;
        if (i == 42)
            firstLineOf42 = line;
        // This branch must come before the one for shared keys, since 5000 is in `shared` as well.
        // Its text is the odd one, so it names both others, in the reference's order even when the
        // file is reversed.
        if (i == 5000) {
            translation += key(i).toUtf8() + "=Ebenso.\n";
            expected.append({ line, key(i), "inconsistent",
                "the same reference text is translated differently in [S] k0, [S] k9999" });
        } else if (shared.contains(i)) {
            translation += key(i).toUtf8() + "=Gleich.\n";
            // k0 and k9999 agree with each other and name only k5000. k0 is also a multiple of 7,
            // but is handled here and ends with '.', so it gets no punctuation finding.
            expected.append({ line, key(i), "inconsistent",
                "the same reference text is translated differently in [S] k5000" });
        } else if (i % 7 == 0) {
            translation += QStringLiteral("%1=Texte %2\n").arg(key(i)).arg(i).toUtf8();
            expected.append({ line, key(i), "punctuation",
                "the reference ends with '.', this text with none of . : ! ? \u2026" });
        } else {
            translation += QStringLiteral("%1=Texte %2.\n").arg(key(i)).arg(i).toUtf8();
        }
    }
    // The copy stands at the end, far from its first value. 42 is a multiple of 7, so the first
    // value has a punctuation finding of its own; the copy's '.' must not remove it, as the copy's
    // value is not used.
    translation += "k42=Zweite.\n";
    expected.append({ line + 1, "k42", "duplicate",
        QStringLiteral("the key stands at line %1 already, whose value is the one used")
            .arg(firstLineOf42) });
    CliFixture cli;
    cli.write("en.lng", reference);
    cli.write("de.lng", translation);
    const Run run = cli.run({ "check", "--encoding", "utf-8", "--format", format, "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 1);

    QStringList lines;
    for (const Expected &finding : expected)
        lines << QStringLiteral("de.lng:%1: %2: [S] %3: %4: %5")
                     .arg(finding.line)
                     .arg(finding.check == u"duplicate" ? "error" : "warning", finding.key,
                         finding.check, finding.message);
    for (const int i : lacked)
        lines << QStringLiteral("en.lng:%1: error: [S] %2: missing: the reference has this key, "
                                "de.lng lacks it")
                     .arg(i + 2)
                     .arg(key(i));
    if (format == u"text") {
        // The output ends with a newline, so the split leaves an empty last entry, which the
        // expected list gets too. Comparing lists lets a failure name the first entry that differs
        // in thousands of lines.
        QCOMPARE(QString::fromUtf8(run.out).split(u'\n'), lines + QStringList { QString() });
        return;
    }
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList printed;
    // Each JSON object is turned back into the line the text form would print, so one expected
    // list serves both forms.
    for (const QJsonValue &value : json[u"findings"].toArray()) {
        const QJsonObject finding = value.toObject();
        printed << QStringLiteral("%1:%2: %3: [%4] %5: %6: %7")
                       .arg(finding[u"file"].toString())
                       .arg(finding[u"line"].toInt())
                       .arg(finding[u"severity"].toString(), finding[u"section"].toString(),
                           finding[u"key"].toString(), finding[u"check"].toString(),
                           finding[u"message"].toString());
    }
    QCOMPARE(printed, lines);
    // The errors are the copy of k42 and the two lacked keys, 3 in all; the other findings are
    // warnings.
    QCOMPARE(json[u"errors"].toInt(), 1 + lacked.size());
}

// Several languages of more rows than are checked at once, each with its own inconsistent
// translation among rows of other findings: every finding stands in its own file, by line.
void tst_CheckCommand::inconsistentFindingsStandAmongTheirLanguagesOthers()
{
    constexpr int Keys = 3000;
    const QList<int> shared { 10, 1500, 2990 }; // rows of one reference text
    const auto key = [](int i) { return QStringLiteral("k%1").arg(i); };
    const QByteArray reference = referenceOfKeys(Keys, shared);
    CliFixture cli;
    cli.write("en.lng", reference);
    QStringList files { "en.lng" };
    QString expected;
    for (int language = 1; language <= 8; ++language) {
        const QString name = QStringLiteral("l%1.lng").arg(language);
        files << name;
        // Every fourth language translates the shared text alike; the others each differ in
        // another of its rows.
        const int odd = language % 4 == 0 ? -1 : shared[language % 3];
        // The differing row is k1500 in languages 1 and 7, k2990 in 2 and 5, k10 in 3 and 6.
        // Languages 4 and 8 have -1, which equals no row, so all their shared rows read "Gleich".
        QByteArray translation = "[S]\n";
        for (int i = 0; i < Keys; ++i) {
            const int line = i + 2;
            // Language 1 lacks the end mark at k1, k501, up to k2501. The shared rows leave
            // remainders 10, 0 and 490, which no language from 1 to 8 equals, so a row has at most
            // one finding and the expected text needs no order of checks within a line.
            const bool unpunctuated = i % 500 == language;
            QString text = !shared.contains(i) ? QStringLiteral("Texte %1").arg(i)
                : i == odd                     ? QStringLiteral("Anders")
                                               : QStringLiteral("Gleich");
            if (unpunctuated) {
                expected += QStringLiteral("%1:%2: warning: [S] %3: punctuation: the reference ends "
                                           "with '.', this text with none of . : ! ? \u2026\n")
                                .arg(name)
                                .arg(line)
                                .arg(key(i));
            } else {
                text += u'.';
            }
            if (odd >= 0 && shared.contains(i)) {
                QStringList others;
                // The differing row names both others, and each of those names only the differing
                // one. In language 1, k10 and k2990 name k1500, while k1500 names k10 and k2990.
                for (const int row : shared) {
                    if (row != i && (i == odd || row == odd))
                        others << QStringLiteral("[S] ") + key(row);
                }
                expected += QStringLiteral("%1:%2: warning: [S] %3: inconsistent: the same reference "
                                           "text is translated differently in %4\n")
                                .arg(name)
                                .arg(line)
                                .arg(key(i), others.join(QStringLiteral(", ")));
            }
            translation += (key(i) + u'=' + text).toUtf8() + '\n';
        }
        cli.write(name, translation);
    }
    const Run run = cli.run(QStringList { "check", "--encoding", "utf-8" } + files);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out), expected);
}

void tst_CheckCommand::inconsistentMessagesShowTheNamesAsTheFindingsDo_data()
{
    addFormatRows();
}

// The other rows an inconsistent finding names are shown in its message as its own row's names
// are: outside printable ASCII escaped on the terminal, as JSON escapes them in JSON.
void tst_CheckCommand::inconsistentMessagesShowTheNamesAsTheFindingsDo()
{
    QFETCH(QString, format);
    const QString section = QStringLiteral("\u00DCber \"x\" \\");
    // The first two keys carry control characters, U+0001 and U+0085, while the section has a
    // letter outside ASCII, quotes and a backslash. Together they show which characters each form
    // changes.
    const QStringList keys { QStringLiteral("a\u0001"), QStringLiteral("b\u0085"), "c", "d", "e" };
    QString en = u'[' + section + QStringLiteral("]\r\n");
    QString de = en;
    for (const QString &key : keys) {
        en += key + QStringLiteral("=Same\r\n");
        // The texts become A, B, C, D and E for the same reference text, so every row differs from
        // the other four and gets a finding.
        de += key + QStringLiteral("=") + key.front().toUpper() + QStringLiteral("\r\n");
    }
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write("de.lng", utf16(de));
    const Run run = cli.run({ "check", "--format", format, "en.lng", "de.lng" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);

    // Each row names the first three others and counts the fourth.
    const auto message = [&](int row, const QStringList &shownKeys, const QString &shownSection) {
        // Row 0 names b, c and d and leaves out e; row 4 names a, b and c and leaves out d. With
        // five rows there is one left over each time, hence the fixed "and 1 more".
        QStringList named;
        for (int other = 0; other < keys.size() && named.size() < 3; ++other) {
            if (other != row)
                named << u'[' + shownSection + QStringLiteral("] ") + shownKeys[other];
        }
        return QStringLiteral("the same reference text is translated differently in ")
            + named.join(QStringLiteral(", ")) + QStringLiteral(" and 1 more");
    };
    if (format == u"text") {
        const QString shownSection = section;
        // The doubled backslashes stand for one printed backslash: the text form spells out the
        // two control characters. The section is expected unchanged, with its letter outside
        // ASCII, its quotes and its backslash.
        const QStringList shownKeys { "a\\x01", "b\\u0085", "c", "d", "e" };
        QString expected;
        for (int row = 0; row < keys.size(); ++row)
            expected += QStringLiteral("de.lng:%1: warning: [%2] %3: inconsistent: %4\n")
                            .arg(row + 2)
                            .arg(shownSection, shownKeys[row], message(row, shownKeys, shownSection));
        QCOMPARE(QString::fromUtf8(run.out), expected);
        return;
    }
    QJsonParseError error;
    const QJsonArray findings
        = QJsonDocument::fromJson(run.out, &error).object()[u"findings"].toArray();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(findings.size(), keys.size());
    // Parsing has undone the JSON escapes, so the names are compared in their raw form. A name
    // escaped for the terminal first and for JSON afterwards would keep a visible \x01 and fail
    // here.
    for (int row = 0; row < keys.size(); ++row) {
        QCOMPARE(findings[row][u"section"].toString(), section);
        QCOMPARE(findings[row][u"key"].toString(), keys[row]);
        QCOMPARE(findings[row][u"message"].toString(), message(row, keys, section));
    }
}


void tst_CheckCommand::cellMessagesShowTheirPartsAsTheWholeTextWouldBe_data()
{
    addFormatRows();
}

// A cell's message is written into the output piece by piece, its own words and the parts of
// the texts it quotes (placeholders, whitespace, end marks) each in the form's encoding: quotes,
// backslashes, control characters and characters outside ASCII come out as in the whole
// message's form.
void tst_CheckCommand::cellMessagesShowTheirPartsAsTheWholeTextWouldBe()
{
    QFETCH(QString, format);
    const QString ellipsis = QStringLiteral("none of . : ! ? \u2026");
    // Reference text and translation of k0 to k5. The quotes around the first two keep their outer
    // whitespace, a tab and a no-break space. The last pair breaks two rules at once, so six cells
    // give seven findings.
    const QList<QPair<QString, QString>> cells {
        { "\"\tName\"", "Name" },
        { "\"Size\u00A0\"", "Gr\u00F6\u00DFe" },
        { "Done!", "\u5B8C\u4E86\u3002" },
        { "Done", "\u5B8C\u4E86\u3002" },
        { "Hi <\u00FC\"\\\u0001>", "Hallo" },
        { "&Open %1", "\u00D6ffnen" },
    };
    // The check and the message before the output form encodes it. In the whitespace messages the
    // backslash is part of the message, which spells the tab as \t in both forms; in the fifth one
    // a raw U+0001 stands, which each form has to write in its own way.
    const QList<QPair<QString, QString>> findings {
        { "whitespace", "the reference begins with \"\\t\", this text with no whitespace" },
        { "whitespace", "the reference ends with \"\\u00a0\", this text with no whitespace" },
        { "punctuation", "the reference ends with '!', this text with '\u3002'" },
        { "punctuation", "the reference ends with " + ellipsis + ", this text with '\u3002'" },
        { "placeholders", "the reference has <\u00FC\"\\\u0001>, this text has none" },
        { "placeholders", "the reference has %1, this text has none" },
        { "accelerators", "the reference has 1 '&' accelerator(s), this text has 0" },
        { "missing", "the reference has this key, d\u00E9.lng lacks it" },
    };
    QString en = QStringLiteral("[S]\r\n");
    QString de = en;
    for (int i = 0; i < cells.size(); ++i) {
        // The value must be inserted by the last arg() call: one of the texts holds a %1 itself,
        // which a later call would replace.
        en += QStringLiteral("k%1=%2\r\n").arg(i).arg(cells[i].first);
        de += QStringLiteral("k%1=%2\r\n").arg(i).arg(cells[i].second);
    }
    en += QStringLiteral("lacked=Gone\r\n");
    CliFixture cli;
    cli.write("en.lng", utf16(en));
    cli.write(QStringLiteral("d\u00E9.lng"), utf16(de));
    // The pattern makes the whole <...> of k4 a placeholder, so its quote, backslash and control
    // character get into a message. The file name outside ASCII does the same through the missing
    // finding.
    const Run run = cli.run({ "check", "--format", format, "--placeholder", "<[^>]*>", "en.lng",
        QStringLiteral("d\u00E9.lng") });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 1);

    // The row of each finding: the last key has two, the lacked key stands at its line in en.lng.
    const QList<int> rows { 0, 1, 2, 3, 4, 5, 5, 6 };
    if (format == u"text") {
        QString expected;
        for (int i = 0; i < findings.size(); ++i) {
            const bool lacked = rows[i] == cells.size();
            QString message = findings[i].second;
            // In the text form only the control character changes; the letters outside ASCII, the
            // ideographic full stop, the quotes and the backslashes stay as they are.
            message.replace(QChar(1), QStringLiteral("\\x01"));
            // The message goes in through the arg() call with several strings, which replaces all
            // its places in one pass. In a call of its own after the others were filled it would
            // also work, but followed by another call the %1 it quotes could be replaced.
            expected += QStringLiteral("%1:%2: %3: [S] %4: %5: %6\n")
                            .arg(lacked ? QStringLiteral("en.lng") : QStringLiteral("d\u00E9.lng"))
                            .arg(rows[i] + 2)
                            .arg(findings[i].first == u"placeholders" || lacked ? "error" : "warning",
                                lacked ? QStringLiteral("lacked") : QStringLiteral("k%1").arg(rows[i]),
                                findings[i].first, message);
        }
        QCOMPARE(QString::fromUtf8(run.out), expected);
        return;
    }
    QJsonParseError error;
    const QJsonArray found = QJsonDocument::fromJson(run.out, &error).object()[u"findings"].toArray();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The size is compared first, so that a missing or extra finding ends the test before the loop
    // pairs findings with the wrong rows.
    QCOMPARE(found.size(), findings.size());
    for (int i = 0; i < findings.size(); ++i) {
        QCOMPARE(found[i][u"line"].toInt(), rows[i] + 2);
        QCOMPARE(found[i][u"check"].toString(), findings[i].first);
        QCOMPARE(found[i][u"message"].toString(), findings[i].second);
    }
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file has to
// be included after the class because Q_OBJECT is used in a .cpp file; without it the class's
// meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(tst_CheckCommand)
#include "tst_check_command.moc"
