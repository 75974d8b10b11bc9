/*
 * Checks what the program prints about itself: the help of its commands, its version, its usage
 * errors and its man page. For the man page, the --man output is rendered with groff, the part
 * about one command is cut out, and each option parsed from that command's --help is looked up in
 * it. Both sides have their white space collapsed first, so different line breaks don't matter.
 * The tests that need groff are skipped where it is not installed.
 */
#include "cli_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Each name here must have a line in the general --help and, where groff is installed, a heading
// in the man page with all the command's options below it.
const QStringList Subcommands { "export", "convert", "import", "stats", "check" };

// One option parsed from --help, in a form that can be looked up in the rendered man page: names
// without angle brackets, and a wrapped description joined into one line.
struct HelpOption
{
    QString names; // as the man page shows them: "-o, --output OUT"
    QString description;
};

// The options a subcommand's --help lists, but for the help options Qt adds.
QList<HelpOption> helpOptions(const QString &help)
{
    QList<HelpOption> options;
    bool inOptions = false;
    for (const QString &line : help.split(u'\n')) {
        // Only the lines between "Options:" and the next empty line are read, so the usage text
        // and any other list are passed over.
        if (line == u"Options:") {
            inOptions = true;
        } else if (line.isEmpty()) {
            inOptions = false;
        } else if (inOptions && line.startsWith(QStringLiteral("  -"))) {
            // The names hold single spaces at most, so the first double space after the
            // indentation ends them. In "  -o, --output <OUT>  Text" it is found at 20, and mid(2,
            // 18) gives "-o, --output <OUT>".
            const qsizetype gap = line.indexOf(QStringLiteral("  "), 2);
            QString names = line.mid(2, gap - 2);
            options.append({ names.remove(u'<').remove(u'>'), line.mid(gap).trimmed() });
        } else if (inOptions) {
            // Any other line in the list continues the description of the option above it. back()
            // needs an entry, so the first line after "Options:" has to be an option.
            options.back().description += u' ' + line.trimmed();
        }
    }
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [](const HelpOption &option) {
                                     // contains() also drops an entry for --help-all, whose name
                                     // includes "--help".
                                     return option.names.contains(QStringLiteral("--help"))
                                             || option.names == u"--version";
                                 }),
                  options.end());
    return options;
}

// The man page as man shows it, on lines long enough not to break, in plain characters.
QString renderedManPage(const QByteArray &page)
{
    QProcess groff;
    // -ww turns on all of groff's warnings, and -rLL sets the line length. -P passes its letters
    // on to the output driver, which then leaves out the escape sequences and overstriking for
    // bold and underlined text.
    groff.start(QStringLiteral("groff"), { "-man", "-Tutf8", "-P-cbou", "-rLL=400n", "-ww" });
    groff.write(page);
    // groff reads its input to the end, so without this it would go on waiting and the call below
    // would run into its timeout.
    groff.closeWriteChannel();
    if (!groff.waitForFinished(60000) || groff.exitCode() != 0)
        return {};
    const QString warnings = QString::fromUtf8(groff.readAllStandardError());
    // Warnings are returned in place of the page. The callers then miss the headings they look for
    // and print this text as the reason for their failure.
    return warnings.isEmpty() ? QString::fromUtf8(groff.readAllStandardOutput()) : "groff: " + warnings;
}

// The part of the rendered page that describes one subcommand.
QString manSection(const QString &page, const QString &subcommand)
{
    // The name must be followed by " [options]", so a mention of the command elsewhere in the page
    // does not match.
    const qsizetype start = page.indexOf(QStringLiteral("\n   %1 [options]").arg(subcommand));
    if (start < 0)
        return {};
    // The next subcommand's heading, the only other line indented by three.
    const qsizetype next = page.indexOf(QRegularExpression(QStringLiteral("\n   \\S")), start + 1);
    // The last command has no other command's heading after it before the checks begin, so its
    // part ends at CHECKS.
    const qsizetype end = page.indexOf(QStringLiteral("\nCHECKS"), start);
    return page.mid(start, (next > 0 && next < end ? next : end) - start).simplified();
}

} // namespace

class tst_CliHelp : public QObject
{
    Q_OBJECT

private slots:
    void everySubcommandHasHelp_data();
    void everySubcommandHasHelp();
    void versionAndCommandList();
    void usageErrorsPointAtTheCommandsHelp_data();
    void usageErrorsPointAtTheCommandsHelp();
    void manPageIsInStepWithTheHelp_data();
    void manPageIsInStepWithTheHelp();
    void manPageHasExamplesExitStatusAndSeeAlso();
};

void tst_CliHelp::everySubcommandHasHelp_data()
{
    QTest::addColumn<QString>("subcommand");
    QTest::addColumn<QString>("usage");
    QTest::newRow("export") << "export" << "Usage: verbatrix-cli export [options] FILE...\n";
    QTest::newRow("convert") << "convert" << "Usage: verbatrix-cli convert [options] FILE...\n";
    QTest::newRow("import") << "import" << "Usage: verbatrix-cli import [options] TABLE.json|DOC.xlf [FILE...]\n";
    QTest::newRow("stats") << "stats" << "Usage: verbatrix-cli stats [options] FILE...\n";
    QTest::newRow("check") << "check" << "Usage: verbatrix-cli check [options] FILE...\n";
    // This command and the two below are not in Subcommands: their help is tested here, but not
    // compared with the man page.
    QTest::newRow("suggest") << "suggest" << "Usage: verbatrix-cli suggest [options] FILE...\n";
    QTest::newRow("pretranslate") << "pretranslate" << "Usage: verbatrix-cli pretranslate [options] FILE...\n";
    QTest::newRow("init, which takes no -q") << "init" << "Usage: verbatrix-cli init [options] [FILE...]\n";
}

void tst_CliHelp::everySubcommandHasHelp()
{
    QFETCH(QString, subcommand);
    QFETCH(QString, usage);
    CliFixture cli;
    const Run run = cli.run({ subcommand, "--help" });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.startsWith(usage.toUtf8()), run.out.constData());
    // Also guards manPageIsInStepWithTheHelp(): if the parser found no options, its loop would
    // compare nothing and pass.
    QVERIFY(!helpOptions(QString::fromUtf8(run.out)).isEmpty());
    QCOMPARE(cli.run({ subcommand, "-h" }).out, run.out);
    QCOMPARE(cli.run({ subcommand, "--help-all" }).out, run.out);
    const Run version = cli.run({ subcommand, "--version" });
    QCOMPARE(version.status, 0);
    // The literals are joined by the compiler, so VERBATRIX_VERSION has to be a string literal
    // itself.
    QCOMPARE(version.out, QByteArray("verbatrix-cli " VERBATRIX_VERSION "\n"));
}

void tst_CliHelp::versionAndCommandList()
{
    CliFixture cli;
    const Run version = cli.run({ "--version" });
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QByteArray("verbatrix-cli " VERBATRIX_VERSION "\n"));
    const QString help = QString::fromUtf8(cli.run({ "--help" }).out);
    // The line break, the two spaces and the space after the name make sure that the command has
    // its own line in the list and is not just mentioned in a description.
    for (const QString &subcommand : Subcommands)
        QVERIFY2(help.contains("\n  " + subcommand + ' '), qPrintable(help));
    // --man works, as the tests below use it, but the general help does not list it.
    QVERIFY(!help.contains("--man"));
}

void tst_CliHelp::usageErrorsPointAtTheCommandsHelp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    // Once the command is known, the hint names that command's help; with an unknown command or
    // none it names the general help.
    QTest::newRow("an unknown option of a command")
            << QStringList { "stats", "--fast", "en.lng" }
            << "verbatrix-cli: Unknown option 'fast'.\nTry 'verbatrix-cli stats --help'.\n";
    QTest::newRow("a command without its files")
            << QStringList { "convert", "--to", "ansi" }
            << "verbatrix-cli: No language files given\nTry 'verbatrix-cli convert --help'.\n";
    QTest::newRow("an unknown command")
            << QStringList { "frobnicate" } << "verbatrix-cli: Unknown command \"frobnicate\"\nTry 'verbatrix-cli --help'.\n";
    QTest::newRow("no command") << QStringList {} << "verbatrix-cli: No command given\nTry 'verbatrix-cli --help'.\n";
}

void tst_CliHelp::usageErrorsPointAtTheCommandsHelp()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    CliFixture cli;
    const Run run = cli.run(args);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, 2);
}

void tst_CliHelp::manPageIsInStepWithTheHelp_data()
{
    QTest::addColumn<QString>("subcommand");
    for (const QString &subcommand : Subcommands)
        QTest::newRow(qPrintable(subcommand)) << subcommand;
}

// Every option and its description as --help gives them stand in the subcommand's part of
// the man page; the checks have their own part.
void tst_CliHelp::manPageIsInStepWithTheHelp()
{
    QFETCH(QString, subcommand);
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
        QSKIP("groff is not installed");
    CliFixture cli;
    const Run man = cli.run({ "--man" });
    QCOMPARE(man.status, 0);
    // This is still the page's source, where "\\-" in C++ stands for roff's "\-", a minus sign.
    QVERIFY(man.out.startsWith(".TH VERBATRIX\\-CLI 1 "));
    const QString page = renderedManPage(man.out);
    QVERIFY2(page.contains("\nNAME\n"), qPrintable(page));
    const QString section = manSection(page, subcommand);
    const QList<HelpOption> options = helpOptions(QString::fromUtf8(cli.run({ subcommand, "--help" }).out));
    for (const HelpOption &option : options) {
        // Takes the form of the simplified man page part: names, one space, then the description
        // on a single line.
        const QString entry = option.names + u' ' + option.description.simplified();
        QVERIFY2(section.contains(entry), qPrintable(entry + "\nnot in\n" + section));
    }
    if (subcommand == u"check") {
        // The checks are described after all the commands, outside the part manSection() returns,
        // so they are looked up from CHECKS to the page's end.
        const QString checks = page.mid(page.indexOf("\nCHECKS\n")).simplified();
        for (const char *check : { "blank (warning)", "placeholders (error)", "missing (error)", "orphan (warning)" })
            QVERIFY2(checks.contains(check), qPrintable(checks));
    }
}

// The page is the same on every machine: the default code page is told by rule, and only
// --help names the one of the machine it runs on.
void tst_CliHelp::manPageHasExamplesExitStatusAndSeeAlso()
{
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
        QSKIP("groff is not installed");
    CliFixture cli;
    const QString page = renderedManPage(cli.run({ "--man" }).out);
    const qsizetype examples = page.indexOf("\nEXAMPLES\n");
    const qsizetype exitStatus = page.indexOf("\nEXIT STATUS\n");
    const qsizetype seeAlso = page.indexOf("\nSEE ALSO\n");
    // indexOf() gives -1 for a missing heading. The chain of comparisons therefore proves that all
    // three exist and stand in this order, which the two cuts below rely on.
    QVERIFY2(examples > 0 && exitStatus > examples && seeAlso > exitStatus, qPrintable(page));
    const QString examplesText = page.mid(examples, exitStatus - examples);
    for (const char *command : { "verbatrix-cli check --strict", "verbatrix-cli export --format xliff",
                                 "verbatrix-cli import --format xliff", "verbatrix-cli convert" })
        QVERIFY2(examplesText.contains(command), qPrintable(examplesText));
    // The cut starts with the heading, so " 0 Success" keeps its leading space after simplified()
    // has trimmed the ends.
    const QString exitText = page.mid(exitStatus, seeAlso - exitStatus).simplified();
    for (const char *status : { " 0 Success", " 1 The command failed", " 2 A wrong command line" })
        QVERIFY2(exitText.contains(status), qPrintable(exitText));
    QVERIFY2(page.simplified().contains("windows-1251 for Cyrillic"), qPrintable(page));
    // Catches the help's sentence "The default code page here is", which would make the page
    // differ between machines.
    QVERIFY(!page.contains(" here"));
    const Run help = cli.run({ "check", "--help" });
    // Only the "windows-" prefix is compared, as the number after it depends on the machine.
    QVERIFY2(help.out.contains("\nThe default code page here is windows-"), help.out.constData());
}

QTEST_GUILESS_MAIN(tst_CliHelp)
#include "tst_cli_help.moc"
