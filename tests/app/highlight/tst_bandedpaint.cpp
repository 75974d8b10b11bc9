#include "../test_window.h"

#include <find_bar.h>
#include <model_cells.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>

namespace {

// Texts of several scripts: kerned Latin with a placeholder, Cyrillic, CJK from a fallback font,
// right-to-left Hebrew and Arabic, Thai and Devanagari with their marks, combining marks, tabs,
// and a text far longer than its cell.
const QStringList scriptTexts = {
    QStringLiteral("AVAVA Wave Tyrannosaurus: %1 of %2 files"),
    QStringLiteral("Щшыщц соїбш бёйоаґ ўрўўё"),
    QStringLiteral("保存されていない変更があります。"),
    QStringLiteral("שמור קובץ חדש"),
    QStringLiteral("حفظ الملف الجديد"),
    QStringLiteral("บันทึกไฟล์ใหม่"),
    QStringLiteral("फ़ाइल सहेजें"),
    QStringLiteral("e\u0301a\u0308o\u0327 fluffy\toffice"),
    QStringLiteral("A long text that runs far past the edge of its cell, ").repeated(8),
};

// A reference and two translations of 80 keys: translated, absent, empty, the reference's own
// text ("No translate"), and a placeholder missing (a check mark).
QStringList severalScripts()
{
    QString reference = QStringLiteral("[Texts]\n");
    QString german = reference;
    QString russian = reference;
    for (int i = 0; i < 80; ++i) {
        const QString key = QStringLiteral("Key%1").arg(i);
        const QString text = scriptTexts[i % scriptTexts.size()];
        reference += key + u'=' + text + u'\n';
        switch (i % 6) {
        case 0:
            break; // absent
        case 1:
            german += key + QStringLiteral("=\n");
            break;
        case 2:
            german += key + u'=' + text + u'\n';
            break;
        case 3:
            german += key + QStringLiteral("=Dateien: %1\n");
            break;
        default:
            german += key + u'=' + scriptTexts[(i + 3) % scriptTexts.size()] + u'\n';
        }
        russian += key + u'=' + scriptTexts[(i + 5) % scriptTexts.size()] + u'\n';
    }
    return { reference, german, russian };
}

QStringList exampleFiles()
{
    QStringList files;
    const QDir examples(QStringLiteral(EXAMPLES_FOLDER));
    for (const QString &name : { "English.lng", "German.lng", "French.lng", "Russian.lng" }) {
        QFile file(examples.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        const QByteArray bytes = file.readAll();
        // The examples are UTF-16LE with a byte-order mark.
        files << QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                     .remove(u'\r');
    }
    return files;
}

// What is done to the grid before it is painted.
enum class Setup {
    Top, // the first rows, the cursor in the reference column
    SelectedColoured, // the cursor on a coloured cell, which gets its frame
    ScrolledAcross, // scrolled down and to the right, columns cut by the frozen names
    NoFocus, // the cursor's cell without focus, the window inactive colours
};

} // namespace

class TestBandedPaint : public QObject
{
    Q_OBJECT

private slots:
    void bandsPaintTheSamePixels_data();
    void bandsPaintTheSamePixels();
};

void TestBandedPaint::bandsPaintTheSamePixels_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("the example files")
        << exampleFiles() << Setup::Top << QImage::Format_ARGB32_Premultiplied << 1.0;
    QTest::newRow("the example files on an opaque image")
        << exampleFiles() << Setup::Top << QImage::Format_RGB32 << 1.0;
    QTest::newRow("several scripts, every colour and mark")
        << severalScripts() << Setup::Top << QImage::Format_ARGB32_Premultiplied << 1.0;
    QTest::newRow("several scripts, a coloured cell selected")
        << severalScripts() << Setup::SelectedColoured << QImage::Format_RGB32 << 1.0;
    QTest::newRow("several scripts, scrolled down and across")
        << severalScripts() << Setup::ScrolledAcross << QImage::Format_ARGB32_Premultiplied
        << 1.0;
    QTest::newRow("several scripts, without focus")
        << severalScripts() << Setup::NoFocus << QImage::Format_RGB32 << 1.0;
    QTest::newRow("several scripts at twice the pixels")
        << severalScripts() << Setup::Top << QImage::Format_ARGB32_Premultiplied << 2.0;
}

// The grid's cells painted in bands on several threads against the table view's own paint on
// one, every pixel.
void TestBandedPaint::bandsPaintTheSamePixels()
{
    QFETCH(QStringList, files);
    QFETCH(Setup, setup);
    QFETCH(QImage::Format, format);
    QFETCH(qreal, ratio);
    TestWindow window;
    QVERIFY(window.show());
    window.form.resize(1400, 900);
    window.openWritten(files);
    QCOMPARE(window.dialogs.messages.size(), 0);
    TranslationGrid *grid = window.grid();
    grid->setFocus();
    grid->setCurrentIndex(window.gridIndex(3, FirstLanguageColumn));
    switch (setup) {
    case Setup::Top:
        break;
    case Setup::SelectedColoured:
        // Key2 of the German file holds the reference's text: "No translate".
        grid->setCurrentIndex(window.gridIndex(window.cell(QStringLiteral("Key2"), 3)));
        break;
    case Setup::ScrolledAcross:
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum() / 2 + 7);
        break;
    case Setup::NoFocus:
        window.form.findBar()->openBar();
        QVERIFY(!grid->hasFocus());
        break;
    }
    QApplication::processEvents();
    // Many rows at once, as on a large screen.
    grid->setGeometry(QRect(grid->geometry().topLeft(), QSize(1300, 640)));
    QApplication::processEvents();

    QWidget *cells = grid->viewport();
    const auto painted = [&](bool inBands) {
        grid->setPaintedInBands(inBands);
        QImage image(cells->size() * ratio, format);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        cells->render(&image);
        return image;
    };
    // The frozen names have a view of their own over the left of the cells.
    const auto *frozen = qobject_cast<const BandedTableView *>(grid->frozenCells());
    QVERIFY(frozen);
    const int before = grid->bandedPaintCount();
    const int frozenBefore = frozen->bandedPaintCount();
    const QImage alone = painted(false);
    QCOMPARE(grid->bandedPaintCount(), before);
    QCOMPARE(frozen->bandedPaintCount(), frozenBefore);
    const QImage banded = painted(true);
    QCOMPARE(grid->bandedPaintCount(), before + 1);
    QCOMPARE(frozen->bandedPaintCount(), frozenBefore + 1);
    QCOMPARE(banded, alone);
}

QTEST_MAIN(TestBandedPaint)
#include "tst_bandedpaint.moc"
