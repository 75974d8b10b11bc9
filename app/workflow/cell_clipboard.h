#pragma once

#include "block_selection.h"
#include "cell_block.h"

#include <QModelIndex>

class EditHistory;
class QAbstractItemView;
class QClipboard;

// Ctrl+C and Ctrl+V of a block of cells in a grid. Rows are the rows the grid shows, so that a
// block copied from a filtered grid holds just the rows in view and a paste fills the rows in
// view. Works through the view's model (over a RecordingProxyModel every cell is recorded); with
// a history, one paste is one step.
class CellClipboard
{
public:
    CellClipboard(QAbstractItemView *view, EditHistory *history = nullptr);

    // The cells of the rectangle that spans the selection (the current cell when nothing is
    // selected), in view order.
    CellBlock selectedBlock() const;
    void copy(QClipboard *clipboard) const;

    struct PasteResult
    {
        int cellsChanged = 0;
        bool clipped = false; // part of the block lay beyond the last row or column
    };
    // Pastes the block with its top left corner at the selection's top left cell (the current
    // cell without a selection); a single value fills every selected cell. An empty field of a
    // text from outside the grid leaves an absent cell absent and empties a cell with text;
    // the grid's own format copies absent and empty exactly.
    PasteResult paste(const CellBlock &block, bool fromGrid);
    PasteResult paste(const QClipboard *clipboard);

private:
    bool setCell(const QModelIndex &index, const Cell &value, bool fromGrid);

    QAbstractItemView *m_view;
    EditHistory *m_history;
};
