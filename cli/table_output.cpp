#include "table_output.h"

#include "cli_support.h"

#include <table_json.h>
#include <translation_table.h>

namespace {

constexpr qsizetype FlushSize = 1 << 20;

void flushIfLarge(QByteArray &out)
{
    if (out.size() >= FlushSize) {
        writeOut(out);
        out.clear();
    }
}

// A spreadsheet runs a cell that begins with one of these as a formula.
bool startsAsFormula(QStringView text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

// guarded: a cell a spreadsheet would run as a formula gets a leading ' (as OWASP advises), so
// that it shows as text.
void appendCsvField(QByteArray &out, QStringView text, bool guarded)
{
    const bool formula = guarded && startsAsFormula(text);
    const bool needsQuotes = formula || text.contains(u',') || text.contains(u'"')
            || text.contains(u'\n') || text.contains(u'\r');
    if (!needsQuotes) {
        out += text.toUtf8();
        return;
    }
    out += formula ? "\"'" : "\"";
    out += text.toString().replace(u'"', QStringLiteral("\"\"")).toUtf8();
    out += '"';
}

} // namespace

void printTableJson(const TranslationTable &table, const QStringList &files)
{
    writeTableJson(table, files, [](const QByteArray &piece) { writeOut(piece); });
}

void printTableCsv(const TranslationTable &table, const QStringList &files, CsvCells cells)
{
    const bool guarded = cells == CsvCells::GuardFormulas;
    QByteArray out = "section,key";
    for (const QString &file : files) {
        out += ',';
        appendCsvField(out, file, guarded);
    }
    out += "\r\n";
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        appendCsvField(out, data.section, guarded);
        out += ',';
        appendCsvField(out, data.key, guarded);
        for (int language = 0; language < table.languageCount(); ++language) {
            out += ',';
            appendCsvField(out, table.valueView(row, language).value_or(QStringView()), guarded);
        }
        out += "\r\n";
        flushIfLarge(out);
    }
    writeOut(out);
}
