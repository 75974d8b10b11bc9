#include <encoding.h>

#include <QTest>

namespace {

// How a code page keeps a byte that starts no character of its own.
QString loneByte(uchar byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

} // namespace

// Code pages as the reader and writer of language files use them: lossless both ways, and the
// same bytes always give the same text, whatever was converted before.
class TestEncoding : public QObject
{
    Q_OBJECT

private slots:
    void mapsBytesToTheirCharactersAndBack_data();
    void mapsBytesToTheirCharactersAndBack();
    void conversionDoesNotDependOnEarlierConversions_data();
    void conversionDoesNotDependOnEarlierConversions();
    void everyTwoByteSequenceSurvivesDecodingAndEncoding_data();
    void everyTwoByteSequenceSurvivesDecodingAndEncoding();
};

void TestEncoding::mapsBytesToTheirCharactersAndBack_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each of these code pages leaves a few bytes undefined, which once made every byte after
    // the first undefined one decode as an undefined byte.
    QTest::newRow("Greek letters of windows-1253")
        << "windows-1253" << QByteArray("\xE1\xE9\xF9") << QStringLiteral("\u03B1\u03B9\u03C9");
    QTest::newRow("Hebrew letters of windows-1255")
        << "windows-1255" << QByteArray("\xE0\xE9") << QStringLiteral("\u05D0\u05D9");
    QTest::newRow("euro sign and dot above of windows-1257")
        << "windows-1257" << QByteArray("\x80\xFF") << QStringLiteral("\u20AC\u02D9");
    QTest::newRow("byte windows-1253 leaves undefined stays a byte of its own")
        << "windows-1253" << QByteArray("\xFF\xE1") << loneByte(0xFF) + QStringLiteral("\u03B1");
    // Qt's converter for windows-932 swaps these controls; Windows does not.
    QTest::newRow("controls 1A 1C 7F alone in windows-932")
        << "windows-932" << QByteArray("\x1A\x1C\x7F") << QStringLiteral("\x1A\x1C\x7F");
    QTest::newRow("controls 1A 1C 7F next to Japanese text in windows-932")
        << "windows-932" << QByteArray("\x7F\x95\x5C\x1C") << QStringLiteral("\x7F\u8868\x1C");
    QTest::newRow("controls next to a byte that starts no character in windows-932")
        << "windows-932" << QByteArray("\x7F\xA0\x1A") << u'\x7F' + loneByte(0xA0) + u'\x1A';
}

void TestEncoding::mapsBytesToTheirCharactersAndBack()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CodePage page(codePage);
    QCOMPARE(page.decode(bytes), text);
    QCOMPARE(page.encode(text), bytes);
}

void TestEncoding::conversionDoesNotDependOnEarlierConversions_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("earlierBytes");
    QTest::addColumn<QString>("earlierText");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("windows-932 pair read after a lead byte without its trail byte")
        << "windows-932" << QByteArray("\x81\n") << QString() << QByteArray("\x81\x5D")
        << QStringLiteral("\u2010");
    QTest::newRow("windows-932 text written after a character the code page lacks")
        << "windows-932" << QByteArray() << QStringLiteral("\u00E9") << QByteArray("\x95\x5C")
        << QStringLiteral("\u8868");
    QTest::newRow("windows-949 text written after a character the code page lacks")
        << "windows-949" << QByteArray() << QStringLiteral("\u0100") << QByteArray("\xC7\xD1")
        << QStringLiteral("\uD55C");
}

void TestEncoding::conversionDoesNotDependOnEarlierConversions()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, earlierBytes);
    QFETCH(QString, earlierText);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CodePage page(codePage);
    page.decode(earlierBytes);
    page.encode(earlierText);
    QCOMPARE(page.decode(bytes), text);
    int losses = 0;
    QCOMPARE(page.encode(text, &losses), bytes);
    QCOMPARE(losses, 0);
}

void TestEncoding::everyTwoByteSequenceSurvivesDecodingAndEncoding_data()
{
    QTest::addColumn<QString>("codePage");
    for (const char *name : { "windows-1252", "windows-1253", "windows-932", "windows-936",
             "windows-949", "windows-950" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestEncoding::everyTwoByteSequenceSurvivesDecodingAndEncoding()
{
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    QVERIFY(page.isValid());
    // Each pair once alone and once after a lone lead byte, all in one text.
    QByteArray bytes;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char pair[]
                = { char(first), char(second), '\n', '\x81', char(first), char(second), '\n' };
            bytes += QByteArrayView(pair, sizeof pair);
        }
    }
    QCOMPARE(page.encode(page.decode(bytes)), bytes);
}

QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
