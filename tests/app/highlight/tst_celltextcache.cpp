/*
 * Checks that text drawn through CellTextCache gives the same pixels as QPainter::drawText, and
 * that the cache shapes a text again only when it has to. Both ways of drawing go through one
 * helper that prepares a fresh image and painter, so a differing pixel can only come from the text
 * drawing itself. The pixel comparisons run over a table of scripts, fonts and control characters.
 * The remaining tests also read shapedCount(), a running total for one cache object, so the order
 * of the draws in them matters.
 */
#include <cell_text_cache.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The cell the text is drawn into (clipped to it, as the grid's delegate clips), and the
// rectangle of the text inside it.
const QRect CellRect(4, 5, 90, 19);
// Left and top move in by 2 while right and bottom stay on the cell's edges: the rectangle starts
// at (6, 7) and is 88 by 17 pixels. A long text therefore runs up to the clip.
const QRect TextRect = CellRect.adjusted(2, 2, 0, 0);
// CellRect ends at x 93 and y 23, so the image is 133 by 43 pixels. The margin around the cell
// makes ink that escapes the clip show up in the comparison.
const QSize ImageSize(CellRect.right() + 40, CellRect.bottom() + 20);

// The size is in pixels, so the screen's resolution does not change how much of a text fits the
// cell.
QFont cellFont(int pixelSize = 11, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

// Draws into a fresh image with the painter set up as the delegate sets it up.
template <typename Draw>
QImage painted(const QFont &font, Qt::LayoutDirection direction, const Draw &draw)
{
    QImage image(ImageSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill, two equal drawings could compare as
    // different.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setClipRect(CellRect);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

QImage drawnByPainter(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    return painted(font, direction, [&](QPainter &painter) {
        painter.drawText(TextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    });
}

QImage drawnByCache(
    CellTextCache &cache, const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    // The cache is handed no font or direction; it has only the painter to take them from, so the
    // painter must be fully set up before this call.
    return painted(font, direction, [&](QPainter &painter) { cache.draw(&painter, TextRect, text); });
}

} // namespace

class TestCellTextCache : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsThePainterDoes_data();
    void drawsAsThePainterDoes();
    void keepsEachTextShapedOnce();
    void fontChangeShapesTheTextsAgain();
    void forgetsTheOldestTextsBeyondItsCapacity();
};

void TestCellTextCache::drawsAsThePainterDoes_data()
{
    // The column names and types must match the QFETCH lines of the test function, which runs once
    // for each row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<Qt::LayoutDirection>("direction");

    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    QTest::newRow("a short Latin text") << "Open" << cellFont() << ltr;
    QTest::newRow("a Latin text running past the cell's edge, with kerned pairs")
        << "AVAVAV Wave Tyrannosaurus, fluffy office affairs" << cellFont() << ltr;
    QTest::newRow("a text that ends exactly at the edge in spaces")
        << "Wave Tyranno      " << cellFont() << ltr;
    QTest::newRow("leading spaces") << "   Open file" << cellFont() << ltr;
    QTest::newRow("tabs, carriage returns and line feeds become spaces")
        << "a\tb\rc\nd\r\ne" << cellFont() << ltr;
    // The literals are split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be one character, not a control and a "b".
    QTest::newRow("controls") << QStringLiteral("a\x01" "b\x7f" "c") << cellFont() << ltr;
    QTest::newRow("a letter reaching left of its origin, in italics")
        << "jfj" << cellFont(13, true) << ltr;
    QTest::newRow("capitals with marks above them, in a large font")
        << QStringLiteral("ÅÉÎ Ǻ") << cellFont(18) << ltr;
    QTest::newRow("a font taller than the cell") << "Tall text" << cellFont(30) << ltr;
    QTest::newRow("Cyrillic") << QStringLiteral("Щшыщц соїбш бёйоаґ") << cellFont() << ltr;
    QTest::newRow("CJK from a fallback font, taller than the cell's font")
        << QStringLiteral("保存されていない変更があります") << cellFont() << ltr;
    QTest::newRow("Latin mixed with CJK") << QStringLiteral("Save 保存 now") << cellFont() << ltr;
    QTest::newRow("Hebrew") << QStringLiteral("שמור קובץ חדש") << cellFont() << ltr;
    QTest::newRow("Arabic joined letters") << QStringLiteral("حفظ الملف الجديد") << cellFont() << ltr;
    QTest::newRow("Latin then Arabic, painted right to left, at the right")
        << QStringLiteral("File حفظ الملف") << cellFont() << Qt::RightToLeft;
    QTest::newRow("Thai with its marks") << QStringLiteral("บันทึกไฟล์ใหม่") << cellFont() << ltr;
    QTest::newRow("Devanagari conjuncts") << QStringLiteral("फ़ाइल सहेजें") << cellFont() << ltr;
    QTest::newRow("combining marks") << QStringLiteral("e\u0301a\u0308o\u0327") << cellFont() << ltr;
    // U+009C separates the length variants of one text.
    QTest::newRow("length variants, which drawText picks from")
        << QStringLiteral("A long variant of the text\x9c" "Short") << cellFont() << ltr;
    QTest::newRow("a line separator") << QStringLiteral("one\u2028two") << cellFont() << ltr;
    QTest::newRow("a paragraph separator") << QStringLiteral("one\u2029two") << cellFont() << ltr;
    QTest::newRow("an empty text") << "" << cellFont() << ltr;
}

void TestCellTextCache::drawsAsThePainterDoes()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(Qt::LayoutDirection, direction);
    // The first drawing of a character may load a font for it, which can move what follows.
    drawnByPainter(text, font, direction);
    const QImage expected = drawnByPainter(text, font, direction);
    // A new cache for each row makes the first comparison cover a text just shaped.
    CellTextCache cache;
    QCOMPARE(drawnByCache(cache, text, font, direction), expected);
    // Drawn again from the kept line.
    QCOMPARE(drawnByCache(cache, text, font, direction), expected);
}

void TestCellTextCache::keepsEachTextShapedOnce()
{
    CellTextCache cache;
    const QFont font = cellFont();
    const QStringList texts = { "Open", "Save", "Open", "Open", "Save", "Close" };
    for (const QString &text : texts)
        QCOMPARE(drawnByCache(cache, text, font, Qt::LeftToRight),
            drawnByPainter(text, font, Qt::LeftToRight));
    // Six draws of three different texts: the repeats of "Open" and "Save" add nothing.
    QCOMPARE(cache.shapedCount(), 3);
}

void TestCellTextCache::fontChangeShapesTheTextsAgain()
{
    CellTextCache cache;
    drawnByCache(cache, "Open", cellFont(11), Qt::LeftToRight);
    const QFont larger = cellFont(16);
    QCOMPARE(drawnByCache(cache, "Open", larger, Qt::LeftToRight),
        drawnByPainter("Open", larger, Qt::LeftToRight));
    QCOMPARE(cache.shapedCount(), 2);
    QCOMPARE(drawnByCache(cache, "Open", cellFont(11), Qt::LeftToRight),
        drawnByPainter("Open", cellFont(11), Qt::LeftToRight));
    // Going back to the 11 pixel font shapes "Open" a third time, so the line from the first draw
    // was not kept across the change.
    QCOMPARE(cache.shapedCount(), 3);
    // Right to left the painter draws the text itself (at the right of the rectangle).
    QCOMPARE(drawnByCache(cache, "Open", larger, Qt::RightToLeft),
        drawnByPainter("Open", larger, Qt::RightToLeft));
    // The font differs from that of the draw before, yet the count stays at 3: this draw shaped
    // nothing in the cache.
    QCOMPARE(cache.shapedCount(), 3);
}

void TestCellTextCache::forgetsTheOldestTextsBeyondItsCapacity()
{
    CellTextCache cache(2);
    const QFont font = cellFont();
    for (const QString &text : { "one", "two", "three" })
        drawnByCache(cache, text, font, Qt::LeftToRight);
    QCOMPARE(cache.shapedCount(), 3);
    // "three" and "two" are kept; "one" was forgotten and is shaped again.
    for (const QString &text : { "three", "two", "one" })
        QCOMPARE(drawnByCache(cache, text, font, Qt::LeftToRight),
            drawnByPainter(text, font, Qt::LeftToRight));
    // "one" has to come last in the loop above. Drawn first, it would push out a kept text, and
    // that one would be shaped again too, giving more than 4.
    QCOMPARE(cache.shapedCount(), 4);
}

QTEST_MAIN(TestCellTextCache)
#include "tst_celltextcache.moc"
