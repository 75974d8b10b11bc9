/*
 * Checks how StartupCommandLine turns the program's arguments into files, an encoding, a code page
 * and placeholder patterns. Each case calls parse() first and reads the results only after it
 * succeeded; after a refusal only errorText() is looked at.
 */
#include <command_line.h>

#include <QLocale>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void placeholderPatterns_data();
    void placeholderPatterns();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("encoding"); // -1: none given
    QTest::addColumn<QString>("codePage"); // empty: the locale's

    QTest::newRow("no arguments start the window as designed")
        << QStringList() << true << QStringList() << -1 << "";
    QTest::newRow("files are loaded in the order given")
        << QStringList { "English.lng", "German.lng" } << true
        << QStringList { "English.lng", "German.lng" } << -1 << "";
    QTest::newRow("--encoding sets the encoding choice")
        << QStringList { "--encoding", "utf-8", "English.lng" } << true
        << QStringList { "English.lng" } << int(Encoding::Utf8) << "";
    // Covers two things at once: the value in capitals, and the form with "=" in place of a
    // separate argument.
    QTest::newRow("--encoding takes any case")
        << QStringList { "--encoding=ANSI" } << true << QStringList() << int(Encoding::Ansi) << "";
    QTest::newRow("--codepage picks the ANSI code page") << QStringList { "--codepage",
        "windows-1251" } << true << QStringList() << -1 << "windows-1251";
    QTest::newRow("an unknown encoding is refused")
        << QStringList { "--encoding", "latin1" } << false << QStringList() << -1 << "";
    QTest::newRow("an unknown code page is refused")
        << QStringList { "--codepage", "no-such-page" } << false << QStringList() << -1 << "";
    QTest::newRow("an unknown option is refused")
        << QStringList { "--frobnicate" } << false << QStringList() << -1 << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(QStringList, files);
    QFETCH(int, encoding);
    QFETCH(QString, codePage);
    StartupCommandLine commandLine;

    // The program's name goes first, as in a real argument list, and must not turn up among the
    // files.
    QCOMPARE(commandLine.parse(QStringList { "verbatrix" } + arguments), valid);
    // For a refused line the other columns of the row are only fillers and are not compared.
    if (!valid) {
        QVERIFY(!commandLine.errorText().isEmpty());
        return;
    }
    QCOMPARE(commandLine.files(), files);
    // The -1 of the table stands for an optional without a value. It must not be dereferenced
    // then, hence the condition on the next comparison.
    QCOMPARE(commandLine.encoding().has_value(), encoding >= 0);
    if (encoding >= 0)
        QCOMPARE(int(*commandLine.encoding()), encoding);
    // The default depends on the machine's locale, so the expected name is worked out at run time
    // and not written in the table.
    QCOMPARE(commandLine.codePageName(),
        codePage.isEmpty() ? CodePage::defaultNameFor(QLocale::system()) : codePage);
}

void TestCommandLine::placeholderPatterns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("patterns"); // empty: the command line is refused
    // A line without the option is accepted and gives an empty list.
    QTest::newRow("none given") << QStringList { "en.lng" } << QStringList();
    // Without the C++ escapes the first pattern is \$\(\w+\), which matches $(NAME); the second
    // matches %NAME%. One is given as a separate argument and one with "=", and both must be kept
    // in this order.
    QTest::newRow("each --placeholder adds a pattern, in order")
        << QStringList { "--placeholder", "\\$\\(\\w+\\)", "--placeholder=%[A-Z]+%", "en.lng" }
        << QStringList { "\\$\\(\\w+\\)", "%[A-Z]+%" };
}

void TestCommandLine::placeholderPatterns()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, patterns);
    StartupCommandLine commandLine;
    QVERIFY(commandLine.parse(QStringList { "verbatrix" } + arguments));
    // The expressions are compared by their source text, which shows that they arrive unaltered.
    QStringList given;
    for (const QRegularExpression &pattern : commandLine.placeholderPatterns())
        given << pattern.pattern();
    QCOMPARE(given, patterns);

    StartupCommandLine wrong;
    // The group opened by "(" is never closed, so this is no valid expression. Only the start of
    // the message is compared, because what follows the colon is not fixed by this test.
    QVERIFY(!wrong.parse({ "verbatrix", "--placeholder", "(%s", "en.lng" }));
    QVERIFY2(wrong.errorText().startsWith("--placeholder \"(%s\" is no regular expression: "),
        qPrintable(wrong.errorText()));
}

// Nothing here needs a window, so the variant without a GUI application is enough.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
