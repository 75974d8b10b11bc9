#pragma once

#include "checks.h"

#include <translation_table.h>

#include <QList>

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
// The same findings handed to found(row, finding) one by one, group by group rather than in
// row order and without a list of them. Rows whose message reads the same get the same
// Finding, whose message shares its text.
void forEachInconsistentTranslation(const TranslationTable &table,
    const SharedReferenceTexts &shared, int language,
    const std::function<void(int row, const Finding &finding)> &found);
