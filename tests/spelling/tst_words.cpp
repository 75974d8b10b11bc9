/*
 * These tests check which parts of a user interface text go to the spelling checker and where they
 * lie. Each row gives a text and the words expected from wordsToCheck(), written by described() as
 * word@position+length. Positions and lengths count UTF-16 units of the original text, markers
 * included, so a word can be shorter than the length it covers.
 */
#include "described_words.h"

#include <words.h>

#include <QTest>

class tst_Words : public QObject
{
    Q_OBJECT

private slots:
    void splitsAtWordBoundaries_data();
    void splitsAtWordBoundaries();
};

void tst_Words::splitsAtWordBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("words between spaces and punctuation")
        << "Open the file, then save." << QStringList { "Open@0+4", "the@5+3", "file@9+4", "then@15+4", "save@20+4" };
    QTest::newRow("an empty text has no words") << "" << QStringList {};
    QTest::newRow("punctuation alone has no words") << "... : !" << QStringList {};
    QTest::newRow("an accelerator before a word is left out")
        << "&Open" << QStringList { "Open@1+4" };
    // The word is Open with four letters, but it covers the five characters of Op&en, so that a
    // mark or a replacement takes in the ampersand.
    QTest::newRow("an accelerator inside a word joins its halves")
        << "Op&en file" << QStringList { "Open@0+5", "file@6+4" };
    QTest::newRow("a doubled ampersand is a plain one between words")
        << "Save&&Print" << QStringList { "Save@0+4", "Print@6+5" };
    // The s of %s, the d of %d and the name in braces would otherwise be reported as words.
    QTest::newRow("placeholders make no words")
        << "%1 files of %s in {name}, %d%%" << QStringList { "files@3+5", "of@9+2", "in@15+2" };
    // "% o" could be read as a printf conversion with a space flag, which would leave only ff to
    // check.
    QTest::newRow("a percent sign that is text leaves the word after it")
        << "50% off" << QStringList { "off@4+3" };
    // A digit rules out the whole run, so neither MP nor nd is left over as a word.
    QTest::newRow("words with digits are left out")
        << "MP3 player, 2nd try" << QStringList { "player@4+6", "try@16+3" };
    QTest::newRow("an apostrophe inside a word keeps it whole")
        << "don't l'écran" << QStringList { "don't@0+5", "l'écran@6+7" };
    QTest::newRow("a typographic apostrophe keeps the word whole")
        << "l’écran" << QStringList { "l’écran@0+7" };
    QTest::newRow("quotes around a word are not part of it")
        << "'Open'" << QStringList { "Open@1+4" };
    QTest::newRow("hyphens split a compound into its parts")
        << "E-Mail-Adresse" << QStringList { "E@0+1", "Mail@2+4", "Adresse@7+7" };
    QTest::newRow("Cyrillic words are checked")
        << "Открыть файл"
        << QStringList { "Открыть@0+7", "файл@8+4" };
    QTest::newRow("Chinese is left out, the Latin word beside it is not")
        << "打开文件 Open" << QStringList { "Open@5+4" };
    QTest::newRow("Japanese kana and kanji are left out")
        << "ファイルを開く" << QStringList {};
    QTest::newRow("Korean is written with spaces and checked")
        << "파일 열기" << QStringList { "파일@0+2", "열기@3+2" };
    // The middle letter takes two units, which makes the first word 4 long and puts c at 5.
    QTest::newRow("a letter outside the Basic Multilingual Plane stays in its word")
        << "a𝒜b c" << QStringList { "a𝒜b@0+4", "c@5+1" };
}

void tst_Words::splitsAtWordBoundaries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(described(wordsToCheck(text)), words);
}

QTEST_GUILESS_MAIN(tst_Words)
#include "tst_words.moc"
