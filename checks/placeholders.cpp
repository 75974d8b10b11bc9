#include "placeholders.h"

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

bool charAtIsOneOf(QStringView text, qsizetype pos, QStringView set)
{
    return pos < text.size() && set.contains(text[pos]);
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
    for (const QStringView length : { u"hh", u"ll", u"h", u"l", u"L", u"q", u"j", u"z", u"t" }) {
        if (text.sliced(pos).startsWith(length)) {
            pos += length.size();
            break;
        }
    }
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

} // namespace

QStringList placeholders(QStringView text)
{
    QStringList found;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        const bool doubledBrace
            = (c == u'{' || c == u'}') && pos + 1 < text.size() && text[pos + 1] == c;
        if (doubledBrace) {
            pos += 2;
            continue;
        }
        const qsizetype length = c == u'%' ? percentLength(text, pos)
            : c == u'{'                    ? braceLength(text, pos)
                                           : 0;
        if (length > 0)
            found << text.sliced(pos, length).toString();
        pos += qMax<qsizetype>(length, 1);
    }
    return found;
}
