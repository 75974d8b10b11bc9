#include "table_output.h"

#include "cli_support.h"

#include <parallel_in_order.h>
#include <plain_ascii.h>
#include <table_json.h>
#include <translation_table.h>

#include <vector>

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool startsAsFormula(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

// Room for a field: at most three bytes per code unit (a doubled quote is two), the quotes and
// the leading '.
qsizetype csvRoom(QStringView text)
{
    return 3 * text.size() + 3;
}

// Characters written as they are: outside quotes those that need none, inside them all but
// the quote.
template <bool Quoted>
constexpr bool isPlainCsv(char16_t unit)
{
    if constexpr (Quoted)
        return isPlainAscii<0, u'"'>(unit);
    else
        return isPlainAscii<0, u',', u'"', u'\n', u'\r'>(unit);
}

template <bool Quoted>
qsizetype writePlainCsv(char *out, const char16_t *units, qsizetype size)
{
    if constexpr (Quoted)
        return writePlainAscii<0, u'"'>(out, units, size);
    else
        return writePlainAscii<0, u',', u'"', u'\n', u'\r'>(out, units, size);
}

// Writes text at out in UTF-8, as QString::toUtf8() encodes (an unpaired surrogate as '?'), and
// returns its end. Inside quotes a quote is doubled; outside them a character that needs them
// (comma, quote, line break) stops the writing: nullptr. Runs of plain ASCII are copied as they
// are, the rest one by one.
template <bool Quoted>
char *writeCsvText(char *out, QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype plain = writePlainCsv<Quoted>(out, units + i, size - i);
        i += plain;
        out += plain;
        for (; i < size && !isPlainCsv<Quoted>(units[i]); ++i) {
            const char16_t unit = units[i];
            if (unit < 0x80) {
                if (!Quoted)
                    return nullptr;
                *out++ = '"';
                *out++ = '"';
            } else if (unit < 0x800) {
                *out++ = char(0xC0 | (unit >> 6));
                *out++ = char(0x80 | (unit & 0x3F));
            } else if (!QChar::isSurrogate(unit)) {
                *out++ = char(0xE0 | (unit >> 12));
                *out++ = char(0x80 | ((unit >> 6) & 0x3F));
                *out++ = char(0x80 | (unit & 0x3F));
            } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
                const char32_t value = QChar::surrogateToUcs4(unit, units[++i]);
                *out++ = char(0xF0 | (value >> 18));
                *out++ = char(0x80 | ((value >> 12) & 0x3F));
                *out++ = char(0x80 | ((value >> 6) & 0x3F));
                *out++ = char(0x80 | (value & 0x3F));
            } else {
                *out++ = '?';
            }
        }
    }
    return out;
}

// writeCsvText() for a text kept as well-formed UTF-8: its bytes as they are (it holds no
// unpaired surrogate), quotes doubled inside quotes; outside them nullptr where one is needed.
// Up to sixteen bytes beyond the end may be written, within the room csvRows() takes.
template <bool Quoted>
char *writeCsvText(char *out, QByteArrayView utf8)
{
    static_assert(TextColumn::ReadAhead >= 15, "copyPlainUtf8 reads a text's last bytes as a block");
    if constexpr (Quoted) {
        return copyPlainUtf8<0, u'"'>(out, utf8, [](char *at, uchar quote) {
            *at++ = '"';
            *at++ = char(quote);
            return at;
        });
    } else {
        return copyPlainUtf8<0, u',', u'"', u'\n', u'\r'>(out, utf8, [](char *, uchar) -> char * { return nullptr; });
    }
}

bool startsAsFormula(QByteArrayView utf8)
{
    return !utf8.isEmpty() && QByteArrayView("=+-@\t\r").contains(utf8.front());
}

// Writes the field (a QStringView, or a QByteArrayView of UTF-8) at out and returns its end.
// Most fields need no quotes: they are written in one pass, and again in quotes only where a
// character needs them. guarded: a cell a spreadsheet would run as a formula gets a leading '
// (as OWASP advises), so that it shows as text.
template <typename Text>
char *writeCsvField(char *out, Text text, bool guarded)
{
    const bool formula = guarded && startsAsFormula(text);
    if (!formula) {
        if (char *end = writeCsvText<false>(out, text))
            return end;
    }
    *out++ = '"';
    if (formula)
        *out++ = '\'';
    out = writeCsvText<true>(out, text);
    *out++ = '"';
    return out;
}

qsizetype csvRoom(QByteArrayView utf8)
{
    return 2 * utf8.size() + 3;
}

void appendCsvField(QByteArray &out, QStringView text, bool guarded)
{
    const qsizetype start = out.size();
    out.resize(start + csvRoom(text));
    out.truncate(writeCsvField<QStringView>(out.data() + start, text, guarded) - out.constData());
}

// Rows first to last - 1, each ending in CRLF; each row is written straight into out, which
// gets room for its longest form once.
QByteArray csvRows(const TranslationTable &table, int first, int last, bool guarded)
{
    QByteArray out;
    const int languages = table.languageCount();
    std::vector<bool> utf8(static_cast<size_t>(languages));
    for (int language = 0; language < languages; ++language)
        utf8[size_t(language)] = table.valueStorage(language) == TextStorage::Utf8;
    for (int row = first; row < last; ++row) {
        const RowNames &data = table.row(row);
        // 16: what a field's last block may write beyond it.
        qsizetype room = csvRoom(data.section) + csvRoom(data.key) + 3 + 16;
        for (int language = 0; language < languages; ++language) {
            room += 1
                    + (utf8[size_t(language)]
                               ? csvRoom(table.valueUtf8View(row, language).value_or(QByteArrayView()))
                               : csvRoom(table.valueView(row, language).value_or(QStringView())));
        }
        const qsizetype start = out.size();
        out.resize(start + room);
        char *bytes = writeCsvField<QStringView>(out.data() + start, data.section, guarded);
        *bytes++ = ',';
        bytes = writeCsvField<QStringView>(bytes, data.key, guarded);
        for (int language = 0; language < languages; ++language) {
            *bytes++ = ',';
            if (utf8[size_t(language)]) {
                table.prefetchAfter(row, language);
                bytes = writeCsvField<QByteArrayView>(bytes, table.valueUtf8View(row, language).value_or(QByteArrayView()), guarded);
            } else
                bytes = writeCsvField<QStringView>(bytes, table.valueView(row, language).value_or(QStringView()), guarded);
        }
        *bytes++ = '\r';
        *bytes++ = '\n';
        out.truncate(bytes - out.constData());
    }
    return out;
}

} // namespace

void printTableJson(const TranslationTable &table, const QStringList &files)
{
    writeTableJson(table, files, [](const QByteArray &piece) { writeOut(piece); });
}

// Rows are written in pieces of this many on worker threads, one piece per thread ahead of the
// output, as JSON is.
constexpr int CsvRowsPerPiece = 64;

void printTableCsv(const TranslationTable &table, const QStringList &files, CsvCells cells)
{
    const bool guarded = cells == CsvCells::GuardFormulas;
    QByteArray head = "section,key";
    for (const QString &file : files) {
        head += ',';
        appendCsvField(head, file, guarded);
    }
    head += "\r\n";
    writeOut(head);
    const qsizetype pieces = (table.rowCount() + CsvRowsPerPiece - 1) / CsvRowsPerPiece;
    parallelInOrder(
            pieces, OnePerThread,
            [&table, guarded](qsizetype piece) {
                const int first = int(piece) * CsvRowsPerPiece;
                return csvRows(table, first, qMin(first + CsvRowsPerPiece, table.rowCount()), guarded);
            },
            [](qsizetype, const QByteArray &rows) { writeOut(rows); });
}
