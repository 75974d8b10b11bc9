#include "inconsistency.h"

#include <QHash>

#include <algorithm>

namespace {

// Names shown of the other rows; the rest are counted.
constexpr int NamedRows = 3;

// The rows named are the first few of the others in row order; the rest are counted.
QString otherRowsText(const TranslationTable &table, const QList<int> &named, qsizetype count)
{
    QStringList names;
    for (const int row : named)
        names << QStringLiteral("[%1] %2").arg(table.row(row).section, table.row(row).key);
    QString text = names.join(QStringLiteral(", "));
    if (count > NamedRows)
        text += QStringLiteral(" and %1 more").arg(count - NamedRows);
    return text;
}

// The first rows, up to NamedRows, whose text in the language is not the given one.
QList<int> firstOtherRows(
    const TranslationTable &table, const QList<int> &rows, int language, QStringView text)
{
    QList<int> others;
    for (qsizetype i = 0; i < rows.size() && others.size() < NamedRows; ++i) {
        if (*table.valueView(rows[i], language) != text)
            others.append(rows[i]);
    }
    return others;
}

} // namespace

bool isTranslation(CellView reference, CellView text)
{
    return reference && !reference->isEmpty() && text && !text->isEmpty() && *text != *reference;
}

SharedReferenceTexts::SharedReferenceTexts(const TranslationTable &table, int reference)
    : m_reference(reference)
{
    QHash<QStringView, QList<int>> rowsOfText;
    for (int row = 0; row < table.rowCount(); ++row) {
        const CellView source = table.valueView(row, reference);
        if (source && !source->isEmpty())
            rowsOfText[*source].append(row);
    }
    for (QList<int> &rows : rowsOfText) {
        if (rows.size() > 1)
            m_groups.append(std::move(rows));
    }
}

QList<RowFinding> inconsistentTranslations(
    const TranslationTable &table, int reference, int language)
{
    return inconsistentTranslations(table, SharedReferenceTexts(table, reference), language);
}

QList<RowFinding> inconsistentTranslations(
    const TranslationTable &table, const SharedReferenceTexts &shared, int language)
{
    QList<RowFinding> findings;
    QList<int> rows; // the translated rows of one reference text, in row order
    for (const QList<int> &group : shared.groups()) {
        rows.clear();
        for (const int row : group) {
            if (isTranslation(table.valueView(row, shared.reference()), table.valueView(row, language)))
                rows.append(row);
        }
        if (rows.size() < 2)
            continue;
        // Rows with the same translation share the other rows, and so the message: it is
        // made once for each distinct translation of the group.
        QHash<QStringView, QList<int>> rowsOfTranslation;
        for (const int row : rows)
            rowsOfTranslation[*table.valueView(row, language)].append(row);
        if (rowsOfTranslation.size() < 2)
            continue;
        // Where most translations differ, most name the same first rows: the last message
        // made is used again while it fits.
        QList<int> lastNamed;
        qsizetype lastCount = -1;
        Finding finding { Check::Inconsistent, {} };
        for (auto same = rowsOfTranslation.cbegin(); same != rowsOfTranslation.cend(); ++same) {
            QList<int> named = firstOtherRows(table, rows, language, same.key());
            const qsizetype count = rows.size() - same->size();
            if (named != lastNamed || count != lastCount) {
                finding.message
                    = QStringLiteral("the same reference text is translated differently in %1")
                          .arg(otherRowsText(table, named, count));
                lastNamed = std::move(named);
                lastCount = count;
            }
            for (const int row : *same)
                findings.append({ row, finding });
        }
    }
    std::sort(findings.begin(), findings.end(),
        [](const RowFinding &a, const RowFinding &b) { return a.row < b.row; });
    return findings;
}
