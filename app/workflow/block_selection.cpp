/*
 * Turns a view's selection into one rectangle and empties the language cells inside it. The
 * rectangle is worked out from the view at each call and not stored. Clearing writes through the
 * view's own model, between the beginning and end of a macro when a history was given.
 */
#include "block_selection.h"

#include "edit_history.h"
#include "model_cells.h"

#include <QAbstractItemView>

#include <algorithm>

BlockSelection::BlockSelection(QAbstractItemView *view, EditHistory *history)
    : m_view(view)
    , m_history(history)
{
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
}

CellArea selectedArea(const QAbstractItemView *view)
{
    QModelIndexList indexes = view->selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && view->currentIndex().isValid())
        indexes.append(view->currentIndex());
    CellArea area;
    for (const QModelIndex &index : indexes) {
        // The first index sets all four edges. Taking the minimum against the starting value of -1
        // would hold top and left at -1.
        if (!area.isValid()) {
            area = { index.row(), index.column(), index.row(), index.column() };
            continue;
        }
        area.top = std::min(area.top, index.row());
        area.left = std::min(area.left, index.column());
        area.bottom = std::max(area.bottom, index.row());
        area.right = std::max(area.right, index.column());
    }
    return area;
}

int BlockSelection::clearTexts()
{
    const CellArea selected = area();
    if (!selected.isValid())
        return 0;
    QAbstractItemModel *model = m_view->model();
    // A selection that lies wholly left of the language columns makes left greater than right, so
    // the inner loop never runs and the result is 0.
    const int left = std::max(selected.left, int(FirstLanguageColumn));
    int changed = 0;
    if (m_history)
        m_history->beginMacro(EditHistory::tr("Clear cells"));
    for (int row = selected.top; row <= selected.bottom; ++row) {
        for (int column = left; column <= selected.right; ++column) {
            const QModelIndex index = model->index(row, column);
            // Absent and already empty cells are passed over, so they are neither written nor
            // counted.
            const Cell text = modelCell(index);
            if (text && !text->isEmpty())
                changed += model->setData(index, QString(), Qt::EditRole);
        }
    }
    if (m_history)
        m_history->endMacro();
    return changed;
}
