/*
 * Checks the conversions between bytes and text: code pages in both directions, UTF-8 reading,
 * writing and validation, and the UTF-16LE writer. Most tests take rows from a table and compare a
 * result with fixed bytes, with Qt's own converters or with a second implementation. The recurring
 * rule is that decoding and encoding again gives back the same bytes, also for input that is no
 * valid text. Many cases move a character through a long run of ASCII, because ASCII is handled in
 * blocks and the edges of a block need their own code.
 */
#include <encoding.h>
#include <line_syntax.h>

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>

namespace {
// How a code page keeps a byte that starts no character of its own.
QString loneByte(uchar byte)
{
    // The result is an unpaired low surrogate, which well-formed text does not contain, so
    // encoding can tell it from a real character and restore the byte. Byte 0xFF, for example,
    // becomes U+DCFF.
    return QString(QChar(char16_t(0xDC00 + byte)));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the table for the test of the same name. Renaming one of the two without the other
// leaves the test without its rows.
class tst_Encoding : public QObject
{
    Q_OBJECT

private slots:
    void mapsBytesToTheirCharactersAndBack_data();
    void mapsBytesToTheirCharactersAndBack();
    void conversionDoesNotDependOnEarlierConversions_data();
    void conversionDoesNotDependOnEarlierConversions();
    void everyTwoByteSequenceSurvivesDecodingAndEncoding_data();
    void everyTwoByteSequenceSurvivesDecodingAndEncoding();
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
    void utf8DecodingFindsASequenceAnywhereInALongRun_data();
    void utf8DecodingFindsASequenceAnywhereInALongRun();
    void encodingFindsACharacterAnywhereInALongRun_data();
    void encodingFindsACharacterAnywhereInALongRun();
    void wellFormedUtf8_data();
    void wellFormedUtf8();
    void wellFormedUtf8AgreesWithTheOneCharacterAtATimeCheck();
};

void tst_Encoding::everyByteStringRoundTrips_data()
{
    // The list mixes single-byte pages with the double-byte ones (932, 936, 949 and 950), where a
    // byte's meaning depends on the byte before it.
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

    // The fixed seed gives the same strings in each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        // The upper bound is exclusive, so the length is 1 to 23 bytes. The array may start
        // uninitialized because the loop below sets each byte.
        QByteArray bytes(random.bounded(1, 24), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // A byte that starts no character must come back as itself and must not count as a loss,
        // so the counter has to stay at 0 even for random input.
        int losses = 0;
        // Compared as hex, so that a failure message shows the exact bytes instead of unprintable
        // characters.
        QCOMPARE(page.encode(page.decode(bytes), &losses).toHex(' '), bytes.toHex(' '));
        QCOMPARE(losses, 0);
    }
}

// windows-1252 assigns no character to these five bytes. They decode to the code point of the same
// number, 0x81 to U+0081, and not to a lone surrogate as the undefined byte 0xFF of windows-1253
// does. The assigned byte 0x80 next to them must still give the euro sign.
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
    QTest::newRow("an ASCII start, then a missing character and one the page has")
            << "windows-1252" << QStringLiteral("Menu Жé") << QByteArray("Menu ?\xE9") << 1;
    QTest::newRow("ASCII alone") << "windows-1251" << QStringLiteral("[Open]=1;") << QByteArray("[Open]=1;") << 0;
    // In this page "O" is 0xD6 and not 0x4F, so a shortcut that copies ASCII unchanged must not be
    // used for it.
    QTest::newRow("ASCII in a page that holds it elsewhere (EBCDIC)")
            << "IBM037" << QStringLiteral("Open") << QByteArray("\xD6\x97\x85\x95") << 0;
    QTest::newRow("Japanese in a double-byte page") << "windows-932" << QStringLiteral("日本") << QByteArray("\x93\xFA\x96\x7B") << 0;
    // The missing character becomes one byte, "?", even though the page writes the character
    // before it as two.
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
    // canEncode() has to agree with the counter: it is true exactly when encode() reports no loss.
    QCOMPARE(page.canEncode(text), losses == 0);
}

// The rows pair a locale with the Windows ANSI code page for its language. The two Chinese rows
// show that the language alone is not enough: zh_CN needs windows-936 and zh_TW windows-950.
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
    // A default is of use only if the page can also be opened, so each name in the table is tried
    // with the constructor too.
    QVERIFY(CodePage(codePage).isValid());
}

void tst_Encoding::unknownCodePageIsInvalid()
{
    // The constructor accepts an unknown name and reports the failure through isValid(), so
    // callers have to ask before they convert.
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
    // The column holds an int, which cannot be empty, so -1 stands for "no encoding". This needs
    // the enumerators to keep clear of -1.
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
    // The ASCII runs here are 9, 5, 7 and 1 characters long, so they end at different places in a
    // block. The byte literals are split because a hex escape takes in all hex digits that follow:
    // "\xA9abcde" would be read as one escape.
    QTest::newRow("runs of ASCII of every length around other characters")
            << QStringLiteral("Open file\u00E9abcde\u20ACfghijkl\u0080m")
            << QByteArray("Open file\xC3\xA9" "abcde\xE2\x82\xAC" "fghijkl\xC2\x80m");
    // U+0141 and U+4E41 both have the low byte 0x41, the letter A. A test for ASCII that looked at
    // the low byte alone would write "A" for them.
    QTest::newRow("characters whose low byte is ASCII end a run")
            << QStringLiteral("ab\u0141cd\u4E41efgh\u0100") << QByteArray("ab\xC5\x81" "cd\xE4\xB9\x81" "efgh\xC4\x80");
    QTest::newRow("e acute is two bytes") << QStringLiteral("é") << QByteArray("\xC3\xA9");
    QTest::newRow("euro sign is three bytes") << QStringLiteral("€") << QByteArray("\xE2\x82\xAC");
    // U+1F600 is the pair D83D DE00 in UTF-16. Each unit is written on its own: D83D gives ED A0
    // BD and DE00 gives ED B8 80. Standard UTF-8 would use the four bytes F0 9F 98 80.
    QTest::newRow("a character beyond the BMP is two three-byte sequences")
            << QStringLiteral("\U0001F600") << QByteArray("\xED\xA0\xBD\xED\xB8\x80");
}

void tst_Encoding::utf8EncodesEachCodeUnit()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeUtf8PerCodeUnit(text), bytes);
    // Reading must undo the writing, which includes joining two three-byte surrogates into one
    // pair again.
    QCOMPARE(decodeUtf8(bytes), std::optional<QString>(text));
}

void tst_Encoding::utf8Decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    // encodeUtf8PerCodeUnit() writes this character as six bytes, but the reader has to accept the
    // standard four-byte form as well.
    QTest::newRow("four-byte sequence from another tool") << QByteArray("\xF0\x9F\x98\x80") << true << QStringLiteral("\U0001F600");
    QTest::newRow("bad continuation byte") << QByteArray("\xC3\x41") << false << QString();
    QTest::newRow("sequence cut by the end") << QByteArray("ab\xE2\x82") << false << QString();
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << false << QString();
    QTest::newRow("overlong two-byte NUL") << QByteArray("\xC0\x80") << false << QString();
    // The payload bits give 0x2F, the slash, which fits in one byte. Longer forms than needed are
    // refused, so each character has one spelling apart from the surrogate forms.
    QTest::newRow("overlong three-byte slash") << QByteArray("\xE0\x80\xAF") << false << QString();
    // The bits add up to 0x100000 + 0x10000 = 0x110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << QString();
    QTest::newRow("ANSI e acute") << QByteArray("caf\xE9") << false << QString();
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("eight ASCII bytes, then a two-byte sequence") << QByteArray("abcdefgh\xC3\xA9") << true << QStringLiteral("abcdefghé");
    // The lead byte is the eighth byte and its continuation the ninth, so a block of eight ends in
    // the middle of the character.
    QTest::newRow("a two-byte sequence across the eighth byte") << QByteArray("abcdefg\xC3\xA9xyz") << true << QStringLiteral("abcdefgéxyz");
    QTest::newRow("long ASCII runs around a four-byte sequence")
            << QByteArray("0123456789abcdef\xF0\x9F\x98\x80""0123456789abcdefg") << true
            << QStringLiteral("0123456789abcdef\U0001F6000123456789abcdefg");
    QTest::newRow("bad byte after a run of ASCII") << QByteArray("abcdefghijk\xFF") << false << QString();
    QTest::newRow("sequence cut by the end after a run of ASCII") << QByteArray("abcdefghijklmnop\xC3") << false << QString();
    // Accepted here, because the per-unit writer produces such bytes for an unpaired surrogate.
    // isWellFormedUtf8() refuses surrogates, so the two functions do not agree on what is valid.
    QTest::newRow("surrogate encoded on its own") << QByteArray("\xED\xA0\xBD") << true << QString(QChar(0xD83D));
    QTest::newRow("overlong four-byte sequence") << QByteArray("\xF0\x8F\xBF\xBF") << false << QString();
    QTest::newRow("five-byte lead byte") << QByteArray("\xF8\x88\x80\x80\x80") << false << QString();
    QTest::newRow("words of a non-Latin text with single ASCII bytes between them")
            << QByteArray("\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB, \xE6\x97\xA5!")
            << true << QStringLiteral("Открыть файл, 日!");
    QTest::newRow("seven and eight ASCII bytes between sequences")
            << QByteArray("\xC3\xA9" "abcdefg" "\xC3\xA9" "abcdefgh" "\xE6\x97\xA5" "z") << true << QStringLiteral("éabcdefgéabcdefgh日z");
    QTest::newRow("a bad byte after a sequence and a blank") << QByteArray("\xC3\xA9 \xFF") << false << QString();
    QTest::newRow("a sequence cut by the end after a sequence and a blank") << QByteArray("\xC3\xA9 \xE6\x97") << false << QString();
    // The length 11 is given explicitly, since a QByteArray made from the pointer alone would end
    // at the NUL.
    QTest::newRow("NUL byte") << QByteArray("a\0bcdefghij", 11) << true << (QStringLiteral("a") + QChar(0) + QStringLiteral("bcdefghij"));
}

// Tries both forms of decodeUtf8() on the same bytes: the one returning an optional, and the one
// that fills a caller's string and reports whether a four-byte sequence was met. Both must accept
// and refuse the same input. For refused input the contents of the string and the flag are left
// unchecked.
void tst_Encoding::utf8Decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const std::optional<QString> decoded = decodeUtf8(bytes);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, text);

    // Into room that held a longer text: nothing of it may be left.
    QString room(64, u'x');
    bool fourByte = false;
    QCOMPARE(decodeUtf8(bytes, room, &fourByte), valid);
    if (valid) {
        QCOMPARE(room, text);
        // In accepted text a byte of 0xF0 or more can only be the lead of a four-byte sequence:
        // continuation bytes end at 0xBF and three-byte leads at 0xEF.
        QCOMPARE(fourByte, std::any_of(bytes.begin(), bytes.end(), [](char byte) { return uchar(byte) >= 0xF0; }));
    }
}

// Unpaired surrogates included: what the writer produces, the reader takes back.
void tst_Encoding::utf8RoundTripsAnyUtf16()
{
    // Units are drawn from the whole range 0 to 0xFFFF, so about one in 32 is a surrogate, and
    // mostly an unpaired one. Texts have 0 to 11 units, the empty text included.
    QRandomGenerator random(7);
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = random.bounded(12); i > 0; --i)
            text += QChar(char16_t(random.bounded(0x10000)));
        QCOMPARE(decodeUtf8(encodeUtf8PerCodeUnit(text)), std::optional<QString>(text));
    }
}

void tst_Encoding::utf8DecodingFindsASequenceAnywhereInALongRun_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a two-byte sequence") << QByteArray("\xC3\xA9") << true;
    QTest::newRow("a three-byte sequence") << QByteArray("\xE6\x97\xA5") << true;
    QTest::newRow("a four-byte sequence") << QByteArray("\xF0\x9F\x98\x80") << true;
    // 0x7F is the highest byte with a clear top bit, so it belongs to the run and must not end it,
    // while 0x80 in the next row must.
    QTest::newRow("DEL, the last ASCII byte") << QByteArray("\x7F") << true;
    QTest::newRow("a lone continuation byte") << QByteArray("\x80") << false;
    QTest::newRow("a byte that is never UTF-8") << QByteArray("\xFF") << false;
}

// ASCII is decoded in blocks: a sequence at any place before, in or after a block is decoded
// (or refused) as on its own, and nothing of the block is lost.
void tst_Encoding::utf8DecodingFindsASequenceAnywhereInALongRun()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);
    const QByteArray run = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    // The run has 40 bytes and the end is included, which makes 41 places: before the first byte,
    // between any two, and after the last.
    for (qsizetype at = 0; at <= run.size(); ++at) {
        const QByteArray bytes = run.first(at) + sequence + run.sliced(at);
        const std::optional<QString> decoded = decodeUtf8(bytes);
        QCOMPARE(decoded.has_value(), valid);
        // Qt's decoder can serve as the reference because the accepted rows hold standard UTF-8
        // without surrogates.
        if (valid)
            QCOMPARE(*decoded, QString::fromUtf8(bytes));
    }
}

void tst_Encoding::wellFormedUtf8_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("wellFormed");
    // The flag has a meaning only for well-formed input; for refused rows the test does not look
    // at it.
    QTest::addColumn<bool>("fourByte");
    QTest::newRow("nothing") << QByteArray("") << true << false;
    QTest::newRow("a two-byte sequence") << QByteArray("\xC3\xA9") << true << false;
    // These are U+0800 and U+FFFF, the two ends of the three-byte range. After E0 the second byte
    // must be at least A0, or the character would fit in two bytes.
    QTest::newRow("the first and last of three bytes") << QByteArray("\xE0\xA0\x80\xEF\xBF\xBF") << true << false;
    // After ED the second byte may go up to 9F. From A0 on the sequence would encode a surrogate,
    // as the ED A0 80 row below does.
    QTest::newRow("ED with a second byte below A0: U+D7FF") << QByteArray("\xED\x9F\xBF") << true << false;
    QTest::newRow("a four-byte sequence") << QByteArray("\xF0\x9F\x98\x80") << true << true;
    QTest::newRow("U+10FFFF, the last character") << QByteArray("\xF4\x8F\xBF\xBF") << true << true;
    QTest::newRow("a surrogate written on its own (ED A0 80)") << QByteArray("\xED\xA0\x80") << false << false;
    QTest::newRow("a pair of surrogates written as two sequences")
            << QByteArray("\xED\xA0\xBD\xED\xB8\x80") << false << false;
    QTest::newRow("an overlong two-byte form (C0 AF)") << QByteArray("\xC0\xAF") << false << false;
    // C1 BF would stand for 0x40 + 0x3F = 0x7F, which is ASCII, so neither C0 nor C1 can start a
    // valid sequence.
    QTest::newRow("C1, an overlong lead") << QByteArray("\xC1\xBF") << false << false;
    QTest::newRow("an overlong three-byte form (E0 9F BF)") << QByteArray("\xE0\x9F\xBF") << false << false;
    QTest::newRow("an overlong four-byte form (F0 8F BF BF)") << QByteArray("\xF0\x8F\xBF\xBF") << false << false;
    QTest::newRow("beyond U+10FFFF (F4 90 80 80)") << QByteArray("\xF4\x90\x80\x80") << false << false;
    QTest::newRow("F5, never a lead") << QByteArray("\xF5\x80\x80\x80") << false << false;
    QTest::newRow("a lone continuation byte") << QByteArray("\x80") << false << false;
    QTest::newRow("a sequence cut short") << QByteArray("\xE2\x82") << false << false;
    QTest::newRow("a lead followed by ASCII") << QByteArray("\xC3\x28") << false << false;
    // C3 A9 is valid on its own, but E2 still needs two continuation bytes. A check that skipped
    // ahead to the next lead would miss the error.
    QTest::newRow("a two-byte lead where a continuation byte belongs") << QByteArray("\xE2\xC3\xA9") << false << false;
}

// Each sequence at every place of a run of ASCII longer than two blocks of sixteen, so that it
// also straddles a block's end (a cut-short sequence only at the end, where it stays cut).
void tst_Encoding::wellFormedUtf8()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, wellFormed);
    QFETCH(bool, fourByte);
    const QByteArray run = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const bool cutShort = sequence == "\xE2\x82";
    for (qsizetype at = cutShort ? run.size() : 0; at <= run.size(); ++at) {
        const QByteArray bytes = run.first(at) + sequence + run.sliced(at);
        bool four = false;
        QCOMPARE(isWellFormedUtf8(bytes, &four), wellFormed);
        if (wellFormed)
            QCOMPARE(four, fourByte);
        // Cleared again, so that the second check cannot pass with the flag the first one set.
        four = false;
        QCOMPARE(isWellFormedUtf8PerCharacter(bytes, &four), wellFormed);
        if (wellFormed)
            QCOMPARE(four, fourByte);
    }
}

// Random byte strings drawn mostly from the bytes that matter (leads, the limits of second
// bytes, continuations, ASCII): the block check, the one at a time and Qt's agree.
void tst_Encoding::wellFormedUtf8AgreesWithTheOneCharacterAtATimeCheck()
{
    // 8F, 90, 9F and A0 lie on both sides of the limits for the second byte: F4 allows up to 8F,
    // F0 starts at 90, ED allows up to 9F and E0 starts at A0.
    const uchar bytesThatMatter[] = { 'a', ' ', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                      0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF };
    QRandomGenerator random(5);
    int wellFormed = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // Even rounds string together single bytes, which seldom form valid text. Odd rounds join
        // whole characters, so that the accepting path is tested as well.
        if (round % 2 == 0) {
            for (int i = random.bounded(40); i > 0; --i)
                bytes += char(random.bounded(4) == 0 ? 'x' : bytesThatMatter[random.bounded(int(sizeof bytesThatMatter))]);
        } else {
            // Characters of one to four bytes, and now and then one byte that matters among them.
            const QStringList characters { "a", "\u00E9", "\u0416", "\u6253", "\uFFFD", "\U0001F600", "\U0010FFFF" };
            for (int i = random.bounded(30); i > 0; --i)
                bytes += characters[random.bounded(int(characters.size()))].toUtf8();
            // In a third of the odd rounds one byte goes in at any position, both ends included,
            // and may split a character.
            if (random.bounded(3) == 0)
                bytes.insert(random.bounded(bytes.size() + 1), char(bytesThatMatter[random.bounded(int(sizeof bytesThatMatter))]));
        }
        bool blockFour = false;
        bool oneFour = false;
        const bool block = isWellFormedUtf8(bytes, &blockFour);
        QCOMPARE(block, isWellFormedUtf8PerCharacter(bytes, &oneFour));
        // Qt's check is a third opinion: a mistake shared by the two functions above would still
        // show here.
        QCOMPARE(block, QByteArrayView(bytes).isValidUtf8());
        if (block) {
            QCOMPARE(blockFour, oneFour);
            ++wellFormed;
        }
    }
    // Guards the test itself: about two thirds of the 10000 odd rounds stay untouched and valid,
    // so 5000 is reached unless the input goes wrong and the checks merely agree on refusing.
    QVERIFY(wellFormed > 5000);
}

void tst_Encoding::encodingFindsACharacterAnywhereInALongRun_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("e acute, two bytes in UTF-8") << QStringLiteral("é");
    QTest::newRow("the euro sign, three bytes in UTF-8, 0x80 in windows-1252") << QStringLiteral("€");
    QTest::newRow("U+0080, the first code unit beyond ASCII") << QStringLiteral("\u0080");
    QTest::newRow("a code unit whose low byte is ASCII") << QStringLiteral("\u0141");
    QTest::newRow("Cyrillic, which windows-1252 lacks") << QStringLiteral("Ж");
    QTest::newRow("U+1F600, beyond the BMP") << QStringLiteral("\U0001F600");
    QTest::newRow("DEL, the last ASCII character") << QStringLiteral("\u007F");
}

// ASCII is encoded in blocks: a character at any place before, in or after a block is encoded
// as on its own, nothing of the block is lost, and no writer goes beyond the room it is given
// (three bytes per unit for UTF-8, one for a single-byte code page, two for UTF-16LE).
void tst_Encoding::encodingFindsACharacterAnywhereInALongRun()
{
    QFETCH(QString, character);
    const QString run = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD");
    const CodePage page(QStringLiteral("windows-1252"));
    // Qt's encoder supplies the expected bytes where the page has the character. Where it does
    // not, the test builds them itself with a question mark.
    QStringEncoder windows1252("windows-1252");
    // Two code units mean a surrogate pair, the one case where the two UTF-8 writers below differ.
    const bool pair = character.size() == 2;
    for (qsizetype at = 0; at <= run.size(); ++at) {
        const QString text = run.first(at) + character + run.sliced(at);
        // Exactly the room, on the heap, so that a write beyond it is caught by the sanitizer.
        std::vector<char> room(size_t(3 * text.size()));
        // Each writer returns the position after its last byte, so the difference is the length.
        // The QByteArray copies the bytes, which lets the next writer reuse the room.
        const QByteArray perUnit(room.data(), writeUtf8PerCodeUnit(room.data(), text) - room.data());
        const QByteArray standard(room.data(), writeUtf8Standard(room.data(), text) - room.data());
        if (pair) {
            // U+1F600 as two three-byte sequences, one per surrogate.
            const QByteArray separate("\xED\xA0\xBD\xED\xB8\x80");
            QCOMPARE(perUnit, run.first(at).toUtf8() + separate + run.sliced(at).toUtf8());
        } else {
            QCOMPARE(perUnit, text.toUtf8());
        }
        // The standard writer must join the pair into one four-byte sequence, as toUtf8() does.
        QCOMPARE(standard, text.toUtf8());

        // One byte per code unit is enough even for a pair, which shrinks to one question mark: 42
        // units give 41 bytes.
        std::vector<char> single(size_t(text.size()));
        int lost = 0;
        const QByteArray ansi(single.data(), page.writeSingleByte(single.data(), text, &lost) - single.data());
        const bool held = page.canEncode(character);
        QCOMPARE(lost, held ? 0 : 1);
        QCOMPARE(ansi, held ? QByteArray(windows1252.encode(text))
                            : run.first(at).toLatin1() + '?' + run.sliced(at).toLatin1());

        std::vector<char> wide(size_t(2 * text.size()));
        const QByteArray utf16(wide.data(), LineSyntax::writeUtf16Le(wide.data(), text) - wide.data());
        // The text's own memory serves as the expected bytes, which is UTF-16LE on a little-endian
        // machine.
        QCOMPARE(utf16, QByteArray(reinterpret_cast<const char *>(text.utf16()), 2 * text.size()));
    }
}

void tst_Encoding::mapsBytesToTheirCharactersAndBack_data()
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
    // The undefined byte becomes U+DCFF, and the byte after it must still decode as alpha.
    QTest::newRow("byte windows-1253 leaves undefined stays a byte of its own")
        << "windows-1253" << QByteArray("\xFF\xE1") << loneByte(0xFF) + QStringLiteral("\u03B1");
    // Nineteen ASCII bytes stand on each side, more than a block of sixteen, so the switch between
    // block copying and the page's table happens in both directions.
    QTest::newRow("Cyrillic of windows-1251 among long runs of ASCII")
        << "windows-1251" << QByteArray("Caption0123456789ab\xCE\xF2\xEA\xF0\xFB\xF2\xFC" "0123456789abcdefXYZ")
        << QStringLiteral("Caption0123456789abОткрыть0123456789abcdefXYZ");
    QTest::newRow("a byte beyond ASCII at the end of sixteen ASCII bytes in windows-1252")
        << "windows-1252" << QByteArray("0123456789abcde\xE9" "0123456789abcdef\x80")
        << QStringLiteral("0123456789abcdeé0123456789abcdef€");
    // Qt's converter for windows-932 swaps these controls; Windows does not.
    QTest::newRow("controls 1A 1C 7F alone in windows-932")
        << "windows-932" << QByteArray("\x1A\x1C\x7F") << QStringLiteral("\x1A\x1C\x7F");
    // The character's second byte, 5C, is a backslash when it stands alone, so it must be taken
    // together with the lead byte 95 before it.
    QTest::newRow("controls 1A 1C 7F next to Japanese text in windows-932")
        << "windows-932" << QByteArray("\x7F\x95\x5C\x1C") << QStringLiteral("\x7F\u8868\x1C");
    QTest::newRow("controls next to a byte that starts no character in windows-932")
        << "windows-932" << QByteArray("\x7F\xA0\x1A") << u'\x7F' + loneByte(0xA0) + u'\x1A';
}

void tst_Encoding::mapsBytesToTheirCharactersAndBack()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CodePage page(codePage);
    QCOMPARE(page.decode(bytes), text);
    QCOMPARE(page.encode(text), bytes);
}

// Each row gives something awkward to convert first, as bytes or as text with the other column
// left empty, and then the bytes and text that must still match each other.
void tst_Encoding::conversionDoesNotDependOnEarlierConversions_data()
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

void tst_Encoding::conversionDoesNotDependOnEarlierConversions()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, earlierBytes);
    QFETCH(QString, earlierText);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // One page object does all four conversions; a new one for each would hide state carried over
    // from the earlier call.
    const CodePage page(codePage);
    // The results are dropped, as these two calls serve only to disturb any state the page may
    // keep.
    page.decode(earlierBytes);
    page.encode(earlierText);
    QCOMPARE(page.decode(bytes), text);
    int losses = 0;
    QCOMPARE(page.encode(text, &losses), bytes);
    QCOMPARE(losses, 0);
}

void tst_Encoding::everyTwoByteSequenceSurvivesDecodingAndEncoding_data()
{
    QTest::addColumn<QString>("codePage");
    for (const char *name : { "windows-1252", "windows-1253", "windows-932", "windows-936",
             "windows-949", "windows-950" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Encoding::everyTwoByteSequenceSurvivesDecodingAndEncoding()
{
    QFETCH(QString, codePage);
    const CodePage page(codePage);
    QVERIFY(page.isValid());
    // Each pair once alone and once after a lone lead byte, all in one text.
    QByteArray bytes;
    // All 65536 pairs are covered, at seven bytes each, in one text of 458752 bytes. Being a
    // single conversion, it also shows whether one pair upsets those after it.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // In the double-byte pages 0x81 may take the first byte of the pair as its own second
            // byte, which shifts the pairing. The line feed cannot be a second byte there, so it
            // stops such a shift before the next case.
            const char pair[]
                = { char(first), char(second), '\n', '\x81', char(first), char(second), '\n' };
            // The size is passed because the array has no terminator and can contain NUL bytes.
            bytes += QByteArrayView(pair, sizeof pair);
        }
    }
    QCOMPARE(page.encode(page.decode(bytes)), bytes);
}

QTEST_GUILESS_MAIN(tst_Encoding)
#include "tst_encoding.moc"
