/*
 * Checks how the grid paints its cells and when it offers a tooltip, from two sides. Some tests
 * load small language files into a whole TestWindow, grab the grid's viewport as an image and
 * compare single pixels of a cell with an expected colour. The others build a
 * DBGrid1DrawColumnCell by hand over a one-cell model and call it directly, so that text and
 * rectangle are fixed by the test. In colours() the order matters: load, move the selection away,
 * apply the action, then grab.
 */
#include "../test_window.h"

#include <cell_state.h>
#include <draw_column_cell.h>

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>

namespace {

// Sky blue is expected for missing or empty texts, money green for texts equal to the reference.
// Orange and brown differ from both, so a cell still painted in the old legend colour fails the
// recolour cases.
const QColor skyBlue(0xA6, 0xCA, 0xF0);
const QColor moneyGreen(0xC0, 0xDC, 0xC0);
const QColor orange(0xFF, 0xC0, 0x80);
const QColor brown(0x80, 0x60, 0x40);

// What is done to the loaded window before the grid is painted.
enum class Action {
    None,
    TypeReferenceText, // the cell is typed to hold the reference text
    RecolourLegend, // both legends change colour
    DragLaterToFront, // the second language's column is dragged in front of the others
    DragReferenceToEnd, // the reference column is dragged behind the others
    Select, // the cell becomes the selected one
};

// Works on a copy of the label's palette, so its other colours are kept. The role is asked from
// the label because a widget can be set to use another role than the default for its background.
void setBackground(QWidget *legend, const QColor &colour)
{
    QPalette palette = legend->palette();
    palette.setColor(legend->backgroundRole(), colour);
    legend->setPalette(palette);
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added.
class TestDrawColumnCell : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void selectedColouredCellIsFramed();
    void textSitsTwoPixelsInAndIsClipped();
    void longTextPaintsAsTheWholeTextClipped_data();
    void longTextPaintsAsTheWholeTextClipped();
    void clippedTextShowsInFullAsToolTip_data();
    void clippedTextShowsInFullAsToolTip();
};

void TestDrawColumnCell::colours_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("key");
    // Column 1 is the key, 2 the reference text from the first file, 3 the text from the second
    // file. These are model columns, so dragging a title does not change them.
    QTest::addColumn<int>("column");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QColor>("colour"); // invalid: the grid's window colour

    const QStringList secondOnly
        = { "[Menu]\nOpen=Open\n", "[Menu]\nOpen=Offen\n[Extra]\nOnly=Nur\n" };
    QTest::newRow("a row only the second file has: its reference cell is sky blue")
        << secondOnly << "Only" << 2 << Action::None << skyBlue;
    QTest::newRow("a row only the second file has: its second cell is painted normally")
        << secondOnly << "Only" << 3 << Action::None << QColor();
    QTest::newRow("a translated cell is painted normally")
        << secondOnly << "Open" << 3 << Action::None << QColor();

    const QStringList same = { "[Menu]\nOpen=Open\n", "[Menu]\nOpen=Open\n" };
    QTest::newRow("Open and Open: the second cell is money green")
        << same << "Open" << 3 << Action::None << moneyGreen;
    QTest::newRow("Open and Open: the reference cell is painted normally")
        << same << "Open" << 2 << Action::None << QColor();
    QTest::newRow("Open and open: the second cell is painted normally, case matters")
        << QStringList { "[Menu]\nOpen=Open\n", "[Menu]\nOpen=open\n" } << "Open" << 3
        << Action::None << QColor();

    // The two texts are equal as well as empty, so both colours could apply; being empty is
    // expected to win.
    const QStringList empty = { "[Menu]\nOpen=\n", "[Menu]\nOpen=\n" };
    QTest::newRow("an empty text in every file: the reference cell is sky blue")
        << empty << "Open" << 2 << Action::None << skyBlue;
    QTest::newRow("an empty text in every file: the second cell is sky blue, not money green")
        << empty << "Open" << 3 << Action::None << skyBlue;

    // Section, key and text are all "Open", so a comparison with the column to the left would find
    // equal texts. With one file, column 2 is itself the reference and has no other language to be
    // equal to.
    const QStringList single = { "[Open]\nOpen=Open\n" };
    QTest::newRow("a single file: its text is never money green")
        << single << "Open" << 2 << Action::None << QColor();
    QTest::newRow("a single file: a key equal to the text is not money green")
        << single << "Open" << 1 << Action::None << QColor();

    // TestWindow sets windows-1252, which has none of these characters. This row and the next show
    // that different and equal texts are still told apart.
    QTest::newRow("two different texts outside the code page are painted normally")
        << QStringList { "[Menu]\nOpen=日本語\n", "[Menu]\nOpen=中文\n" } << "Open" << 3
        << Action::None << QColor();
    QTest::newRow("two equal texts outside the code page are money green")
        << QStringList { "[Menu]\nOpen=日本語\n", "[Menu]\nOpen=日本語\n" } << "Open" << 3
        << Action::None << moneyGreen;

    const QStringList missing = { "[Menu]\nOpen=Open\nExit=Exit\n", "[Menu]\nOpen=Offen\n" };
    QTest::newRow("a cell the second file lacks is sky blue")
        << missing << "Exit" << 3 << Action::None << skyBlue;
    // The cell starts out missing in the second file. The action types "Exit", read from column 2,
    // into it, so the expected colour goes from sky blue to money green.
    QTest::newRow("a cell typed to equal the reference turns money green")
        << missing << "Exit" << 3 << Action::TypeReferenceText << moneyGreen;
    QTest::newRow("a changed legend colour changes the empty cells")
        << missing << "Exit" << 3 << Action::RecolourLegend << orange;
    QTest::newRow("a changed legend colour changes the untranslated cells")
        << same << "Open" << 3 << Action::RecolourLegend << brown;

    // The key equals the reference text, which the column to the left of the reference (by
    // position) then holds.
    QTest::newRow("a later column dragged in front stays money green")
        << same << "Open" << 3 << Action::DragLaterToFront << moneyGreen;
    QTest::newRow("with a later column dragged in front the reference stays normal")
        << same << "Open" << 2 << Action::DragLaterToFront << QColor();
    QTest::newRow("with the reference dragged behind the later column stays money green")
        << same << "Open" << 3 << Action::DragReferenceToEnd << moneyGreen;
    QTest::newRow("the reference dragged behind the later column stays normal")
        << same << "Open" << 2 << Action::DragReferenceToEnd << QColor();

    QTest::newRow("the colour overrides the selection colour")
        << same << "Open" << 3 << Action::Select << moneyGreen;
}

void TestDrawColumnCell::colours()
{
    QFETCH(QStringList, files);
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(Action, action);
    QFETCH(QColor, colour);
    TestWindow window;
    QVERIFY(window.show());
    // Wide enough for the language columns to lie within the viewport; a probe point outside the
    // grabbed image would have no colour to compare.
    window.form.resize(1400, 500);
    window.openWritten(files);
    // ScriptedDialogs answers a message box silently, so a complaint while loading would go
    // unnoticed without this check.
    QCOMPARE(window.dialogs.messages.size(), 0);
    const QModelIndex cell = window.cell(key, column);
    QVERIFY(cell.isValid());
    QHeaderView *titles = window.grid()->horizontalHeader();
    // Keep the cell off the selection unless the case selects it.
    window.grid()->setCurrentIndex(window.gridIndex(cell.row() == 0 ? 1 : 0, 0));
    // Making a cell current also selects it, so moving the current cell away is not enough.
    window.grid()->clearSelection();

    switch (action) {
    case Action::None:
        break;
    case Action::TypeReferenceText:
        QVERIFY(window.type(cell, window.model()->index(cell.row(), 2).data().toString()));
        // Typing made the tested cell current and so selected it again.
        window.grid()->clearSelection();
        break;
    case Action::RecolourLegend:
        setBackground(window.form.lblClear, orange);
        setBackground(window.form.lblNoTranslate, brown);
        break;
    case Action::DragLaterToFront:
        // moveSection() takes positions on screen, so the model column is first translated with
        // visualIndex(). Only the display order changes: the index in "cell" still names the same
        // cell, at a new place.
        titles->moveSection(titles->visualIndex(3), 0);
        break;
    case Action::DragReferenceToEnd:
        titles->moveSection(titles->visualIndex(2), titles->count() - 1);
        break;
    case Action::Select:
        window.grid()->setCurrentIndex(window.gridIndex(cell));
        QVERIFY(window.grid()->selectionModel()->isSelected(window.gridIndex(cell)));
        break;
    }

    // The viewport is grabbed, not the whole grid, because visualRect() answers in viewport
    // coordinates; one point then serves both. The rectangle is read after the action, since a
    // drag moves the cell.
    const QImage grid = window.grid()->viewport()->grab().toImage();
    const QRect rect = window.grid()->visualRect(window.gridIndex(cell));
    // Inside the cell, clear of its short text and of a selection frame.
    const QPoint inside(rect.left() + 40, rect.center().y());
    QVERIFY(grid.rect().contains(inside));
    const QColor expected
        = colour.isValid() ? colour : window.grid()->palette().color(QPalette::Base);
    QCOMPARE(grid.pixelColor(inside), expected);
}

void TestDrawColumnCell::selectedColouredCellIsFramed()
{
    TestWindow window;
    QVERIFY(window.show());
    window.form.resize(1400, 500);
    window.form.openFiles({ window.write("English.lng", "[Menu]\nOpen=Open\nExit=Exit\n"),
        window.write("German.lng", "[Menu]\nOpen=Open\nExit=Ende\n") });
    window.grid()->setFocus();
    // The Active group applies only while the window is active, which show() has waited for.
    const QColor selection = window.grid()->palette().color(QPalette::Active, QPalette::Highlight);

    // Selects the cell, then returns two pixels at half its height: first the one on its left
    // edge, then one 40 pixels further in. The callers unpack them in that order.
    const auto pixels = [&](const QModelIndex &cell) {
        window.grid()->setCurrentIndex(window.gridIndex(cell));
        const QImage grid = window.grid()->viewport()->grab().toImage();
        const QRect rect = window.grid()->visualRect(window.gridIndex(cell));
        return std::pair { grid.pixelColor(rect.left(), rect.center().y()),
            grid.pixelColor(rect.left() + 40, rect.center().y()) };
    };
    // A coloured cell keeps its colour inside when selected and shows the selection only at its
    // edge. The uncoloured cell below is filled with the selection colour, so its two pixels are
    // equal.
    const auto [greenEdge, greenInside] = pixels(window.cell("Open", 3));
    QCOMPARE(greenInside, moneyGreen);
    QCOMPARE(greenEdge, selection);
    const auto [plainEdge, plainInside] = pixels(window.cell("Exit", 3));
    QCOMPARE(plainInside, selection);
    QCOMPARE(plainEdge, selection);
}

void TestDrawColumnCell::textSitsTwoPixelsInAndIsClipped()
{
    QLabel clear;
    setBackground(&clear, skyBlue);
    QLabel noTranslate;
    setBackground(&noTranslate, moneyGreen);
    DBGrid1DrawColumnCell delegate(&clear, &noTranslate);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    model.setData(model.index(0, 0), QVariant::fromValue(CellState::Unchanged), CellStateRole);

    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    // The cell covers x 10 to 59 and y 10 to 26, because right() and bottom() name the last pixel
    // inside. Twenty letters W at 11 pixels are far wider than 50, so the text has to be clipped.
    option.rect = QRect(10, 10, 50, 17);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    option.font.setPixelSize(11);
    {
        // The inner block destroys the painter, which ends the drawing before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }

    // Grows to the smallest rectangle around the pixels that are neither white nor money green,
    // which are the text's. With the cell at 10, its left side may be 12 or 13: two pixels of
    // margin, and one more for the space a glyph can have before its first stroke.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel != Qt::white && pixel != moneyGreen)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY(option.rect.contains(ink));
    QVERIFY2(ink.left() >= option.rect.left() + 2 && ink.left() <= option.rect.left() + 3,
        qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.top() >= option.rect.top() + 2, qPrintable(QString::number(ink.top())));
    // The search above skips money green, so a background painted too wide would not show there.
    // Pixel 60 is the first one right of the cell and must still be white; the corner at 59, 26
    // must be filled.
    QCOMPARE(image.pixelColor(option.rect.right() + 1, 15), QColor(Qt::white));
    QCOMPARE(image.pixelColor(option.rect.right(), option.rect.bottom()), moneyGreen);
}

void TestDrawColumnCell::longTextPaintsAsTheWholeTextClipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    const QString sentence = QStringLiteral(
        "AVAVAV Wave Tyrannosaurus, fluffy office affairs: %1 of %2 files (ffi fl) were saved. ");
    QTest::newRow("a Latin sentence with kerned pairs and ligatures, in a narrow cell")
        << sentence.repeated(4) << 60;
    QTest::newRow("a Latin sentence in a wide cell") << sentence.repeated(6) << 400;
    // Narrow letters put many characters into few pixels, so a cut that reckons with wider letters
    // would leave the end of the cell blank.
    QTest::newRow("narrow letters only") << QStringLiteral("il.,'|").repeated(60) << 50;
    QTest::newRow("a Cyrillic sentence")
        << QStringLiteral("Щшыщц соїбш бёйоаґ ўрўўё юоїюдф ъь їютут ").repeated(6) << 90;
    QTest::newRow("CJK text") << QStringLiteral("保存されていない変更があります。").repeated(8) << 70;
    // A mark belongs to the letter before it, so cutting between the two would change the last
    // glyph.
    QTest::newRow("combining marks and soft hyphens")
        << QString(QStringLiteral("e\u0301a\u0308\u00ADo\u0327 ")).repeated(60) << 50;
    // The literal is split after \x01 because a hexadecimal escape takes in all the hex digits
    // that follow, and "d" is one.
    QTest::newRow("tabs and controls") << QStringLiteral("a\tb\tc\x01" "d ").repeated(40) << 80;
    QTest::newRow("Hebrew after Latin, reordered as a whole")
        << (QStringLiteral("Open ").repeated(20) + QStringLiteral("שמור קובץ חדש ").repeated(10))
        << 80;
    // An Arabic letter changes its shape with its neighbours, so a cut inside a word can alter the
    // letter before it.
    QTest::newRow("Arabic joined letters")
        << QStringLiteral("حفظ الملف الجديد ").repeated(12) << 60;
    // The cell covers only x 3, while the text starts at x 5, two pixels in.
    QTest::newRow("a cell narrower than its margin") << sentence.repeated(4) << 1;
}

// A long text is cut short before it is shaped; what the cell shows must not change.
void TestDrawColumnCell::longTextPaintsAsTheWholeTextClipped()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    // Without legends and without a cell state in the model, the cell is expected in the plain
    // base and text colours.
    DBGrid1DrawColumnCell delegate(nullptr, nullptr);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);

    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, width, 17);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    option.font.setPixelSize(11);
    // The image leaves 17 columns to the right of the cell and rows above and below it, so paint
    // that spills over the cell also makes the comparison fail.
    const QSize size(width + 20, 30);
    QImage painted(size, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // The yardstick: the uncut text drawn by Qt with the same font, colours, offset and clip. The
    // images must match pixel by pixel, so any change to margin or alignment in the delegate has
    // to be repeated here.
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.setClipRect(option.rect);
        painter.fillRect(option.rect, option.palette.color(QPalette::Active, QPalette::Base));
        painter.setFont(option.font);
        painter.setPen(option.palette.color(QPalette::Active, QPalette::Text));
        painter.drawText(option.rect.adjusted(2, 2, 0, 0),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    QCOMPARE(painted, whole);
}

void TestDrawColumnCell::clippedTextShowsInFullAsToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("toolTip");

    const QString sentence = QStringLiteral("Save the changes to <b>%1</b> before closing?");
    QTest::newRow("a text that fits has no tooltip") << "Open" << 200 << "";
    // The <qt> tag makes Qt treat the tooltip as rich text, which it can wrap. Escaping turns <b>
    // into &lt;b&gt;, so the tag is shown as typed and does not make the text bold.
    QTest::newRow("a clipped text shows in full, escaped and wrapped")
        << sentence << 80 << "<qt>" + sentence.toHtmlEscaped() + "</qt>";
    // A width of 0 leaves no room at all, so here the empty text alone has to rule the tooltip
    // out.
    QTest::newRow("an empty cell has no tooltip") << "" << 0 << "";
}

void TestDrawColumnCell::clippedTextShowsInFullAsToolTip()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, toolTip);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    DBGrid1DrawColumnCell delegate(nullptr, nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    QCOMPARE(delegate.toolTip(option, model.index(0, 0)), toolTip);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestDrawColumnCell)
#include "tst_drawcolumncell.moc"
