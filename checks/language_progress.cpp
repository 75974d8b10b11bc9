/*
 * Sorts each cell of a language column into counters and sums them per column. A row's reference
 * cell and language cell go to one of the add functions, which raise the counters;
 * languageProgress() does this for one column, progressOfRows() for all columns over a range of
 * rows. The counters are plain sums, so tallies of separate row ranges can be added or subtracted
 * in any order.
 */
#include "language_progress.h"

#include <translation_table.h>

#include <cmath>

namespace {

// The order of the tests matters: absence is ruled out before the text is read. An empty text
// under an empty reference is neither empty nor unchanged, so it counts as translated.
void countReferenceCell(
    LanguageProgress &progress, QStringView reference, CellView text, const CheckSet &checks)
{
    ++progress.referenceKeys;
    if (!text)
        ++progress.missing;
    else if (text->isEmpty() && !reference.isEmpty())
        ++progress.empty;
    else if (isUnchanged(reference, *text, checks))
        ++progress.unchanged;
    else
        ++progress.translated;
}

} // namespace

double LanguageProgress::percentDone() const
{
    if (referenceKeys == 0)
        return 100.0;
    // With 1999 of 2000 keys translated this gives floor(999.5) / 10 = 99.9, where rounding to
    // nearest would show 100. The factor is a double, so the product cannot overflow an int.
    return std::floor(translated * 1000.0 / referenceKeys) / 10.0;
}

void LanguageProgress::addCell(CellView reference, CellView text, const CheckSet &checks)
{
    addCell(ReferenceCell(reference), text, checks);
}

void LanguageProgress::addCell(
    const ReferenceCell &reference, CellView text, const CheckSet &checks)
{
    keys += text.has_value();
    if (reference.text())
        countReferenceCell(*this, *reference.text(), text, checks);
    // Asked even without a reference cell, so that orphans count. A cell can be both translated
    // and failing.
    failing += hasFailingFinding(reference, text, checks);
}

void LanguageProgress::addAcceptedCell(CellView reference, CellView text)
{
    // An absent cell that is accepted adds nothing to keys but still counts as translated, not as
    // missing.
    keys += text.has_value();
    referenceKeys += reference.has_value();
    translated += reference.has_value();
}

void LanguageProgress::addReferenceCell(CellView text)
{
    keys += text.has_value();
    referenceKeys += text.has_value();
    translated += text.has_value();
}

// A new counter has to be added here, in operator-= and in operator==, or sums and comparisons
// would miss it.
LanguageProgress &LanguageProgress::operator+=(const LanguageProgress &other)
{
    keys += other.keys;
    referenceKeys += other.referenceKeys;
    translated += other.translated;
    missing += other.missing;
    empty += other.empty;
    unchanged += other.unchanged;
    failing += other.failing;
    return *this;
}

LanguageProgress &LanguageProgress::operator-=(const LanguageProgress &other)
{
    keys -= other.keys;
    referenceKeys -= other.referenceKeys;
    translated -= other.translated;
    missing -= other.missing;
    empty -= other.empty;
    unchanged -= other.unchanged;
    failing -= other.failing;
    return *this;
}

bool LanguageProgress::operator==(const LanguageProgress &other) const
{
    return keys == other.keys && referenceKeys == other.referenceKeys
        && translated == other.translated && missing == other.missing && empty == other.empty
        && unchanged == other.unchanged && failing == other.failing;
}

LanguageProgress languageProgress(
    const TranslationTable &table, int reference, int language, const CheckSet &checks)
{
    LanguageProgress progress;
    for (int row = 0; row < table.rowCount(); ++row) {
        const CellView text = table.valueView(row, language);
        if (language == reference)
            progress.addReferenceCell(text);
        else
            progress.addCell(table.valueView(row, reference), text, checks);
    }
    return progress;
}

QList<LanguageProgress> progressOfRows(const TranslationTable &table, int reference,
    const QList<CheckSet> &checks, int first, int end, const AcceptedCellTest &accepted)
{
    const int languages = table.languageCount();
    QList<LanguageProgress> progress(languages);
    for (int row = first; row < end; ++row) {
        // Made once per row, outside the language loop, because it keeps the facts of its text
        // after first use.
        const ReferenceCell referenceCell(table.valueView(row, reference));
        for (int language = 0; language < languages; ++language) {
            const CellView text = table.valueView(row, language);
            if (language == reference)
                progress[language].addReferenceCell(text);
            else if (accepted && accepted(row, language, referenceCell.text(), text))
                progress[language].addAcceptedCell(referenceCell.text(), text);
            else
                progress[language].addCell(referenceCell, text, checks.at(language));
        }
    }
    return progress;
}

bool needsWork(CellView reference, CellView text, const CheckSet &checks)
{
    // A tally of this single cell; acceptance is not considered here.
    LanguageProgress progress;
    progress.addCell(reference, text, checks);
    return progress.unfinished() > 0;
}
