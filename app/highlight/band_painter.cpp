#include "band_painter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int MaxBands = 8;
constexpr int MinRowsPerBand = 3;

// A copy of the font that shares nothing with it: changing a setting and changing it back
// detaches it, and leaves every setting as it was.
QFont ownCopy(const QFont &font)
{
    QFont copy = font;
    const QFont::StyleStrategy strategy = font.styleStrategy();
    copy.setStyleStrategy(QFont::StyleStrategy(strategy ^ QFont::NoSubpixelAntialias));
    copy.setStyleStrategy(strategy);
    copy.setResolveMask(font.resolveMask());
    return copy;
}

// A font of the worker's own for each font the cells share with the window's thread.
class OwnFonts
{
public:
    const QFont &of(const QFont &shared)
    {
        for (const auto &[original, own] : m_fonts) {
            if (original == shared)
                return own;
        }
        m_fonts.emplace_back(shared, ownCopy(shared));
        return m_fonts.back().second;
    }

private:
    std::vector<std::pair<QFont, QFont>> m_fonts;
};

} // namespace

BandPainter::BandPainter()
{
    m_workers.setMaxThreadCount(std::max(1, std::min(QThread::idealThreadCount(), MaxBands) - 1));
    // Threads kept, with their font engines and glyph caches, from one paint to the next.
    m_workers.setExpiryTimeout(-1);
}

BandPainter::~BandPainter() = default;

int BandPainter::bandCount(int rows) const
{
    const int threads = m_workers.maxThreadCount() + 1;
    return std::clamp(rows / MinRowsPerBand, 1, threads);
}

bool BandPainter::fontCanBeCopied(const QFont &font)
{
    const QFont copy = ownCopy(font);
    return copy == font && copy.resolveMask() == font.resolveMask()
        && copy.hintingPreference() == font.hintingPreference();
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
    OwnFonts fonts;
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

void BandPainter::paint(QPainter *painter, const Area &area, const std::vector<Band> &bands)
{
    const QImage *target = targetImage(painter);
    if (!target || bands.empty())
        return;
    const Start start { painter->renderHints(), painter->layoutDirection(), painter->pen(),
        painter->brush(), painter->background(), target->format(), target->devicePixelRatio() };
    if (m_images.size() < bands.size())
        m_images.resize(bands.size());
    const int workers = int(bands.size()) - 1;
    QSemaphore done;
    for (int at = 1; at <= workers; ++at) {
        m_workers.start([this, at, &area, &bands, &start, &done] {
            CellTextCache texts;
            paintBand(at, area, bands[at], start, texts, true);
            done.release();
        });
    }
    paintBand(0, area, bands[0], start, m_texts, false);
    done.acquire(workers);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (size_t at = 0; at < bands.size(); ++at)
        painter->drawImage(bands[at].rect.topLeft(), m_images[at]);
    painter->restore();
}
