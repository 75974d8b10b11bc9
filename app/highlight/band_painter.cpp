#include "band_painter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int MaxThreads = 8;
constexpr int BandsPerThread = 2;
constexpr int MinRowsPerBand = 3;
// A worker paints a share of each screen, not always the same rows: its lines are kept for the
// screen painted again (the find bar's keys), in a share of the calling thread's room.
constexpr int WorkerTextCapacity = CellTextCache::DefaultCapacity / 4;

// The font a painter that starts with `base` paints in after setFont(font), as a copy that
// shares nothing with either: changing a setting and changing it back detaches it. Every
// setting is marked as set, so that a painter of another device takes none of its own.
QFont ownCopy(const QFont &font, const QFont &base)
{
    QFont copy = font.resolve(base);
    const QFont::StyleStrategy strategy = copy.styleStrategy();
    copy.setStyleStrategy(QFont::StyleStrategy(strategy ^ QFont::NoSubpixelAntialias));
    copy.setStyleStrategy(strategy);
    copy.setResolveMask(QFont::AllPropertiesResolved);
    return copy;
}

// A font of the worker's own for each font the cells share with the window's thread: one
// painter font for all the band's cells, with its font engines looked up once.
class OwnFonts
{
public:
    explicit OwnFonts(const QFont &base)
        : m_base(base)
    { }

    const QFont &of(const QFont &shared)
    {
        for (const auto &[original, own] : m_fonts) {
            if (original == shared)
                return own;
        }
        m_fonts.emplace_back(shared, ownCopy(shared, m_base));
        return m_fonts.back().second;
    }

private:
    QFont m_base;
    std::vector<std::pair<QFont, QFont>> m_fonts;
};

} // namespace

BandPainter::BandPainter()
{
    m_workers.setMaxThreadCount(std::max(1, std::min(QThread::idealThreadCount(), MaxThreads) - 1));
    // Threads kept, with their font engines and glyph caches, from one paint to the next.
    m_workers.setExpiryTimeout(-1);
}

BandPainter::~BandPainter() = default;

int BandPainter::bandCount(int rows) const
{
    const int threads = m_workers.maxThreadCount() + 1;
    return std::clamp(rows / MinRowsPerBand, 1, threads * BandsPerThread);
}

bool BandPainter::fontCanBeCopied(const QFont &font, const QFont &base)
{
    const QFont resolved = font.resolve(base);
    const QFont copy = ownCopy(font, base);
    return copy == resolved && copy.hintingPreference() == resolved.hintingPreference();
}

const QImage *BandPainter::targetImage(QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const auto *image = static_cast<const QImage *>(device);
    const qreal ratio = image->devicePixelRatio();
    return ratio >= 1 && ratio == std::floor(ratio) ? image : nullptr;
}

void BandPainter::paintBand(int at, const Area &area, const Band &band, const Start &start,
    CellTextCache &texts, bool ownFonts)
{
    QImage &image = m_images[at];
    const QSize size = band.rect.size() * start.ratio;
    if (image.size() != size || image.format() != start.format)
        image = QImage(size, start.format);
    image.setDevicePixelRatio(start.ratio);
    image.fill(area.background);
    QPainter painter(&image);
    painter.setRenderHints(start.hints);
    painter.setLayoutDirection(start.direction);
    painter.setPen(start.pen);
    painter.setBrush(start.brush);
    painter.setBackground(start.background);
    painter.translate(-band.rect.topLeft());
    OwnFonts fonts(start.font);
    painter.setFont(ownFonts ? fonts.of(start.font) : start.font);
    for (const CellPaint &cell : band.cells) {
        if (!ownFonts) {
            paintCell(&painter, cell, texts);
            continue;
        }
        CellPaint copy = cell;
        copy.font = fonts.of(cell.font);
        paintCell(&painter, copy, texts);
    }
    for (const QRect &line : area.gridLines) {
        if (line.intersects(band.rect))
            painter.fillRect(line, area.gridColor);
    }
}

CellTextCache &BandPainter::workerTexts()
{
    const std::lock_guard<std::mutex> lock(m_workerTextsLock);
    std::unique_ptr<CellTextCache> &texts = m_workerTexts[QThread::currentThread()];
    if (!texts)
        texts = std::make_unique<CellTextCache>(WorkerTextCapacity);
    return *texts;
}

void BandPainter::begin(QPainter *painter, Area area, int bandCount)
{
    const QImage *target = targetImage(painter);
    Q_ASSERT(target);
    m_painter = painter;
    m_start = { painter->renderHints(), painter->layoutDirection(), painter->font(),
        painter->pen(), painter->brush(), painter->background(), target->format(),
        target->devicePixelRatio() };
    m_area = std::move(area);
    m_bands.assign(bandCount, {});
    m_taken = std::make_unique<std::atomic<bool>[]>(bandCount);
    m_added = 0;
    if (int(m_images.size()) < bandCount)
        m_images.resize(bandCount);
}

void BandPainter::add(Band band)
{
    const int at = m_added++;
    m_bands[at] = std::move(band);
    m_workers.start([this, at] {
        if (!m_taken[at].exchange(true))
            paintBand(at, m_area, m_bands[at], m_start, workerTexts(), true);
        m_done.release();
    });
}

void BandPainter::finish()
{
    // The bands no worker has begun yet, from the last: the workers take them from the first.
    for (int at = m_added - 1; at >= 0; --at) {
        if (!m_taken[at].exchange(true))
            paintBand(at, m_area, m_bands[at], m_start, m_texts, false);
    }
    m_done.acquire(m_added);
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (int at = 0; at < m_added; ++at)
        m_painter->drawImage(m_bands[at].rect.topLeft(), m_images[at]);
    m_painter->restore();
    m_painter = nullptr;
}

void BandPainter::abandon()
{
    for (int at = 0; at < m_added; ++at)
        m_taken[at].store(true);
    m_done.acquire(m_added);
    m_painter = nullptr;
}
