#include "typing_error_affixes.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>

namespace {

// The encoding named by the file's SET line, Hunspell's default when there is none.
QByteArray encodingName(const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "SET")
            return fields[1];
    }
    return QByteArrayLiteral("ISO8859-1");
}

bool isKeyLine(const QByteArray &line, const char *key)
{
    const qsizetype length = qstrlen(key);
    return line.startsWith(key) && line.size() > length
        && (line[length] == ' ' || line[length] == '\t');
}

bool isMapLine(const QByteArray &line)
{
    return isKeyLine(line, "MAP");
}

// The value of a "KEY value" line; empty for a line of the key alone.
QByteArray value(const QByteArray &line)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    return fields.size() >= 2 ? fields[1] : QByteArray();
}

bool isCount(const QByteArray &value)
{
    bool number = false;
    value.toInt(&number);
    return number;
}

// A MAP value's members: single characters, and strings in parentheses ("(ss)").
QStringList members(const QString &text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype close = text[i] == u'(' ? text.indexOf(u')', i) : -1;
        if (close > i)
            length = close + 1 - i;
        found << text.mid(i, length);
        i += length;
    }
    return found;
}

// The members that are not only another member in capitals.
QStringList withoutCapitalVariants(const QStringList &members)
{
    QStringList kept;
    for (const QString &member : members) {
        const QString lower = member.toLower();
        if (lower == member || !members.contains(lower))
            kept << member;
    }
    return kept;
}

// Decodes and encodes the values of the file's lines; invalid when the encoding is unknown
// here or a value is not in it.
class Values
{
public:
    explicit Values(const QByteArray &encoding)
        : m_decode(encoding.constData())
        , m_encode(encoding.constData())
    { }

    bool isValid() const
    {
        return m_decode.isValid() && m_encode.isValid() && !m_decode.hasError()
            && !m_encode.hasError();
    }
    QString decoded(const QByteArray &bytes) { return m_decode(bytes); }
    QByteArray encoded(const QString &text) { return m_encode(text); }

private:
    QStringDecoder m_decode;
    QStringEncoder m_encode;
};

// The MAP block without the capital variants, as the lines that replace the file's MAP lines.
QList<QByteArray> reducedMap(const QList<QByteArray> &lines, Values &values)
{
    QList<QByteArray> entries;
    for (const QByteArray &line : lines) {
        if (!isMapLine(line) || isCount(value(line)))
            continue;
        const QStringList kept = withoutCapitalVariants(members(values.decoded(value(line))));
        if (kept.size() >= 2)
            entries << QByteArrayLiteral("MAP ") + values.encoded(kept.join(QString()));
    }
    if (!entries.isEmpty())
        entries.prepend(QByteArrayLiteral("MAP ") + QByteArray::number(entries.size()));
    return entries;
}

void replaceMap(QList<QByteArray> &lines, const QList<QByteArray> &map)
{
    const auto first = std::find_if(lines.begin(), lines.end(), isMapLine);
    if (first == lines.end())
        return;
    const qsizetype at = first - lines.begin();
    lines.removeIf(isMapLine);
    for (qsizetype i = 0; i < map.size(); ++i)
        lines.insert(at + i, map[i]);
}

} // namespace

QByteArray typingErrorAffixes(const QByteArray &aff)
{
    const QList<QByteArray> original = aff.split('\n');
    QList<QByteArray> lines = original;
    Values values(encodingName(lines));
    if (values.isValid()) {
        replaceMap(lines, reducedMap(lines, values));
    }
    // A value not in the file's encoding: its lines are better kept as they were.
    if (!values.isValid())
        lines = original;
    // A later MAXNGRAMSUGS overrides one the file may have; the line is ASCII, which every
    // dictionary encoding keeps as it is.
    lines << QByteArrayLiteral("MAXNGRAMSUGS 0") << QByteArray();
    return lines.join('\n');
}
