/*
 * Drives the window with key presses, menu entries and posted texts, and checks what its
 * translation memory suggests, fills in and marks as inconsistent. A test makes its own
 * MemoryWindow, which writes and opens the two language files, checks isReady(), makes a cell
 * current and then reads the suggestion list, the stored cells or the recorded dialogs. The
 * table's memory is built on a worker thread and delivered through the event loop, so the first
 * look at the list after a load has to wait with a QTRY macro. Once it is built, later looks
 * compare directly.
 */
#include "test_window.h"

#include <check_marks.h>
#include <edit_history.h>
#include <memory_tool.h>
#include <model_cells.h>
#include <progress_header_view.h>
#include <reference_setting.h>
#include <row_panel.h>

#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QUndoStack>

namespace {

// The language columns follow the order in which the files are opened: English.lng comes first and
// gets 2, German.lng gets 3.
enum Column { Section, Key, En, De };

// German.lng translates "Open file" in one key and lacks it in another, has "Open all files",
// leaves Save empty and lacks both keys of "Quit" and OpenFiles, whose text is close to
// OpenAll's.
const QString english = QStringLiteral("[Menu]\nOpen=Open file\nOpenAgain=Open file\n"
                                       "OpenAll=Open all files\nSave=Save\nQuit=Quit\n"
                                       "[Dialog]\nOpenFiles=Open all file\nExit=Quit\n");
// "Save=" stores an empty text while a key left out stores no value. Tests tell the two apart as
// Cell("") and std::nullopt, also after an undo.
const QString german = QStringLiteral(
    "[Menu]\nOpen=Datei öffnen\nOpenAll=Alle Dateien öffnen\nSave=\n");
// One unit is tagged de and the other de-DE, and both have to serve the German column. The ids s
// and q are shown as the place a suggestion comes from.
const QByteArray memory = R"(<tmx version="1.4"><header srclang="en"/><body>
<tu tuid="s"><tuv xml:lang="en"><seg>Save</seg></tuv><tuv xml:lang="de"><seg>Speichern</seg></tuv></tu>
<tu tuid="q"><tuv xml:lang="en"><seg>Quit</seg></tuv><tuv xml:lang="de-DE"><seg>Beenden</seg></tuv></tu>
</body></tmx>)";

// The window tall enough for the row panel, over the two files.
struct MemoryWindow : TestWindow
{
    // A constructor cannot fail a test, so a window that does not show just leaves the files
    // unopened, and isReady() then reports it.
    MemoryWindow()
    {
        form.resize(1280, 800);
        if (show())
            form.openFiles({ write("English.lng", english), write("German.lng", german) });
        QTest::qWait(0);
    }
    // The seven rows are the five keys of [Menu] and the two of [Dialog] in the English file; the
    // German file adds no key of its own.
    bool isReady() const { return model()->rowCount() == 7 && dialogs.messages.isEmpty(); }

    // Making the cell current is what the suggestion list follows, and Ctrl+number types into that
    // cell.
    void goTo(const QString &key, int column)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(cell(key, column)));
    }
    // Each suggestion as listed, with its tooltip.
    QStringList listed() const
    {
        // A list widget that is not found gives an empty result, just as a list without items
        // does.
        QStringList items;
        const auto *list = form.rowPanel()->findChild<QListWidget *>(QStringLiteral("SuggestionList"));
        for (int row = 0; list && row < list->count(); ++row)
            items << list->item(row)->text() + " | " + list->item(row)->toolTip();
        return items;
    }
    Cell stored(const QString &key) const { return form.kbmMemTable1.cell(rowOf(key), De); }
    // Triggers the entry of a title's context menu.
    bool chooseFromTitleMenu(int column, const QString &entry)
    {
        // The menu is created but never shown. Triggering the action runs its slots before
        // trigger() returns, so callers can look at the outcome at once. An entry that is absent
        // or disabled gives false, which lets a test assert that a column does not offer it.
        auto *titles = qobject_cast<ProgressHeaderView *>(grid()->horizontalHeader());
        QScopedPointer<QMenu> menu(titles->createContextMenu(column, nullptr));
        for (QAction *action : menu->actions()) {
            if (action->text() == entry && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    bool addMemory()
    {
        QFile file(folder.filePath("old.tmx"));
        if (!file.open(QIODevice::WriteOnly) || file.write(memory) != memory.size())
            return false;
        file.close();
        // The answer is queued before the menu entry is triggered because the file dialog asks for
        // it during the trigger.
        dialogs.fileAnswers << QStringList { file.fileName() };
        return chooseFromTitleMenu(De, "Add memory files...");
    }
};

} // namespace

class TestMemoryInWindow : public QObject
{
    Q_OBJECT

private slots:
    void panelListsSuggestionsForTheCurrentCell();
    void ctrlNumberTypesASuggestionAsOneStep();
    void fillExactMatchesIsOneStepWithASummary();
    void memoryFilesAddSuggestions();
    void aBadMemoryFileIsReportedAndLeavesTheMemoryAsItWas();
    void aMemoryFileThatLooksLikeUtf8NamesTheWindowsChoice();
    void inconsistentCellsAreMarked();
    void suggestionsWaitForThePanelToShowThem();
    void aTextPostedWhileTheMemoryIsBuiltIsOffered();
};

void TestMemoryInWindow::panelListsSuggestionsForTheCurrentCell()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.form.rowPanel()->isVisible());
    // "Open all file" differs from OpenAll's "Open all files" by one letter, so the match scores
    // 92 instead of 100 and the entry also names the text it was found for.
    window.goTo("OpenFiles", De);
    const QString german = window.path("German.lng");
    // The table's memory is built on a worker thread; the list shows its suggestions then.
    QTRY_COMPARE(window.listed(),
        QStringList { "Ctrl+1  92  Alle Dateien öffnen  (German.lng [Menu] OpenAll, for \"Open all files\") | " + german
            + " [Menu] OpenAll" });
    // OpenAgain and Open share the text "Open file", an exact match. The memory is built by now,
    // so there is no waiting from here on.
    window.goTo("OpenAgain", De);
    QCOMPARE(window.listed(), QStringList { "Ctrl+1  100  Datei öffnen  (German.lng [Menu] Open) | " + german + " [Menu] Open" });
    // The cell's own text is no suggestion for it.
    window.goTo("Open", De);
    QCOMPARE(window.listed(), QStringList {});
    // The English column holds the texts that are looked up, so it gets no suggestions itself.
    window.goTo("OpenAgain", En);
    QCOMPARE(window.listed(), QStringList {});
    // Exit has the same English text as Quit, but neither has a German one yet, so there is
    // nothing to offer.
    window.goTo("Quit", De);
    QCOMPARE(window.listed(), QStringList {});

    // Another Load reads the table's translations anew.
    window.write("German.lng", "[Menu]\nOpen=Aufmachen\n");
    // English.lng is named first again to keep the columns where the enum has them. The memory is
    // built anew, so the next comparison waits.
    window.form.openFiles({ window.path("English.lng"), window.path("German.lng") });
    QCOMPARE(window.dialogs.messages.size(), 0);
    window.goTo("OpenAgain", De);
    QTRY_COMPARE(window.listed(), QStringList { "Ctrl+1  100  Aufmachen  (German.lng [Menu] Open) | " + german + " [Menu] Open" });
}

void TestMemoryInWindow::ctrlNumberTypesASuggestionAsOneStep()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    window.goTo("OpenFiles", De);
    // Nothing waits for the build here: Ctrl+1 has to type the text even when pressed right after
    // the cell became current.
    QTest::keyClick(window.grid(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(modelCell(window.cell("OpenFiles", De)), Cell("Alle Dateien öffnen"));
    // There is one suggestion, so Ctrl+2 has nothing to type. It must neither change the cell nor
    // push a step, which the count of 1 below confirms.
    QTest::keyClick(window.grid(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(modelCell(window.cell("OpenFiles", De)), Cell("Alle Dateien öffnen"));
    QUndoStack *steps = window.form.history()->undoStack();
    QCOMPARE(steps->count(), 1);
    steps->undo();
    // Undo brings back a missing key, not an empty text.
    QCOMPARE(modelCell(window.cell("OpenFiles", De)), std::nullopt);

    // A text typed and posted is offered at once for the other key of its reference text.
    window.goTo("Exit", De);
    QCOMPARE(window.listed(), QStringList {});
    QVERIFY(window.type(window.cell("Quit", De), "Beenden"));
    window.goTo("Exit", De);
    QCOMPARE(window.listed(),
        QStringList { "Ctrl+1  100  Beenden  (German.lng [Menu] Quit) | " + window.path("German.lng") + " [Menu] Quit" });
}

void TestMemoryInWindow::fillExactMatchesIsOneStepWithASummary()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.addMemory());
    // The reference column must not offer the entry, or must have it disabled.
    QVERIFY(!window.chooseFromTitleMenu(En, "Fill exact matches"));
    // Five German cells are empty or missing: OpenAgain, Save, Quit, OpenFiles and Exit. OpenAgain
    // is filled from the table's own Open, the next two and Exit from the memory file. OpenFiles
    // has just the match of 92 and stays missing, hence 4 of 5.
    QVERIFY(window.chooseFromTitleMenu(De, "Fill exact matches"));
    QCOMPARE(window.stored("OpenAgain"), Cell("Datei öffnen"));
    QCOMPARE(window.stored("Save"), Cell("Speichern"));
    QCOMPARE(window.stored("Quit"), Cell("Beenden"));
    QCOMPARE(window.stored("Exit"), Cell("Beenden"));
    QCOMPARE(window.stored("OpenFiles"), std::nullopt);
    QCOMPARE(window.form.statusBar()->currentMessage(),
        QStringLiteral("Filled 4 of 5 empty cells of German.lng with exact matches"));
    QUndoStack *steps = window.form.history()->undoStack();
    QCOMPARE(steps->count(), 1);
    // A single undo takes all four texts back and restores what was there before, so Save becomes
    // empty again while the others become missing.
    steps->undo();
    QCOMPARE(window.stored("OpenAgain"), std::nullopt);
    QCOMPARE(window.stored("Save"), Cell(""));
    QCOMPARE(window.stored("Quit"), std::nullopt);
    QCOMPARE(window.stored("Exit"), std::nullopt);
}

void TestMemoryInWindow::memoryFilesAddSuggestions()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    window.goTo("Save", De);
    // Waits for the build to end, so that the empty list below means no match and not a memory
    // that is still to come.
    QTRY_VERIFY(!window.form.memoryTool()->isBuilding());
    QCOMPARE(window.listed(), QStringList {});
    QVERIFY(window.addMemory());
    QCOMPARE(window.dialogs.messages.size(), 0);
    QCOMPARE(window.form.memoryTool()->memoryFiles(), QStringList { window.folder.filePath("old.tmx") });
    // The list of the current cell is renewed by adding the file; the cursor does not have to
    // move.
    QCOMPARE(window.listed().size(), 1);
    QCOMPARE(window.listed(), QStringList { "Ctrl+1  100  Speichern  (old.tmx s) | " + window.folder.filePath("old.tmx") + " s" });
    QTest::keyClick(window.grid(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window.stored("Save"), Cell("Speichern"));
}

void TestMemoryInWindow::aBadMemoryFileIsReportedAndLeavesTheMemoryAsItWas()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    QFile file(window.folder.filePath("bad.tmx"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu>");
    file.close();
    window.dialogs.fileAnswers << QStringList { file.fileName() };
    QVERIFY(window.chooseFromTitleMenu(De, "Add memory files..."));
    QCOMPARE(window.dialogs.messages.size(), 1);
    // The message begins with a path that depends on the test's folder, so its end is compared.
    QVERIFY2(window.dialogs.messages[0].text.endsWith("bad.tmx:1: not well-formed XML: Premature end of document."),
        qPrintable(window.dialogs.messages[0].text));
    QCOMPARE(window.form.memoryTool()->memoryFiles(), QStringList {});
}

// The hint of Load names the window's encoding choice, as Load's own warnings do there.
void TestMemoryInWindow::aMemoryFileThatLooksLikeUtf8NamesTheWindowsChoice()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    const QString oldEnglish = window.write("old-en.lng", "[Menu]\nOpen=Open\n");
    QFile oldGerman(window.folder.filePath("old-de.lng"));
    QVERIFY(oldGerman.open(QIODevice::WriteOnly));
    // The two bytes are Ö in UTF-8. The literal is split after them because a hex escape takes in
    // all hex digits that follow, and the "ff" of "ffnen" would become part of it.
    oldGerman.write("[Menu]\r\nOpen=\xC3\x96""ffnen\r\n");
    oldGerman.close();
    // One answer names a pair of files, the source text and its translation, joined by a comma.
    window.dialogs.fileAnswers << QStringList { oldEnglish + u',' + oldGerman.fileName() };
    QVERIFY(window.chooseFromTitleMenu(De, "Add memory files..."));
    QCOMPARE(window.dialogs.messageTexts(),
        QStringList { oldGerman.fileName()
            + ": no byte-order mark; read as ANSI (windows-1252); looks like UTF-8: choose UTF-8" });
}

void TestMemoryInWindow::inconsistentCellsAreMarked()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    // Reads one pixel just inside the top right corner of the cell, where the mark is painted,
    // from a fresh picture of the grid.
    const auto marked = [&](const QString &key) {
        const QRect rect = window.grid()->visualRect(window.gridIndex(window.cell(key, De)));
        return window.grid()->viewport()->grab().toImage().pixelColor(rect.right() - 1, rect.top() + 1)
            == CheckMarks::markColor();
    };
    const auto findings = [&](const QString &key) {
        QStringList texts;
        for (const Finding &finding : window.form.reference()->findings(window.gridIndex(window.cell(key, De))))
            texts << finding.text();
        return texts;
    };
    // OpenAgain has no German text yet, and a missing translation does not contradict Open's.
    QVERIFY(!marked("Open"));
    QVERIFY(window.type(window.cell("OpenAgain", De), "Öffnen"));
    window.goTo("Quit", De);
    QCOMPARE(findings("Open"),
        QStringList { "inconsistent: the same reference text is translated differently in [Menu] OpenAgain" });
    QCOMPARE(findings("OpenAgain"),
        QStringList { "inconsistent: the same reference text is translated differently in [Menu] Open" });
    QTRY_VERIFY(marked("Open"));
    QVERIFY(marked("OpenAgain"));
    QVERIFY(!marked("OpenAll"));

    // One edited cell changes the findings of two: without OpenAgain's text, Open has nothing left
    // to differ from.
    window.form.history()->undoStack()->undo();
    QCOMPARE(findings("Open"), QStringList {});
    QTRY_VERIFY(!marked("Open"));

    CheckSet checks;
    checks.setEnabled(Check::Inconsistent, false);
    // The redo makes the texts differ again, so the marks can be gone only because the check is
    // switched off.
    window.form.history()->undoStack()->redo();
    window.form.reference()->setChecks(checks);
    QCOMPARE(findings("Open"), QStringList {});
    QTRY_VERIFY(!marked("Open"));
    QVERIFY(!marked("OpenAgain"));
}

// While the row panel is hidden the cursor moves without looking suggestions up (nor building
// the table's memory); Ctrl+1 still types the first one in.
void TestMemoryInWindow::suggestionsWaitForThePanelToShowThem()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    window.form.resize(640, 400);
    QTRY_VERIFY(!window.form.rowPanel()->isVisible());
    window.goTo("OpenFiles", De);
    // Gives a build or a lookup that was wrongly started the time to show itself.
    QTest::qWait(20);
    QVERIFY(!window.form.memoryTool()->isBuilding());
    QCOMPARE(window.form.memoryTool()->shownSuggestions().size(), 0);

    // The panel looks up the cell that is already current as soon as it appears, without a move of
    // the cursor.
    window.form.resize(1280, 800);
    QTRY_VERIFY(window.form.rowPanel()->isVisible());
    QTRY_COMPARE(window.listed(),
        QStringList { "Ctrl+1  92  Alle Dateien öffnen  (German.lng [Menu] OpenAll, for \"Open all files\") | "
            + window.path("German.lng") + " [Menu] OpenAll" });

    window.form.resize(640, 400);
    QTRY_VERIFY(!window.form.rowPanel()->isVisible());
    window.goTo("OpenAgain", De);
    // The memory has been built by now, yet a hidden panel still leads to no lookup until the key
    // asks for one.
    QCOMPARE(window.form.memoryTool()->shownSuggestions().size(), 0);
    QTest::keyClick(window.grid(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window.stored("OpenAgain"), Cell("Datei öffnen"));
}

// The build reads a copy of the table: what is posted after it began reaches the memory when
// the build is done.
void TestMemoryInWindow::aTextPostedWhileTheMemoryIsBuiltIsOffered()
{
    MemoryWindow window;
    QVERIFY(window.isReady());
    window.goTo("OpenFiles", De);
    QVERIFY(window.form.memoryTool()->isBuilding());
    // Without the event loop, which delivers the build.
    QVERIFY(window.form.history()->setCell(window.gridIndex(window.cell("Quit", De)), "Beenden"));
    // Still building after the edit, which proves that the text was posted while the worker held
    // the older copy.
    QVERIFY(window.form.memoryTool()->isBuilding());
    window.goTo("Exit", De);
    // Waiting here runs the event loop, which delivers the build; the posted text has to be in the
    // memory afterwards.
    QTRY_COMPARE(window.listed(),
        QStringList { "Ctrl+1  100  Beenden  (German.lng [Menu] Quit) | " + window.path("German.lng")
            + " [Menu] Quit" });
}

QTEST_MAIN(TestMemoryInWindow)
#include "tst_memoryinwindow.moc"
