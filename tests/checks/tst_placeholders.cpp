/*
 * Checks which parts of a text placeholders() recognises as placeholders and that it returns them
 * in text order. The first pair of slots covers the built-in kinds (printf conversions, numbered
 * ones, braces and bracketed names) along with look-alikes that must stay plain text. The second
 * pair passes in extra regular expressions, which take precedence over the built-in kinds. Whole
 * lists are compared, so a missing, repeated or misplaced entry fails.
 */
#include <placeholders.h>

#include <QTest>

class tst_Placeholders : public QObject
{
    Q_OBJECT

private slots:
    void findsPlaceholdersInOrder_data();
    void findsPlaceholdersInOrder();
    void projectPatternsComeFirst_data();
    void projectPatternsComeFirst();
};

void tst_Placeholders::findsPlaceholdersInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("printf conversions with flags, width, precision and length")
            << "%s %d %5.2f %-10s %ld %lld %05d %+d %x %.3s %*d %zu"
            << QStringList { "%s", "%d", "%5.2f", "%-10s", "%ld", "%lld", "%05d", "%+d", "%x", "%.3s", "%*d", "%zu" };
    // The last three, "%hlx", "%hhhd" and "%llld", are absent from the result: one length modifier
    // may precede the conversion letter, with "hh" and "ll" each counting as one.
    QTest::newRow("every length modifier; two of them, or three h, make no conversion")
            << "%hhd %hd %Lf %qd %jd %td %lf %hlx %hhhd %llld"
            << QStringList { "%hhd", "%hd", "%Lf", "%qd", "%jd", "%td", "%lf" };
    QTest::newRow("printf argument indexes, POSIX and Delphi")
            << "%2$s %1$d %0:s %1:d" << QStringList { "%2$s", "%1$d", "%0:s", "%1:d" };
    QTest::newRow("an escaped percent sign is a placeholder") << "100%% done" << QStringList { "%%" };
    QTest::newRow("numbered placeholders") << "%1 of %2 done" << QStringList { "%1", "%2" };
    QTest::newRow("a numbered placeholder takes one digit") << "%12" << QStringList { "%1" };
    // The colon joins the placeholder when a conversion letter follows, as in "%1:d" above. Here a
    // space follows, so "%1" stands alone.
    QTest::newRow("a numbered placeholder before a colon") << "Error %1: not found" << QStringList { "%1" };
    QTest::newRow("the line-break marker") << "First%nSecond" << QStringList { "%n" };
    QTest::newRow("braces with a number, a name and a format")
            << "{0} {name} {0:N2} {first_name} {имя}"
            << QStringList { "{0}", "{name}", "{0:N2}", "{first_name}", "{имя}" };
    QTest::newRow("doubled braces are plain braces") << "{{0}} {{name}}" << QStringList {};
    QTest::newRow("empty braces and braces around prose are plain") << "{} { } {a b} {0" << QStringList {};

    QTest::newRow("a percent sign at the end is plain") << "100%" << QStringList {};
    QTest::newRow("a percent sign before a space is plain") << "50% off, 100% sure" << QStringList {};
    // In "%-30%" a flag and a width follow the percent sign but no conversion letter does, so it
    // stays plain.
    QTest::newRow("a percent sign before punctuation is plain") << "(50%), 20%-30%, 10%+" << QStringList {};
    QTest::newRow("a percent sign before zero or a letter no conversion uses")
            << "%0 %w %O 5%k" << QStringList {};
    // Doubled braces do not hide what is inside them: "{{%1}}" still gives "%1".
    QTest::newRow("look-alikes next to real placeholders")
            << "%d%% of 100% {{%1}}" << QStringList { "%d", "%%", "%1" };
    QTest::newRow("bracketed lowercase names")
            << "[name] [name/ver] [gb] [x86_64] [app-name.exe]"
            << QStringList { "[name]", "[name/ver]", "[gb]", "[x86_64]", "[app-name.exe]" };
    QTest::newRow("brackets around other things are plain")
            << "[Name] [2] [] [a b] [name/] [/name] [name" << QStringList {};
}

void tst_Placeholders::findsPlaceholdersInOrder()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(placeholders(text), expected);
}

void tst_Placeholders::projectPatternsComeFirst_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a pattern's matches stand among the built-in ones in text order")
            << QStringList { "\\$\\(\\w+\\)" } << "%1 $(APP) {0} $(VER)"
            << QStringList { "%1", "$(APP)", "{0}", "$(VER)" };
    // The pattern claims the second percent sign of "%PATH%s", so the "s" after it is plain text
    // and only the later "%s" is a conversion.
    QTest::newRow("a pattern claims what a built-in kind would take")
            << QStringList { "%[A-Z]+%" } << "%PATH%s %s" << QStringList { "%PATH%", "%s" };
    QTest::newRow("the first of several patterns to match at a place wins")
            << QStringList { "<b>", "<\\w+>" } << "<b><i>" << QStringList { "<b>", "<i>" };
    // "x*" also matches the empty string before "a"; such matches are dropped and only "xx" is
    // listed.
    QTest::newRow("a pattern that can match nothing finds only what it matches")
            << QStringList { "x*" } << "axxb" << QStringList { "xx" };
}

void tst_Placeholders::projectPatternsComeFirst()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QList<QRegularExpression> expressions;
    for (const QString &pattern : patterns)
        expressions.append(QRegularExpression(pattern));
    QCOMPARE(placeholders(text, expressions), expected);
}

// Runs the slots without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Placeholders)
#include "tst_placeholders.moc"
