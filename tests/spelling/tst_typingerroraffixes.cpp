/*
 * These tests cover the rewriting of a Hunspell affix file for a search that looks for typing
 * errors. The first table hands raw bytes to typingErrorAffixes() and compares the whole result,
 * so line ends, MAP counts and the appended line all matter. The second loads a small dictionary
 * from disk in TypingErrors mode and checks that its reduced MAP groups still lead from unaccented
 * words to the accented ones.
 */
#include "tiny_dictionary.h"

#include <spell_dictionary.h>
#include <typing_error_affixes.h>

#include <QTest>

class tst_TypingErrorAffixes : public QObject
{
    Q_OBJECT

private slots:
    void rewritesTheSearchTables_data();
    void rewritesTheSearchTables();
    void keepsTheMapSearchWorking_data();
    void keepsTheMapSearchWorking();
};

void tst_TypingErrorAffixes::rewritesTheSearchTables_data()
{
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("rewritten");

    // The added line comes after a newline of its own, so an input that already ends in one gets a
    // blank line before MAXNGRAMSUGS.
    QTest::newRow("a file without MAP lines only loses the n-gram search")
        << QByteArray("SET UTF-8\nTRY abcABC\n")
        << QByteArray("SET UTF-8\nTRY abcABC\n\nMAXNGRAMSUGS 0\n");
    // In aàâAÀÂ each capital has its small letter in the group and goes, which leaves aàâ. From bB
    // only b is left, and a group of one has nothing to exchange, so the line goes and the count
    // falls from 3 to 2.
    QTest::newRow("capitals of other members leave a MAP group, groups of one go")
        << QByteArray("SET UTF-8\nMAP 3\nMAP aàâAÀÂ\nMAP bB\nMAP cçCÇ\nSFX S Y 1\n")
        << QByteArray("SET UTF-8\nMAP 2\nMAP aàâ\nMAP cç\nSFX S Y 1\n\nMAXNGRAMSUGS 0\n");
    // E goes because e is there, but é is not, so É is kept.
    QTest::newRow("a capital whose small letter is not in the group stays")
        << QByteArray("SET UTF-8\nMAP 1\nMAP eÉE\n")
        << QByteArray("SET UTF-8\nMAP 1\nMAP eÉ\n\nMAXNGRAMSUGS 0\n");
    QTest::newRow("strings in parentheses are members too")
        << QByteArray("SET UTF-8\nMAP 1\nMAP ß(ss)(SS)\n")
        << QByteArray("SET UTF-8\nMAP 1\nMAP ß(ss)\n\nMAXNGRAMSUGS 0\n");
    // With no group left the count line goes as well. The other lines keep their CRLF ends, while
    // the appended text uses plain newlines.
    QTest::newRow("a MAP table of case pairs alone goes whole")
        << QByteArray("SET UTF-8\r\nMAP 2\r\nMAP bB\r\nMAP dD\r\nTRY ab\r\n")
        << QByteArray("SET UTF-8\r\nTRY ab\r\n\nMAXNGRAMSUGS 0\n");
    QTest::newRow("a single-byte file is read and written in its encoding")
        << QByteArray("SET ISO8859-1\nMAP 1\nMAP a\xe0\xc0\x41\n")
        << QByteArray("SET ISO8859-1\nMAP 1\nMAP a\xe0\n\nMAXNGRAMSUGS 0\n");
    // The byte E0 opens a longer UTF-8 sequence that 41 cannot continue, so the group cannot be
    // split into letters. The n-gram line is still added.
    QTest::newRow("bytes that are not UTF-8 keep the MAP lines as they were")
        << QByteArray("SET UTF-8\nMAP 1\nMAP a\xe0\x41\n")
        << QByteArray("SET UTF-8\nMAP 1\nMAP a\xe0\x41\n\nMAXNGRAMSUGS 0\n");
    QTest::newRow("an encoding unknown here keeps the MAP lines as they were")
        << QByteArray("SET X-NO-SUCH\nMAP 1\nMAP aA\n")
        << QByteArray("SET X-NO-SUCH\nMAP 1\nMAP aA\n\nMAXNGRAMSUGS 0\n");
    QTest::newRow("a MAP line without a value is left out")
        << QByteArray("SET UTF-8\nMAP 1\nMAP \nMAP aàA\n")
        << QByteArray("SET UTF-8\nMAP 1\nMAP aà\n\nMAXNGRAMSUGS 0\n");
}

void tst_TypingErrorAffixes::rewritesTheSearchTables()
{
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, rewritten);
    QCOMPARE(typingErrorAffixes(aff), rewritten);
}

void tst_TypingErrorAffixes::keepsTheMapSearchWorking_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    // Two letters wrong, which only the MAP table finds among the typing errors.
    QTest::newRow("accents missing on two letters") << "elevee" << "élevée";
    QTest::newRow("a capital word with accents missing") << "Elevee" << "Élevée";
    QTest::newRow("one accent missing") << "cafe" << "café";
}

void tst_TypingErrorAffixes::keepsTheMapSearchWorking()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    TinyDictionary files;
    files.writeFile(QStringLiteral("fr_XX.aff"),
        "SET UTF-8\nTRY esiantrulodcpm\nMAP 3\nMAP eéèEÉÈ\nMAP aàA\nMAP cC\n");
    files.writeFile(QStringLiteral("fr_XX.dic"), "3\nélevée\ncafé\ntable\n");
    const SpellDictionary dictionary = SpellDictionary::load(
        files.affPath(QStringLiteral("fr_XX")), SuggestionSearch::TypingErrors);
    const QStringList suggestions = dictionary.suggestions(word);
    // Other suggestions may stand beside the expected one, and the joined list is printed on
    // failure.
    QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(u',')));
}

QTEST_GUILESS_MAIN(tst_TypingErrorAffixes)
#include "tst_typingerroraffixes.moc"
