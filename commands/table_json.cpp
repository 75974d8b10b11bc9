#include "table_json.h"

#include "load.h"
#include "parallel_in_order.h"
#include "plain_ascii.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>
#include <vector>

namespace {

[[noreturn]] void failShape(const QString &what)
{
    throw Error(QStringLiteral("Not a table of language files: %1").arg(what));
}

QStringList fileNames(const QJsonValue &files)
{
    if (!files.isArray())
        failShape(QStringLiteral("\"files\" must be an array of file names"));
    QStringList names;
    for (const QJsonValue &name : files.toArray()) {
        if (!name.isString())
            failShape(QStringLiteral("\"files\" must be an array of file names"));
        names << name.toString();
    }
    return names;
}

void appendRow(TranslationTable &table, const QJsonValue &rowValue, qsizetype rowNumber)
{
    const QString where = QStringLiteral("row %1: ").arg(rowNumber + 1);
    const QJsonObject row = rowValue.toObject();
    const QJsonValue section = row.value(u"section");
    const QJsonValue key = row.value(u"key");
    const QJsonValue values = row.value(u"values");
    if (!rowValue.isObject() || !section.isString() || !key.isString() || !values.isArray())
        failShape(where + QStringLiteral("needs a text \"section\", a text \"key\" and an array \"values\""));
    const QJsonArray cells = values.toArray();
    if (cells.size() != table.languageCount())
        failShape(where + QStringLiteral("needs one value per file"));
    const int index = table.appendRow(section.toString(), key.toString());
    for (qsizetype language = 0; language < cells.size(); ++language) {
        const QJsonValue cell = cells[language];
        if (!cell.isString() && !cell.isNull())
            failShape(where + QStringLiteral("values must be texts or null"));
        if (cell.isString())
            table.setValue(index, int(language), Cell(cell.toString()));
    }
}

// For each ASCII character: 0 where it stands for itself, 'u' for a \u escape, else the letter
// after the backslash.
struct JsonEscapes
{
    char letter[0x80] {};
    constexpr JsonEscapes()
    {
        for (int c = 0; c < 0x20; ++c)
            letter[c] = 'u';
        letter[int('"')] = '"';
        letter[int('\\')] = '\\';
        letter[int('\n')] = 'n';
        letter[int('\r')] = 'r';
        letter[int('\t')] = 't';
    }
};
constexpr JsonEscapes jsonEscapes;

char *hexEscaped(char *out, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = digits[(unit >> shift) & 0xF];
    return out;
}

// At most six bytes per code unit (a \u escape), and the quotes.
qsizetype jsonRoom(QStringView text)
{
    return 6 * text.size() + 2;
}

// Characters of a string literal that stand for themselves.
qsizetype writePlainJson(char *bytes, const char16_t *units, qsizetype size)
{
    return writePlainAscii<0x20, u'"', u'\\'>(bytes, units, size);
}

// Writes the literal of text at out, in one pass; returns its end. Runs of characters that
// stand for themselves are copied as they are, the rest one by one.
char *writeJsonString(char *bytes, QStringView text)
{
    *bytes++ = '"';
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype plain = writePlainJson(bytes, units + i, size - i);
        i += plain;
        bytes += plain;
        for (; i < size; ++i) {
            const char16_t unit = units[i];
            if (isPlainAscii<0x20, u'"', u'\\'>(unit)) {
                // A single blank or mark between the words of a non-Latin text; runs go above.
                if (i + 1 == size || isPlainAscii<0x20, u'"', u'\\'>(units[i + 1]))
                    break;
                *bytes++ = char(unit);
            } else if (unit < 0x80) {
                const char escape = jsonEscapes.letter[unit];
                if (escape == 'u') {
                    bytes = hexEscaped(bytes, unit);
                } else {
                    *bytes++ = '\\';
                    *bytes++ = escape;
                }
            } else if (unit < 0x800) {
                *bytes++ = char(0xC0 | (unit >> 6));
                *bytes++ = char(0x80 | (unit & 0x3F));
            } else if (!QChar::isSurrogate(unit)) {
                *bytes++ = char(0xE0 | (unit >> 12));
                *bytes++ = char(0x80 | ((unit >> 6) & 0x3F));
                *bytes++ = char(0x80 | (unit & 0x3F));
            } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
                const char32_t value = QChar::surrogateToUcs4(unit, units[++i]);
                *bytes++ = char(0xF0 | (value >> 18));
                *bytes++ = char(0x80 | ((value >> 12) & 0x3F));
                *bytes++ = char(0x80 | ((value >> 6) & 0x3F));
                *bytes++ = char(0x80 | (value & 0x3F));
            } else {
                bytes = hexEscaped(bytes, unit); // unpaired: the escape keeps it
            }
        }
    }
    *bytes++ = '"';
    return bytes;
}

char *writeJsonEscape(char *bytes, uchar byte)
{
    const char escape = jsonEscapes.letter[byte];
    if (escape == 'u')
        return hexEscaped(bytes, byte);
    *bytes++ = '\\';
    *bytes++ = escape;
    return bytes;
}

// Writes the literal of a text kept as well-formed UTF-8 at out and returns its end: its bytes
// as they are, but for the escapes, which are what writeJsonString() writes for its text. Up to
// sixteen bytes beyond the end may be written, within the room jsonRows() takes for a row.
char *writeJsonUtf8(char *bytes, QByteArrayView utf8)
{
    static_assert(TextColumn::ReadAhead >= 15, "copyPlainUtf8 reads a text's last bytes as a block");
    *bytes++ = '"';
    bytes = copyPlainUtf8<0x20, u'"', u'\\'>(bytes, utf8, writeJsonEscape);
    *bytes++ = '"';
    return bytes;
}

// At most six bytes per byte (a \u escape), and the quotes.
qsizetype jsonRoom(QByteArrayView utf8)
{
    return 6 * utf8.size() + 2;
}

template <size_t Size>
char *appendLiteral(char *bytes, const char (&literal)[Size])
{
    std::memcpy(bytes, literal, Size - 1);
    return bytes + Size - 1;
}

// Rows first to last - 1, each as ",\n  {...}" (the very first without the comma). Each row is
// written straight into out, which gets room for the longest form of the row once.
QByteArray jsonRows(const TranslationTable &table, int first, int last)
{
    QByteArray out;
    const int languages = table.languageCount();
    std::vector<bool> utf8(static_cast<size_t>(languages));
    for (int language = 0; language < languages; ++language)
        utf8[size_t(language)] = table.valueStorage(language) == TextStorage::Utf8;
    for (int row = first; row < last; ++row) {
        const RowNames &data = table.row(row);
        qsizetype room = 64 + jsonRoom(data.section) + jsonRoom(data.key);
        for (int language = 0; language < languages; ++language) {
            room += 6
                    + (utf8[size_t(language)]
                               ? jsonRoom(table.valueUtf8View(row, language).value_or(QByteArrayView()))
                               : jsonRoom(table.valueView(row, language).value_or(QStringView())));
        }
        const qsizetype start = out.size();
        out.resize(start + room);
        char *bytes = out.data() + start;
        if (row > 0)
            bytes = appendLiteral(bytes, ",");
        bytes = appendLiteral(bytes, "\n  {\"section\": ");
        bytes = writeJsonString(bytes, data.section);
        bytes = appendLiteral(bytes, ", \"key\": ");
        bytes = writeJsonString(bytes, data.key);
        bytes = appendLiteral(bytes, ", \"values\": [");
        for (int language = 0; language < languages; ++language) {
            if (language > 0)
                bytes = appendLiteral(bytes, ", ");
            if (utf8[size_t(language)]) {
                table.prefetchAfter(row, language);
                if (const std::optional<QByteArrayView> value = table.valueUtf8View(row, language))
                    bytes = writeJsonUtf8(bytes, *value);
                else
                    bytes = appendLiteral(bytes, "null");
            } else if (const std::optional<QStringView> value = table.valueView(row, language)) {
                bytes = writeJsonString(bytes, *value);
            } else {
                bytes = appendLiteral(bytes, "null");
            }
        }
        bytes = appendLiteral(bytes, "]}");
        out.truncate(bytes - out.constData());
    }
    return out;
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + jsonRoom(text));
    out.truncate(writeJsonString(out.data() + start, text) - out.constData());
}

// Rows are written in pieces of this many on worker threads, one piece per thread ahead of the
// sink; a piece of 40 languages is about a hundred kilobytes. Bigger pieces cost memory and
// page faults while they wait (256 rows took a tenth more peak memory of 40 x 25,000) and
// win nothing.
constexpr int RowsPerPiece = 64;

void writeTableJson(const TranslationTable &table, const QStringList &files, const ByteSink &sink)
{
    QByteArray head = "{\"files\": [";
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            head += ", ";
        appendJsonString(head, files[i]);
    }
    head += "], \"rows\": [";
    sink(head);
    const qsizetype pieces = (table.rowCount() + RowsPerPiece - 1) / RowsPerPiece;
    parallelInOrder(
            pieces, OnePerThread,
            [&table](qsizetype piece) {
                const int first = int(piece) * RowsPerPiece;
                return jsonRows(table, first, qMin(first + RowsPerPiece, table.rowCount()));
            },
            [&sink](qsizetype, const QByteArray &rows) { sink(rows); });
    sink(table.rowCount() > 0 ? "\n]}\n" : "]}\n");
}

QStringList readTableJson(QByteArrayView json, TranslationTable &table)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        failShape(QStringLiteral("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        failShape(QStringLiteral("the document must be one object"));
    const QJsonObject root = document.object();
    const QStringList files = fileNames(root.value(u"files"));
    if (files.isEmpty())
        failShape(QStringLiteral("\"files\" names no file"));
    const QJsonValue rows = root.value(u"rows");
    if (!rows.isArray())
        failShape(QStringLiteral("\"rows\" must be an array"));
    setLanguageFields(table, files);
    table.open();
    const QJsonArray rowArray = rows.toArray();
    for (qsizetype row = 0; row < rowArray.size(); ++row)
        appendRow(table, rowArray[row], row);
    return files;
}
