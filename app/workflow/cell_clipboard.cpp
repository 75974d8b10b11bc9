/*
 * Copies the selected rectangle to the clipboard and writes a block back into the view's model
 * cell by cell. Both directions start from selectedArea(), so rows and columns are those of the
 * view's model. Pasting from the clipboard decodes the data and also notes whether the grid's own
 * format was present, because that decides what an empty value does to an absent cell.
 */
#include "cell_clipboard.h"

#include "edit_history.h"
#include "model_cells.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QMimeData>


CellClipboard::CellClipboard(QAbstractItemView *view, EditHistory *history)
    : m_view(view)
    , m_history(history)
{ }

CellBlock CellClipboard::selectedBlock() const
{
    const CellArea area = selectedArea(m_view);
    if (!area.isValid())
        return {};
    CellBlock block;
    for (int row = area.top; row <= area.bottom; ++row) {
        QList<Cell> cells;
        for (int column = area.left; column <= area.right; ++column)
            cells.append(modelCell(m_view->model(), row, column));
        block.append(cells);
    }
    return block;
}

void CellClipboard::copy(QClipboard *clipboard) const
{
    const CellBlock block = selectedBlock();
    // Without a selection or a current cell the clipboard keeps what it held.
    if (!block.isEmpty())
        clipboard->setMimeData(mimeDataFromCellBlock(block));
}

CellClipboard::PasteResult CellClipboard::paste(const QClipboard *clipboard)
{
    const QMimeData *data = clipboard->mimeData();
    const std::optional<CellBlock> block = cellBlockFromMimeData(data);
    if (!block)
        return {};
    return paste(*block, data->hasFormat(cellBlockMimeType()));
}

CellClipboard::PasteResult CellClipboard::paste(const CellBlock &block, bool fromGrid)
{
    const CellArea area = selectedArea(m_view);
    if (!area.isValid() || block.isEmpty())
        return {};
    QAbstractItemModel *model = m_view->model();
    // A single value over selected rows 2 to 4 gives 3 rows to fill. A larger block takes only its
    // starting cell from the selection and brings its own size.
    const bool fillsSelection = block.size() == 1 && block.front().size() == 1;
    const int rows = fillsSelection ? area.bottom - area.top + 1 : int(block.size());
    PasteResult result;
    if (m_history)
        m_history->beginMacro(EditHistory::tr("Paste"));
    for (int r = 0; r < rows; ++r) {
        const QList<Cell> &cells = fillsSelection ? block.front() : block.at(r);
        // Counted anew for each row, since the rows of a block from elsewhere may differ in
        // length.
        const int columns = fillsSelection ? area.right - area.left + 1 : int(cells.size());
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(area.top + r, area.left + c);
            // The index is invalid past the last row or column; that cell is dropped and the rest
            // of the block is still pasted.
            if (!index.isValid()) {
                result.clipped = true;
                continue;
            }
            const Cell &value = fillsSelection ? cells.front() : cells.at(c);
            result.cellsChanged += setCell(index, value, fromGrid);
        }
    }
    if (m_history)
        m_history->endMacro();
    return result;
}

bool CellClipboard::setCell(const QModelIndex &index, const Cell &value, bool fromGrid)
{
    const Cell current = modelCell(index);
    Cell wanted = value;
    // Text from outside cannot say "absent", so an empty field over an absent cell is taken to
    // mean absent, and the comparison below then finds nothing to change. Over a cell with text it
    // stays an empty text and clears the cell.
    if (!fromGrid && !current && value && value->isEmpty())
        wanted = std::nullopt;
    if (wanted == current)
        return false;
    return m_view->model()->setData(index, variantFromCell(wanted), Qt::EditRole);
}
