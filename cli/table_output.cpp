#include "table_output.h"

#include "cli_support.h"

#include <parallel_in_order.h>
#include <table_json.h>
#include <translation_table.h>

#include <QStringEncoder>


namespace {

// A spreadsheet runs a cell that begins with one of these as a formula.
bool startsAsFormula(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

struct CsvCellFacts
{
    bool needsQuotes = false;
    bool surrogates = false;
};

CsvCellFacts csvCellFacts(QStringView text)
{
    CsvCellFacts facts;
    for (const QChar c : text) {
        facts.needsQuotes = facts.needsQuotes || c == u',' || c == u'"' || c == u'\n' || c == u'\r';
        facts.surrogates = facts.surrogates || c.isSurrogate();
    }
    return facts;
}

// Appends text as UTF-8, straight into out. A text with surrogates goes through toUtf8(),
// which writes an unpaired one as '?' (the encoder would write U+FFFD).
void appendUtf8(QByteArray &out, QStringView text, bool surrogates)
{
    if (surrogates) {
        out += text.toUtf8();
        return;
    }
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + utf8.requiredSpace(text.size()));
    out.truncate(utf8.appendToBuffer(out.data() + start, text) - out.constData());
}

// guarded: a cell a spreadsheet would run as a formula gets a leading ' (as OWASP advises), so
// that it shows as text.
void appendCsvField(QByteArray &out, QStringView text, bool guarded)
{
    const bool formula = guarded && startsAsFormula(text);
    const CsvCellFacts facts = csvCellFacts(text);
    if (!formula && !facts.needsQuotes) {
        appendUtf8(out, text, facts.surrogates);
        return;
    }
    out += formula ? "\"'" : "\"";
    for (qsizetype quote; (quote = text.indexOf(u'"')) >= 0; text = text.sliced(quote + 1)) {
        appendUtf8(out, text.first(quote), facts.surrogates);
        out += "\"\"";
    }
    appendUtf8(out, text, facts.surrogates);
    out += '"';
}

// Rows first to last - 1, each ending in CRLF.
QByteArray csvRows(const TranslationTable &table, int first, int last, bool guarded)
{
    QByteArray out;
    for (int row = first; row < last; ++row) {
        const RowNames &data = table.row(row);
        appendCsvField(out, data.section, guarded);
        out += ',';
        appendCsvField(out, data.key, guarded);
        for (int language = 0; language < table.languageCount(); ++language) {
            out += ',';
            appendCsvField(out, table.valueView(row, language).value_or(QStringView()), guarded);
        }
        out += "\r\n";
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
constexpr int CsvRowsPerPiece = 256;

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
