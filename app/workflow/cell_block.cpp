/*
 * Converts blocks of cells to and from clipboard data in two forms: tab-separated text, where
 * absent and empty cells look alike, and a JSON array of row arrays, where null stands for an
 * absent cell. Writing puts both forms on the same data object; reading tries the JSON first and
 * falls back to the text. The text parser moves one position through the input, taking a field and
 * then a separator in turn, until a field reaches the end.
 */
#include "cell_block.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

namespace {

// A quote further inside a field needs no quoting, because the parser gives a quote a meaning only
// at the start of a field: 5" goes out as it is.
bool needsQuotes(const QString &field)
{
    return field.contains(u'\t') || field.contains(u'\n') || field.contains(u'\r')
        || field.startsWith(u'"');
}

QString quotedField(const QString &field)
{
    if (!needsQuotes(field))
        return field;
    QString quoted = field;
    // Doubling comes before the outer quotes are added, so "a" with its quotes becomes """a""".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool isLineBreakAt(QStringView text, qsizetype at)
{
    return at < text.size() && (text[at] == u'\n' || text[at] == u'\r');
}

// After a field: past a tab (same row) or a line break (next row); `rowEnds` tells which.
qsizetype skipSeparator(QStringView text, qsizetype at, bool &rowEnds)
{
    rowEnds = isLineBreakAt(text, at);
    // The two characters of \r\n are passed together; otherwise the \n would end a second, empty
    // row.
    if (at < text.size() && text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
        return at + 2;
    return at + 1;
}

qsizetype plainFieldEnd(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at] != u'\t' && !isLineBreakAt(text, at))
        ++at;
    return at;
}

// A field that begins with a quote at `at`: its text and the position after its closing quote,
// or nullopt when no closing quote follows (the quote is then plain text).
std::optional<std::pair<QString, qsizetype>> quotedFieldAt(QStringView text, qsizetype at)
{
    QString field;
    // For "a""b" the doubled quote yields one quote, and the result is a"b with position 6, just
    // after the closing quote.
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else {
            return std::make_pair(field, i + 1);
        }
    }
    return std::nullopt;
}

} // namespace

QString cellBlockMimeType()
{
    return QStringLiteral("application/x-verbatrix-cells");
}

QString toTabSeparated(const CellBlock &block)
{
    QString text;
    for (const QList<Cell> &row : block) {
        QStringList fields;
        for (const Cell &cell : row)
            fields.append(quotedField(cell.value_or(QString())));
        text += fields.join(u'\t') + u'\n';
    }
    return text;
}

CellBlock fromTabSeparated(QStringView text)
{
    if (text.isEmpty())
        return {};
    // The pair is tested first, since removing only its \n would leave a \r that starts another
    // row. One break at most is dropped: "a\n" is one row, while "a\n\n" keeps a second row with
    // one empty field.
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    CellBlock block;
    QList<Cell> row;
    qsizetype at = 0;
    while (true) {
        qsizetype end = plainFieldEnd(text, at);
        // After a separator at the very end, the position equals the size of the text and the
        // slice is empty, so "a\t" gives two fields.
        QString field = text.sliced(at, end - at).toString();
        if (at < text.size() && text[at] == u'"') {
            if (const auto quoted = quotedFieldAt(text, at)) {
                // The field's end is sought again from behind the closing quote, because tabs and
                // line breaks within the quotes are text. Whatever follows the closing quote up to
                // the separator is kept: "a"b reads as ab.
                end = plainFieldEnd(text, quoted->second);
                field
                    = quoted->first + text.sliced(quoted->second, end - quoted->second).toString();
            }
        }
        row.append(field);
        if (end >= text.size())
            break;
        bool rowEnds = false;
        at = skipSeparator(text, end, rowEnds);
        if (rowEnds)
            block.append(std::exchange(row, {}));
    }
    block.append(row);
    return block;
}

QMimeData *mimeDataFromCellBlock(const CellBlock &block)
{
    QJsonArray rows;
    for (const QList<Cell> &row : block) {
        QJsonArray cells;
        for (const Cell &cell : row)
            cells.append(cell ? QJsonValue(*cell) : QJsonValue(QJsonValue::Null));
        rows.append(cells);
    }
    auto *data = new QMimeData;
    data->setText(toTabSeparated(block));
    data->setData(cellBlockMimeType(), QJsonDocument(rows).toJson(QJsonDocument::Compact));
    return data;
}

// An empty text gives an empty block, not nullopt, so callers have to check for both.
std::optional<CellBlock> cellBlockFromMimeData(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    if (data->hasFormat(cellBlockMimeType())) {
        const QJsonDocument document = QJsonDocument::fromJson(data->data(cellBlockMimeType()));
        // Data in the grid's own format that does not parse as an array falls through to the text
        // below.
        if (document.isArray()) {
            CellBlock block;
            for (const QJsonValue &row : document.array()) {
                QList<Cell> cells;
                for (const QJsonValue &cell : row.toArray())
                    cells.append(cell.isString() ? Cell(cell.toString()) : Cell());
                block.append(cells);
            }
            return block;
        }
    }
    if (data->hasText())
        return fromTabSeparated(data->text());
    return std::nullopt;
}
