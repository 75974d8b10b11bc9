#pragma once

#include "cell_paint.h"
#include "cell_text_cache.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QThread;

// Paints the cells of an area of a view in bands of rows at once, on worker threads and on the
// calling thread (which takes the bands no worker has begun), each band into an image of the
// target's format and device pixel ratio; the images are then drawn where the bands lie. Every
// band is painted as the whole area would be (its background, its cells with paintCell(),
// then the grid's lines), so the pixels are the same as painting the area on one thread.
//
// A font shared between threads lets them take turns throwing out each other's font engines,
// so each worker paints with copies of its own (fontCanBeCopied() tells whether a font can be).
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

    // How many bands an area of this many rows is painted in: a few rows each, and at most a
    // few per thread, so that a thread the machine runs late takes fewer.
    int bandCount(int rows) const;
    // Whether the painting of a worker can take a copy of this font that draws as it does on
    // a painter whose font is `base`.
    static bool fontCanBeCopied(const QFont &font, const QFont &base);

    // Starts painting an area onto the painter, which must paint on a QImage with an integer
    // device pixel ratio (the caller checks: see targetImage()), in this many bands. Each band
    // added is painted by the next worker free; finish() paints those no worker has begun,
    // waits for the others and draws them all; abandon() draws nothing.
    void begin(QPainter *painter, Area area, int bandCount);
    void add(Band band);
    void finish();
    void abandon();
    // The image a painter paints on, or nullptr when it paints on anything else or at a ratio
    // the bands cannot be cut at whole pixels.
    static const QImage *targetImage(QPainter *painter);

private:
    // What a band's painter starts with: the target painter's state.
    struct Start
    {
        QPainter::RenderHints hints;
        Qt::LayoutDirection direction;
        QFont font;
        QPen pen;
        QBrush brush;
        QBrush background;
        QImage::Format format = QImage::Format_Invalid;
        qreal ratio = 1;
    };

    void paintBand(int at, const Area &area, const Band &band, const Start &start,
        CellTextCache &texts, bool ownFonts);

    // The shaped lines a worker thread keeps; each thread's lines use its own font engines.
    CellTextCache &workerTexts();

    QThreadPool m_workers;
    // The paint under way.
    QPainter *m_painter = nullptr;
    Start m_start;
    Area m_area;
    std::vector<Band> m_bands;
    std::unique_ptr<std::atomic<bool>[]> m_taken; // per band: a thread has begun it
    int m_added = 0;
    QSemaphore m_done; // a release per band task ended
    std::vector<QImage> m_images; // one per band, kept from paint to paint
    CellTextCache m_texts; // the calling thread's band keeps its shaped lines
    // Destroyed before the workers, while their threads and font engines are there.
    std::mutex m_workerTextsLock;
    std::unordered_map<const QThread *, std::unique_ptr<CellTextCache>> m_workerTexts;
};
