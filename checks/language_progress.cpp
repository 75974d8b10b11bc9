#include "language_progress.h"

#include <translation_table.h>

#include <cmath>

namespace {

bool countsAsFailing(const QList<Finding> &findings)
{
    for (const Finding &finding : findings) {
        if (finding.check != Check::Blank && finding.check != Check::Unchanged
            && finding.check != Check::Missing)
            return true;
    }
    return false;
}

void countReferenceCell(LanguageProgress &progress, const QString &reference, const Cell &text)
{
    ++progress.referenceKeys;
    if (!text)
        ++progress.missing;
    else if (text->isEmpty() && !reference.isEmpty())
        ++progress.empty;
    else if (*text == reference && !reference.isEmpty())
        ++progress.unchanged;
    else
        ++progress.translated;
}

} // namespace

double LanguageProgress::percentDone() const
{
    if (referenceKeys == 0)
        return 100.0;
    return std::floor(translated * 1000.0 / referenceKeys) / 10.0;
}

LanguageProgress languageProgress(
    const TranslationTable &table, int reference, int language, const CheckSet &checks)
{
    LanguageProgress progress;
    for (int row = 0; row < table.rowCount(); ++row) {
        const Cell &referenceCell = table.row(row).values.at(reference);
        const Cell &text = table.row(row).values.at(language);
        progress.keys += text.has_value();
        if (language == reference) {
            progress.referenceKeys += text.has_value();
            progress.translated += text.has_value();
            continue;
        }
        if (referenceCell)
            countReferenceCell(progress, *referenceCell, text);
        progress.failing += countsAsFailing(checkCell(referenceCell, text, checks));
    }
    return progress;
}
