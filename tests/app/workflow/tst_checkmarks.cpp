/*
 * Tests the corner marks and tooltips that show which cells fail a check. CheckMarks and
 * ReferenceSetting are asked in several ways, by tooltip, by list of findings and by a quick yes
 * or no, and these must agree, since painting uses the quick one and the tooltip the messages.
 * Further tests change the reference column, the enabled checks and the placeholder patterns and
 * expect the marks to follow at once. The last two paint a real grid and read its pixels, and send
 * it a tooltip event.
 */
#include "workflow_fixture.h"

#include <check_marks.h>
#include <reference_setting.h>

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace WorkflowFixture;

namespace {

// The sample in a grid whose delegate adds the marks.
struct MarkedGrid
{
    MarkedGrid()
    {
        load(model);
        // A view does not own its delegate, so the grid is also given as its parent to delete it.
        grid.setItemDelegate(new CheckMarkDelegate(&setting, &grid));
        grid.setModel(&model);
        // The tests grab pixels from the viewport, so the cells they look at must fit inside it.
        grid.resize(700, 400);
        grid.show();
    }
    // The order matters twice: the grid goes before the setting its delegate points to, and
    // toolTipNamesTheCheck unpacks the members by position.
    TableModel model;
    ReferenceSetting setting;
    QTableView grid;
};

} // namespace

class tst_CheckMarks : public QObject
{
    Q_OBJECT

private slots:
    void marksFailingChecksOnly_data();
    void marksFailingChecksOnly();
    void marksFollowTheReference();
    void markTestAgreesWithTheFindings_data();
    void markTestAgreesWithTheFindings();
    void marksFollowThePlaceholderPatterns();
    void paintsTheCornerMark();
    void toolTipNamesTheCheck();
};

void tst_CheckMarks::marksFailingChecksOnly_data()
{
    QTest::addColumn<Cell>("reference");
    QTest::addColumn<Cell>("text");
    // An empty tooltip stands for "no mark", so this one column gives the expected answer to all
    // the questions in the test.
    QTest::addColumn<QString>("toolTip");
    // The message lists the placeholders of both texts and not just the lost one: %1 and %2
    // against %1.
    QTest::newRow("a lost placeholder is marked")
        << Cell("%1 and %2 files") << Cell("%1 Dateien")
        << "placeholders: the reference has %1 and %2, this text has %1";
    QTest::newRow("a percent sign after a number is no placeholder")
        << Cell("100%") << Cell("100 Prozent") << "";
    QTest::newRow("a percent sign before a word is no placeholder")
        << Cell("50% off") << Cell("50% Rabatt") << "";
    QTest::newRow("an empty text has its colour, no mark") << Cell("Open") << Cell("") << "";
    QTest::newRow("an unchanged text has its colour, no mark")
        << Cell("Open") << Cell("Open") << "";
    QTest::newRow("a missing text has its colour and its count, no mark")
        << Cell("Open") << Absent << "";
    QTest::newRow("an orphan is marked")
        << Absent << Cell("Extra") << "orphan: the reference lacks this key";
    // Findings are joined by a line break, one line each. The text lacks both the ampersand and
    // the final colon of its reference.
    QTest::newRow("two findings give two lines")
        << Cell("&Open:") << Cell("Öffnen")
        << "accelerators: the reference has 1 '&' accelerator(s), this text has 0\n"
           "punctuation: the reference ends with ':', this text with none of . : ! ? \u2026";
}

void tst_CheckMarks::marksFailingChecksOnly()
{
    QFETCH(Cell, reference);
    QFETCH(Cell, text);
    QFETCH(QString, toolTip);
    TableModel model;
    // One row with en as the reference and de under test, so the findings come from this pair of
    // texts alone.
    model.load({ "en.lng", "de.lng" }, { tableRow("S", "k", { reference, text }) });
    ReferenceSetting setting;
    const CheckMarks marks(&setting);
    QCOMPARE(marks.toolTip(model.index(0, De)), toolTip);
    QCOMPARE(marks.markedFindings(model.index(0, De)).isEmpty(), toolTip.isEmpty());
    // A mark is what the progress counts as failing.
    QCOMPARE(setting.isFailing(model.index(0, De)), !toolTip.isEmpty());
    // Painting decides it without the messages, from the cells or from the texts read already.
    QCOMPARE(setting.isMarked(model.index(0, De)), !toolTip.isEmpty());
    QCOMPARE(setting.isMarked(model.index(0, De), reference, text), !toolTip.isEmpty());
    // The reference column is not compared with itself, so its cell has no mark whatever its text.
    QVERIFY(!setting.isMarked(model.index(0, En)));
    QVERIFY(marks.markedFindings(model.index(0, En)).isEmpty());
}

// Where a finding comes from in a row of the test below: none, the column's findings, or the
// spelling check. Accepted also reports a misspelt word, so that acceptance has something to
// override.
enum class Source { None, Inconsistent, ColumnBlank, Misspelt, MisspeltSpellingOff, Accepted };

void tst_CheckMarks::markTestAgreesWithTheFindings_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<bool>("marked");
    QTest::newRow("a cell passing every check has no mark") << Source::None << false;
    QTest::newRow("an inconsistent translation from the column's findings is marked")
        << Source::Inconsistent << true;
    QTest::newRow("a column's blank finding earns no mark") << Source::ColumnBlank << false;
    QTest::newRow("a misspelt word is marked") << Source::Misspelt << true;
    QTest::newRow("a misspelt word with the spelling check off is not")
        << Source::MisspeltSpellingOff << false;
    QTest::newRow("an accepted cell has no mark, whatever its findings")
        << Source::Accepted << false;
}

// The mark's quick test (no messages) must say what the findings say, for every source of them.
void tst_CheckMarks::markTestAgreesWithTheFindings()
{
    QFETCH(Source, source);
    QFETCH(bool, marked);
    TableModel model;
    model.load({ "en.lng", "de.lng" }, { tableRow("S", "k", { Cell("Open"), Cell("Offen") }) });
    ReferenceSetting setting;
    const bool misspelt = source == Source::Misspelt || source == Source::MisspeltSpellingOff
        || source == Source::Accepted;
    // The setting gets its spelling and column findings from functions, replaced here by fixed
    // answers. The list with messages and the quick test below it share one flag, as the two must
    // not disagree.
    setting.setSpellingFindings([misspelt](const QModelIndex &) {
        return misspelt ? QList<Finding> { { Check::Spelling, "'Offen' is not in the dictionary" } }
                        : QList<Finding> {};
    });
    setting.setMisspeltTest([misspelt](const QModelIndex &) { return misspelt; });
    setting.setColumnFindings([source](const QModelIndex &) {
        if (source == Source::Inconsistent)
            return QList<Finding> { { Check::Inconsistent, "translated differently" } };
        // A blank finding reaches the setting like the inconsistent one but earns no mark, so
        // marking depends on the kind of check and not on there being a finding.
        if (source == Source::ColumnBlank)
            return QList<Finding> { { Check::Blank, "blank" } };
        return QList<Finding> {};
    });
    // The functions go on reporting the misspelt word; switching the check off must be enough to
    // drop it.
    if (source == Source::MisspeltSpellingOff) {
        CheckSet checks;
        checks.setEnabled(Check::Spelling, false);
        setting.setChecks(checks);
    }
    if (source == Source::Accepted)
        setting.setAcceptedTest([](const QAbstractItemModel *, int, int, CellView, CellView) { return true; });
    const CheckMarks marks(&setting);
    const QModelIndex cell = model.index(0, De);
    QCOMPARE(!marks.markedFindings(cell).isEmpty(), marked);
    QCOMPARE(setting.isMarked(cell), marked);
    // The overload that takes the texts must give the same answer as the one that reads them from
    // the cell.
    QCOMPARE(setting.isMarked(cell, Cell("Open"), Cell("Offen")), marked);
    // Without a quick spelling test the findings themselves are asked.
    setting.setMisspeltTest({});
    QCOMPARE(setting.isMarked(cell), marked);
}

void tst_CheckMarks::marksFollowTheReference()
{
    TableModel model;
    load(model);
    ReferenceSetting setting;
    const CheckMarks marks(&setting);
    QVERIFY(!marks.markedFindings(model.index(2, De)).isEmpty());
    QVERIFY(marks.markedFindings(model.index(2, En)).isEmpty());
    // Swapping the roles turns the finding round: de lacks %1, so as the reference it has none,
    // and en is now the text with one too many.
    setting.setReferenceColumn(De);
    QVERIFY(marks.markedFindings(model.index(2, De)).isEmpty());
    QCOMPARE(marks.toolTip(model.index(2, En)),
        QString("placeholders: the reference has none, this text has %1"));
    CheckSet checks;
    // The placeholder check gave the only mark here, so switching it off leaves the cell without
    // one.
    checks.setEnabled(Check::Placeholders, false);
    setting.setChecks(checks);
    QVERIFY(marks.markedFindings(model.index(2, En)).isEmpty());
}

// A project's placeholder pattern, as the window's --placeholder gives it, marks a cell that
// drops what it matches.
void tst_CheckMarks::marksFollowThePlaceholderPatterns()
{
    TableModel model;
    load(model);
    ReferenceSetting setting;
    const CheckMarks marks(&setting);
    QVERIFY(marks.markedFindings(model.index(4, De)).isEmpty());
    QSignalSpy changed(&setting, &ReferenceSetting::checksChanged);
    // Starts from a copy of the current checks, so the pattern is added and the rest stay as they
    // are.
    CheckSet checks = setting.checks();
    // Matches "done" as a whole word. The en text contains it and the de text does not, so the
    // word counts as a lost placeholder.
    checks.addPlaceholderPattern(QRegularExpression(QStringLiteral("\\bdone\\b")));
    setting.setChecks(checks);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(marks.toolTip(model.index(4, De)),
        QString("placeholders: the reference has done, this text has none"));
    // Setting equal checks again is no change and must not send a second signal.
    setting.setChecks(checks);
    QCOMPARE(changed.count(), 1);
}

void tst_CheckMarks::paintsTheCornerMark()
{
    MarkedGrid g;
    // Named references, not a structured binding: lambdas may not capture those in C++17.
    TableModel &model = g.model;
    QTableView &grid = g.grid;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Grabs the viewport anew at each call, so a change in the model shows in the next call. The
    // three pixels lie on the corner and diagonally inside it, where a triangular mark covers
    // them.
    const auto cornerPixels = [&](int row, int column) {
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(model.index(row, column));
        const QPoint corner = cell.topRight();
        return QList<QColor> { image.pixelColor(corner), image.pixelColor(corner + QPoint(-2, 1)),
            image.pixelColor(corner + QPoint(-1, 2)) };
    };
    const QList<QColor> marked(3, CheckMarks::markColor());
    QCOMPARE(cornerPixels(2, De), marked); // lost placeholder
    QCOMPARE(cornerPixels(5, De), marked); // orphan
    // Lists differ as soon as one of the three pixels has another colour, so these lines say that
    // the full mark is not there.
    QVERIFY(cornerPixels(1, Fr) != marked); // missing
    QVERIFY(cornerPixels(1, De) != marked); // unchanged
    QVERIFY(cornerPixels(4, De) != marked); // 100% fertig
    // Nothing but the corner: the cell's left side is the grid's.
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(model.index(2, De));
    QVERIFY(image.pixelColor(cell.topLeft() + QPoint(1, 1)) != CheckMarks::markColor());
    // One pixel beyond the mark's width to the left, which bounds its size.
    QVERIFY(image.pixelColor(cell.topRight() + QPoint(-CheckMarks::MarkSize, 1))
        != CheckMarks::markColor());

    // With its placeholder back the text passes, and the next grab must show the corner without
    // the mark.
    model.setData(model.index(2, De), "%1 Dateien");
    QVERIFY(cornerPixels(2, De) != marked);
}

void tst_CheckMarks::toolTipNamesTheCheck()
{
    MarkedGrid g;
    // Binds by position in MarkedGrid, so the names here must follow the order of its members.
    auto &[model, setting, grid] = g;
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint inCell = grid.visualRect(model.index(2, De)).center();
    // A help event takes the position twice: in the viewport, to find the cell, and on the screen,
    // to place the tooltip.
    QHelpEvent help(QEvent::ToolTip, inCell, grid.viewport()->mapToGlobal(inCell));
    QApplication::sendEvent(grid.viewport(), &help);
    QTRY_COMPARE(
        QToolTip::text(), QString("placeholders: the reference has %1, this text has none"));
}

QTEST_MAIN(tst_CheckMarks)
#include "tst_checkmarks.moc"
