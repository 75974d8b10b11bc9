#include "unsuggested_words.h"

#include <QByteArrayList>
#include <QStringDecoder>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

enum class FlagFormat { Byte, Long, Number, Utf8 };

// What the .aff says of flags.
struct AffFlags
{
    QByteArray encoding = QByteArrayLiteral("ISO8859-1"); // of the SET line
    FlagFormat format = FlagFormat::Byte;
    QByteArray noSuggest; // empty: the dictionary has no such flag
    QByteArrayList aliases; // the flags of the AF lines, alias 1 first
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The fields of a line, split at blanks.
QByteArrayList fieldsOf(QByteArrayView line)
{
    QByteArrayList fields;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        if (at > start)
            fields << line.sliced(start, at - start).toByteArray();
    }
    return fields;
}

QByteArrayView withoutCarriageReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// The lines of a text, without their line ends; views into it.
QList<QByteArrayView> linesOf(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        lines << withoutCarriageReturn(text.sliced(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string_view viewOf(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Each flag of a field of flags, by the format.
QByteArrayList flagsOf(QByteArrayView field, FlagFormat format)
{
    QByteArrayList flags;
    switch (format) {
    case FlagFormat::Byte:
        for (const char c : field)
            flags << QByteArray(1, c);
        break;
    case FlagFormat::Long:
        for (qsizetype at = 0; at < field.size(); at += 2)
            flags << field.sliced(at, std::min<qsizetype>(2, field.size() - at)).toByteArray();
        break;
    case FlagFormat::Number:
        for (const QByteArray &number : field.toByteArray().split(','))
            flags << QByteArray::number(number.trimmed().toInt());
        break;
    case FlagFormat::Utf8:
        // A flag is a character: a lead byte and the continuation bytes after it.
        for (const char c : field) {
            if ((uchar(c) & 0xC0) != 0x80 || flags.isEmpty())
                flags << QByteArray();
            flags.back() += c;
        }
        break;
    }
    return flags;
}

// Whether a field of flags holds the flag, without splitting it into flags: a whole UTF-8
// character found in UTF-8 text is one of its characters.
bool containsFlag(QByteArrayView field, FlagFormat format, QByteArrayView flag)
{
    switch (format) {
    case FlagFormat::Byte:
    case FlagFormat::Utf8:
        return field.contains(flag);
    case FlagFormat::Long:
        for (qsizetype at = 0; at < field.size(); at += 2) {
            if (field.sliced(at, std::min<qsizetype>(2, field.size() - at)) == flag)
                return true;
        }
        return false;
    case FlagFormat::Number:
        return flagsOf(field, format).contains(flag);
    }
    return false;
}

AffFlags affFlags(const QByteArray &aff)
{
    AffFlags read;
    QByteArray noSuggest;
    bool aliasCount = true; // the first AF line gives their count
    for (const QByteArrayView line : linesOf(aff)) {
        const QByteArrayList fields = fieldsOf(line);
        if (fields.size() < 2)
            continue;
        if (fields[0] == "FLAG") {
            if (fields[1] == "long")
                read.format = FlagFormat::Long;
            else if (fields[1] == "num")
                read.format = FlagFormat::Number;
            else if (fields[1] == "UTF-8")
                read.format = FlagFormat::Utf8;
        } else if (fields[0] == "SET") {
            read.encoding = fields[1];
        } else if (fields[0] == "NOSUGGEST") {
            noSuggest = fields[1];
        } else if (fields[0] == "AF") {
            if (!std::exchange(aliasCount, false))
                read.aliases << fields[1];
        }
    }
    // The FLAG line may come after the NOSUGGEST line.
    const QByteArrayList flags = flagsOf(noSuggest, read.format);
    if (!flags.isEmpty())
        read.noSuggest = flags.front();
    return read;
}

// An entry of the word list: "word/flags", then morphological fields after a blank; a '/'
// after a backslash belongs to the word.
struct Entry
{
    QByteArrayView word;
    QByteArrayView flags;
};

Entry entryOf(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && !isBlank(line[end])
           && !(line[end] == '/' && end > 0 && line[end - 1] != '\\'))
        ++end;
    Entry entry { line.first(end), {} };
    if (end < line.size() && line[end] == '/') {
        qsizetype flagsEnd = end + 1;
        while (flagsEnd < line.size() && !isBlank(line[flagsEnd]))
            ++flagsEnd;
        entry.flags = line.sliced(end + 1, flagsEnd - end - 1);
    }
    return entry;
}

bool carries(const AffFlags &aff, QByteArrayView flags)
{
    if (flags.isEmpty())
        return false;
    if (!aff.aliases.isEmpty()) {
        bool number = false;
        const int alias = flags.toInt(&number);
        if (!number || alias < 1 || alias > aff.aliases.size())
            return false;
        flags = aff.aliases[alias - 1];
    }
    return containsFlag(flags, aff.format, aff.noSuggest);
}

} // namespace

UnsuggestedWords UnsuggestedWords::read(const QByteArray &aff, const QByteArray &dic)
{
    const AffFlags flags = affFlags(aff);
    if (flags.noSuggest.isEmpty())
        return {};
    const QList<QByteArrayView> lines = linesOf(dic);
    // The first line is the count of entries.
    QByteArrayList flagged;
    std::unordered_set<std::string_view> flaggedWords;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Entry entry = entryOf(lines[i]);
        if (!entry.word.isEmpty() && carries(flags, entry.flags)) {
            flagged << lines[i].toByteArray();
            flaggedWords.insert(viewOf(entry.word));
        }
    }
    UnsuggestedWords words;
    if (flagged.isEmpty())
        return words;
    words.entries = QByteArray::number(flagged.size()) + '\n' + flagged.join('\n') + '\n';
    QStringDecoder decode(flags.encoding.constData());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Entry entry = entryOf(lines[i]);
        if (flaggedWords.count(viewOf(entry.word)) > 0 && !carries(flags, entry.flags)) {
            words.alsoUnmarked.insert(decode.isValid() ? QString(decode(entry.word))
                                                       : QString::fromLatin1(entry.word));
        }
    }
    return words;
}
