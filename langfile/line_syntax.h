#pragma once

#include "encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>

// The pieces of a language file's line that reading and writing share.
namespace LineSyntax {

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A line's text or, where the code page is ASCII-compatible, its bytes (QStringView or
// QByteArrayView).
template <typename Text>
Text trimmedBlanksOf(Text text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

inline QStringView trimmedBlanks(QStringView text)
{
    return trimmedBlanksOf(text);
}

inline QByteArrayView trimmedBlanks(QByteArrayView bytes)
{
    return trimmedBlanksOf(bytes);
}

inline bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

inline bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

template <typename Text>
Text unquotedOf(Text value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back())
        return value.sliced(1, value.size() - 2);
    return value;
}

inline QStringView unquoted(QStringView value)
{
    return unquotedOf(value);
}

inline QByteArrayView unquoted(QByteArrayView value)
{
    return unquotedOf(value);
}

// Values the reader would change (surrounding blanks, a pair of quotes) go inside quotes.
inline bool needsQuotes(QStringView value)
{
    if (value.isEmpty())
        return false;
    const bool blankEdge = isBlank(value.front()) || isBlank(value.back());
    const bool quotedPair = value.size() >= 2 && isQuote(value.front())
            && value.front() == value.back();
    return blankEdge || quotedPair;
}

inline bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// What a trimmed, non-blank line is to the reader.
enum class LineKind { Comment, Section, Key, NoEquals, NoKeyName };

inline LineKind lineKind(QStringView trimmedLine)
{
    if (trimmedLine.front() == u';')
        return LineKind::Comment;
    if (trimmedLine.front() == u'[')
        return LineKind::Section;
    const qsizetype equals = trimmedLine.indexOf(u'=');
    if (equals < 0)
        return LineKind::NoEquals;
    return trimmedBlanks(trimmedLine.first(equals)).isEmpty() ? LineKind::NoKeyName : LineKind::Key;
}

// The section a section line opens, trimmed; a line without ']' names what follows '['.
inline QStringView sectionName(QStringView trimmedLine)
{
    qsizetype close = trimmedLine.indexOf(u']');
    if (close < 0)
        close = trimmedLine.size();
    return trimmedBlanks(trimmedLine.sliced(1, close - 1));
}

inline qsizetype indexOfUnit(QByteArrayView bytes, char unit, qsizetype from)
{
    return bytes.indexOf(unit, from);
}

inline qsizetype indexOfUnit(QStringView text, char unit, qsizetype from)
{
    return text.indexOf(QLatin1Char(unit), from);
}

// Hands each line of text (QStringView or QByteArrayView) to take(start, length, ending), the
// line break (0 none, else its character: '\n', '\r', or 'c' for CRLF) not counted in length.
template <typename Text, typename Take>
void splitLines(Text text, const Take &take)
{
    // The next LF and CR from the line's start on, each searched again only once passed (Qt
    // searches many units at once): -1 where there is none.
    const qsizetype size = text.size();
    qsizetype nextLf = -2;
    qsizetype nextCr = -2;
    const auto nextOf = [&](qsizetype &next, char unit, qsizetype pos) {
        if (next != -1 && next < pos)
            next = indexOfUnit(text, unit, pos);
        return next < 0 ? size : next;
    };
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype end = std::min(nextOf(nextLf, '\n', pos), nextOf(nextCr, '\r', pos));
        char ending = 0;
        qsizetype next = end;
        if (next < size && text[next] == '\r') {
            ending = '\r';
            ++next;
        }
        if (next < size && text[next] == '\n') {
            ending = ending == '\r' ? 'c' : '\n';
            ++next;
        }
        take(pos, end - pos, ending);
        pos = next;
    }
}

// Decodes UTF-16 code unit by code unit, so that unpaired surrogates survive.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian);
void appendUtf16Le(QByteArray &out, QStringView text);
// appendUtf16Le() written at out, which has room for two bytes per code unit; returns the end.
char *writeUtf16Le(char *out, QStringView text);

inline const QByteArrayView Utf16LeMark("\xFF\xFE", 2);
inline const QByteArrayView Utf16BeMark("\xFE\xFF", 2);
inline const QByteArrayView Utf8Mark("\xEF\xBB\xBF", 3);

// Turns the parts of lines into bytes of one encoding: names in the code page (UTF-16LE for
// UNICODE), values and other text in the encoding's form of values.
class LineEncoder
{
public:
    // fourByteUtf8: UTF-8 values write characters outside the Basic Multilingual Plane as one
    // four-byte sequence instead of two three-byte ones.
    LineEncoder(Encoding encoding, const CodePage &codePage, bool fourByteUtf8 = false)
        : m_encoding(encoding), m_codePage(codePage), m_fourByteUtf8(fourByteUtf8)
    {
    }

    Encoding encoding() const { return m_encoding; }
    // next: the character written right after the name (']' or '='), or 0 for none. lossCount
    // (if given) counts the characters the code page lacks, written as '?'.
    void appendName(QByteArray &out, QStringView name, char16_t next, int *lossCount = nullptr) const;
    void appendValue(QByteArray &out, QStringView value, int *lossCount = nullptr) const;
    // The most bytes writeValue() may write for value; -1 for a double-byte code page, whose
    // values only appendValue() writes.
    qsizetype valueRoom(QStringView value) const;
    // appendValue() written at out, which has valueRoom(value) bytes of room; returns the end.
    char *writeValue(char *out, QStringView value) const;
    // Marks and line ends are ASCII, which every code page holds as itself.
    void appendAscii(QByteArray &out, QLatin1StringView text) const;
    // appendAscii() written at out, which has room for two bytes per character; returns the end.
    char *writeAscii(char *out, QLatin1StringView text) const;
    // "key=": what a key line holds before its value.
    void appendKeyStart(QByteArray &out, QStringView key) const;
    // "[name]" and the line break.
    void appendSectionLine(QByteArray &out, QStringView name) const;
    // key=value, the value quoted where the reader would change it.
    void appendKeyLine(QByteArray &out, QStringView key, QStringView value) const;

private:
    Encoding m_encoding;
    const CodePage &m_codePage;
    bool m_fourByteUtf8;
};

} // namespace LineSyntax
