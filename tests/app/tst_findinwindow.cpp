/*
 * Types into the find bar of a window with two language files and checks which rows stay, where
 * the current cell goes, whether columns keep their places, and when cells are painted again.
 * FindWindow loads the files and offers the steps the tests share. The expected rows come from
 * keysFilteredByModel(), which puts a second filter with the same settings over the same model. A
 * test has to find isReady() true, open the bar and wait for its edit field to have the focus
 * before it types.
 */
#include "test_window.h"

#include <find_bar.h>
#include <reference_setting.h>
#include <translation_filter_proxy.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

namespace {

// Texts with case, accents and an accelerator; German lacks some keys and leaves some unchanged.
const QString english = QStringLiteral(
    "[Menu]\nOpen=&Open\nExit=Exit\nFiles=%1 files\nSave=Save\nSaveAs=Save &as...\n"
    "[Dialog]\nTitle=Settings\nCancel=Cancel\nRetry=Retry\nSetup=Set up\n"
    "[Help]\nIndex=Index\nAbout=About Verbatrix\nSearch=Search the help\n");
// SaveAs and Cancel are missing, Exit and Index equal the English, and the text of Files drops its
// %1. These are the five rows expected when only those needing work are shown.
const QString german = QStringLiteral(
    "[Menu]\nOpen=Ö&ffnen\nExit=Exit\nFiles=Dateien\nSave=Speichern\n"
    "[Dialog]\nTitle=Einstellungen\nRetry=Wiederholen\nSetup=Einrichten\n"
    "[Help]\nIndex=Index\nAbout=Über Verbatrix\nSearch=Hilfe durchsuchen\n");

// The names come first, then the languages in the order openFiles() gets them. The enum is
// unscoped so that it passes as a column number, but QCOMPARE wants equal types, hence int(De)
// there.
enum Column { Section, Key, En, De };

struct FindWindow : TestWindow
{
    // A constructor cannot fail a test, so when show() fails no files are opened. The model then
    // lacks its rows and isReady() tells the test.
    FindWindow()
    {
        form.resize(1400, 700);
        if (show())
            form.openFiles({ write("English.lng", english), write("German.lng", german) });
    }
    // Twelve is 5 keys in [Menu], 4 in [Dialog] and 3 in [Help]. SaveAs and Cancel count although
    // German lacks them, since English has them.
    bool isReady() const { return model()->rowCount() == 12 && dialogs.messages.isEmpty(); }

    FindBar *bar() const { return form.findBar(); }
    QStringList keysInView() const { return keysOf(grid()->model()); }
    // Reads the keys in the order of the rows, so comparing two lists checks the order as well as
    // which rows are there.
    static QStringList keysOf(const QAbstractItemModel *rows)
    {
        QStringList keys;
        for (int row = 0; row < rows->rowCount(); ++row)
            keys << rows->index(row, Key).data().toString();
        return keys;
    }
    // The rows a filter shows that reads every cell from the window's data source, set as
    // the window's filter is.
    QStringList keysFilteredByModel() const
    {
        const TranslationFilterProxy *shown = form.filter();
        // This filter is made anew for each call and so carries nothing over from texts typed
        // before, while the window's own filter has lived through all the steps. It ends with the
        // call, so the lambda below cannot outlive the window it captures.
        TranslationFilterProxy byModel(form.reference());
        byModel.setSourceModel(model());
        byModel.setEditedRowSource([this] { return model()->editedRow(); });
        byModel.setCaseSensitivity(shown->caseSensitivity());
        byModel.setNeedsWorkColumn(shown->needsWorkColumn());
        byModel.setNeedsWorkOnly(shown->needsWorkOnly());
        byModel.setFindText(shown->findText());
        return keysOf(&byModel);
    }
    // Without a current cell the row is -1, the index is invalid and its data converts to an empty
    // string. The "zzz" row of the test data relies on that.
    QString currentKey() const
    {
        return grid()->model()->index(grid()->currentIndex().row(), Key).data().toString();
    }
    // cell() finds the key in the window's model, and gridIndex() turns that into an index of the
    // grid, whose rows are the filtered ones.
    void goTo(const QString &key, int column)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(cell(key, column)));
    }
    void openBar()
    {
        QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    }
};

} // namespace

class TestFindInWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheRowsThatHoldTheText_data();
    void showsTheRowsThatHoldTheText();
    void currentCellStaysOnARowInView_data();
    void currentCellStaysOnARowInView();
    void columnsKeepTheirPlacesAndWidths_data();
    void columnsKeepTheirPlacesAndWidths();
    void aKeyThatLeavesTheSameRowsPaintsNoCells_data();
    void aKeyThatLeavesTheSameRowsPaintsNoCells();
};

void TestFindInWindow::showsTheRowsThatHoldTheText_data()
{
    // Steps: "t" types the rest into the find bar, "b" presses Backspace that many times, "c"
    // toggles "Match case", "w" toggles "Needs work only", "s" chooses "in any column", "e"
    // types the rest (key=text) into the German cell of that row and moves up, which posts it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("keysAtTheEnd");

    // All twelve keys in file order, for filtering keeps the order of the model.
    const QStringList all = { "Open", "Exit", "Files", "Save", "SaveAs", "Title", "Cancel", "Retry",
        "Setup", "Index", "About", "Search" };
    QTest::newRow("typing narrows, Backspace widens again to every row")
        << QStringList { "ts", "te", "tt", "b1", "b1", "b1" } << all;
    // The text grows to "dialog", which the four rows of that section hold by their section name,
    // then to "dialogx", which none holds, and Backspace brings the four back.
    QTest::newRow("typing a section name, then more than any row holds")
        << QStringList { "tdia", "tlog", "tx", "b1" }
        << QStringList { "Title", "Cancel", "Retry", "Setup" };
    QTest::newRow("match case switched while a text is typed")
        << QStringList { "tsa", "c", "tV", "b1", "c" } << QStringList { "Save", "SaveAs" };
    // The text runs through "Üb", nothing, "ü", nothing and "Ü", with the case box clicked three
    // times. It ends with "Match case" on, and only "Über Verbatrix" holds a capital Ü.
    QTest::newRow("an accented text in either case")
        << QStringList { "tÜb", "c", "b2", "tü", "c", "b1", "c", "tÜ" } << QStringList { "About" };
    QTest::newRow("needs work only, then a text, then the text deleted")
        << QStringList { "w", "s", "te", "tx", "b2" } << QStringList { "Exit", "Files", "SaveAs", "Cancel", "Index" };
    QTest::newRow("a text no row holds, deleted again")
        << QStringList { "tzq", "b1", "b1", "tin" } << QStringList { "Title", "Setup", "Index" };
    // "ein" finds Einstellungen and Einrichten until Setup becomes Aufbauen. Shortened to "ei" it
    // also finds Dateien and Speichern, while Setup must stay out.
    QTest::newRow("an edit makes a row stop holding the text, then the text is shortened")
        << QStringList { "tein", "eSetup=Aufbauen", "b1" }
        << QStringList { "Files", "Save", "Title" };
    // Index gets "Eintrag" while the text is "e", and then "in" makes it "ein". The filter has to
    // judge Index by its new text, not by what it held when "e" was typed.
    QTest::newRow("an edit makes a row hold a longer text, then it is typed")
        << QStringList { "te", "eIndex=Eintrag", "tin" } << QStringList { "Title", "Setup", "Index" };
}

void TestFindInWindow::showsTheRowsThatHoldTheText()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keysAtTheEnd);
    FindWindow window;
    QVERIFY(window.isReady());
    window.goTo("Open", De);
    window.openBar();
    QTRY_VERIFY(window.bar()->findEdit()->hasFocus());
    for (const QString &step : steps) {
        const QString rest = step.mid(1);
        switch (step.at(0).toLatin1()) {
        case 't':
            // keyClicks() is made for plain ASCII characters, so a text with Ü or ü is put in at
            // the cursor by insert() instead.
            if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() < 0x80; }))
                QTest::keyClicks(window.bar()->findEdit(), rest);
            else
                window.bar()->findEdit()->insert(rest);
            break;
        case 'b':
            for (int i = 0; i < rest.toInt(); ++i)
                QTest::keyClick(window.bar()->findEdit(), Qt::Key_Backspace);
            break;
        case 'c':
            window.bar()->matchCaseBox()->click();
            break;
        case 'w':
            window.bar()->needsWorkBox()->click();
            break;
        case 's':
            // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made
            // by the user, so the signal is emitted by hand.
            window.bar()->needsWorkScope()->setCurrentIndex(FindBar::AnyColumn);
            emit window.bar()->needsWorkScope()->activated(FindBar::AnyColumn);
            break;
        case 'e': {
            const QStringList keyAndText = rest.split('=');
            QVERIFY(window.type(window.cell(keyAndText[0], De), keyAndText[1]));
            QTest::keyClick(window.grid(), Qt::Key_Up);
            // The edit left the focus in the grid. It goes back to the find bar, which the next
            // "t" or "b" step needs.
            window.bar()->findEdit()->setFocus();
            break;
        }
        default:
            QFAIL("unknown step");
        }
        // Compared after every step, so a filter that goes wrong halfway and recovers by the end
        // still fails.
        QTRY_COMPARE(window.keysInView(), window.keysFilteredByModel());
    }
    QCOMPARE(window.keysInView(), keysAtTheEnd);
}

void TestFindInWindow::currentCellStaysOnARowInView_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("currentAfter");

    QTest::newRow("a row that holds the text stays current") << "Retry" << "re" << "Retry";
    // Cancel lies just above Retry but holds no "s", so the cell passes over it to Title, which
    // has "Settings".
    QTest::newRow("a row that goes out of view passes the cell to the nearest row above")
        << "Retry" << "s" << "Title";
    // The text comes letter by letter. After "d" the nearest row below is Files, by its "Dateien";
    // "di" takes that out of view too, and Title is the next.
    QTest::newRow("with no row above in view, to the nearest below") << "Open" << "dialog" << "Title";
    QTest::newRow("with no row in view, there is no current cell") << "Open" << "zzz" << "";
}

void TestFindInWindow::currentCellStaysOnARowInView()
{
    QFETCH(QString, current);
    QFETCH(QString, findText);
    QFETCH(QString, currentAfter);
    FindWindow window;
    QVERIFY(window.isReady());
    window.goTo(current, De);
    window.openBar();
    QTRY_VERIFY(window.bar()->findEdit()->hasFocus());
    QTest::keyClicks(window.bar()->findEdit(), findText);
    QCOMPARE(window.currentKey(), currentAfter);
    // Only the row may change: the cell stays in the German column unless no row is left.
    if (!currentAfter.isEmpty())
        QCOMPARE(window.grid()->currentIndex().column(), int(De));

    // Widening again keeps the current cell where it is.
    window.bar()->findEdit()->clear();
    // Open and Retry are back in view now, yet the cell must not jump back to them. Where no row
    // was left, there is still no current cell.
    QCOMPARE(window.currentKey(), currentAfter);
}

namespace {

// Each column's width (0 when hidden) in the grid's titles, its frozen titles and the frozen
// cells' titles.
QList<int> columnWidths(const TranslationGrid *grid)
{
    QList<int> widths;
    for (const QHeaderView *titles :
        { grid->horizontalHeader(), grid->frozenTitles(), grid->frozenCells()->horizontalHeader() }) {
        for (int column = 0; column < titles->count(); ++column)
            widths << (titles->isSectionHidden(column) ? 0 : titles->sectionSize(column));
    }
    return widths;
}

} // namespace

void TestFindInWindow::columnsKeepTheirPlacesAndWidths_data()
{
    QTest::addColumn<QString>("findText");

    QTest::newRow("the first row stays in view") << "open";
    QTest::newRow("the first row goes out of view") << "dialog";
    QTest::newRow("no row stays in view") << "zzz";
}

void TestFindInWindow::columnsKeepTheirPlacesAndWidths()
{
    QFETCH(QString, findText);
    FindWindow window;
    QVERIFY(window.isReady());
    window.grid()->horizontalHeader()->resizeSection(De, 222);
    const QList<int> widths = columnWidths(window.grid());
    // Exactly one width in the three sets of titles is 222, so the number marks the German column
    // and would be gone if the widths were set anew.
    QCOMPARE(widths.count(222), 1);
    // Measured in row 0, whichever key that is at the moment, so only the column's left edge and
    // width count and not the height of a row.
    const auto placeOfGerman = [&window] {
        const QRect cell = window.grid()->visualRect(window.grid()->model()->index(0, De));
        return std::pair(cell.left(), cell.width());
    };
    const auto germanBefore = placeOfGerman();
    // An index that is not valid or not laid out gives an empty rectangle. This makes sure that a
    // real place was measured.
    QVERIFY(germanBefore.second > 200);
    window.goTo("Open", De);
    window.openBar();
    QTRY_VERIFY(window.bar()->findEdit()->hasFocus());

    QTest::keyClicks(window.bar()->findEdit(), findText);
    QCOMPARE(columnWidths(window.grid()), widths);
    // With no row in view there is no cell to measure, so only the widths of the titles are
    // compared.
    if (window.grid()->model()->rowCount() > 0)
        QCOMPARE(placeOfGerman(), germanBefore);
    // One Backspace for each letter leads back through the shorter texts, in the "zzz" case from
    // no rows at all to all twelve.
    for (int i = 0; i < findText.size(); ++i)
        QTest::keyClick(window.bar()->findEdit(), Qt::Key_Backspace);
    QCOMPARE(window.grid()->model()->rowCount(), 12);
    QCOMPARE(columnWidths(window.grid()), widths);
}

namespace {

// Counts the paint events a widget gets.
struct PaintCount : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a paint event and 0 for any other. Returning false lets the
        // event go on, so the cells are still painted as usual.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

void TestFindInWindow::aKeyThatLeavesTheSameRowsPaintsNoCells_data()
{
    // Steps: "t" types the rest into the find bar, "b" presses Backspace once; with whether the
    // grid's cells are painted again after the key.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("painted");

    // "ver", "verb" and "verba" are held by About alone, so only the first step changes the rows.
    // Backspace gives "verb" again, and "verbx" empties the grid, which paints.
    QTest::newRow("typing on in the one row that holds the text")
        << QStringList { "tver", "tb", "ta", "b", "tx" } << QList<bool> { true, false, false, false, true };
    // "xq" and "xqz" are held by no row, so going from one to the other and back paints nothing.
    // Only "x" brings rows back, such as Exit and Index.
    QTest::newRow("a longer text than any row holds, then shorter again")
        << QStringList { "txq", "tz", "b", "b" } << QList<bool> { true, false, false, true };
}

void TestFindInWindow::aKeyThatLeavesTheSameRowsPaintsNoCells()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, painted);
    FindWindow window;
    QVERIFY(window.isReady());
    window.openBar();
    QTRY_VERIFY(window.bar()->findEdit()->hasFocus());
    // Waits for the spelling check to end, so that painting it may cause is not counted as the
    // work of a key.
    QTRY_VERIFY(!window.form.isCheckingSpelling());
    PaintCount count;
    window.grid()->viewport()->installEventFilter(&count);
    for (int step = 0; step < steps.size(); ++step) {
        // Paint events still waiting from the step before are delivered first and then wiped from
        // the count.
        QApplication::processEvents();
        count.paints = 0;
        if (steps[step] == "b")
            QTest::keyClick(window.bar()->findEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(window.bar()->findEdit(), steps[step].mid(1));
        QCOMPARE(window.keysInView(), window.keysFilteredByModel());
        if (painted[step]) {
            QTRY_VERIFY(count.paints > 0);
        } else {
            // Painting is requested now and done later from the event loop, so a count of 0 means
            // nothing until events have run. The second round takes in what the first one posted.
            QApplication::processEvents();
            QApplication::processEvents();
            QCOMPARE(count.paints, 0);
        }
    }
}

QTEST_MAIN(TestFindInWindow)
#include "tst_findinwindow.moc"
