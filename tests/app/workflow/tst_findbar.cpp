/*
 * Checks the find bar by typing and clicking in it and reading which keys the grid still shows.
 * The bar sets the find text, the letter case and the needs-work rule on the filter proxy, and the
 * grid shows that proxy, so each expected list is the result of all filters together. Closing the
 * bar clears them and hands the focus back to the grid.
 */
#include "workflow_fixture.h"

#include <find_bar.h>
#include <reference_setting.h>
#include <translation_filter_proxy.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace WorkflowFixture;

// The bar above a grid, in a window, as the main window holds them.
class FindBarWindow
{
public:
    FindBarWindow()
        : proxy(&reference)
        , bar(&proxy)
    {
        load(model);
        proxy.setSourceModel(&model);
        grid.setModel(&proxy);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        layout->addWidget(&grid);
        // The bar only announces that it has closed; moving the focus is up to the window that
        // holds it, so the fixture does that here.
        QObject::connect(&bar, &FindBar::closed, &grid, [this] { grid.setFocus(); });
        window.show();
    }

    TableModel model;
    ReferenceSetting reference;
    TranslationFilterProxy proxy;
    // Must stay above bar and grid. The layout makes both children of the window, and as later
    // members they are destroyed first and leave it; in the other order the window would delete
    // objects it doesn't own.
    QWidget window;
    FindBar bar;
    QTableView grid;
};

class tst_FindBar : public QObject
{
    Q_OBJECT

private slots:
    void typingFiltersTheGrid();
    void matchCaseToggle();
    void needsWorkToggle();
    void needsWorkInThisColumnOrInAny_data();
    void needsWorkInThisColumnOrInAny();
    void escapeClosesAndRestoresAllRows();
    void reopeningSelectsNothingStale();
};

void tst_FindBar::typingFiltersTheGrid()
{
    FindBarWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.bar.isHidden());
    w.bar.openBar();
    QVERIFY(w.bar.isVisible());
    // Focus arrives by way of the window system, so it is polled.
    QTRY_VERIFY(w.bar.findEdit()->hasFocus());

    QTest::keyClicks(w.bar.findEdit(), "fi");
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "files" }));
    QTest::keyClick(w.bar.findEdit(), Qt::Key_Backspace);
    // "open" has no f in its key and matches through another column, such as its German "Ö&ffnen".
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "open", "files", "progress" }));
}

void tst_FindBar::matchCaseToggle()
{
    FindBarWindow w;
    w.bar.openBar();
    QTest::keyClicks(w.bar.findEdit(), "EXIT");
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "exit" }));
    QTest::mouseClick(w.bar.matchCaseBox(), Qt::LeftButton);
    QVERIFY(w.bar.matchCaseBox()->isChecked());
    QCOMPARE(keysOf(*w.grid.model()), QStringList());
    QTest::mouseClick(w.bar.matchCaseBox(), Qt::LeftButton);
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "exit" }));
}

void tst_FindBar::needsWorkToggle()
{
    FindBarWindow w;
    w.bar.openBar();
    QCOMPARE(w.bar.needsWorkBox()->text(), QString("Needs work only"));
    w.bar.needsWorkBox()->setFocus();
    QTest::keyClick(w.bar.needsWorkBox(), Qt::Key_Space);
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "exit", "files", "title", "extra" }));
    // Both filters apply together: of the four rows that need work, "dialog" keeps the two in that
    // section.
    QTest::keyClicks(w.bar.findEdit(), "dialog");
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "title", "extra" }));
}

void tst_FindBar::needsWorkInThisColumnOrInAny_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("keys");

    const int thisColumn = FindBar::ThisColumn;
    // "title" is missing here because its gap is in French; the list for any column is this one
    // and the French one joined.
    QTest::newRow("in this column: what de.lng has left to do")
        << int(De) << thisColumn << QStringList { "exit", "files", "extra" };
    // "extra" has no French text but isn't listed: it has no reference text either, so there is
    // nothing to translate.
    QTest::newRow("in this column: what fr.lng has left to do")
        << int(Fr) << thisColumn << QStringList { "exit", "title" };
    QTest::newRow("in any column: what any language has left to do")
        << int(De) << int(FindBar::AnyColumn) << QStringList { "exit", "files", "title", "extra" };
    // The key column belongs to no language, so the narrower scope falls back to all of them.
    QTest::newRow("in this column, from the key column: any language")
        << int(Key) << thisColumn << QStringList { "exit", "files", "title", "extra" };
}

void tst_FindBar::needsWorkInThisColumnOrInAny()
{
    QFETCH(int, current);
    QFETCH(int, scope);
    QFETCH(QStringList, keys);
    FindBarWindow w;
    // The bar knows nothing of the grid and calls this when it needs the column, so the cursor has
    // to be placed before the box is clicked.
    w.bar.setCurrentColumnSource([&] { return w.grid.currentIndex().column(); });
    w.grid.setCurrentIndex(w.proxy.index(0, current));
    w.bar.openBar();
    QCOMPARE(w.bar.needsWorkScope()->currentIndex(), int(FindBar::ThisColumn));
    w.bar.needsWorkScope()->setCurrentIndex(scope);
    w.bar.needsWorkBox()->click();
    QCOMPARE(keysOf(*w.grid.model()), keys);

    // Choosing "in this column" again takes the column the cursor is in now.
    w.grid.setCurrentIndex(w.proxy.index(0, Fr));
    w.bar.needsWorkScope()->setCurrentIndex(FindBar::ThisColumn);
    // activated() is sent when a user picks an entry, even the one already chosen;
    // setCurrentIndex() from code never sends it, so it is emitted by hand.
    emit w.bar.needsWorkScope()->activated(FindBar::ThisColumn);
    QCOMPARE(keysOf(*w.grid.model()), (QStringList { "exit", "title" }));
}

void tst_FindBar::escapeClosesAndRestoresAllRows()
{
    FindBarWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.bar.openBar();
    QTest::keyClicks(w.bar.findEdit(), "menu");
    QTest::mouseClick(w.bar.needsWorkBox(), Qt::LeftButton);
    // Two filters are on, so closing has to undo both to bring all rows back.
    QCOMPARE(w.grid.model()->rowCount(), 2);
    QSignalSpy closed(&w.bar, &FindBar::closed);

    w.bar.findEdit()->setFocus();
    QTest::keyClick(w.bar.findEdit(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(w.bar.isHidden());
    QCOMPARE(w.grid.model()->rowCount(), int(rows().size()));
    // A full row count could also come from a filter that happens to match everything.
    QVERIFY(!w.proxy.isFiltering());
    QTRY_VERIFY(w.grid.hasFocus());
}

void tst_FindBar::reopeningSelectsNothingStale()
{
    FindBarWindow w;
    w.bar.openBar();
    QTest::keyClicks(w.bar.findEdit(), "menu");
    w.bar.closeBar();
    w.bar.openBar();
    QVERIFY(w.bar.findEdit()->text().isEmpty());
    QVERIFY(!w.bar.needsWorkBox()->isChecked());
    QCOMPARE(w.grid.model()->rowCount(), int(rows().size()));
    // Had "menu" stayed in the field, the text would now be "menucancel" and match nothing.
    QTest::keyClicks(w.bar.findEdit(), "cancel");
    QCOMPARE(keysOf(*w.grid.model()), QStringList({ "cancel" }));
}

QTEST_MAIN(tst_FindBar)
#include "tst_findbar.moc"
