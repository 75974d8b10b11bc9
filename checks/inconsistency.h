#pragma once

#include "checks.h"

#include <translation_table.h>

#include <QList>

#include <array>
#include <functional>

// Whether a cell holds a translation of its reference: both have a text, and the cell's is
// neither empty nor still the reference's.
bool isTranslation(CellView reference, CellView text);

struct RowFinding
{
    int row;
    Finding finding;
};

// The inconsistent findings of one language column, by row: a translation of a reference
// text that other rows of the column translate differently, naming those rows' keys. The
// check needs the whole column, so checkCell() does not make it.
QList<RowFinding> inconsistentTranslations(
    const TranslationTable &table, int reference, int language);

// The rows whose reference text (not empty) another row has too, the only ones that can be
// inconsistent: found once for all the languages checked against that reference.
class SharedReferenceTexts
{
public:
    SharedReferenceTexts(const TranslationTable &table, int reference);

    int reference() const { return m_reference; }
    // The rows of each such text, in row order.
    const QList<QList<int>> &groups() const { return m_groups; }

private:
    int m_reference;
    QList<QList<int>> m_groups;
};

// inconsistentTranslations() against the reference those texts were found in; the table must
// not have changed since.
QList<RowFinding> inconsistentTranslations(
    const TranslationTable &table, const SharedReferenceTexts &shared, int language);
// What an inconsistent finding's message says of the other rows of its group, whose
// translations differ from its own: the first few of them in row order (-1 where there are
// fewer), and how many there are.
struct OtherRows
{
    static constexpr int Named = 3;
    std::array<int, Named> named { -1, -1, -1 };
    qsizetype count = 0;

    bool operator==(const OtherRows &other) const
    {
        return named == other.named && count == other.count;
    }
    bool operator!=(const OtherRows &other) const { return !(*this == other); }
};

// "the same reference text is translated differently in [S] a, [S] b, [S] c and 4 more".
QString inconsistentMessage(const TranslationTable &table, const OtherRows &others);
// How that message begins, before the rows it names ("[S] a", joined by ", "); " and N more"
// follows them where there are more than it names.
inline constexpr char InconsistentMessageStart[]
    = "the same reference text is translated differently in ";

// The rows of the inconsistent findings of a language column handed to found(row, others) one
// by one, group by group rather than in row order; rows with the same translation of a group
// come one after the other.
void forEachInconsistentRow(const TranslationTable &table, const SharedReferenceTexts &shared,
    int language, const std::function<void(int row, const OtherRows &others)> &found);
// The same of the groups [firstGroup, endGroup) of shared.groups() alone, so that the groups can
// be looked at in parts on several threads.
void forEachInconsistentRow(const TranslationTable &table, const SharedReferenceTexts &shared,
    int language, qsizetype firstGroup, qsizetype endGroup,
    const std::function<void(int row, const OtherRows &others)> &found);
// The same findings handed to found(row, finding) one by one, group by group rather than in
// row order and without a list of them. Rows whose message reads the same get the same
// Finding, whose message shares its text.
void forEachInconsistentTranslation(const TranslationTable &table,
    const SharedReferenceTexts &shared, int language,
    const std::function<void(int row, const Finding &finding)> &found);
