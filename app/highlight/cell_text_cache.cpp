#include "cell_text_cache.h"

#include <QPainter>
#include <QTextOption>

namespace {

// Characters QPainter::drawText treats in ways of its own (the separators of its multi-line and
// length-variant texts among them), other than the line ends and tabs singleLine() replaces.
// A text holding one is drawn by drawText itself.
bool drawnByPainter(const QString &text)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool control = (code < 0x20 && code != u'\t' && code != u'\r' && code != u'\n')
            || (code >= 0x7F && code <= 0x9F);
        if (control || code == QChar::LineSeparator || code == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// What drawText lays out of a single line of text: line ends and tabs become spaces.
QString singleLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    }
    return line;
}

} // namespace

CellTextCache::CellTextCache(int capacity)
    : m_layouts(capacity)
{ }

const QTextLayout *CellTextCache::layoutOf(const QString &text)
{
    if (const QTextLayout *known = m_layouts.object(text))
        return known;
    auto layout = std::make_unique<QTextLayout>(singleLine(text), m_font);
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // As wide as drawText makes a line that does not wrap.
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    ++m_shaped;
    const QTextLayout *kept = layout.get();
    return m_layouts.insert(text, layout.release()) ? kept : nullptr;
}

void CellTextCache::draw(QPainter *painter, const QRect &rect, const QString &text)
{
    if (text.isEmpty())
        return;
    // Right to left, drawText puts a left-aligned text at the right (visual alignment).
    if (painter->layoutDirection() == Qt::RightToLeft || drawnByPainter(text)) {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return;
    }
    if (painter->font() != m_font || painter->layoutDirection() != m_direction) {
        m_layouts.clear();
        m_font = painter->font();
        m_direction = painter->layoutDirection();
    }
    const QTextLayout *layout = layoutOf(text);
    if (!layout) {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return;
    }
    const QTextLine line = layout->lineAt(0);
    const QRectF area(rect);
    // drawText clips to the rectangle only where the line's box leaves it.
    const QRectF box(area.topLeft(), QSizeF(line.naturalTextWidth(), line.ascent() + line.descent()));
    const bool clipped = !area.contains(box);
    if (clipped) {
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
    }
    line.draw(painter, area.topLeft());
    if (clipped)
        painter->restore();
}
