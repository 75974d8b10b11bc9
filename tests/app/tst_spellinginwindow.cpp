/*
 * Checks spelling from outside, through a real window: once in the grid's cell editor and twice in
 * the row panel. The dictionary folder is prepared and published in the environment before the
 * first window exists. Each test then opens a small English and a small German file, brings in a
 * misspelt word and follows it from the underline to the suggestion menu or to the findings and
 * the progress. Underlines are checked both as layout formats and as red pixels. Where a mark may
 * come only after the event loop has run, the check polls with a QTRY macro; a plain QCOMPARE
 * demands the result at once.
 */
#include "test_window.h"

#include "../spelling/tiny_dictionary.h"

#include <panel_editor.h>
#include <panel_spelling.h>
#include <progress_tracker.h>
#include <reference_setting.h>
#include <row_panel.h>

#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// Spelling as the window wires it, with the tiny dictionary installed as en_US and de_DE in
// the folder $DICPATH names.
class tst_SpellingInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editorUnderlinesAndOffersSuggestions();
    void rowPanelUnderlinesOverItsMarks();
    void rowPanelMenuReplacesAndAddsWords();

private:
    // A member, so that the dictionaries live through all test functions and not just through
    // initTestCase().
    TinyDictionary m_dictionaries { QStringLiteral("en_US") };
};

// Qt Test calls this once before the first test function, so the variable is set before any window
// here is made.
void tst_SpellingInWindow::initTestCase()
{
    m_dictionaries.addCopy(QStringLiteral("de_DE"));
    qputenv("DICPATH", QFile::encodeName(m_dictionaries.folder()));
}

// Counts a pixel when its red is more than 60 above both green and blue. Black, white and grey
// have equal channels and count nothing; (200, 100, 100) counts, (200, 150, 100) does not, as 200
// is not above 210.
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
    // The false keeps the editor open after typing, which w.editor() and the menu below need.
    QVERIFY(w.type(w.cell("Open", de), "Dateein", false));
    QLineEdit *editor = w.editor();
    QVERIFY(editor);
    QTRY_VERIFY(redPixels(editor) > 5);

    // A right click on the word opens the menu with the suggestions first.
    QStringList shown;
    // The timer is armed before the event is sent, because the menu has to be answered while
    // sendEvent() is still running: the checks right after it already expect the texts and the
    // replaced word.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a menu the list stays empty, and shown.value(0) below then gives an empty text
        // that fails the comparison instead of reading out of range.
        if (!menu)
            return;
        // The texts are copied before the trigger and the close, so the checks need nothing of the
        // menu afterwards.
        for (QAction *action : menu->actions())
            shown << action->text();
        menu->actions().first()->trigger();
        menu->close();
    });
    // The click goes 10 pixels left of the text cursor, so that it falls on the letters before the
    // cursor and not behind the word.
    const QPoint word = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, word - QPoint(10, 0),
        editor->mapToGlobal(word - QPoint(10, 0)));
    QApplication::sendEvent(editor, &click);
    QCOMPARE(shown.value(0), "Dateien");
    QVERIFY(shown.contains(QStringLiteral("Add to dictionary")));
    QCOMPARE(editor->text(), "Dateien");
    QTRY_COMPARE(redPixels(editor), 0);
}

// The ranges of the text the panel editor's highlighting gives a wave, as "start+length", and
// those it makes bold.
static QStringList formatted(PanelEditor *editor, bool wave)
{
    // Reads the layout's formats, where a highlighter puts its marks without touching the
    // document's own character formats. Only the first block is looked at, which is enough for
    // texts of one line.
    QStringList ranges;
    for (const QTextLayout::FormatRange &range : editor->document()->firstBlock().layout()->formats()) {
        const bool match = wave ? range.format.underlineStyle() == QTextCharFormat::WaveUnderline
                                : range.format.fontWeight() == QFont::Bold;
        if (match)
            ranges << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    }
    return ranges;
}

// The window tall enough for the row panel, on the cell of key k in de.lng.
static void openInTallWindow(TestWindow &w, const QString &en, const QString &de)
{
    QVERIFY(w.show());
    w.form.resize(1280, 800);
    w.form.openFiles({ w.write("en.lng", "[S]\nk=" + en + "\n"), w.write("de.lng", "[S]\nk=" + de + "\n") });
    // Making the cell current is what brings its text into the panel's editor.
    w.grid()->setCurrentIndex(w.gridIndex(w.cell("k", 3)));
    QVERIFY(w.form.rowPanel()->isVisible());
}

void tst_SpellingInWindow::rowPanelUnderlinesOverItsMarks()
{
    TestWindow w;
    openInTallWindow(w, "%1 open files", "%1 Dateein");
    PanelEditor *editor = w.form.rowPanel()->editor();
    QCOMPARE(editor->text(), "%1 Dateein");
    // In "%1 Dateein" the placeholder takes positions 0 and 1 and the space 2, so the word starts
    // at 3 and is 7 long.
    QTRY_COMPARE(formatted(editor, true), QStringList { "3+7" });
    QCOMPARE(formatted(editor, false), QStringList { "0+2" }); // the placeholder stays bold
    // The formats say what should be drawn; the pixels show that it was.
    QTRY_VERIFY(redPixels(editor->viewport()) > 5);
    // The grid's cell gets its check mark, the panel the finding.
    const QModelIndex cell = w.gridIndex(w.cell("k", 3));
    QTRY_COMPARE(w.form.reference()->findings(cell).size(), 1);
    QCOMPARE(w.form.reference()->findings(cell).constFirst().text(),
        "spelling: 'Dateein' is not in the de_DE dictionary");
    QCOMPARE(w.form.progress()->progress(3).failing, 1);

    editor->selectAll();
    editor->insertPlainText(QStringLiteral("%1 Dateien"));
    // No waiting here: the wave must be gone as soon as the corrected text is in, before Return
    // hands it to the grid.
    QCOMPARE(formatted(editor, true), QStringList {});
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w.form.progress()->progress(3).failing, 0);
    QVERIFY(w.form.reference()->findings(cell).isEmpty());
}

void tst_SpellingInWindow::rowPanelMenuReplacesAndAddsWords()
{
    TestWindow w;
    openInTallWindow(w, "Open Qt files", "Qt Dateein");
    PanelEditor *editor = w.form.rowPanel()->editor();
    auto *spelling = w.form.rowPanel()->findChild<PanelSpelling *>();
    QVERIFY(spelling);
    QTRY_COMPARE(formatted(editor, true), QStringList { "3+7" });
    QTextCursor cursor(editor->document());
    // Position 5 lies inside the second word, which covers 3 to 9, so the menu is asked for that
    // word and not for "Qt".
    cursor.setPosition(5);
    const QPoint word = editor->cursorRect(cursor).center();

    // The caller owns the menu that createContextMenu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(spelling->createContextMenu(word));
    QCOMPARE(menu->actions().value(0)->text(), "Dateien");
    menu->actions().first()->trigger();
    QCOMPARE(editor->text(), "Qt Dateien");
    QCOMPARE(formatted(editor, true), QStringList {});

    editor->selectAll();
    editor->insertPlainText(QStringLiteral("Qt Dateeen"));
    // The old point still serves: the new word also starts at 3 and has 7 letters. The reset
    // deletes the first menu.
    menu.reset(spelling->createContextMenu(word));
    QAction *add = nullptr;
    // The entry is looked up by its text, since its place depends on how many suggestions come
    // before it. With no match add stays null and the QVERIFY stops the test.
    for (QAction *action : menu->actions())
        add = action->text() == u"Add to dictionary" ? action : add;
    QVERIFY(add);
    add->trigger();
    QCOMPARE(formatted(editor, true), QStringList {});
    // The added word lands in a list beside the language files, one word to a line.
    QFile list(w.path("verbatrix-words.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), "Dateeen\n");
}

QTEST_MAIN(tst_SpellingInWindow)
#include "tst_spellinginwindow.moc"
