/*
 * Checks that the section and key columns stay at the left edge while the languages scroll beneath
 * them. NarrowWindow makes the window too small for its columns, so that there is something to
 * scroll. The tests move the horizontal scroll bar or the current cell and compare images and cell
 * places with frozenWidth(), where the names end and the languages begin. The last test needs no
 * scrolling and looks at column widths for files deep in folders.
 */
#include "workflow_window.h"

#include <progress_header_view.h>

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace {

// The workflow window too narrow for its columns, so that the languages scroll.
struct NarrowWindow : WorkflowWindow
{
    NarrowWindow()
    {
        form.resize(520, 500);
        // Lets the events of the resize run, so that the scroll bar has its new range before a
        // test reads maximum().
        QTest::qWait(0);
    }
    QScrollBar *across() const { return grid()->horizontalScrollBar(); }
    int frozenWidth() const
    {
        const QHeaderView *titles = grid()->horizontalHeader();
        return titles->sectionSize(Section) + titles->sectionSize(Key);
    }
    QImage frozenArea() const
    {
        return gridImage().copy(0, 0, frozenWidth(), grid()->viewport()->height());
    }
};

} // namespace

class TestFrozenNames : public QObject
{
    Q_OBJECT

private slots:
    void namesStayWhileTheLanguagesScroll();
    void clickAndEditInTheFrozenColumnsWhileScrolled();
    void movingRightBringsTheColumnOutFromUnderTheNames();
    void aBlockDraggedFromTheNamesIntoTheLanguages();
    void titleMenuSwitchesFreezingOff();
    void columnsAreAsWideAsTheirFileNamesNotTheirPaths();
};

void TestFrozenNames::namesStayWhileTheLanguagesScroll()
{
    NarrowWindow window;
    QVERIFY(window.isReady());
    QVERIFY(window.grid()->namesFrozen());
    // Without a range to scroll, the comparisons below would hold even if nothing were frozen.
    QVERIFY(window.across()->maximum() > 0);
    const QImage before = window.frozenArea();
    const QImage wholeBefore = window.gridImage();

    window.across()->setValue(window.across()->maximum());
    QTest::qWait(0);
    QCOMPARE(window.frozenArea(), before);
    // The grid as a whole must look different, which proves that the languages did move while the
    // names stood still.
    QVERIFY(window.gridImage() != wholeBefore);
    // The titles of the names stay too.
    const QRect titles = window.grid()->frozenTitles()->geometry();
    QCOMPARE(titles.left(), 0);
    QCOMPARE(titles.width(), window.frozenWidth());
}

void TestFrozenNames::clickAndEditInTheFrozenColumnsWhileScrolled()
{
    NarrowWindow window;
    QVERIFY(window.isReady());
    window.across()->setValue(window.across()->maximum());
    const QModelIndex exitKey = window.gridIndex(window.cell("Exit", Key));
    const QRect place = window.grid()->visualRect(exitKey);
    QVERIFY(place.right() < window.frozenWidth());

    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(window.grid()->currentIndex(), exitKey);
    // The click must not scroll the grid back, as making a cell current otherwise can.
    QCOMPARE(window.across()->value(), window.across()->maximum());

    // With false as the last argument the editor stays open, so its place and visibility can be
    // checked before Return ends the edit.
    QVERIFY(window.type(window.cell("Exit", Key), QStringLiteral("Quit"), false));
    QVERIFY(window.editor()->geometry().intersects(place));
    QVERIFY(window.editor()->isVisible());
    QTest::keyClick(window.editor(), Qt::Key_Return);
    QTRY_VERIFY(!window.grid()->isEditing());
    // The row is looked up by its new key, so this also shows that the edit reached the table.
    QCOMPARE(window.form.kbmMemTable1.cell(window.rowOf("Quit"), Key), Cell("Quit"));
}

void TestFrozenNames::movingRightBringsTheColumnOutFromUnderTheNames()
{
    NarrowWindow window;
    QVERIFY(window.isReady());
    window.goTo("Open", De);
    QVERIFY(window.across()->value() > 0);
    window.press(Qt::Key_Left);
    QCOMPARE(window.grid()->currentIndex().column(), int(En));
    // English has to lie wholly to the right of the names. A column whose left edge is below
    // frozenWidth() would be partly covered by them, although the grid itself would count it as in
    // view.
    QVERIFY(window.grid()->columnViewportPosition(En) >= window.frozenWidth());
    window.press(Qt::Key_Left);
    QCOMPARE(window.grid()->currentIndex().column(), int(Key));
}

void TestFrozenNames::aBlockDraggedFromTheNamesIntoTheLanguages()
{
    NarrowWindow window;
    QVERIFY(window.isReady());
    // Scrolled to the end, the drag goes straight from the names to German. English belongs to the
    // block even where it lies beneath the names.
    window.across()->setValue(window.across()->maximum());
    QWidget *cells = window.grid()->viewport();
    const QPoint from = window.rectOf("Open", Key).center();
    const QPoint to = window.rectOf("Exit", De).center();
    QTest::mousePress(cells, Qt::LeftButton, {}, from);
    QTest::mouseMove(cells, to);
    QTest::mouseRelease(cells, Qt::LeftButton, {}, to);
    // Key, English and German of both rows.
    QCOMPARE(window.grid()->selectionModel()->selectedIndexes().size(), 6);
}

void TestFrozenNames::titleMenuSwitchesFreezingOff()
{
    NarrowWindow window;
    QVERIFY(window.isReady());
    QMenu *menu = window.form.columnTitles()->createContextMenu(De, &window.form);
    QAction *frozen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Keep section and key in view"))
            frozen = action;
    }
    QVERIFY(frozen);
    QVERIFY(frozen->isChecked());
    frozen->trigger();
    QVERIFY(!window.grid()->namesFrozen());
    // Scrolled to the end again, the section column now has a negative position, which means that
    // it moves out to the left with the others.
    window.across()->setValue(window.across()->maximum());
    QVERIFY(window.grid()->columnViewportPosition(Section) < 0);
    delete menu;
}

void TestFrozenNames::columnsAreAsWideAsTheirFileNamesNotTheirPaths()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString deep = window.path(QStringLiteral("a-folder-with-a-long-name-to-show-the-"
                                                    "elision/and-another-one-below-it"));
    // The long folder names make the full path much wider than "English.lng", so a column fitted
    // to its path would fail the last check.
    QVERIFY(QDir().mkpath(deep));
    const QString english = writeLanguageFile(deep + "/English.lng", englishLines);
    const QString german = writeLanguageFile(deep + "/German.lng", germanLines);
    window.form.openFiles({ english, german });
    const QHeaderView *titles = window.grid()->horizontalHeader();
    // Columns 2 and 3 are the two languages. They come out equally wide although their file names
    // differ in length.
    QCOMPARE(titles->sectionSize(2), titles->sectionSize(3));
    QVERIFY(titles->sectionSize(2) < titles->fontMetrics().horizontalAdvance(english));
}

QTEST_MAIN(TestFrozenNames)
#include "tst_frozennames.moc"
