/*
 * Checks spell-checking inside the cell editor of a table view, with a tiny dictionary and a
 * temporary project folder in place of installed ones. SpellingGrid opens an editor on a given
 * text and waits for its dictionary; EditorSpelling watches the grid and offers the misspelt
 * words, the wave under them and the context menu. The tests read the word list it returns, count
 * reddish pixels in a grab of the editor, and trigger menu actions directly instead of showing the
 * menus. Word positions are offsets into the editor's text, while painting and menus work with
 * points, and pointAt() turns one into the other.
 */
#include "table_model.h"

#include "../../spelling/described_words.h"
#include "../../spelling/tiny_dictionary.h"

#include <editor_spelling.h>
#include <column_checks.h>
#include <reference_setting.h>
#include <spelling_menu.h>
#include <window_dictionaries.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace {

// Section and key come first, then one column for each file, in the order in which SpellingGrid
// passes the names to load().
enum Column { Section, Key, En, De, Other };

// A grid over en.lng (the reference), de.lng and Messages.lng (a name that tells no
// language), with the tiny dictionary installed as en_US and de_DE and the word list beside
// en.lng in a folder of its own.
struct SpellingGrid
{
    SpellingGrid()
        : dictionaries(QStringList { installed.folder() })
        , spelling(&grid, &reference, &dictionaries)
    {
        installed.addCopy(QStringLiteral("de_DE"));
        // The one row's reference text is "Open Verbatrix", so "Verbatrix" is a word that later
        // columns may use although no dictionary knows it.
        model.load({ QStringLiteral("en.lng"), QStringLiteral("de.lng"), QStringLiteral("Messages.lng") },
            { tableRow("S", "k", { "Open Verbatrix", "Verbatrix", "Qqqqqq" }) });
        // The word list is written beside the reference file, so a folder made for this object
        // keeps added words from reaching another test.
        dictionaries.setReferenceFile(project.filePath(QStringLiteral("en.lng")));
        dictionaries.setErrorHandler([this](const QString &message) { errors << message; });
        grid.setModel(&model);
        grid.resize(900, 200);
        // Wide enough to show the test sentences whole; a scrolled editor would spoil the pixel
        // counts.
        grid.setColumnWidth(De, 400);
        grid.show();
        grid.activateWindow();
    }

    // The cell's editor, opened on `text`, once its dictionary has loaded.
    QLineEdit *edit(int column, const QString &text)
    {
        grid.setCurrentIndex(model.index(0, column));
        grid.edit(grid.currentIndex());
        // Gives the editor that edit() has just opened for the cell, or null when none was opened
        // or it isn't a line edit.
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
        if (!editor)
            return nullptr;
        editor->setText(text);
        // The first look-up starts loading the dictionary; the editor is underlined when it is
        // loaded.
        const QString file = model.headerData(column, Qt::Horizontal).toString();
        // Other has no dictionary to begin with, so waiting for one would run into the time-out. A
        // test that chooses one for that column has to do its own waiting.
        const bool loaded = column == Other
            || QTest::qWaitFor([&] { return dictionaries.dictionaryFor(file) != nullptr; });
        return loaded ? editor : nullptr;
    }

    // Members are built from top to bottom: installed must come before dictionaries, which is
    // given its folder, and grid, reference and dictionaries before spelling, which keeps watch
    // over them. They go in reverse, so the spelling ends before what it uses.
    TinyDictionary installed { QStringLiteral("en_US") };
    QTemporaryDir project;
    TableModel model;
    ReferenceSetting reference;
    QTableView grid;
    WindowDictionaries dictionaries;
    EditorSpelling spelling;
    QStringList errors;
};

// Reddish pixels (the underline's, blended with the background) in the lower half of the
// editor, between x0 and x1.
int redPixels(QLineEdit *editor, int x0 = 0, int x1 = -1)
{
    const QImage image = editor->grab().toImage();
    int count = 0;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        // x1 is exclusive and a negative one means the full width; both ends are clamped to the
        // image.
        for (int x = std::max(0, x0); x < (x1 < 0 ? image.width() : std::min(x1, image.width())); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison adds 1 or 0. Grey, black and white have equal channels and don't
            // count, nor does a faint tint: (255, 190, 190) counts with a difference of 65, (255,
            // 200, 200) with 55 doesn't.
            count += pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60;
        }
    }
    return count;
}

QStringList actionTexts(const QMenu *menu)
{
    // Separators have no text of their own, so they are listed as "--" to keep their place
    // checkable.
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// The action of a menu with this text; null when there is none.
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    const auto found = std::find_if(actions.begin(), actions.end(),
        [&](const QAction *action) { return action->text() == text; });
    return found == actions.end() ? nullptr : *found;
}

// Where the editor shows the character at `position`.
QPoint pointAt(QLineEdit *editor, int position)
{
    // Moves the editor's cursor as a side effect. The cursor stands before the character, so
    // position 7 in "Dateein speichern" gives the right end of the first word.
    editor->setCursorPosition(position);
    return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
}

} // namespace

class tst_EditorSpelling : public QObject
{
    Q_OBJECT

private slots:
    void findsTheMisspeltWordsOfTheCell_data();
    void findsTheMisspeltWordsOfTheCell();
    void paintsAWaveUnderMisspeltWordsOnly();
    void contextMenuReplacesTheWordWithASuggestion();
    void addToDictionaryWritesTheWordList();
    void aWordListThatCannotBeWrittenIsReported();
    void contextMenuOfACorrectWordIsTheEditorsOwn();
    void spellingSwitchedOffInAColumnUnderlinesNothing();
    void titleMenuChoosesTheColumnsDictionary();
};

void tst_EditorSpelling::findsTheMisspeltWordsOfTheCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("misspelt");

    // Expected words are written as word@start+length: "Dateein" starts after the five characters
    // of "Alle " and is seven long.
    QTest::newRow("a later column against its dictionary")
        << int(De) << "Alle Dateein" << QStringList { "Dateein@5+7" };
    QTest::newRow("words of the row's reference pass in a later column")
        << int(De) << "Verbatrix öffnen" << QStringList {};
    QTest::newRow("the reference column has no reference to lean on")
        << int(En) << "Open Verbatrix" << QStringList { "Verbatrix@5+9" };
    // The word is looked up and reported without the "&", but its span covers it: eight characters
    // in the text for a word of seven letters.
    QTest::newRow("an accelerator inside a misspelt word is part of its span")
        << int(De) << "Da&teein" << QStringList { "Dateein@0+8" };
}

void tst_EditorSpelling::findsTheMisspeltWordsOfTheCell()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, misspelt);
    SpellingGrid g;
    QVERIFY(g.edit(column, text));
    QCOMPARE(described(g.spelling.misspellings()), misspelt);
}

void tst_EditorSpelling::paintsAWaveUnderMisspeltWordsOnly()
{
    SpellingGrid g;
    QLineEdit *editor = g.edit(De, QStringLiteral("Dateein speichern"));
    QVERIFY(editor);
    QCOMPARE(g.spelling.misspellings().size(), 1);
    const int wordEnd = pointAt(editor, 7).x();
    // The wave appears with a later repaint, so the count is polled. Once it is there, the second
    // word can be checked at once; the 4 pixels allow for the wave running slightly past the word.
    QTRY_VERIFY(redPixels(editor, 0, wordEnd) > 5);
    QCOMPARE(redPixels(editor, wordEnd + 4), 0);

    editor->setText(QStringLiteral("Dateien speichern"));
    // The list follows a change of text at once, while the painted wave needs a repaint and is
    // polled again.
    QVERIFY(g.spelling.misspellings().isEmpty());
    QTRY_COMPARE(redPixels(editor), 0);

    // A column whose file name tells no language is not spell-checked.
    editor = g.edit(Other, QStringLiteral("Qqqqqq"));
    QVERIFY(editor);
    QVERIFY(g.spelling.misspellings().isEmpty());
    QCOMPARE(redPixels(editor), 0);
}

void tst_EditorSpelling::contextMenuReplacesTheWordWithASuggestion()
{
    SpellingGrid g;
    QLineEdit *editor = g.edit(De, QStringLiteral("Alle Dateein"));
    QVERIFY(editor);
    // Position 8 lies inside "Dateein", which spans 5 to 12. The caller owns the returned menu.
    std::unique_ptr<QMenu> menu(g.spelling.createContextMenu(pointAt(editor, 8)));
    QVERIFY(menu);
    const QStringList texts = actionTexts(menu.get());
    QCOMPARE(texts.value(0), "Dateien");
    const qsizetype add = texts.indexOf(QStringLiteral("Add to dictionary"));
    // The suggestions come first, so the index of this entry is also their number: at least one
    // and no more than MenuSuggestions.
    QVERIFY(add > 0 && add <= EditorSpelling::MenuSuggestions);
    QCOMPARE(texts.value(add + 1), "--");
    QVERIFY(texts.size() > add + 2); // the editor's own entries follow
    menu->actions().first()->trigger();
    QCOMPARE(editor->text(), "Alle Dateien");
    QVERIFY(g.spelling.misspellings().isEmpty());
}

void tst_EditorSpelling::addToDictionaryWritesTheWordList()
{
    SpellingGrid g;
    QLineEdit *editor = g.edit(De, QStringLiteral("Qt Dateein"));
    QVERIFY(editor);
    QCOMPARE(g.spelling.misspellings().size(), 2);
    std::unique_ptr<QMenu> menu(g.spelling.createContextMenu(pointAt(editor, 1)));
    actionNamed(menu.get(), QStringLiteral("Add to dictionary"))->trigger();
    // "Qt" passes as soon as it is added, without a change to the text, and the other word keeps
    // its place.
    QCOMPARE(described(g.spelling.misspellings()), QStringList { "Dateein@3+7" });
    QFile list(g.project.filePath(QStringLiteral("verbatrix-words.txt")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), "Qt\n");
    QCOMPARE(g.errors, QStringList {});
    QCOMPARE(editor->text(), "Qt Dateein");
}

void tst_EditorSpelling::aWordListThatCannotBeWrittenIsReported()
{
    SpellingGrid g;
    // The folder "absent" was never created, so writing a list beside this file must fail.
    g.dictionaries.setReferenceFile(g.project.filePath(QStringLiteral("absent/en.lng")));
    QLineEdit *editor = g.edit(De, QStringLiteral("Dateein"));
    QVERIFY(editor);
    std::unique_ptr<QMenu> menu(g.spelling.createContextMenu(pointAt(editor, 2)));
    actionNamed(menu.get(), QStringLiteral("Add to dictionary"))->trigger();
    QCOMPARE(g.errors.size(), 1);
    QVERIFY2(g.errors[0].startsWith(QStringLiteral("Cannot write the word list")), qPrintable(g.errors[0]));
    // The word stays misspelt: one that couldn't be saved isn't accepted for the session either.
    QCOMPARE(g.spelling.misspellings().size(), 1);
}

void tst_EditorSpelling::contextMenuOfACorrectWordIsTheEditorsOwn()
{
    SpellingGrid g;
    QLineEdit *editor = g.edit(De, QStringLiteral("Alle Dateein"));
    QVERIFY(editor);
    // Position 2 is in "Alle", a correct word. The misspelt word elsewhere in the cell must add
    // nothing to the menu.
    std::unique_ptr<QMenu> menu(g.spelling.createContextMenu(pointAt(editor, 2)));
    std::unique_ptr<QMenu> standard(editor->createStandardContextMenu());
    QCOMPARE(actionTexts(menu.get()), actionTexts(standard.get()));
}

void tst_EditorSpelling::spellingSwitchedOffInAColumnUnderlinesNothing()
{
    SpellingGrid g;
    QLineEdit *editor = g.edit(De, QStringLiteral("Alle Dateein"));
    QVERIFY(editor);
    QCOMPARE(g.spelling.misspellings().size(), 1);
    // The switch goes by the column's file name and takes effect on the open editor, with no
    // change to its text.
    g.reference.columnChecks()->setOnInColumn(QStringLiteral("de.lng"), Check::Spelling, false);
    QCOMPARE(g.spelling.misspellings().size(), 0);
    QTRY_COMPARE(redPixels(editor), 0);
    g.reference.columnChecks()->setOnInColumn(QStringLiteral("de.lng"), Check::Spelling, true);
    QCOMPARE(g.spelling.misspellings().size(), 1);
}

void tst_EditorSpelling::titleMenuChoosesTheColumnsDictionary()
{
    SpellingGrid g;
    QMenu title;
    addDictionaryMenu(&title, &g.dictionaries, QStringLiteral("de.lng"));
    QMenu *choice = title.actions().value(0)->menu();
    QVERIFY(choice);
    // "de.lng" gets de_DE from its name alone, before anything has been chosen.
    QCOMPARE(title.actions().value(0)->text(), "Spelling: de_DE");
    QCOMPARE(actionTexts(choice), QStringList({ "de_DE", "en_US", "off" }));
    QVERIFY(actionNamed(choice, QStringLiteral("de_DE"))->isChecked());

    QLineEdit *editor = g.edit(De, QStringLiteral("Alle Dateein"));
    QVERIFY(editor);
    QCOMPARE(g.spelling.misspellings().size(), 1);
    actionNamed(choice, QStringLiteral("off"))->trigger();
    // The choice reaches the editor that is already open, and "off" then stands as the column's
    // dictionary name.
    QCOMPARE(g.spelling.misspellings().size(), 0);
    QCOMPARE(g.dictionaries.dictionaryName(QStringLiteral("de.lng")), "off");

    // A file whose name tells no language gets one by choice.
    QMenu other;
    addDictionaryMenu(&other, &g.dictionaries, QStringLiteral("Messages.lng"));
    QCOMPARE(other.actions().value(0)->text(), "Spelling: off");
    actionNamed(other.actions().value(0)->menu(), QStringLiteral("en_US"))->trigger();
    editor = g.edit(Other, QStringLiteral("Open Qqqqqq"));
    QVERIFY(editor);
    // edit() doesn't wait for this column's dictionary, so the result is polled until en_US has
    // loaded.
    QTRY_COMPARE(described(g.spelling.misspellings()), QStringList { "Qqqqqq@5+6" });

    QMenu outside;
    // Without a file there is no column to choose a dictionary for: the entry is still added, but
    // disabled.
    addDictionaryMenu(&outside, &g.dictionaries, QString());
    QVERIFY(!outside.actions().value(0)->isEnabled());
}

QTEST_MAIN(tst_EditorSpelling)
#include "tst_editorspelling.moc"
