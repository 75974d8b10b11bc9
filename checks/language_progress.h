#pragma once

#include "checks.h"

#include <QList>

#include <functional>

class TranslationTable;

// How far one language column is, against the reference column. Every key of the reference
// counts once as translated, missing, empty or unchanged; keys the reference lacks (orphans)
// count in keys and failing only.
struct LanguageProgress
{
    int keys = 0; // cells holding a text, empty ones included: the keys of the file
    int referenceKeys = 0;
    int translated = 0; // a text of its own (for the reference column itself: every key)
    int missing = 0; // absent
    int empty = 0; // an empty text where the reference has one
    int unchanged = 0; // the reference's text, where it holds words (isUnchanged())
    int failing = 0; // cells with a finding of a check other than blank, unchanged and missing

    // translated against referenceKeys, rounded down to a tenth so that 100 means done; 100
    // when the reference has no keys.
    double percentDone() const;
    // Cells left to do: missing, empty, unchanged or failing (a cell counts in one of these at
    // most).
    int unfinished() const { return missing + empty + unchanged + failing; }

    // Counts one cell of a later language column; `reference` is the reference cell of its row.
    void addCell(CellView reference, CellView text, const CheckSet &checks = {});
    void addCell(const ReferenceCell &reference, CellView text, const CheckSet &checks = {});
    // Counts a later-language cell accepted as it is (a project's exception): done, so translated
    // where the reference has the key, and never failing.
    void addAcceptedCell(CellView reference, CellView text);
    // Counts one cell of the reference column itself.
    void addReferenceCell(CellView text);

    LanguageProgress &operator+=(const LanguageProgress &other);
    LanguageProgress &operator-=(const LanguageProgress &other);
    bool operator==(const LanguageProgress &other) const;
    bool operator!=(const LanguageProgress &other) const { return !(*this == other); }
};

LanguageProgress languageProgress(
    const TranslationTable &table, int reference, int language, const CheckSet &checks = {});

// Whether a later-language cell is accepted as it is (LanguageProgress::addAcceptedCell()).
using AcceptedCellTest
    = std::function<bool(int row, int language, CellView reference, CellView text)>;

// The progress of every language over the rows [first, end), one per language: the reference
// column counted as itself, every other one with its own checks (checks[language]) and the
// cells `accepted` accepts (when given) as accepted. The languages of a row are counted
// together, so that the facts of its reference text are found once. The counts of blocks of
// rows add up to the whole table's, so blocks can be counted on threads of their own.
QList<LanguageProgress> progressOfRows(const TranslationTable &table, int reference,
    const QList<CheckSet> &checks, int first, int end, const AcceptedCellTest &accepted = {});

// Whether a later-language cell is left to do, as LanguageProgress counts it: absent where the
// reference has the key, empty or unchanged where the reference holds a text, or failing a
// check other than blank, unchanged and missing (an orphan included).
bool needsWork(CellView reference, CellView text, const CheckSet &checks = {});
