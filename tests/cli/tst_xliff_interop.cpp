#include "cli_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

// What a program of Translate Toolkit printed, or nothing when it failed.
std::optional<QString> runTool(const CliFixture &cli, const QString &program, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(cli.path(QString()));
    process.start(QStandardPaths::findExecutable(program), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// en is the reference; de has two texts of its own, one empty, one absent and one en lacks.
void writeLanguages(const CliFixture &cli)
{
    cli.write("English.lng", utf16("[Menu]\r\nOpen=&Open\r\nQuote=Say <\"hi\"> & bye\r\nExit=E&xit\r\nAbout=About\r\n"));
    cli.write("German.lng", utf16("[Menu]\r\nOpen=Ö&ffnen\r\nQuote=Sag <\"hallo\"> & tschüs\r\nExit=\r\n[Extra]\r\nOnly=de\r\n"));
}

} // namespace

// Translate Toolkit reads what export writes as the translator's tools would: every text of
// the language's own as translated, the rest as untranslated, none as fuzzy.
class tst_XliffInterop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pocountCountsTheTranslatedTargets();
    void xliff2poKeepsTextsAndLocations();
};

void tst_XliffInterop::init()
{
    for (const char *program : { "xliff2po", "pocount" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            QSKIP("Translate Toolkit (xliff2po, pocount: Debian's translate-toolkit) is not installed");
    }
}

void tst_XliffInterop::pocountCountsTheTranslatedTargets()
{
    CliFixture cli;
    writeLanguages(cli);
    QCOMPARE(cli.run({ "export", "--format", "xliff", "--target", "German.lng", "-o", "de.xlf", "English.lng", "German.lng" }).status, 0);
    const QString csv = runTool(cli, "pocount", { "--csv", "de.xlf" }).value_or("pocount failed");
    const QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2 && lines[0].startsWith("Filename, Translated Messages"), qPrintable(csv));
    const QStringList counts = lines.back().split(u',');
    QVERIFY2(counts.size() >= 9, qPrintable(csv));
    QCOMPARE(counts[1].trimmed(), QString("2")); // translated messages
    QCOMPARE(counts[4].trimmed(), QString("0")); // fuzzy messages
    QCOMPARE(counts[6].trimmed(), QString("2")); // untranslated messages
    QCOMPARE(counts[8].trimmed(), QString("4")); // total messages
}

void tst_XliffInterop::xliff2poKeepsTextsAndLocations()
{
    CliFixture cli;
    writeLanguages(cli);
    QCOMPARE(cli.run({ "export", "--format", "xliff", "--target", "German.lng", "-o", "de.xlf", "English.lng", "German.lng" }).status, 0);
    QVERIFY(runTool(cli, "xliff2po", { "de.xlf", "de.po" }));
    const QString po = QString::fromUtf8(cli.read("de.po"));
    QCOMPARE(po.count("#, fuzzy"), 1); // the header's, as in every new PO file
    for (const char *entry : { "#: Menu/Open\nmsgid \"&Open\"\nmsgstr \"Ö&ffnen\"\n",
                               "#: Menu/Quote\nmsgid \"Say <\\\"hi\\\"> & bye\"\nmsgstr \"Sag <\\\"hallo\\\"> & tschüs\"\n",
                               "#: Menu/Exit\nmsgid \"E&xit\"\nmsgstr \"\"\n",
                               "#: Menu/About\nmsgid \"About\"\nmsgstr \"\"\n" })
        QVERIFY2(po.contains(QString::fromUtf8(entry)), qPrintable(po));
}

QTEST_GUILESS_MAIN(tst_XliffInterop)
#include "tst_xliff_interop.moc"
