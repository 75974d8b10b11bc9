#include "table_json.h"

#include "load.h"
#include "parallel_in_order.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringEncoder>

namespace {

void appendHexEscape(QByteArray &out, char16_t unit)
{
    out += "\\u";
    out += QByteArray::number(unit, 16).rightJustified(4, '0');
}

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

// Rows first to last - 1, each as ",\n  {...}" (the very first without the comma).
QByteArray jsonRows(const TranslationTable &table, int first, int last)
{
    QByteArray out;
    for (int row = first; row < last; ++row) {
        const RowNames &data = table.row(row);
        out += row > 0 ? ",\n  {\"section\": " : "\n  {\"section\": ";
        appendJsonString(out, data.section);
        out += ", \"key\": ";
        appendJsonString(out, data.key);
        out += ", \"values\": [";
        for (int language = 0; language < table.languageCount(); ++language) {
            if (language > 0)
                out += ", ";
            if (const std::optional<QStringView> value = table.valueView(row, language))
                appendJsonString(out, *value);
            else
                out += "null";
        }
        out += "]}";
    }
    return out;
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    qsizetype plainStart = 0;
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Straight into out: no text of its own per value.
    const auto flushPlain = [&](qsizetype end) {
        const QStringView plain = text.sliced(plainStart, end - plainStart);
        const qsizetype start = out.size();
        out.resize(start + utf8.requiredSpace(plain.size()));
        out.truncate(utf8.appendToBuffer(out.data() + start, plain) - out.constData());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit != u'"' && unit != u'\\' && !QChar::isSurrogate(unit))
            continue; // most characters: nothing to escape, nothing to pair
        const bool pairStart = text[i].isHighSurrogate() && i + 1 < text.size()
                && text[i + 1].isLowSurrogate();
        if (pairStart) {
            ++i;
            continue;
        }
        const char *escape = nullptr;
        switch (unit) {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        const bool hex = !escape && (unit < 0x20 || QChar::isSurrogate(unit));
        if (!escape && !hex)
            continue;
        flushPlain(i);
        if (escape)
            out += escape;
        else
            appendHexEscape(out, unit);
        plainStart = i + 1;
    }
    flushPlain(text.size());
    out += '"';
}

// Rows are written in pieces of this many on worker threads, one piece per thread ahead of the
// sink; a piece is about a few hundred kilobytes.
constexpr int RowsPerPiece = 256;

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
