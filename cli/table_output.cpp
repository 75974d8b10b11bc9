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

void appendCsvField(QByteArray &out, QStringView text)
{
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
            || text.contains(u'\r');
    if (!needsQuotes) {
        out += text.toUtf8();
        return;
    }
    out += '"';
    out += text.toString().replace(u'"', QStringLiteral("\"\"")).toUtf8();
    out += '"';
}

} // namespace

void printTableJson(const TranslationTable &table, const QStringList &files)
{
    writeTableJson(table, files, [](const QByteArray &piece) { writeOut(piece); });
}

void printTableCsv(const TranslationTable &table, const QStringList &files)
{
    QByteArray out = "section,key";
    for (const QString &file : files) {
        out += ',';
        appendCsvField(out, file);
    }
    out += "\r\n";
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowNames &data = table.row(row);
        appendCsvField(out, data.section);
        out += ',';
        appendCsvField(out, data.key);
        for (int language = 0; language < table.languageCount(); ++language) {
            out += ',';
            appendCsvField(out, table.valueView(row, language).value_or(QStringView()));
        }
        out += "\r\n";
        flushIfLarge(out);
    }
    writeOut(out);
}
