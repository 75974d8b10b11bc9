/*
 * Turns the bytes of a Hunspell .aff file into the tables that suggestions are made from. The
 * whole text is decoded first, in the encoding its SET line names, then read in one pass, where
 * the first field of a line picks the table it goes to. The defaults for keyboard rows and break
 * entries are settled after the last line, since those lines may stand anywhere. breakCount() then
 * applies the break entries to a word.
 */
#include "typing_error_tables.h"

#include <QStringDecoder>

namespace {

// Hunspell's keyboard rows for a file without a KEY line.
const QString DefaultKeyboard = QStringLiteral("qwertyuiop|asdfghjkl|zxcvbnm");
// Hunspell's BREAK table for a file without one.
const QStringList DefaultBreaks
    = { QStringLiteral("-"), QStringLiteral("^-"), QStringLiteral("-$") };

QByteArray encodingName(const QList<QByteArray> &lines)
{
    // The search works on raw bytes because the encoding is not known yet; the first SET line
    // wins.
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "SET")
            return fields[1];
    }
    return QByteArrayLiteral("ISO8859-1");
}

QString decoded(const QByteArray &aff)
{
    QStringDecoder decode(encodingName(aff.split('\n')).constData());
    if (!decode.isValid())
        return QString::fromLatin1(aff);
    return decode(aff);
}

bool isCount(const QString &field)
{
    bool number = false;
    field.toInt(&number);
    return number;
}

// The members that are not only another member in capitals.
QStringList withoutCapitalVariants(const QStringList &members)
{
    // A capital stays when its small form is not in the group.
    QStringList kept;
    for (const QString &member : members) {
        const QString lower = member.toLower();
        if (lower == member || !members.contains(lower))
            kept << member;
    }
    return kept;
}

} // namespace

QStringList similarLetterMembers(const QString &value)
{
    QStringList found;
    // "s(ss)ß" gives "s", "ss" and "ß". An empty "()" is skipped, and a '(' that is never closed
    // counts as a plain character.
    for (qsizetype i = 0; i < value.size();) {
        qsizetype length = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const qsizetype close = value[i] == u'(' ? value.indexOf(u')', i) : -1;
        if (close > i + 1)
            found << value.mid(i + 1, close - i - 1);
        else if (close < 0)
            found << value.mid(i, length);
        i = close > i ? close + 1 : i + length;
    }
    return found;
}

TypingErrorTables TypingErrorTables::read(const QByteArray &aff)
{
    TypingErrorTables tables;
    QString keyboard = DefaultKeyboard;
    bool hasBreakTable = false;
    const QStringList lines = decoded(aff).split(u'\n');
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() < 2)
            continue;
        const QString &kind = fields[0];
        if (kind == u"TRY") {
            tables.tryLetters = fields[1];
        } else if (kind == u"KEY") {
            keyboard = fields[1];
        } else if (kind == u"REP" && fields.size() >= 3) {
            tables.replacements.append({ fields[1], QString(fields[2]).replace(u'_', u' ') });
        } else if (kind == u"BREAK") {
            // Set by the count line too, so "BREAK 0" leaves the list empty instead of bringing
            // the defaults back.
            hasBreakTable = true;
            if (!isCount(fields[1]))
                tables.breaks << fields[1];
        } else if (kind == u"MAP" && !isCount(fields[1])) {
            const QStringList kept = withoutCapitalVariants(similarLetterMembers(fields[1]));
            if (kept.size() >= 2)
                tables.similarLetters << kept;
        }
    }
    tables.keyboardRows = keyboard.split(u'|', Qt::SkipEmptyParts);
    if (!hasBreakTable)
        tables.breaks = DefaultBreaks;
    return tables;
}

int breakCount(QStringView word, const QStringList &breaks)
{
    // Entries count independently, even at the same hyphen: with the default table "-a-b" gives 3,
    // two for "-" and one for "^-".
    int count = 0;
    for (const QString &entry : breaks) {
        if (entry.size() > 1 && entry.startsWith(u'^'))
            count += word.startsWith(QStringView(entry).mid(1));
        else if (entry.size() > 1 && entry.endsWith(u'$'))
            count += word.endsWith(QStringView(entry).chopped(1));
        else
            count += int(word.count(entry));
    }
    return count;
}
