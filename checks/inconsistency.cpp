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
        // Rows with the same translation share the other rows, and so the message: it is
        // made once for each distinct translation of the group.
        QList<bool> done(rows.size(), false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (done[i])
                continue;
            const QStringView text = *table.valueView(rows[i], language);
            QList<int> same;
            QList<int> others;
            // A row before i that had this text would have taken row i with it.
            for (qsizetype j = 0; j < rows.size(); ++j) {
                if (j < i || *table.valueView(rows[j], language) != text) {
                    others.append(rows[j]);
                } else {
                    done[j] = true;
                    same.append(rows[j]);
                }
            }
            if (others.isEmpty())
                continue;
            const Finding finding { Check::Inconsistent,
                QStringLiteral("the same reference text is translated differently in %1")
                    .arg(otherRowsText(table, others)) };
            for (const int row : same)
                findings.append({ row, finding });
        }
    }
    std::sort(findings.begin(), findings.end(),
        [](const RowFinding &a, const RowFinding &b) { return a.row < b.row; });
    return findings;
}
