#pragma once

#include <QModelIndex>

class QAbstractItemView;
class ReferenceSetting;

enum class SearchDirection { Next, Previous };
// What the search looks for: a cell that needs work (ReferenceSetting::needsWork), or one failing
// a check, as its red mark shows (ReferenceSetting::isFailing).
enum class CellGoal { Unfinished, Failing };

// The nearest cell of `column` that needs work (ReferenceSetting::needsWork), searching the rows
// of `model` after (or before) `row` and wrapping around the end; `row` itself comes last, so it
// is found only when it is the one such cell. Invalid when there is none, or when `column` is not
// a checked language column. `row` may be -1 or rowCount() to start at an end.
QModelIndex findUnfinishedCell(const QAbstractItemModel *model, int row, int column,
    SearchDirection direction, const ReferenceSetting &reference,
    CellGoal goal = CellGoal::Unfinished);

// Ctrl+Enter / Ctrl+Shift+Enter (Ctrl+E / Ctrl+Shift+E for failing cells): commits the open editor of the view, then makes the next (or
// previous) unfinished cell of the current column current and scrolls to it. When committing
// makes a filter hide the row, the search goes on from where the row stood. Returns false, with
// the edit committed, when there is no such cell.
bool moveToUnfinishedCell(QAbstractItemView *view, SearchDirection direction,
    const ReferenceSetting &reference, CellGoal goal = CellGoal::Unfinished);

// Ctrl+B: puts the reference text of the current row into the current cell, through an open
// editor when there is one (so the user can go on typing), else through setData(). Returns false
// when the current cell is not a checked language cell or the row has no reference text.
bool copyReferenceIntoCell(QAbstractItemView *view, const ReferenceSetting &reference);

// Commits and closes the editor open on the view's current index, if any, as Enter would.
void commitCurrentEditor(QAbstractItemView *view);
