#pragma once

#include <QModelIndex>

class EditHistory;
class QAbstractItemView;

// A rectangle of cells in a view's model: rows and columns from top left to bottom right.
struct CellArea
{
    int top = -1, left = -1, bottom = -1, right = -1;
    bool isValid() const { return top >= 0; }
    int rowCount() const { return bottom - top + 1; }
    int columnCount() const { return right - left + 1; }
};

// The rectangle that spans the view's selection; the current cell when nothing is selected.
CellArea selectedArea(const QAbstractItemView *view);

// Rectangular selections of a grid over a table model (model_cells.h): Shift+arrows, Shift+click
// and dragging select a block of cells, which Ctrl+C copies, Ctrl+V pastes into and Delete
// clears. Works through the view's model (over a RecordingProxyModel every cell is recorded);
// with a history, one clearing is one step.
class BlockSelection
{
public:
    // Sets the view up for rectangular selections.
    explicit BlockSelection(QAbstractItemView *view, EditHistory *history = nullptr);

    CellArea area() const { return selectedArea(m_view); }
    // Empties the texts of the language cells in the selection (section and key are left as
    // they are, absent cells stay absent); returns how many cells changed.
    int clearTexts();

private:
    QAbstractItemView *m_view;
    EditHistory *m_history;
};
