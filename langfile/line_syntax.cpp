/*
 * Converts the parts of a language file's lines to bytes, and UTF-16 bytes back to text. The line
 * builders are put together from name, value and ASCII pieces, so the encoding is decided inside
 * each piece. Names go through the code page unless the file is UTF-16, while values also have a
 * UTF-8 form. Values can be written in two ways: appended to a growing array, or put into memory
 * the caller sized with valueRoom() beforehand.
 */
#include "line_syntax.h"

#include <QSysInfo>

#include <cstring>

namespace LineSyntax {

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // An odd last byte is dropped: five bytes give two code units.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, in += 2)
        out[i] = bigEndian ? char16_t(in[0] << 8 | in[1]) : char16_t(in[1] << 8 | in[0]);
    return text;
}

void appendUtf16Le(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    writeUtf16Le(out.data() + start, text);
}

char *writeUtf16Le(char *out, QStringView text)
{
    // On a little-endian host the string's memory already has the wanted byte order and is copied
    // whole; other hosts take the loop below.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (!text.isEmpty()) // an empty view's data may be null
            std::memcpy(out, text.utf16(), size_t(2 * text.size()));
        return out + 2 * text.size();
    }
    for (const QChar c : text) {
        *out++ = char(c.unicode() & 0xFF);
        *out++ = char(c.unicode() >> 8);
    }
    return out;
}

// A name read in a double-byte code page may end in a lead byte without its trail byte (kept
// as a byte of its own). Written right before ']' or '=' it could pair with that character and
// read back as another one; a blank in between, which the reader trims, keeps them apart.
void LineEncoder::appendName(QByteArray &out, QStringView name, char16_t next, int *lossCount) const
{
    if (m_encoding == Encoding::Unicode) {
        appendUtf16Le(out, name);
        return;
    }
    // The array may already hold earlier parts of the file, so the check below decodes only the
    // bytes from here on.
    const qsizetype start = out.size();
    m_codePage.appendEncoded(out, name, lossCount);
    if (next == 0 || name.isEmpty() || !name.back().isLowSurrogate())
        return;
    // Decodes the name together with the next character. If that character no longer comes out
    // last, it was taken as a trail byte and the blank is needed. A real surrogate pair at the end
    // passes this test and gets no blank.
    const QByteArray followed = QByteArrayView(out).sliced(start).toByteArray() + char(next);
    if (!m_codePage.decode(followed).endsWith(QChar(next)))
        out += ' ';
}

void LineEncoder::appendValue(QByteArray &out, QStringView value, int *lossCount) const
{
    switch (m_encoding) {
    case Encoding::Unicode:
        appendUtf16Le(out, value);
        return;
    case Encoding::Utf8:
        if (m_fourByteUtf8)
            appendUtf8Standard(out, value);
        else
            appendUtf8PerCodeUnit(out, value);
        return;
    case Encoding::Ansi:
    case Encoding::Auto: // a file is never written in "auto"
        break;
    }
    m_codePage.appendEncoded(out, value, lossCount);
}

qsizetype LineEncoder::valueRoom(QStringView value) const
{
    switch (m_encoding) {
    case Encoding::Unicode:
        return 2 * value.size();
    case Encoding::Utf8:
        // Three bytes per code unit cover both UTF-8 forms: a surrogate pair has room for six
        // bytes and takes six as two sequences or four as one.
        return 3 * value.size();
    case Encoding::Ansi:
    case Encoding::Auto:
        break;
    }
    // A caller must test for -1 before it reserves room, and use appendValue() then.
    return m_codePage.isSingleByte() ? value.size() : -1;
}

char *LineEncoder::writeValue(char *out, QStringView value) const
{
    switch (m_encoding) {
    case Encoding::Unicode:
        return writeUtf16Le(out, value);
    case Encoding::Utf8:
        return m_fourByteUtf8 ? writeUtf8Standard(out, value) : writeUtf8PerCodeUnit(out, value);
    case Encoding::Ansi:
    case Encoding::Auto:
        break;
    }
    return m_codePage.writeSingleByte(out, value);
}

void LineEncoder::appendAscii(QByteArray &out, QLatin1StringView text) const
{
    if (m_encoding != Encoding::Unicode) {
        out += QByteArrayView(text.data(), text.size());
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    writeAscii(out.data() + start, text);
}

char *LineEncoder::writeAscii(char *out, QLatin1StringView text) const
{
    for (const char c : text) {
        *out++ = c;
        // The high byte of an ASCII character in UTF-16LE is zero, so '=' becomes 3D 00.
        if (m_encoding == Encoding::Unicode)
            *out++ = 0;
    }
    return out;
}

void LineEncoder::appendKeyStart(QByteArray &out, QStringView key) const
{
    appendName(out, key, u'=');
    appendAscii(out, QLatin1StringView("="));
}

void LineEncoder::appendSectionLine(QByteArray &out, QStringView name) const
{
    appendAscii(out, QLatin1StringView("["));
    appendName(out, name, u']');
    appendAscii(out, QLatin1StringView("]\r\n"));
}

void LineEncoder::appendKeyLine(QByteArray &out, QStringView key, QStringView value) const
{
    appendName(out, key, u'=');
    appendAscii(out, QLatin1StringView("="));
    // The reader strips one pair of quotes, so 'x' is written as "'x'" and comes back with its own
    // quotes. No line break is added here, unlike in appendSectionLine().
    const bool quoted = needsQuotes(value);
    if (quoted)
        appendAscii(out, QLatin1StringView("\""));
    appendValue(out, value);
    if (quoted)
        appendAscii(out, QLatin1StringView("\""));
}

} // namespace LineSyntax
