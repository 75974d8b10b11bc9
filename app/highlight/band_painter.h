#pragma once

#include "cell_paint.h"
#include "cell_text_cache.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <vector>

// Paints the cells of an area of a view in bands of rows at once: the band at the top on the
// calling thread, the others on worker threads, each into an image of the target's format and
// device pixel ratio, which are then drawn where the bands lie. Every band is painted as the
// whole area would be (cells with paintCell(), then the grid's lines with the view's pen), so
// the pixels are the same as painting the area on one thread.
//
// A font shared between threads lets them take turns throwing out each other's font engines,
// so each worker paints with copies of its own (fontsCanBeCopied() tells whether a font can be).
class BandPainter
{
public:
    struct Band
    {
        QRect rect; // in the target's coordinates
        std::vector<CellPaint> cells;
    };

    // What the area shows besides its cells.
    struct Area
    {
        QColor background; // under the cells, where the view's own background stands
        QColor gridColor; // opaque
        // The grid's lines, one pixel wide, in the target's coordinates: filled, which gives
        // the pixels of the table view's solid lines at every whole device pixel ratio, and
        // costs less than stroking them.
        std::vector<QRect> gridLines;
    };

    BandPainter();
    ~BandPainter();

    // How many bands an area of this many rows is painted in: one per thread, at most 8, and
    // at least a few rows each.
    int bandCount(int rows) const;
    // Whether the painting of a worker can take a copy of this font that draws as it does.
    static bool fontCanBeCopied(const QFont &font);

    // Paints the bands onto the painter, which must paint on a QImage with an integer device
    // pixel ratio (the caller checks: see targetImage()).
    void paint(QPainter *painter, const Area &area, const std::vector<Band> &bands);
    // The image a painter paints on, or nullptr when it paints on anything else or at a ratio
    // the bands cannot be cut at whole pixels.
    static const QImage *targetImage(QPainter *painter);

private:
    // What a band's painter starts with: the target painter's state.
    struct Start
    {
        QPainter::RenderHints hints;
        Qt::LayoutDirection direction;
        QPen pen;
        QBrush brush;
        QBrush background;
        QImage::Format format;
        qreal ratio;
    };

    void paintBand(int at, const Area &area, const Band &band, const Start &start,
        CellTextCache &texts, bool ownFonts);

    QThreadPool m_workers;
    std::vector<QImage> m_images; // one per band, kept from paint to paint
    CellTextCache m_texts; // the calling thread's band keeps its shaped lines
};
