#include "encoding.h"

#include "line_syntax.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char ReplacementByte = '?';

bool isEscape(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

// Length of the code point starting at text[i]: 2 for a surrogate pair, else 1.
qsizetype codePointLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
}

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Eight bytes at once: most text of a language file is ASCII.
bool eightAscii(const uchar *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// Copies the ASCII units at the start of [in, end) to out as bytes and returns how many there
// were. Up to 16 bytes beyond them may be written, within the room of one byte per unit of
// [in, end) that every writer of encoded text has.
qsizetype copyAsciiRun(const char16_t *in, const char16_t *end, char *out)
{
    const char16_t *const start = in;
#if defined(__SSE2__)
    const __m128i beyondAscii = _mm_set1_epi16(short(0xFF80));
    for (; end - in >= 16; in += 16, out += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(low, high));
        const quint32 asciiLow = quint32(_mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_and_si128(low, beyondAscii), _mm_setzero_si128())));
        const quint32 asciiHigh = quint32(_mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_and_si128(high, beyondAscii), _mm_setzero_si128())));
        const quint32 ascii = asciiLow | asciiHigh << 16; // two bits per unit
        if (ascii != 0xFFFFFFFFu)
            return in - start + qCountTrailingZeroBits(~ascii) / 2;
    }
#endif
    for (; end - in >= 4; in += 4, out += 4) {
        quint64 four;
        std::memcpy(&four, in, sizeof four);
        if (four & 0xFF80FF80FF80FF80ULL)
            break;
        for (int k = 0; k < 4; ++k)
            out[k] = char(in[k]);
    }
    for (; in < end && *in < 0x80; ++in)
        *out++ = char(*in);
    return in - start;
}

// Decodes into out, which has room for one code unit per byte; returns the end of the decoded
// units, or nullptr where the bytes are no UTF-8 as decodeUtf8() takes it.
char16_t *decodeUtf8Units(QByteArrayView bytes, char16_t *out, bool *fourByte)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // A run of ASCII, then longer sequences (the words of a non-Latin text) among single
        // ASCII bytes.
#if defined(__SSE2__)
        // Sixteen bytes at once, each widened to its unit. The units written beyond the run's
        // end lie within the room: no sequence gives more units than it has bytes.
        for (; i + 16 <= size; i += 16, out += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(chunk, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, _mm_setzero_si128()));
            if (const int beyondAscii = _mm_movemask_epi8(chunk)) {
                const int ascii = qCountTrailingZeroBits(quint32(beyondAscii));
                i += ascii;
                out += ascii;
                break;
            }
        }
#endif
        for (; i + 8 <= size && eightAscii(in + i); i += 8, out += 8) {
            for (int k = 0; k < 8; ++k)
                out[k] = in[i + k];
        }
        for (; i < size && in[i] < 0x80; ++i)
            *out++ = in[i];
        // The words of a non-Latin text come with single ASCII bytes between them (blanks,
        // punctuation), taken here; the runs above only from eight ASCII bytes on.
        while (i < size) {
            const uchar lead = in[i];
            if (lead < 0x80) {
                if (i + 8 <= size && eightAscii(in + i))
                    break;
                *out++ = lead;
                ++i;
                continue;
            }
            // Two- and three-byte sequences (all of Latin, Cyrillic and CJK text) on their own
            // paths.
            if (lead >= 0xC2 && lead <= 0xDF) {
                if (i + 1 >= size || !isContinuation(in[i + 1]))
                    return nullptr;
                *out++ = char16_t((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
                i += 2;
                continue;
            }
            if (lead >= 0xE0 && lead <= 0xEF) {
                if (i + 2 >= size || !isContinuation(in[i + 1]) || !isContinuation(in[i + 2]))
                    return nullptr;
                const char16_t value = char16_t((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
                if (value < 0x800) // overlong
                    return nullptr;
                *out++ = value;
                i += 3;
                continue;
            }
            if (lead < 0xF0 || lead > 0xF4 || i + 3 >= size)
                return nullptr;
            char32_t value = lead & 0x07;
            for (qsizetype k = 1; k < 4; ++k) {
                if (!isContinuation(in[i + k]))
                    return nullptr;
                value = (value << 6) | (in[i + k] & 0x3F);
            }
            if (value < 0x10000 || value > 0x10FFFF) // overlong, or beyond Unicode
                return nullptr;
            const char32_t offset = value - 0x10000;
            *out++ = char16_t(0xD800 + (offset >> 10));
            *out++ = char16_t(0xDC00 + (offset & 0x3FF));
            if (fourByte)
                *fourByte = true;
            i += 4;
        }
    }
    return out;
}

} // namespace

std::optional<Encoding> encodingFromName(QStringView name)
{
    const QString lower = name.toString().toLower();
    if (lower == u"ansi")
        return Encoding::Ansi;
    if (lower == u"unicode")
        return Encoding::Unicode;
    if (lower == u"utf-8" || lower == u"utf8")
        return Encoding::Utf8;
    return std::nullopt;
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Ansi:
        return QStringLiteral("ANSI");
    case Encoding::Unicode:
        return QStringLiteral("UNICODE");
    case Encoding::Auto:
        return QStringLiteral("auto");
    case Encoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

struct CodePage::Converters
{
    explicit Converters(const QString &name)
        : name(name.toLatin1()),
          decoder(this->name.constData(), QStringConverter::Flag::Stateless),
          encoder(this->name.constData(), QStringConverter::Flag::Stateless)
    {
    }
    const QByteArray name;
    // Qt's converters keep error state; the code page resets it around each use. resetState()
    // does not clear the error of an ICU converter (Qt 6.4), so after an error the converter
    // is replaced by a fresh one; otherwise every later use would report an error too.
    mutable QStringDecoder decoder;
    mutable QStringEncoder encoder;

    QString decode(QByteArrayView bytes, bool *ok) const
    {
        decoder.resetState();
        QString text = decoder.decode(bytes);
        *ok = !decoder.hasError();
        if (!*ok)
            decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
        return text;
    }
    QByteArray encode(QStringView text, bool *ok) const
    {
        encoder.resetState();
        QByteArray bytes = encoder.encode(text);
        *ok = !encoder.hasError();
        if (!*ok)
            encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
        return bytes;
    }
};

CodePage::CodePage(const QString &name) : m_name(name), m_converters(new Converters(name))
{
    if (isValid())
        m_singleByte = buildSingleByteTables();
    m_asciiCompatible = m_singleByte;
    for (int byte = 0; byte < 0x80 && m_asciiCompatible; ++byte)
        m_asciiCompatible = m_toUnicode[byte] == byte;
    if (isValid() && !m_singleByte)
        findRemappedAscii();
}

CodePage::~CodePage() = default;

bool CodePage::isValid() const
{
    return m_converters->decoder.isValid() && m_converters->encoder.isValid();
}

QString CodePage::defaultNameFor(const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language());
    static const std::pair<const char *, const char *> byLanguage[] = {
        { "ru", "windows-1251" }, { "uk", "windows-1251" }, { "bg", "windows-1251" },
        { "be", "windows-1251" }, { "pl", "windows-1250" }, { "cs", "windows-1250" },
        { "sk", "windows-1250" }, { "hu", "windows-1250" }, { "hr", "windows-1250" },
        { "sl", "windows-1250" }, { "ro", "windows-1250" }, { "el", "windows-1253" },
        { "tr", "windows-1254" }, { "he", "windows-1255" }, { "ar", "windows-1256" },
        { "fa", "windows-1256" }, { "et", "windows-1257" }, { "lv", "windows-1257" },
        { "lt", "windows-1257" }, { "vi", "windows-1258" }, { "th", "windows-874" },
        { "ja", "windows-932" },  { "ko", "windows-949" },
    };
    if (language == u"zh") {
        const bool traditional = locale.script() == QLocale::TraditionalChineseScript
                || locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong
                || locale.territory() == QLocale::Macao;
        return QLatin1String(traditional ? "windows-950" : "windows-936");
    }
    for (const auto &[code, codePage] : byLanguage) {
        if (language == QLatin1String(code))
            return QLatin1String(codePage);
    }
    return QStringLiteral("windows-1252");
}

// A double-byte code page decodes some pair of bytes to one character; a single-byte one
// never does. For a single-byte page, build the lossless tables both ways.
bool CodePage::buildSingleByteTables()
{
    static const char *const pairs[] = { "\x81\x41", "\xA4\x41", "\xB0\xA1", "\x88\xA0" };
    for (const char *pair : pairs) {
        bool ok = false;
        if (m_converters->decode(QByteArrayView(pair, 2), &ok).size() == 1)
            return false;
    }
    m_fromUnicode.assign(0x10000, 0);
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        bool decoded = false;
        bool encoded = false;
        const QString text = m_converters->decode(QByteArrayView(&c, 1), &decoded);
        const bool single = decoded && text.size() == 1 && text[0] != QChar::ReplacementCharacter
                && !text[0].isSurrogate();
        const bool roundTrips = single && m_converters->encode(text, &encoded) == QByteArray(1, c)
                && encoded && m_fromUnicode[text[0].unicode()] == 0;
        const char16_t unit = roundTrips ? text[0].unicode() : char16_t(EscapeBase + byte);
        m_toUnicode[byte] = unit;
        m_fromUnicode[unit] = quint16(byte + 1);
    }
    for (int byte = 0x80; byte < 256; ++byte)
        m_fromUnicode[EscapeBase + byte] = quint16(byte + 1);
    return true;
}

// ICU's converter for windows-932 swaps the controls 0x1A, 0x1C and 0x7F, which Windows maps
// to themselves. The whole-text conversions of Qt are used only for texts without such bytes;
// the others go character by character, where bytes below 0x80 stand for themselves.
void CodePage::findRemappedAscii()
{
    for (int byte = 0; byte < 0x80; ++byte) {
        const char c = char(byte);
        const char16_t unit = char16_t(byte);
        bool decoded = false;
        bool encoded = false;
        const bool same =
                m_converters->decode(QByteArrayView(&c, 1), &decoded) == QStringView(&unit, 1)
                && m_converters->encode(QStringView(&unit, 1), &encoded) == QByteArrayView(&c, 1);
        m_remappedAscii[byte] = !(same && decoded && encoded);
    }
}

bool CodePage::holdsRemappedAscii(QByteArrayView bytes) const
{
    if (m_remappedAscii.none())
        return false;
    for (const char byte : bytes) {
        if (uchar(byte) < 0x80 && m_remappedAscii[uchar(byte)])
            return true;
    }
    return false;
}

bool CodePage::holdsRemappedAscii(QStringView text) const
{
    if (m_remappedAscii.none())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && m_remappedAscii[c.unicode()])
            return true;
    }
    return false;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (!m_singleByte)
        return decodeMultiByte(bytes);
    QString text;
    decodeSingleByte(bytes, text);
    return text;
}

void CodePage::decodeSingleByte(QByteArrayView bytes, QString &text) const
{
    text.resize(bytes.size());
    decodeSingleByte(bytes, reinterpret_cast<char16_t *>(text.data()));
}

void CodePage::decodeSingleByte(QByteArrayView bytes, char16_t *out) const
{
    Q_ASSERT(m_singleByte);
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Names are mostly ASCII, which such a page holds as itself: sixteen bytes widened at once.
    if (m_asciiCompatible) {
        for (; i + 16 <= size; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            if (_mm_movemask_epi8(chunk) != 0) {
                for (int k = 0; k < 16; ++k)
                    out[i + k] = m_toUnicode[in[i + k]];
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(chunk, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(chunk, _mm_setzero_si128()));
        }
    }
#endif
    for (; i < size; ++i)
        out[i] = m_toUnicode[in[i]];
}

QByteArray CodePage::encode(QStringView text, int *lossCount) const
{
    QByteArray bytes;
    appendEncoded(bytes, text, lossCount);
    return bytes;
}

void CodePage::appendEncoded(QByteArray &out, QStringView text, int *lossCount) const
{
    if (!m_singleByte) {
        out += encodeMultiByte(text, lossCount);
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *bytes = writeSingleByte(out.data() + start, text, lossCount);
    out.truncate(bytes - out.constData());
}

char *CodePage::writeSingleByte(char *out, QStringView text, int *lossCount) const
{
    Q_ASSERT(m_singleByte);
    qsizetype i = 0;
    // Such a code page holds ASCII as itself: a name's ASCII start needs no table.
    if (m_asciiCompatible) {
        i = copyAsciiRun(text.utf16(), text.utf16() + text.size(), out);
        out += i;
    }
    for (; i < text.size(); i += codePointLength(text, i)) {
        const quint16 mapped = singleByteFor(text, i);
        if (mapped) {
            *out++ = char(mapped - 1);
        } else {
            *out++ = ReplacementByte;
            if (lossCount)
                ++*lossCount;
        }
    }
    return out;
}

quint16 CodePage::singleByteFor(QStringView text, qsizetype i) const
{
    return codePointLength(text, i) == 1 ? m_fromUnicode[text[i].unicode()] : 0;
}

bool CodePage::canEncode(QStringView text) const
{
    // Names are mostly ASCII, which such a code page holds as itself.
    if (m_asciiCompatible && LineSyntax::isAscii(text))
        return true;
    if (!m_singleByte) {
        int losses = 0;
        encodeMultiByte(text, &losses);
        return losses == 0;
    }
    for (qsizetype i = 0; i < text.size(); i += codePointLength(text, i)) {
        if (!singleByteFor(text, i))
            return false;
    }
    return true;
}

// Fast path: the whole text through Qt's converter, accepted when it encodes back to the same
// bytes. Otherwise character by character, escaping each byte that starts no character.
QString CodePage::decodeMultiByte(QByteArrayView bytes) const
{
    bool ok = false;
    QString whole = holdsRemappedAscii(bytes) ? QString() : m_converters->decode(bytes, &ok);
    if (ok && !whole.contains(QChar::ReplacementCharacter)) {
        bool encoded = false;
        if (m_converters->encode(whole, &encoded) == bytes && encoded)
            return whole;
    }
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (uchar(bytes[i]) < 0x80) {
            text += QChar(uchar(bytes[i++]));
            continue;
        }
        bool matched = false;
        for (qsizetype length = 2; length <= 4 && i + length <= bytes.size() && !matched;
             ++length) {
            const QByteArrayView piece = bytes.sliced(i, length);
            bool decoded = false;
            const QString character = m_converters->decode(piece, &decoded);
            if (!decoded || character.isEmpty() || character.contains(QChar::ReplacementCharacter)
                || codePointLength(character, 0) != character.size())
                continue;
            bool encoded = false;
            if (m_converters->encode(character, &encoded) == piece && encoded) {
                text += character;
                i += length;
                matched = true;
            }
        }
        if (!matched) {
            const QByteArrayView piece = bytes.sliced(i, 1);
            bool decoded = false;
            bool encoded = false;
            const QString character = m_converters->decode(piece, &decoded);
            if (decoded && character.size() == 1 && character[0] != QChar::ReplacementCharacter
                && !character[0].isSurrogate()
                && m_converters->encode(character, &encoded) == piece && encoded)
                text += character;
            else
                text += QChar(char16_t(EscapeBase + uchar(bytes[i])));
            ++i;
        }
    }
    return text;
}

QByteArray CodePage::encodeCodePoint(QStringView codePoint) const
{
    bool encoded = false;
    const QByteArray bytes = m_converters->encode(codePoint, &encoded);
    if (!encoded || bytes.isEmpty())
        return {};
    bool decoded = false;
    const QString back = m_converters->decode(bytes, &decoded);
    return decoded && back == codePoint ? bytes : QByteArray();
}

QByteArray CodePage::encodeMultiByte(QStringView text, int *lossCount) const
{
    bool hasEscape = false;
    for (const QChar c : text)
        hasEscape = hasEscape || isEscape(c.unicode());
    if (!hasEscape && !holdsRemappedAscii(text)) {
        bool encoded = false;
        const QByteArray whole = m_converters->encode(text, &encoded);
        bool decoded = false;
        if (encoded && m_converters->decode(whole, &decoded) == text && decoded)
            return whole;
    }
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        const QStringView codePoint = text.sliced(i, length);
        i += length;
        if (length == 1 && codePoint[0].unicode() < 0x80) {
            bytes += char(codePoint[0].unicode());
            continue;
        }
        if (length == 1 && isEscape(codePoint[0].unicode())) {
            bytes += char(codePoint[0].unicode() - EscapeBase);
            continue;
        }
        const QByteArray encoded = encodeCodePoint(codePoint);
        if (!encoded.isEmpty()) {
            bytes += encoded;
            continue;
        }
        bytes += ReplacementByte;
        if (lossCount)
            ++*lossCount;
    }
    return bytes;
}

QByteArray encodeUtf8PerCodeUnit(QStringView text)
{
    QByteArray bytes;
    appendUtf8PerCodeUnit(bytes, text);
    return bytes;
}

void appendUtf8PerCodeUnit(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    char *bytes = writeUtf8PerCodeUnit(out.data() + start, text);
    out.truncate(bytes - out.constData());
}

char *writeUtf8PerCodeUnit(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in < end) {
        // A run of ASCII, then a run of longer sequences (the words of a non-Latin text).
        const qsizetype ascii = copyAsciiRun(in, end, out);
        in += ascii;
        out += ascii;
        for (; in < end && *in >= 0x80; ++in) {
            const char16_t unit = *in;
            if (unit < 0x800) {
                *out++ = char(0xC0 | (unit >> 6));
                *out++ = char(0x80 | (unit & 0x3F));
            } else {
                *out++ = char(0xE0 | (unit >> 12));
                *out++ = char(0x80 | ((unit >> 6) & 0x3F));
                *out++ = char(0x80 | (unit & 0x3F));
            }
        }
    }
    return out;
}

void appendUtf8Standard(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    char *bytes = writeUtf8Standard(out.data() + start, text);
    out.truncate(bytes - out.constData());
}

char *writeUtf8Standard(char *out, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!text[i].isHighSurrogate() || !text[i + 1].isLowSurrogate())
            continue;
        out = writeUtf8PerCodeUnit(out, text.sliced(start, i - start));
        const char32_t value = QChar::surrogateToUcs4(text[i], text[i + 1]);
        *out++ = char(0xF0 | (value >> 18));
        *out++ = char(0x80 | ((value >> 12) & 0x3F));
        *out++ = char(0x80 | ((value >> 6) & 0x3F));
        *out++ = char(0x80 | (value & 0x3F));
        start = ++i + 1;
    }
    return writeUtf8PerCodeUnit(out, text.sliced(start));
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QString text;
    if (!decodeUtf8(bytes, text))
        return std::nullopt;
    // Sized exactly: a value kept on its own should not hold the room of its bytes.
    text.squeeze();
    return text;
}

bool decodeUtf8(QByteArrayView bytes, QString &text, bool *fourByte)
{
    text.resize(bytes.size());
    const qsizetype units = decodeUtf8(bytes, reinterpret_cast<char16_t *>(text.data()), fourByte);
    if (units < 0)
        return false;
    text.resize(units);
    return true;
}

qsizetype decodeUtf8(QByteArrayView bytes, char16_t *out, bool *fourByte)
{
    if (bytes.isEmpty()) // out may be null then
        return 0;
    const char16_t *end = decodeUtf8Units(bytes, out, fourByte);
    return end ? end - out : -1;
}

namespace {

#if defined(__SSE2__)
// Bit i set where byte i of chunk is below limit (as unsigned bytes).
quint32 bytesBelow(__m128i chunk, uchar limit)
{
    const __m128i flip = _mm_set1_epi8(char(0x80)); // unsigned order as signed
    return quint32(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(chunk, flip), _mm_set1_epi8(char(limit ^ 0x80)))));
}

quint32 bytesEqual(__m128i chunk, uchar value)
{
    return quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(char(value)))));
}

// Checks UTF-8 sixteen bytes at a time without a branch per character: the bytes' kinds as bit
// masks, the continuation bytes each sequence's lead asks for shifted from them (into the next
// sixteen bytes too), and the second bytes that E0, ED, F0 and F4 limit.
class Utf8Check
{
public:
    // False as soon as the bytes cannot be well-formed UTF-8.
    bool next(__m128i chunk)
    {
        const quint32 beyondAscii = quint32(_mm_movemask_epi8(chunk));
        if (beyondAscii == 0 && m_carry == 0)
            return true;
        const quint32 continuation = beyondAscii & bytesBelow(chunk, 0xC0);
        const quint32 lead = beyondAscii & ~continuation;
        const quint32 threeOrMore = lead & ~bytesBelow(chunk, 0xE0);
        const quint32 four = lead & ~bytesBelow(chunk, 0xF0);
        const quint32 belowA0 = continuation & bytesBelow(chunk, 0xA0);
        const quint32 below90 = continuation & bytesBelow(chunk, 0x90);
        // C0 and C1 would only start overlong forms, F5 to FF nothing.
        const quint32 badLead = lead & (bytesBelow(chunk, 0xC2) | ~bytesBelow(chunk, 0xF5));
        const quint32 wanted = (lead << 1 | threeOrMore << 2 | four << 3 | m_carry);
        const quint32 afterE0 = bytesEqual(chunk, 0xE0) << 1 | m_afterE0;
        const quint32 afterED = bytesEqual(chunk, 0xED) << 1 | m_afterED;
        const quint32 afterF0 = bytesEqual(chunk, 0xF0) << 1 | m_afterF0;
        const quint32 afterF4 = bytesEqual(chunk, 0xF4) << 1 | m_afterF4;
        // E0 needs A0 to BF (else overlong), ED 80 to 9F (else a surrogate), F0 90 to BF
        // (else overlong), F4 80 to 8F (else beyond U+10FFFF).
        const quint32 badSecond = (afterE0 & belowA0) | (afterED & continuation & ~belowA0)
                | (afterF0 & below90) | (afterF4 & continuation & ~below90);
        if (badLead != 0 || (wanted & 0xFFFF) != continuation || (badSecond & 0xFFFF) != 0)
            return false;
        m_fourByte = m_fourByte || four != 0;
        m_carry = wanted >> 16;
        m_afterE0 = afterE0 >> 16;
        m_afterED = afterED >> 16;
        m_afterF0 = afterF0 >> 16;
        m_afterF4 = afterF4 >> 16;
        return true;
    }
    // Whether the last sequence was complete.
    bool complete() const { return m_carry == 0; }
    bool fourByte() const { return m_fourByte; }

private:
    quint32 m_carry = 0; // continuation bytes the next sixteen bytes must begin with
    quint32 m_afterE0 = 0, m_afterED = 0, m_afterF0 = 0, m_afterF4 = 0;
    bool m_fourByte = false;
};
#endif

} // namespace

bool isWellFormedUtf8(QByteArrayView bytes, bool *fourByte)
{
#if defined(__SSE2__)
    const char *in = bytes.data();
    const qsizetype size = bytes.size();
    Utf8Check check;
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        if (!check.next(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i))))
            return false;
    }
    if (i < size) {
        // The rest padded with NUL bytes, which a sequence cut short does not take.
        alignas(16) char rest[16] = {};
        std::memcpy(rest, in + i, size_t(size - i));
        if (!check.next(_mm_load_si128(reinterpret_cast<const __m128i *>(rest))))
            return false;
    }
    if (!check.complete())
        return false;
    if (fourByte && check.fourByte())
        *fourByte = true;
    return true;
#else
    return isWellFormedUtf8PerCharacter(bytes, fourByte);
#endif
}

bool isWellFormedUtf8PerCharacter(QByteArrayView bytes, bool *fourByte)
{
    // What decodeUtf8() takes, less the surrogates it decoded from three bytes of their own:
    // without four-byte sequences every surrogate came so; with them, well-formed bytes are
    // what their text encodes to (Qt writes an unpaired surrogate as '?').
    std::vector<char16_t> units(size_t(bytes.size()));
    bool four = false;
    const qsizetype count = decodeUtf8(bytes, units.data(), &four);
    if (count < 0)
        return false;
    const QStringView text(units.data(), count);
    const bool wellFormed = four ? text.toUtf8() == bytes
                                 : std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    if (wellFormed && four && fourByte)
        *fourByte = true;
    return wellFormed;
}
