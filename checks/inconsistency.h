#pragma once

#include "checks.h"

#include <translation_table.h>

#include <QList>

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
