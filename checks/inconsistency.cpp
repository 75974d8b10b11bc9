#include "inconsistency.h"

#include <QAnyStringView>
#include <QHash>
#include <QUtf8StringView>

#include <algorithm>
#include <array>
#include <vector>

// Found by QHash through the type's namespace.
static size_t qHash(const OtherRows &others, size_t seed = 0)
{
    return qHashMulti(seed, others.named[0], others.named[1], others.named[2], others.count);
}

namespace {

// The translated rows of one reference text in row order, each with its translation: the
// rows of a group lie scattered over the table, so each cell is looked up once. Text is a view
// of the translation as its column keeps it: UTF-16, or UTF-8 (TextStorage::Utf8), whose bytes
// are equal exactly where the texts are.
template <typename Text>
struct TranslatedRows
{
    QList<int> rows;
    std::vector<Text> texts;

    qsizetype size() const { return rows.size(); }
    void clear()
    {
        rows.clear();
        texts.clear();
    }
};

// The rows whose translation is not the given one, of `sharing` rows that have it.
template <typename Text>
OtherRows otherRows(const TranslatedRows<Text> &translated, Text text, qsizetype sharing)
{
    OtherRows others;
    others.count = translated.size() - sharing;
    int named = 0;
    for (qsizetype i = 0; i < translated.size() && named < OtherRows::Named; ++i) {
        if (translated.texts[size_t(i)] != text)
            others.named[named++] = translated.rows[i];
    }
    return others;
}

} // namespace

// The rows named are the first few of the others in row order; the rest are counted. Most of
// these messages are made for one finding each, so they are put together directly.
QString inconsistentMessage(const TranslationTable &table, const OtherRows &others)
{
    QString text = QLatin1String(InconsistentMessageStart);
    for (const int row : others.named) {
        if (row < 0)
            break;
        if (row != others.named.front())
            text += QLatin1String(", ");
        text += u'[';
        text += table.row(row).section;
        text += QLatin1String("] ");
        text += table.row(row).key;
    }
    if (others.count > OtherRows::Named) {
        text += QLatin1String(" and ");
        text += QString::number(others.count - OtherRows::Named);
        text += QLatin1String(" more");
    }
    return text;
}

bool isTranslation(CellView reference, CellView text)
{
    return reference && !reference->isEmpty() && text && !text->isEmpty() && *text != *reference;
}

SharedReferenceTexts::SharedReferenceTexts(const TranslationTable &table, int reference)
    : m_reference(reference)
{
    // Most texts are one row's: the rows of a text are chained from its first row, and a list
    // is made only for a text that more rows have.
    const int rowCount = table.rowCount();
    QHash<QStringView, int> firstRows; // row + 1
    firstRows.reserve(rowCount);
    std::vector<int> nextRow(size_t(rowCount), -1); // the next row of the same text
    std::vector<int> lastRow(size_t(rowCount), -1); // of a first row: its text's last row so far
    std::vector<int> rowsOfText(size_t(rowCount), 0); // of a first row: its text's rows
    for (int row = 0; row < rowCount; ++row) {
        const CellView source = table.valueView(row, reference);
        if (!source || source->isEmpty())
            continue;
        int &firstPlusOne = firstRows[*source];
        if (firstPlusOne == 0)
            firstPlusOne = row + 1;
        const int first = firstPlusOne - 1;
        if (first != row)
            nextRow[size_t(lastRow[size_t(first)])] = row;
        lastRow[size_t(first)] = row;
        ++rowsOfText[size_t(first)];
    }
    for (const int firstPlusOne : std::as_const(firstRows)) {
        const int first = firstPlusOne - 1;
        if (rowsOfText[size_t(first)] < 2)
            continue;
        QList<int> rows;
        rows.reserve(rowsOfText[size_t(first)]);
        for (int row = first; row >= 0; row = nextRow[size_t(row)])
            rows.append(row);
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
    // Most translations of a group name the same first rows and count the same others: each
    // message is made once.
    QHash<OtherRows, Finding> made;
    forEachInconsistentRow(table, shared, language, [&](int row, const OtherRows &others) {
        auto finding = made.find(others);
        if (finding == made.end())
            finding = made.insert(
                others, Finding { Check::Inconsistent, inconsistentMessage(table, others) });
        found(row, *finding);
    });
}

namespace {

// Groups of at most this many translated rows are split by their translations by comparing
// them with each other, without a hash table: most groups are a few rows.
constexpr qsizetype FewRows = 16;

// Hands the rows of each distinct translation of `translated` to found(text, rowsWithIt).
template <typename Text, typename Found>
void forEachTranslation(const TranslatedRows<Text> &translated,
    QHash<Text, QList<int>> &rowsOfTranslation, QList<int> &same, const Found &found)
{
    const QList<int> &rows = translated.rows;
    const std::vector<Text> &texts = translated.texts;
    if (rows.size() > FewRows) {
        rowsOfTranslation.clear();
        for (qsizetype i = 0; i < rows.size(); ++i)
            rowsOfTranslation[texts[size_t(i)]].append(rows[i]);
        for (auto rowsWithIt = rowsOfTranslation.cbegin(); rowsWithIt != rowsOfTranslation.cend();
             ++rowsWithIt)
            found(rowsWithIt.key(), *rowsWithIt);
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Text text = texts[size_t(i)];
        // A translation is handed over at the first row that has it.
        if (std::find(texts.begin(), texts.begin() + i, text) != texts.begin() + i)
            continue;
        same.clear();
        for (qsizetype j = i; j < rows.size(); ++j) {
            if (texts[size_t(j)] == text)
                same.append(rows[j]);
        }
        found(text, same);
    }
}

// The language's texts as its column keeps them, read without a copy.
std::optional<QStringView> translationView(const TranslationTable &table, int row, int language, QStringView)
{
    return table.valueView(row, language);
}
std::optional<QByteArrayView> translationView(const TranslationTable &table, int row, int language, QByteArrayView)
{
    return table.valueUtf8View(row, language);
}

bool isTranslationOf(CellView reference, CellView text)
{
    return isTranslation(reference, text);
}
bool isTranslationOf(CellView reference, std::optional<QByteArrayView> utf8)
{
    return reference && !reference->isEmpty() && utf8 && !utf8->isEmpty()
        && !QAnyStringView::equal(*reference, QUtf8StringView(*utf8));
}

template <typename Text>
void forEachInconsistentRowOf(const TranslationTable &table, const SharedReferenceTexts &shared,
    int language, qsizetype firstGroup, qsizetype endGroup,
    const std::function<void(int row, const OtherRows &others)> &found)
{
    TranslatedRows<Text> translated;
    QHash<Text, QList<int>> rowsOfTranslation;
    QList<int> same;
    for (qsizetype index = firstGroup; index < endGroup; ++index) {
        const QList<int> &group = shared.groups()[index];
        // The rows of a group share their reference text: it is looked up once.
        const CellView reference = table.valueView(group.front(), shared.reference());
        translated.clear();
        for (const int row : group) {
            const std::optional<Text> text = translationView(table, row, language, Text());
            if (isTranslationOf(reference, text)) {
                translated.rows.append(row);
                translated.texts.push_back(*text);
            }
        }
        if (translated.size() < 2)
            continue;
        // Rows with the same translation share the other rows, and so the message; where all
        // rows have the same one, none is inconsistent.
        forEachTranslation(translated, rowsOfTranslation, same,
            [&](Text text, const QList<int> &rowsWithIt) {
                if (rowsWithIt.size() == translated.size())
                    return;
                const OtherRows others = otherRows(translated, text, rowsWithIt.size());
                for (const int row : rowsWithIt)
                    found(row, others);
            });
    }
}

} // namespace

void forEachInconsistentRow(const TranslationTable &table, const SharedReferenceTexts &shared,
    int language, const std::function<void(int row, const OtherRows &others)> &found)
{
    forEachInconsistentRow(table, shared, language, 0, shared.groups().size(), found);
}

void forEachInconsistentRow(const TranslationTable &table, const SharedReferenceTexts &shared,
    int language, qsizetype firstGroup, qsizetype endGroup,
    const std::function<void(int row, const OtherRows &others)> &found)
{
    // A column kept as UTF-8 is compared as it is, not decoded.
    if (table.valueStorage(language) == TextStorage::Utf8)
        forEachInconsistentRowOf<QByteArrayView>(table, shared, language, firstGroup, endGroup, found);
    else
        forEachInconsistentRowOf<QStringView>(table, shared, language, firstGroup, endGroup, found);
}
