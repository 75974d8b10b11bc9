#include <text_matcher.h>

#include <QRandomGenerator>
#include <QTest>

namespace {

Qt::CaseSensitivity sensitivity(bool matchCase)
{
    return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Characters whose case folding is not a plain letter's: the Kelvin sign and the long s fold to
// k and s, the capital sharp s to ß, the final sigma to σ, the dotted capital I to itself, the
// four variants of theta to one.
const QString Tricky = QString::fromUtf16(u"kKsS\u212A\u017F\u00DF\u1E9E\u03C3\u03C2\u03A3iI\u0130"
                                          u"\u0131eE\u00E9\u00C9\u03B8\u0398\u03D1\u03F4-& ");
const QString Pair = QStringLiteral("\U00010400"); // DESERET CAPITAL LONG I, with a lower case

} // namespace

class tst_TextMatcher : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatContainsFinds_data();
    void findsWhatContainsFinds();
    void randomTextsAgreeWithContains();
};

void tst_TextMatcher::findsWhatContainsFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("in");

    QTest::newRow("an empty text is found everywhere") << "" << "";
    QTest::newRow("a text longer than the cell") << "Save all" << "Save";
    QTest::newRow("a text at the very end of a long cell")
        << "Ende" << QString(40, QChar(u'x')) + "ende";
    QTest::newRow("a text across the scan's eight characters")
        << "ffnen" << "Datei öffnen";
    QTest::newRow("a first letter found many times before the match")
        << "ss" << "s-s-sS--------";
    QTest::newRow("the text's last characters only half there") << "Menu" << "Men";
    QTest::newRow("a Kelvin sign found by a k") << "273 k" << "273 \u212A";
    QTest::newRow("a long s found by an s") << "Strasse" << "\u017Ftrasse";
    QTest::newRow("a capital sharp s found by a small one") << "straße" << "STRA\u1E9EE";
    QTest::newRow("a final sigma against a capital one") << "σύφος" << "ΣΊΣΥΦΟΣ";
    QTest::newRow("a dotted capital I is no plain i") << "i" << "\u0130stanbul";
    QTest::newRow("a dotless i is no plain i") << "I" << "\u0131";
    QTest::newRow("a pair outside the BMP in another case")
        << QStringLiteral("\U00010428") << "a" + Pair;
    QTest::newRow("half a pair found in a whole one") << QString(Pair.at(0)) << "x" + Pair;
    QTest::newRow("an accented capital found by its small letter")
        << QString::fromUtf16(u"\u00E9t\u00E9") << QString::fromUtf16(u"\u00C9T\u00C9");
    QTest::newRow("a letter with four case variants, each one found")
        << QString::fromUtf16(u"\u03B8\u03B8\u03B8\u03B8")
        << QString::fromUtf16(u"x\u03D1\u03F4\u0398\u03B8");
}

void tst_TextMatcher::findsWhatContainsFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, in);
    for (const bool matchCase : { false, true }) {
        const TextMatcher matcher(text, sensitivity(matchCase));
        QCOMPARE(matcher.isFoundIn(in), in.contains(text, sensitivity(matchCase)));
    }
}

// Texts of characters that fold in unusual ways, at every length around the scan's eight
// characters at a time, against texts made of pieces of them.
void tst_TextMatcher::randomTextsAgreeWithContains()
{
    QRandomGenerator random(22);
    const QString alphabet = Tricky + Pair + QChar(0xD801) + QChar(0xDC28);
    const auto randomText = [&](int size) {
        QString text;
        for (int i = 0; i < size; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        return text;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString cell = randomText(random.bounded(40));
        const QString text = random.bounded(2) == 0 || cell.isEmpty()
            ? randomText(1 + random.bounded(3))
            : cell.mid(random.bounded(cell.size()), 1 + random.bounded(4));
        for (const bool matchCase : { false, true }) {
            const bool expected = cell.contains(text, sensitivity(matchCase));
            found += expected;
            if (TextMatcher(text, sensitivity(matchCase)).isFoundIn(cell) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\" in \"%2\", match case %3: %4 wanted")
                                     .arg(text, cell)
                                     .arg(matchCase)
                                     .arg(expected)));
        }
    }
    QVERIFY(found > 10000); // both outcomes are tried often
    QVERIFY(found < 30000);
}

QTEST_GUILESS_MAIN(tst_TextMatcher)
#include "tst_textmatcher.moc"
