/*
 * Checks the table header that draws a progress bar under each language's title. The tracker
 * counts the state of the model's columns against the reference column, and the header paints
 * those counts, shows them as a tool tip and offers a menu to change the reference. The tests grab
 * the header's viewport and count pixels of each exact colour along the middle of a bar, or send
 * it the events that a mouse would cause. Edits go directly to the model, so a bar that changes
 * shows that the tracker and header follow it.
 */
#include "workflow_fixture.h"

#include <progress_header_view.h>
#include <progress_tracker.h>
#include <reference_setting.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace WorkflowFixture;

namespace {

constexpr int SectionWidth = 122; // a bar 120 pixels wide: sixths come out whole

// The grid takes ownership of the header when it is set, so the plain pointer is never deleted
// here. The grid is declared after the model, reference and tracker, so the header goes while the
// objects it points to still exist.
class HeaderWindow
{
public:
    HeaderWindow()
        : tracker(&model, &reference)
        , header(new ProgressHeaderView(&tracker, &reference))
    {
        load(model);
        grid.setHorizontalHeader(header);
        grid.setModel(&model);
        // Fixed sections keep the exact width that the pixel counts rest on.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setDefaultSectionSize(SectionWidth);
        // Five columns of 122 pixels make 610, so all of them are in view beside the row numbers
        // and a grab misses none.
        grid.resize(700, 300);
        grid.show();
    }

    QRect sectionRect(int column) const
    {
        // Positions are those of the viewport, as in the image that barLine() grabs and the events
        // the tests send.
        return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
            header->viewport()->height());
    }

    // The colours along the middle line of a column's bar, left to right.
    QList<QColor> barLine(int column) const
    {
        const QImage image = header->viewport()->grab().toImage();
        const QRect bar = ProgressHeaderView::barRect(sectionRect(column));
        QList<QColor> line;
        // right() is the last pixel inside a QRect, so the loop includes it and yields 120
        // colours.
        for (int x = bar.left(); x <= bar.right(); ++x)
            line.append(image.pixelColor(x, bar.center().y()));
        return line;
    }

    TableModel model;
    ReferenceSetting reference;
    ProgressTracker tracker;
    QTableView grid;
    ProgressHeaderView *header;
};

int countOf(const QList<QColor> &line, const QColor &color)
{
    // Compares exact colours, which works because the parts of the bar end on whole pixels and
    // nothing is blended between them.
    return int(std::count(line.begin(), line.end(), color));
}

} // namespace

class tst_ProgressHeaderView : public QObject
{
    Q_OBJECT

private slots:
    void barsShowTheProgress_data();
    void barsShowTheProgress();
    void barFollowsEdits();
    void barLeavesTheTitleReadable();
    void toolTipGivesTheCounts();
    void contextMenuPicksTheReference();
};

void tst_ProgressHeaderView::barsShowTheProgress_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("reference");
    // 120 pixels: de 5 of 6 translated, 2 failing; fr 4 of 6, none failing.
    QTest::newRow("a column with failing checks") << int(De) << 60 << 40 << 0;
    // One sixth is 20 pixels. German has 5 - 2 = 3 sound texts for 60 green pixels, 2 failing for
    // 40 red, and 20 of track; French has 4 for 80 and leaves 40 of track.
    QTest::newRow("a column with missing and empty texts") << int(Fr) << 80 << 0 << 0;
    QTest::newRow("the reference column") << int(En) << 0 << 0 << 120;
}

void tst_ProgressHeaderView::barsShowTheProgress()
{
    QFETCH(int, column);
    QFETCH(int, done);
    QFETCH(int, failing);
    QFETCH(int, reference);
    HeaderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
    const QList<QColor> line = w.barLine(column);
    QCOMPARE(line.size(), 120);
    QCOMPARE(countOf(line, ProgressHeaderView::doneColor()), done);
    QCOMPARE(countOf(line, ProgressHeaderView::failingColor()), failing);
    QCOMPARE(countOf(line, ProgressHeaderView::referenceColor()), reference);
    // The rest of the bar is track, except in the reference column, which is filled from end to
    // end.
    QCOMPARE(countOf(line, ProgressHeaderView::trackColor()), reference ? 0 : 120 - done - failing);
    // Green first, then red, then the track.
    if (done && failing)
        QCOMPARE(line.at(done), ProgressHeaderView::failingColor());
}

void tst_ProgressHeaderView::barFollowsEdits()
{
    HeaderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
    // "exit" was absent and "title" empty in French; with both filled in, 6 of 6 gives the full
    // 120 pixels.
    w.model.setData(w.model.index(1, Fr), "Quitter");
    w.model.setData(w.model.index(3, Fr), "Paramètres");
    QCOMPARE(countOf(w.barLine(Fr), ProgressHeaderView::doneColor()), 120);
    w.model.removeRows(0, 6);
    // One row left, "cancel", translated in fr.
    QCOMPARE(countOf(w.barLine(Fr), ProgressHeaderView::doneColor()), 120);
    // The single remaining text is now empty: 0 of 1, so the bar is all track.
    w.model.setData(w.model.index(0, Fr), "");
    QCOMPARE(countOf(w.barLine(Fr), ProgressHeaderView::trackColor()), 120);
}

void tst_ProgressHeaderView::barLeavesTheTitleReadable()
{
    HeaderWindow w;
    QHeaderView plain(Qt::Horizontal);
    plain.setModel(&w.model);
    // The header grows by exactly the bar's height over a plain one on the same model, so the bar
    // takes no room from the title.
    QCOMPARE(
        w.header->sizeHint().height(), plain.sizeHint().height() + ProgressHeaderView::BarHeight);
}

void tst_ProgressHeaderView::toolTipGivesTheCounts()
{
    HeaderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
    const QPoint inFr = w.sectionRect(Fr).center();
    // A scroll area such as the header gets its mouse and help events on the viewport, so the
    // event is sent there, with its position in viewport coordinates.
    QHelpEvent help(QEvent::ToolTip, inFr, w.header->viewport()->mapToGlobal(inFr));
    QApplication::sendEvent(w.header->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), w.tracker.toolTip(Fr));
    // Only the absent "exit" counts as missing; the empty "title" isn't done either but isn't
    // included in this figure.
    QVERIFY(QToolTip::text().contains("Missing: 1"));
}

void tst_ProgressHeaderView::contextMenuPicksTheReference()
{
    HeaderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
    const QPoint inDe = w.sectionRect(De).center();
    QContextMenuEvent event(
        QContextMenuEvent::Mouse, inDe, w.header->viewport()->mapToGlobal(inDe));
    QApplication::sendEvent(w.header->viewport(), &event);
    QMenu *menu = nullptr;
    // The menu has to open without blocking: sendEvent() must return before the test can look for
    // it.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *useAsReference = menu->actions().value(0);
    QVERIFY(useAsReference);
    QCOMPARE(useAsReference->text(), QString("Use as reference"));
    QVERIFY(useAsReference->isEnabled());
    QVERIFY(!useAsReference->isChecked());
    useAsReference->trigger();
    // Triggering an action from code doesn't close the popup, so it is closed here.
    menu->close();

    QCOMPARE(w.reference.referenceColumn(), int(De));
    QCOMPARE(countOf(w.barLine(De), ProgressHeaderView::referenceColor()), 120);
    // English is now measured against German, so it shows progress where it had the reference
    // colour.
    QVERIFY(countOf(w.barLine(En), ProgressHeaderView::doneColor()) > 0);

    // With a null parent the menu belongs to the caller. A key can't serve as the reference, so
    // the entry is disabled there.
    QScopedPointer<QMenu> keyMenu(w.header->createContextMenu(Key, nullptr));
    QVERIFY(!keyMenu->actions().value(0)->isEnabled());
    QScopedPointer<QMenu> deMenu(w.header->createContextMenu(De, nullptr));
    QVERIFY(deMenu->actions().value(0)->isChecked());
}

QTEST_MAIN(tst_ProgressHeaderView)
#include "tst_progressheaderview.moc"
