#include "inconsistency.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// Names shown of the other rows; the rest are counted.
constexpr int NamedRows = 3;

// What an inconsistent finding's message says of the other rows: the first few in row order
// (-1 where there are fewer), and how many there are.
struct OtherRows
{
    std::array<int, NamedRows> named { -1, -1, -1 };
    qsizetype count = 0;

    bool operator==(const OtherRows &other) const
    {
        return named == other.named && count == other.count;
    }
};

size_t qHash(const OtherRows &others, size_t seed = 0)
{
    return qHashMulti(seed, others.named[0], others.named[1], others.named[2], others.count);
}

// The rows named are the first few of the others in row order; the rest are counted.
QString otherRowsText(const TranslationTable &table, const OtherRows &others)
{
    QStringList names;
    for (const int row : others.named) {
        if (row >= 0)
            names << QStringLiteral("[%1] %2").arg(table.row(row).section, table.row(row).key);
    }
    QString text = names.join(QStringLiteral(", "));
    if (others.count > NamedRows)
        text += QStringLiteral(" and %1 more").arg(others.count - NamedRows);
    return text;
}

// The rows whose text in the language is not the given one, of `sharing` rows that have it.
OtherRows otherRows(const TranslationTable &table, const QList<int> &rows, int language,
    QStringView text, qsizetype sharing)
{
    OtherRows others;
    others.count = rows.size() - sharing;
    int named = 0;
    for (qsizetype i = 0; i < rows.size() && named < NamedRows; ++i) {
        if (*table.valueView(rows[i], language) != text)
            others.named[named++] = rows[i];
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
    forEachInconsistentTranslation(table, shared, language,
        [&](int row, const Finding &finding) { findings.append({ row, finding }); });
    std::sort(findings.begin(), findings.end(),
        [](const RowFinding &a, const RowFinding &b) { return a.row < b.row; });
    return findings;
}

void forEachInconsistentTranslation(const TranslationTable &table,
    const SharedReferenceTexts &shared, int language,
    const std::function<void(int row, const Finding &finding)> &found)
{
    QList<int> rows; // the translated rows of one reference text, in row order
    QHash<QStringView, QList<int>> rowsOfTranslation;
    QHash<OtherRows, Finding> made;
    for (const QList<int> &group : shared.groups()) {
        rows.clear();
        for (const int row : group) {
            if (isTranslation(table.valueView(row, shared.reference()), table.valueView(row, language)))
                rows.append(row);
        }
        if (rows.size() < 2)
            continue;
        // Rows with the same translation share the other rows, and so the message.
        rowsOfTranslation.clear();
        for (const int row : rows)
            rowsOfTranslation[*table.valueView(row, language)].append(row);
        if (rowsOfTranslation.size() < 2)
            continue;
        // Most translations of a group name the same first rows and count the same others:
        // each message is made once per group.
        made.clear();
        for (auto same = rowsOfTranslation.cbegin(); same != rowsOfTranslation.cend(); ++same) {
            const OtherRows others = otherRows(table, rows, language, same.key(), same->size());
            auto finding = made.find(others);
            if (finding == made.end())
                finding = made.insert(others,
                    Finding { Check::Inconsistent,
                        QStringLiteral("the same reference text is translated differently in %1")
                            .arg(otherRowsText(table, others)) });
            for (const int row : *same)
                found(row, *finding);
        }
    }
}
