#include <encoding.h>

#include <QRandomGenerator>
#include <QTest>

class tst_Encoding : public QObject
{
    Q_OBJECT

private slots:
    void everyByteStringRoundTrips_data();
    void everyByteStringRoundTrips();
    void undefinedBytesDecodeToC1Controls();
    void missingCharactersBecomeQuestionMarks_data();
    void missingCharactersBecomeQuestionMarks();
    void defaultCodePageFollowsLanguage_data();
    void defaultCodePageFollowsLanguage();
    void unknownCodePageIsInvalid();
    void encodingNames_data();
    void encodingNames();
    void utf8EncodesEachCodeUnit_data();
    void utf8EncodesEachCodeUnit();
    void utf8Decoding_data();
    void utf8Decoding();
    void utf8RoundTripsAnyUtf16();
};

void tst_Encoding::everyByteStringRoundTrips_data()
{
    QTest::addColumn<QString>("codePage");
    for (const char *name : { "windows-1252", "windows-1251", "windows-1250", "windows-1253",
                              "windows-874", "windows-932", "windows-936", "windows-949",
                              "windows-950" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Whatever bytes a name or value holds, reading and writing it in the same code page gives
// them back: all 256 single bytes, and random strings that cut double-byte characters.
void tst_Encoding::everyByteStringRoundTrips()
{
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    QVERIFY(page.isValid());
    QByteArray allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes += char(byte);
    QCOMPARE(page.encode(page.decode(allBytes)), allBytes);

    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        int losses = 0;
        QCOMPARE(page.encode(page.decode(bytes), &losses).toHex(' '), bytes.toHex(' '));
        QCOMPARE(losses, 0);
    }
}

void tst_Encoding::undefinedBytesDecodeToC1Controls()
{
    const CodePage page(QStringLiteral("windows-1252"));
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    QCOMPARE(page.decode(undefined), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
    QCOMPARE(page.decode("\x80\xE9"), QStringLiteral("\u20AC\u00E9"));
}

void tst_Encoding::missingCharactersBecomeQuestionMarks_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("losses");
    QTest::newRow("Cyrillic in a Western page") << "windows-1252" << QStringLiteral("Жé") << QByteArray("?\xE9") << 1;
    QTest::newRow("a character beyond the BMP is one loss") << "windows-1252" << QStringLiteral("a\U0001F600b") << QByteArray("a?b") << 1;
    QTest::newRow("Cyrillic in the Cyrillic page") << "windows-1251" << QStringLiteral("Ж") << QByteArray("\xC6") << 0;
    QTest::newRow("Japanese in a double-byte page") << "windows-932" << QStringLiteral("日本") << QByteArray("\x93\xFA\x96\x7B") << 0;
    QTest::newRow("Cyrillic in the Japanese page") << "windows-932" << QStringLiteral("日Ѣ") << QByteArray("\x93\xFA?") << 1;
}

void tst_Encoding::missingCharactersBecomeQuestionMarks()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, losses);
    const CodePage page(codePage);
    int counted = 0;
    QCOMPARE(page.encode(text, &counted), bytes);
    QCOMPARE(counted, losses);
    QCOMPARE(page.canEncode(text), losses == 0);
}

void tst_Encoding::defaultCodePageFollowsLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("codePage");
    QTest::newRow("C locale") << "C" << "windows-1252";
    QTest::newRow("English") << "en_US" << "windows-1252";
    QTest::newRow("German") << "de_DE" << "windows-1252";
    QTest::newRow("Russian") << "ru_RU" << "windows-1251";
    QTest::newRow("Ukrainian") << "uk_UA" << "windows-1251";
    QTest::newRow("Polish") << "pl_PL" << "windows-1250";
    QTest::newRow("Greek") << "el_GR" << "windows-1253";
    QTest::newRow("Turkish") << "tr_TR" << "windows-1254";
    QTest::newRow("Hebrew") << "he_IL" << "windows-1255";
    QTest::newRow("Persian") << "fa_IR" << "windows-1256";
    QTest::newRow("Lithuanian") << "lt_LT" << "windows-1257";
    QTest::newRow("Vietnamese") << "vi_VN" << "windows-1258";
    QTest::newRow("Thai") << "th_TH" << "windows-874";
    QTest::newRow("Japanese") << "ja_JP" << "windows-932";
    QTest::newRow("Korean") << "ko_KR" << "windows-949";
    QTest::newRow("simplified Chinese") << "zh_CN" << "windows-936";
    QTest::newRow("traditional Chinese") << "zh_TW" << "windows-950";
}

void tst_Encoding::defaultCodePageFollowsLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, codePage);
    QCOMPARE(CodePage::defaultNameFor(QLocale(locale)), codePage);
    QVERIFY(CodePage(codePage).isValid());
}

void tst_Encoding::unknownCodePageIsInvalid()
{
    QVERIFY(!CodePage(QStringLiteral("no-such-page")).isValid());
}

void tst_Encoding::encodingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("encoding");
    QTest::newRow("ansi") << "ansi" << int(Encoding::Ansi);
    QTest::newRow("UNICODE in capitals") << "UNICODE" << int(Encoding::Unicode);
    QTest::newRow("utf-8") << "utf-8" << int(Encoding::Utf8);
    QTest::newRow("utf8 without dash") << "utf8" << int(Encoding::Utf8);
    QTest::newRow("latin1 is none of them") << "latin1" << -1;
}

void tst_Encoding::encodingNames()
{
    QFETCH(QString, name);
    QFETCH(int, encoding);
    const std::optional<Encoding> parsed = encodingFromName(name);
    QCOMPARE(parsed ? int(*parsed) : -1, encoding);
}

void tst_Encoding::utf8EncodesEachCodeUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "Open" << QByteArray("Open");
    QTest::newRow("e acute is two bytes") << QStringLiteral("é") << QByteArray("\xC3\xA9");
    QTest::newRow("euro sign is three bytes") << QStringLiteral("€") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("a character beyond the BMP is two three-byte sequences")
            << QStringLiteral("\U0001F600") << QByteArray("\xED\xA0\xBD\xED\xB8\x80");
}

void tst_Encoding::utf8EncodesEachCodeUnit()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeUtf8PerCodeUnit(text), bytes);
    QCOMPARE(decodeUtf8(bytes), std::optional<QString>(text));
}

void tst_Encoding::utf8Decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("four-byte sequence from another tool") << QByteArray("\xF0\x9F\x98\x80") << true << QStringLiteral("\U0001F600");
    QTest::newRow("bad continuation byte") << QByteArray("\xC3\x41") << false << QString();
    QTest::newRow("sequence cut by the end") << QByteArray("ab\xE2\x82") << false << QString();
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << false << QString();
    QTest::newRow("overlong two-byte NUL") << QByteArray("\xC0\x80") << false << QString();
    QTest::newRow("overlong three-byte slash") << QByteArray("\xE0\x80\xAF") << false << QString();
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << QString();
    QTest::newRow("ANSI e acute") << QByteArray("caf\xE9") << false << QString();
    QTest::newRow("empty") << QByteArray() << true << QString();
}

void tst_Encoding::utf8Decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const std::optional<QString> decoded = decodeUtf8(bytes);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, text);
}

// Unpaired surrogates included: what the writer produces, the reader takes back.
void tst_Encoding::utf8RoundTripsAnyUtf16()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = random.bounded(12); i > 0; --i)
            text += QChar(char16_t(random.bounded(0x10000)));
        QCOMPARE(decodeUtf8(encodeUtf8PerCodeUnit(text)), std::optional<QString>(text));
    }
}

QTEST_GUILESS_MAIN(tst_Encoding)
#include "tst_encoding.moc"
