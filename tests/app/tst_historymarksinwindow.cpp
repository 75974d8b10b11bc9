/*
 * Opens the translation window over two files whose git history is built for each test, and checks
 * which German cells count as outdated against their English text. init() makes the repository
 * with two commits, creates the window and calls load(), which opens both files and waits until
 * the history has been read; only then do the checks mean anything. The tests look at the same
 * mark through its model, its painted pixel, its tooltip, the status texts and the menus. Tests
 * that call load() again reuse the window, so what it remembers across loads is part of the check.
 */
#include "../history/git_fixture.h"
#include "workflow_window.h"

#include <history_marks.h>
#include <progress_header_view.h>
#include <progress_tracker.h>
#include <reference_setting.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>

namespace {

// These are model columns: 0 and 1 hold section and key, so the first file opened is column 2 and
// the second is column 3.
enum { EnColumn = 2, DeColumn = 3 };

} // namespace

// The window over two files in a git repository: de.lng translated Open, Exit and Save in
// March; in November en.lng reworded Open and Exit, and de.lng's Exit changed with it, so only
// de's Open is outdated.
class TestHistoryMarksInWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outdatedCellHasItsMarkAndTooltip();
    void outdatedCellNeedsWork();
    void editClearsTheMark();
    void rowGivenBackKeepsTheMark();
    void markAsUpToDateLastsUntilTheReferenceChanges();
    void titleMenuMarksTheColumnUpToDate();
    void marksFollowTheFirstFileOnly();

private:
    void load();
    QModelIndex de(const QString &key) const { return m_window->cell(key, DeColumn); }
    bool isMarked(const QString &key) const { return marks()->isOutdated(de(key)); }
    HistoryMarks *marks() const { return m_window->form.historyMarks(); }
    // The colour of the cell's bottom left pixel in the grid, as painted.
    QColor cornerColor(const QString &key) const;

    // Declared before the window so that, even without cleanup(), it would be destroyed after it.
    std::unique_ptr<GitFixture> m_git;
    std::unique_ptr<WorkflowWindow> m_window;
    // What commit() returned for the second commit; the tooltip is expected to show its first
    // seven characters.
    QString m_reworded;
};

void TestHistoryMarksInWindow::init()
{
    m_git = std::make_unique<GitFixture>();
    QVERIFY(m_git->isValid());
    writeLanguageFile(m_git->path("en.lng"), "[Menu]\nOpen=Open\nExit=Exit\nSave=Save\n");
    writeLanguageFile(m_git->path("de.lng"), "[Menu]\nOpen=Öffnen\nExit=Ende\nSave=Speichern\n");
    // An empty result from commit() means that it failed, and the check then ends init() before a
    // window is made.
    QVERIFY(!m_git->commit("Translate the menu", { "en.lng", "de.lng" }, commitDate(3, 14)).isEmpty());
    writeLanguageFile(m_git->path("en.lng"), "[Menu]\nOpen=Open a file\nExit=Quit\nSave=Save\n");
    writeLanguageFile(m_git->path("de.lng"), "[Menu]\nOpen=Öffnen\nExit=Beenden\nSave=Speichern\n");
    m_reworded = m_git->commit("Reword the menu", { "en.lng", "de.lng" }, commitDate(11, 2));
    QVERIFY(!m_reworded.isEmpty());
    m_window = std::make_unique<WorkflowWindow>();
    load();
}

void TestHistoryMarksInWindow::cleanup()
{
    // The window goes first, while the repository it was reading still exists.
    m_window.reset();
    m_git.reset();
}

void TestHistoryMarksInWindow::load()
{
    // The order of the paths decides the columns, so en.lng has to come first to be the reference.
    m_window->form.openFiles({ m_git->path("en.lng"), m_git->path("de.lng") });
    QVERIFY(m_window->dialogs.messages.isEmpty());
    QVERIFY(m_window->model()->rowCount() == 3);
    // The grid is there before the history is read.
    QTRY_VERIFY(!marks()->isReading());
}

// Takes the model index to the grid's own index and reads one pixel from a picture of the
// viewport. bottomLeft() is still inside the cell, and the offset steps past its edge: a cell at
// 100,20 of size 80x18 has its bottom left at 100,37 and is read at 101,36.
QColor TestHistoryMarksInWindow::cornerColor(const QString &key) const
{
    TranslationGrid *grid = m_window->grid();
    const QRect rect = grid->visualRect(m_window->gridIndex(de(key)));
    const QImage image = grid->viewport()->grab().toImage();
    return image.pixelColor(rect.bottomLeft() + QPoint(1, -1));
}

void TestHistoryMarksInWindow::outdatedCellHasItsMarkAndTooltip()
{
    QVERIFY(isMarked("Open"));
    QVERIFY(!isMarked("Exit"));
    QVERIFY(!isMarked("Save"));
    // The reference cell of the same row has no mark, since it is the text the others are measured
    // against.
    QVERIFY(!marks()->isOutdated(m_window->cell("Open", EnColumn)));
    QCOMPARE(cornerColor("Open"), HistoryMarks::markColor());
    QVERIFY(cornerColor("Save") != HistoryMarks::markColor());

    const QString tip = marks()->toolTip(de("Open"));
    // The date comes from commitDate(11, 2), month before day, and the subject is that of the
    // commit that reworded the reference.
    QVERIFY2(tip.contains(QStringLiteral("Reference changed in %1 2026-11-02 (Reword the menu)")
                              .arg(m_reworded.left(7))),
        qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("2026-03-14 (Translate the menu)")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("Reference then: Open<br>")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("Reference now: Open a file<br>")), qPrintable(tip));
    // Both texts begin with "Open", yet the old one is struck out and the new one underlined as a
    // whole.
    QVERIFY2(tip.contains(QStringLiteral("<s style=\"color:#B00020\">Open</s>")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("<u style=\"color:#006400\">Open a file</u>")), qPrintable(tip));
    QCOMPARE(marks()->toolTip(de("Save")), QString());
}

void TestHistoryMarksInWindow::outdatedCellNeedsWork()
{
    // Every German cell is filled and differs from the English, so only the mark can make Open the
    // next cell that needs work.
    m_window->goTo("Save", DeColumn);
    m_window->press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_window->currentKey(), QStringLiteral("Open"));
    QVERIFY2(m_window->status().endsWith(QStringLiteral(", 1 outdated")), qPrintable(m_window->status()));
    QVERIFY(m_window->form.progress()->toolTip(DeColumn).endsWith(QStringLiteral("\nOutdated: 1")));
    m_window->form.findBar()->openBar();
    m_window->form.findBar()->needsWorkBox()->setChecked(true);
    QTRY_COMPARE(m_window->keysInView(), QStringList { "Open" });
}

void TestHistoryMarksInWindow::editClearsTheMark()
{
    QVERIFY(m_window->type(de("Open"), "Datei oeffnen"));
    QVERIFY(m_window->grid()->currentIndex().isValid());
    m_window->goTo("Save", DeColumn); // posts the row
    // Posting the edited row is enough to clear the mark; the test neither saves nor commits.
    QVERIFY(!isMarked("Open"));
    QCOMPARE(marks()->outdatedCount(DeColumn), 0);
    QVERIFY(cornerColor("Open") != HistoryMarks::markColor());
}

void TestHistoryMarksInWindow::rowGivenBackKeepsTheMark()
{
    // Escape gives the whole row back what it held; its translation was not edited.
    QVERIFY(m_window->type(m_window->cell("Open", EnColumn), "Open it"));
    m_window->press(Qt::Key_Escape);
    // value() counts files, not grid columns: 0 is en.lng and 1 is de.lng.
    QCOMPARE(m_window->form.kbmMemTable1.value(m_window->rowOf("Open"), 0), Cell("Open a file"));
    QVERIFY(isMarked("Open"));
    QCOMPARE(marks()->outdatedCount(DeColumn), 1);
}

void TestHistoryMarksInWindow::markAsUpToDateLastsUntilTheReferenceChanges()
{
    m_window->goTo("Open", DeColumn);
    m_window->press(Qt::Key_U, Qt::ControlModifier);
    QVERIFY(!isMarked("Open"));
    // Marking the cell leaves its translation as it was.
    QCOMPARE(m_window->form.kbmMemTable1.value(m_window->rowOf("Open"), 1), Cell("Öffnen"));

    load();
    QVERIFY(!isMarked("Open"));

    // A reference text changed again (here in the working tree) brings the mark back.
    writeLanguageFile(m_git->path("en.lng"), "[Menu]\nOpen=Open the file\nExit=Quit\nSave=Save\n");
    // Ctrl+U covered "Open a file"; the reference now reads "Open the file", so that choice no
    // longer applies.
    load();
    QVERIFY(isMarked("Open"));
}

void TestHistoryMarksInWindow::titleMenuMarksTheColumnUpToDate()
{
    auto *titles = qobject_cast<ProgressHeaderView *>(m_window->grid()->horizontalHeader());
    QVERIFY(titles);
    // Finds the action by its caption and gives null when there is none, which is why the callers
    // test the pointer before using it.
    const auto upToDate = [&](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text() == u"Mark as up to date")
                return action;
        }
        return nullptr;
    };
    std::unique_ptr<QMenu> menu(titles->createContextMenu(DeColumn, titles));
    QVERIFY(upToDate(menu.get()) && upToDate(menu.get())->isEnabled());
    upToDate(menu.get())->trigger();
    QCOMPARE(marks()->outdatedCount(DeColumn), 0);
    QVERIFY(!isMarked("Open"));
    // The menu is made again because the action has to be disabled once the column has nothing
    // outdated left.
    std::unique_ptr<QMenu> again(titles->createContextMenu(DeColumn, titles));
    QVERIFY(upToDate(again.get()) && !upToDate(again.get())->isEnabled());
}

void TestHistoryMarksInWindow::marksFollowTheFirstFileOnly()
{
    // With de.lng as the reference the marks vanish, and they return with en.lng without another
    // load.
    m_window->form.reference()->setReferenceColumn(DeColumn);
    QVERIFY(!isMarked("Open"));
    QVERIFY(cornerColor("Open") != HistoryMarks::markColor());
    m_window->form.reference()->setReferenceColumn(EnColumn);
    QVERIFY(isMarked("Open"));
}

QTEST_MAIN(TestHistoryMarksInWindow)
#include "tst_historymarksinwindow.moc"
