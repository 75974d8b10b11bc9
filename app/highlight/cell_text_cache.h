#pragma once

#include <QCache>
#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRect;

// Draws a cell's text as QPainter::drawText(rect, Qt::AlignLeft | Qt::AlignTop |
// Qt::TextSingleLine, text) does, pixel for pixel, but keeps the shaped line of each text drawn
// recently: painting a screen of the grid again (scrolling back, a repaint after a key) then
// draws glyphs without shaping the texts anew. The texts are the keys, so an edited or cut
// text is shaped as a new one; a change of the painter's font forgets them all. Texts with
// control characters or line separators, and texts painted right to left (a right-to-left
// user interface), are handed to drawText as they are.
class CellTextCache
{
public:
    // More than a screen of cells of a large window (a 4K screen shows some 1,700), a few
    // megabytes of shaped lines.
    static constexpr int DefaultCapacity = 2048;

    explicit CellTextCache(int capacity = DefaultCapacity);

    // Draws with the painter's font, pen and layout direction.
    void draw(QPainter *painter, const QRect &rect, const QString &text);

    // Texts shaped and kept so far (for tests).
    int shapedCount() const { return m_shaped; }

private:
    const QTextLayout *layoutOf(const QString &text);

    QCache<QString, QTextLayout> m_layouts;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LayoutDirectionAuto;
    int m_shaped = 0;
};
