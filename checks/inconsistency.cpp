#include "inconsistency.h"

#include <QHash>

#include <algorithm>

namespace {

// Names shown of the other rows; the rest are counted.
constexpr int NamedRows = 3;

QString otherRowsText(const TranslationTable &table, const QList<int> &rows)
{
    QStringList names;
    for (qsizetype i = 0; i < rows.size() && i < NamedRows; ++i)
        names << QStringLiteral("[%1] %2").arg(table.row(rows[i]).section, table.row(rows[i]).key);
    QString text = names.join(QStringLiteral(", "));
    if (rows.size() > NamedRows)
        text += QStringLiteral(" and %1 more").arg(rows.size() - NamedRows);
    return text;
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
        for (const int row : rows) {
            const QStringView text = *table.valueView(row, language);
            QList<int> others;
            for (const int other : rows) {
                if (*table.valueView(other, language) != text)
                    others.append(other);
            }
            if (!others.isEmpty())
                findings.append({ row,
                    { Check::Inconsistent,
                        QStringLiteral("the same reference text is translated differently in %1")
                            .arg(otherRowsText(table, others)) } });
        }
    }
    std::sort(findings.begin(), findings.end(),
        [](const RowFinding &a, const RowFinding &b) { return a.row < b.row; });
    return findings;
}
