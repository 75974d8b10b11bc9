#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class CellTextCache;
class QPainter;

// Everything the grid's delegate paints of one cell, worked out from the model on the window's
// thread. Painting it reads no model and no widget, so it may run on any thread that owns the
// painter (fonts shared with the window's thread excepted, see BandPainter).
struct CellPaint
{
    QRect rect;
    QColor background;
    QColor text;
    QFont font;
    QString shown; // the part of the text that covers the cell
    QColor frame; // the selection frame of a coloured selected cell; invalid for none
    bool checkMark = false;
    bool historyMark = false;
};

// Pixels between the cell's edges and its text.
inline constexpr int CellTextMargin = 2;

// The cell's background, its text 2 pixels in from the left and below the top, clipped to the
// cell, the frame and the corner marks.
void paintCell(QPainter *painter, const CellPaint &cell, CellTextCache &texts);
