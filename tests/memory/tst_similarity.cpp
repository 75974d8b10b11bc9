/*
 * Pins down two functions for comparing texts: score, which rates how alike they are from 0 to
 * 100, and editDistance, which counts single-character changes up to a limit. Each has its own
 * table, and each row is run with the two texts in both orders, as the result must not depend on
 * which comes first.
 */
#include <similarity.h>

#include <QTest>

class tst_Similarity : public QObject
{
    Q_OBJECT

private slots:
    void score_data();
    void score();
    void editDistanceWithinLimit_data();
    void editDistanceWithinLimit();
};

void tst_Similarity::score_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("the same text is an exact match") << "Open file" << "Open file" << 100;
    // 99 is the ceiling for texts that differ only in what the score looks past, such as
    // accelerators, case, the kind of placeholder or extra whitespace; 100 is kept for identical
    // texts.
    QTest::newRow("an accelerator alone differing is short of exact")
        << "&Open file" << "Open file" << 99;
    QTest::newRow("accelerators at other letters are alike") << "&Open" << "Op&en" << 99;
    QTest::newRow("a doubled ampersand is a plain one, not an accelerator")
        << "Save && &close" << "&Save && close" << 99;
    // The && counts as one plain &, so this compares 12 characters with 10. Dropping the & and one
    // space is 2 changes, and 10/12 is 83.3 percent, rounded down to 83.
    QTest::newRow("a doubled ampersand differs from none") << "Save && close" << "Save close" << 83;
    QTest::newRow("case alone is short of exact") << "Open File" << "open file" << 99;
    QTest::newRow("placeholders of any kind are alike")
        << "Delete %1 files?" << "Delete {0} files?" << 99;
    QTest::newRow("a printf conversion and a numbered placeholder are alike")
        << "%s of %d" << "%1 of %2" << 99;
    QTest::newRow("bracketed names are placeholders too") << "[gb] free" << "[mb] free" << 99;
    QTest::newRow("a percent sign that is no placeholder counts as text")
        << "100% done" << "100 done" << 88;
    QTest::newRow("runs of whitespace count as one space") << "Open  file " << "Open file" << 99;
    QTest::newRow("a missing end mark costs one character in ten")
        << "Open file." << "Open file" << 90;
    QTest::newRow("one letter changed in ten") << "Open files" << "Open filez" << 90;
    // Four characters are added and the longer text has 13, so 9/13 = 69.2 percent gives 69.
    QTest::newRow("a word added") << "Open file" << "Open the file" << 69;
    QTest::newRow("nothing in common") << "abc" << "xyz" << 0;
    QTest::newRow("an empty text against a text") << "" << "Open" << 0;
    QTest::newRow("two texts only of accelerators read alike") << "&" << "" << 99;
    QTest::newRow("texts of other scripts compare by character")
        << "Открыть файл" << "Открыть файлы" << 92;
}

void tst_Similarity::score()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(similarity::score(a, b), expected);
    QCOMPARE(similarity::score(b, a), expected);
}

void tst_Similarity::editDistanceWithinLimit_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");

    QTest::newRow("equal texts") << "kitten" << "kitten" << 0 << 0;
    QTest::newRow("the classic example within a wide limit") << "kitten" << "sitting" << 5 << 3;
    QTest::newRow("the classic example at its limit") << "kitten" << "sitting" << 3 << 3;
    // The true distance is 3 (k to s, e to i, g added), but under limit 2 the answer 3 says no
    // more than "over the limit".
    QTest::newRow("above the limit reads as limit plus one") << "kitten" << "sitting" << 2 << 3;
    QTest::newRow("lengths too far apart for the limit") << "a" << "abcdef" << 2 << 3;
    QTest::newRow("an empty text costs its length") << "" << "abc" << 5 << 3;
    QTest::newRow("a change at the start") << "xbcdef" << "abcdef" << 1 << 1;
    QTest::newRow("a change at the end") << "abcdex" << "abcdef" << 1 << 1;
    // Moving the a from front to end costs 2, one removal and one insertion. Under limit 1 the 2
    // means too far; under limit 2, in the next row, it is the distance itself.
    QTest::newRow("a shift that leaves the band") << "abcdefgh" << "bcdefgha" << 1 << 2;
    QTest::newRow("a shift within the band") << "abcdefgh" << "bcdefgha" << 2 << 2;
}

void tst_Similarity::editDistanceWithinLimit()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QCOMPARE(similarity::editDistance(a, b, limit), expected);
    QCOMPARE(similarity::editDistance(b, a, limit), expected);
}

QTEST_GUILESS_MAIN(tst_Similarity)
#include "tst_similarity.moc"
