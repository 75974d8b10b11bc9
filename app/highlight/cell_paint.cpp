/*
 * Paints one prepared cell from back to front: background, text, selection frame, then the marks.
 */
#include "cell_paint.h"

#include "cell_text_cache.h"

#include <check_marks.h>
#include <history_marks.h>

#include <QPainter>

void paintCell(QPainter *painter, const CellPaint &cell, CellTextCache &texts)
{
    painter->save();
    painter->setClipRect(cell.rect);
    painter->fillRect(cell.rect, cell.background);
    // Setting the font the painter has would resolve it anew, and look up its font engines.
    if (painter->font() != cell.font)
        painter->setFont(cell.font);
    painter->setPen(cell.text);
    texts.draw(painter, cell.rect.adjusted(CellTextMargin, CellTextMargin, 0, 0), cell.shown);
    if (cell.frame.isValid()) {
        painter->setPen(cell.frame);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1. In a cell 100 wide the two outlines span columns 0 to 99 and 1 to 98, a two pixel
        // frame inside the cell.
        painter->drawRect(cell.rect.adjusted(0, 0, -1, -1));
        painter->drawRect(cell.rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
    // Painted after restore(), so the cell's clip, font and pen no longer apply to the marks.
    if (cell.checkMark)
        CheckMarks::paintMark(painter, cell.rect);
    if (cell.historyMark)
        HistoryMarks::paintMark(painter, cell.rect);
}
