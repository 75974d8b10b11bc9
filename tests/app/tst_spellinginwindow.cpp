#include "test_window.h"

#include "../spelling/tiny_dictionary.h"

#include <QMenu>
#include <QTimer>

// Spelling as the window wires it, with the tiny dictionary installed as en_US and de_DE in
// the folder $DICPATH names.
class tst_SpellingInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editorUnderlinesAndOffersSuggestions();

private:
    TinyDictionary m_dictionaries { QStringLiteral("en_US") };
};

void tst_SpellingInWindow::initTestCase()
{
    m_dictionaries.addCopy(QStringLiteral("de_DE"));
    qputenv("DICPATH", QFile::encodeName(m_dictionaries.folder()));
}

static int redPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60;
        }
    }
    return count;
}

void tst_SpellingInWindow::editorUnderlinesAndOffersSuggestions()
{
    TestWindow w;
    QVERIFY(w.show());
    w.form.openFiles({ w.write("en.lng", "[Menu]\nOpen=Open files\n"),
        w.write("de.lng", "[Menu]\nOpen=Dateien\n") });
    const int de = 3; // section, key, en.lng, de.lng
    QVERIFY(w.type(w.cell("Open", de), "Dateein", false));
    QLineEdit *editor = w.editor();
    QVERIFY(editor);
    QTRY_VERIFY(redPixels(editor) > 5);

    // A right click on the word opens the menu with the suggestions first.
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            shown << action->text();
        menu->actions().first()->trigger();
        menu->close();
    });
    const QPoint word = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, word - QPoint(10, 0),
        editor->mapToGlobal(word - QPoint(10, 0)));
    QApplication::sendEvent(editor, &click);
    QCOMPARE(shown.value(0), "Dateien");
    QVERIFY(shown.contains(QStringLiteral("Add to dictionary")));
    QCOMPARE(editor->text(), "Dateien");
    QTRY_COMPARE(redPixels(editor), 0);
}

QTEST_MAIN(tst_SpellingInWindow)
#include "tst_spellinginwindow.moc"
