/*
 * Exports language files as XLIFF with the command-line program and lets independent tools judge
 * the result. A test first skips itself when its tool is not installed, then fills a CliFixture
 * folder, exports into it and runs the tool with that folder as working directory, which is why
 * bare file names suffice. The pocount and xliff2po tests go through runTool; the schema test
 * drives xmllint itself because it needs the error text when validation fails.
 */
#include "cli_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// What a program printed, or nothing when it failed.
std::optional<QString> runTool(const CliFixture &cli, const QString &program, const QStringList &args)
{
    // A program that cannot start, takes more than two minutes, crashes or returns a non-zero code
    // gives nullopt, so an empty string still means success without output.
    QProcess process;
    process.setWorkingDirectory(cli.path(QString()));
    process.start(QStandardPaths::findExecutable(program), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    // Standard error is a channel of its own here, so a tool's warnings do not get into the text
    // the caller parses.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// en is the reference; de has two texts of its own, one empty, one absent and one en lacks.
void writeLanguages(const CliFixture &cli)
{
    // Quote holds <, >, & and double quotes, which XML and PO each write in their own way, so a
    // wrong escape changes the text the tools see.
    cli.write("English.lng", utf16("[Menu]\r\nOpen=&Open\r\nQuote=Say <\"hi\"> & bye\r\nExit=E&xit\r\nAbout=About\r\n"));
    cli.write("German.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nQuote=Sag <\"hallo\"> & tschüs\r\nExit=\r\n[Extra]\r\nOnly=de\r\n"));
}

bool installed(const QStringList &programs)
{
    return std::all_of(programs.begin(), programs.end(), [](const QString &program) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    });
}

} // namespace

// Other programs read what export writes as the translator's tools would. Translate Toolkit:
// every text of the language's own is translated, the rest untranslated, none fuzzy. xmllint:
// the document is valid against the part of the XLIFF 1.2 strict schema export uses.
class tst_XliffInterop : public QObject
{
    Q_OBJECT

private slots:
    void pocountCountsTheTranslatedTargets();
    void xliff2poKeepsTextsAndLocations();
    void documentsAreValidXliff();
};

void tst_XliffInterop::pocountCountsTheTranslatedTargets()
{
    if (!installed({ "pocount" }))
        QSKIP("Translate Toolkit (pocount: Debian's translate-toolkit) is not installed");
    CliFixture cli;
    writeLanguages(cli);
    QCOMPARE(cli.run({ "export", "--format", "xliff", "--target", "German.lng", "-o", "de.xlf", "English.lng", "German.lng" }).status, 0);
    // A failed run becomes a single line of text, which the check for at least two lines below
    // rejects and prints.
    const QString csv = runTool(cli, "pocount", { "--csv", "de.xlf" }).value_or("pocount failed");
    const QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2 && lines[0].startsWith("Filename, Translated Messages"), qPrintable(csv));
    // Empty parts were dropped, so back() is the last row with content and not the nothing after a
    // final line break.
    const QStringList counts = lines.back().split(u',');
    QVERIFY2(counts.size() >= 9, qPrintable(csv));
    QCOMPARE(counts[1].trimmed(), QString("2")); // translated messages
    QCOMPARE(counts[4].trimmed(), QString("0")); // fuzzy messages
    QCOMPARE(counts[6].trimmed(), QString("2")); // untranslated messages
    // Four is the number of the reference's keys: Open and Quote are translated, the empty Exit
    // and the absent About are not, and Only, which English lacks, adds no message.
    QCOMPARE(counts[8].trimmed(), QString("4")); // total messages
}

void tst_XliffInterop::xliff2poKeepsTextsAndLocations()
{
    if (!installed({ "xliff2po" }))
        QSKIP("Translate Toolkit (xliff2po: Debian's translate-toolkit) is not installed");
    CliFixture cli;
    writeLanguages(cli);
    QCOMPARE(cli.run({ "export", "--format", "xliff", "--target", "German.lng", "-o", "de.xlf", "English.lng", "German.lng" }).status, 0);
    QVERIFY(runTool(cli, "xliff2po", { "de.xlf", "de.po" }));
    const QString po = QString::fromUtf8(cli.read("de.po"));
    QCOMPARE(po.count("#, fuzzy"), 1); // the header's, as in every new PO file
    // Each entry is looked for as a whole, so location, source and target must belong together
    // while the order of the entries is free. PO puts backslashes before the quotes; &, < and >
    // must stand plain again.
    for (const char *entry : { "#: Menu/Open\nmsgid \"&Open\"\nmsgstr \"Ö&ffnen\"\n",
                               "#: Menu/Quote\nmsgid \"Say <\\\"hi\\\"> & bye\"\nmsgstr \"Sag <\\\"hallo\\\"> & tschüs\"\n",
                               "#: Menu/Exit\nmsgid \"E&xit\"\nmsgstr \"\"\n",
                               "#: Menu/About\nmsgid \"About\"\nmsgstr \"\"\n" })
        QVERIFY2(po.contains(QString::fromUtf8(entry)), qPrintable(po));
}

void tst_XliffInterop::documentsAreValidXliff()
{
    if (!installed({ "xmllint" }))
        QSKIP("xmllint (Debian's libxml2-utils) is not installed");
    CliFixture cli;
    writeLanguages(cli);
    // Names and texts that strain the schema: a slash inside a section name, a percent sign in a
    // key and an Open that is empty in both files.
    cli.write("Odd.lng", utf16("[Menu]\r\nOpen=\r\nQuote=x\r\n[A/B]\r\n%k=v\r\n"));
    cli.write("en.lng", utf16("[Menu]\r\nOpen=\r\nQuote=y\r\n[A/B]\r\n%k=w\r\n"));
    const QList<QStringList> exports {
        { "--target", "German.lng", "English.lng", "German.lng" },
        { "--target", "Odd.lng", "--target-language", "x-odd", "en.lng", "Odd.lng" },
    };
    for (const QStringList &args : exports) {
        QCOMPARE(cli.run(QStringList { "export", "--format", "xliff", "-o", "doc.xlf" } + args).status, 0);
        QProcess xmllint;
        xmllint.setWorkingDirectory(cli.path(QString()));
        // xmllint reports schema errors on standard error; with the channels merged, readAll below
        // returns them as the failure message.
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStandardPaths::findExecutable("xmllint"),
                      { "--noout", "--nonet", "--schema", QStringLiteral(XLIFF_SCHEMA), "doc.xlf" });
        QVERIFY(xmllint.waitForFinished(120000));
        QVERIFY2(xmllint.exitCode() == 0, xmllint.readAll().constData());
    }
}

QTEST_GUILESS_MAIN(tst_XliffInterop)
#include "tst_xliff_interop.moc"
