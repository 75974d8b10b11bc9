#include "placeholders.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipDigits(QStringView text, qsizetype pos)
{
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

// The set a string literal: its characters are compared one by one, without a search.
template <size_t Size>
bool charAtIsOneOf(QStringView text, qsizetype pos, const char16_t (&set)[Size])
{
    if (pos >= text.size())
        return false;
    const char16_t c = text[pos].unicode();
    return std::find(set, set + Size - 1, c) != set + Size - 1;
}

// A '*' or a run of digits.
qsizetype skipCount(QStringView text, qsizetype pos)
{
    return charAtIsOneOf(text, pos, u"*") ? pos + 1 : skipDigits(text, pos);
}

// Length of the printf conversion that text[start] ('%') begins, or 0:
// %[index$ or index:][flags][width][.precision][length]conversion.
qsizetype printfLength(QStringView text, qsizetype start)
{
    qsizetype pos = start + 1;
    const qsizetype indexEnd = skipDigits(text, pos);
    if (indexEnd > pos && charAtIsOneOf(text, indexEnd, u"$:"))
        pos = indexEnd + 1;
    while (charAtIsOneOf(text, pos, u"-+#0"))
        ++pos;
    pos = skipCount(text, pos);
    if (charAtIsOneOf(text, pos, u"."))
        pos = skipCount(text, pos + 1);
    // The length modifiers hh, ll, h, l, L, q, j, z and t.
    if (charAtIsOneOf(text, pos, u"hl") && pos + 1 < text.size() && text[pos + 1] == text[pos])
        pos += 2;
    else if (charAtIsOneOf(text, pos, u"hlLqjzt"))
        ++pos;
    return charAtIsOneOf(text, pos, u"diuxXeEfFgGcsSp") ? pos + 1 - start : 0;
}

qsizetype percentLength(QStringView text, qsizetype start)
{
    if (charAtIsOneOf(text, start + 1, u"%n"))
        return 2;
    if (const qsizetype length = printfLength(text, start))
        return length;
    return charAtIsOneOf(text, start + 1, u"123456789") ? 2 : 0;
}

// Length of the brace placeholder that text[start] ('{') begins, or 0: {number}, {name}, each
// with an optional ":format".
qsizetype braceLength(QStringView text, qsizetype start)
{
    qsizetype pos = start + 1;
    if (pos < text.size() && isDigit(text[pos])) {
        pos = skipDigits(text, pos);
    } else if (pos < text.size() && (text[pos].isLetter() || text[pos] == u'_')) {
        while (pos < text.size() && (text[pos].isLetterOrNumber() || text[pos] == u'_'))
            ++pos;
    } else {
        return 0;
    }
    if (charAtIsOneOf(text, pos, u":")) {
        while (pos < text.size() && text[pos] != u'}' && text[pos] != u'{')
            ++pos;
    }
    return charAtIsOneOf(text, pos, u"}") ? pos + 1 - start : 0;
}

bool isLowercaseAscii(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// Length of the bracketed name that text[start] ('[') begins, or 0: [name] or [name/name...],
// each name a lowercase letter, then lowercase letters, digits, '_', '-' or '.'.
qsizetype bracketLength(QStringView text, qsizetype start)
{
    qsizetype pos = start + 1;
    for (;;) {
        if (pos >= text.size() || !isLowercaseAscii(text[pos]))
            return 0;
        while (pos < text.size()
               && (isLowercaseAscii(text[pos]) || isDigit(text[pos])
                   || charAtIsOneOf(text, pos, u"_-.")))
            ++pos;
        if (!charAtIsOneOf(text, pos, u"/"))
            break;
        ++pos;
    }
    return charAtIsOneOf(text, pos, u"]") ? pos + 1 - start : 0;
}

qsizetype builtInLength(QStringView text, qsizetype pos)
{
    switch (text[pos].unicode()) {
    case u'%':
        return percentLength(text, pos);
    case u'{':
        return braceLength(text, pos);
    case u'[':
        return bracketLength(text, pos);
    default:
        return 0;
    }
}

// Where the project's patterns match, in the order they stand and without overlaps: at each
// place the first pattern that matches there wins.
QList<std::pair<qsizetype, qsizetype>> patternMatches(
        QStringView text, const QList<QRegularExpression> &patterns)
{
    QList<std::pair<qsizetype, qsizetype>> matches; // start, length
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype bestStart = text.size();
        qsizetype bestLength = 0;
        for (const QRegularExpression &pattern : patterns) {
            QRegularExpressionMatchIterator it = pattern.globalMatch(text, pos);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedLength() == 0)
                    continue;
                if (match.capturedStart() < bestStart) {
                    bestStart = match.capturedStart();
                    bestLength = match.capturedLength();
                }
                break;
            }
        }
        if (bestLength == 0)
            break;
        matches.append({ bestStart, bestLength });
        pos = bestStart + bestLength;
    }
    return matches;
}

} // namespace

bool mayHoldPlaceholders(QStringView text)
{
    return text.contains(u'%') || text.contains(u'{') || text.contains(u'[');
}

QStringList placeholders(QStringView text, const QList<QRegularExpression> &patterns)
{
    QStringList found;
    const QList<std::pair<qsizetype, qsizetype>> claimed = patternMatches(text, patterns);
    qsizetype next = 0; // the next of the claimed places
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (next < claimed.size() && claimed[next].first == pos) {
            found << text.sliced(pos, claimed[next].second).toString();
            pos += claimed[next].second;
            ++next;
            continue;
        }
        const PlaceholderStep step = placeholderStep(text, pos);
        // A built-in placeholder does not run into a place a pattern claimed.
        if (step.placeholder && next < claimed.size() && pos + step.length > claimed[next].first) {
            ++pos;
            continue;
        }
        if (step.placeholder)
            found << text.sliced(pos, step.length).toString();
        pos += step.length;
    }
    return found;
}

PlaceholderStep placeholderStep(QStringView text, qsizetype pos)
{
    const QChar c = text[pos];
    if ((c == u'{' || c == u'}') && pos + 1 < text.size() && text[pos + 1] == c)
        return { 2, false };
    if (const qsizetype length = builtInLength(text, pos))
        return { length, true };
    return {};
}
