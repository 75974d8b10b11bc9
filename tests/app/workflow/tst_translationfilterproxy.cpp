/*
 * Checks which rows of the sample table a TranslationFilterProxy shows, and that edits made
 * through it reach the right source rows. Each test builds a FilteredSample, sets the find text,
 * match case or needs work only, and reads the keys in view with keysOf. The proxy also depends on
 * the ReferenceSetting, since what needs work is judged against the reference column. Further
 * tests cover the rows kept in view against the filter, the layout signals sent to views, and the
 * model's own consistency.
 */
#include "workflow_fixture.h"

#include <reference_setting.h>
#include <translation_filter_proxy.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace WorkflowFixture;

namespace {

// The sample under a filter.
struct FilteredSample
{
    FilteredSample()
    {
        load(model);
        proxy.setSourceModel(&model);
    }
    // The order of the members matters twice: the proxy takes the address of the reference and
    // must go before it and the model do, and the tests' structured bindings name the members in
    // this order.
    TableModel model;
    ReferenceSetting reference;
    TranslationFilterProxy proxy { &reference };
};

} // namespace

class tst_TranslationFilterProxy : public QObject
{
    Q_OBJECT

private slots:
    void filtersRows_data();
    void filtersRows();
    void followsTheReference();
    void editsWhileFilteredLandInTheirRow();
    void keepsRowsTheUserIsMaking();
    void clearFilterShowsEveryRow();
    void changesLayoutOnlyWhenTheRowsChange_data();
    void changesLayoutOnlyWhenTheRowsChange();
    void isASoundModel();
};

void tst_TranslationFilterProxy::filtersRows_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("needsWorkOnly");
    QTest::addColumn<QStringList>("keys");

    // The keys stand in source row order, so a key's place here is its row: "title" is row 3 and
    // "extra" row 5.
    const QStringList all = { "open", "exit", "files", "title", "progress", "extra", "cancel" };
    QTest::newRow("no filter shows every row") << "" << false << false << all;
    // Rows 3 to 6 are in the Dialog section; "dialog" finds them because match case is off.
    QTest::newRow("a section name finds its rows")
        << "dialog" << false << false << QStringList { "title", "progress", "extra", "cancel" };
    QTest::newRow("a key finds its row") << "TITLE" << false << false << QStringList { "title" };
    QTest::newRow("a text of a later language finds its row")
        << "einstell" << false << false << QStringList { "title" };
    QTest::newRow("a text of the reference finds its row")
        << "%1" << false << false << QStringList { "files" };
    QTest::newRow("an accelerator mark is found as typed")
        << "&o" << false << false << QStringList { "open" };
    // The table holds "Einstellungen" with a capital, so the same find text gives no row here and
    // one row in the next case.
    QTest::newRow("match case misses a text in another case")
        << "einstellungen" << true << false << QStringList {};
    QTest::newRow("without match case the other case is found")
        << "einstellungen" << false << false << QStringList { "title" };
    QTest::newRow("text no cell holds shows nothing") << "zzz" << false << false << QStringList {};
    // "exit" lacks its fr.lng text, "files" has a failing placeholder in de.lng, "title" is empty
    // in fr.lng and "extra" is the orphan.
    QTest::newRow("needs work only shows unchanged, missing, failing, empty and orphan rows")
        << "" << false << true << QStringList { "exit", "files", "title", "extra" };
    QTest::newRow("needs work and text together")
        << "menu" << false << true << QStringList { "exit", "files" };
}

void tst_TranslationFilterProxy::filtersRows()
{
    QFETCH(QString, findText);
    QFETCH(bool, matchCase);
    QFETCH(bool, needsWorkOnly);
    QFETCH(QStringList, keys);
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    proxy.setCaseSensitivity(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    proxy.setFindText(findText);
    proxy.setNeedsWorkOnly(needsWorkOnly);
    QCOMPARE(keysOf(proxy), keys);
}

void tst_TranslationFilterProxy::followsTheReference()
{
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    proxy.setNeedsWorkOnly(true);
    QCOMPARE(keysOf(proxy), QStringList({ "exit", "files", "title", "extra" }));
    // Against fr.lng's empty "title", en's and de's texts are translations of their own.
    reference.setReferenceColumn(Fr);
    QCOMPARE(keysOf(proxy), QStringList({ "exit", "files", "extra" }));
    // Going back has to bring "title" into view again, so a change of reference must test the
    // hidden rows too.
    reference.setReferenceColumn(En);
    QCOMPARE(keysOf(proxy), QStringList({ "exit", "files", "title", "extra" }));
}

void tst_TranslationFilterProxy::editsWhileFilteredLandInTheirRow()
{
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    // The filter leaves rows 3 to 6, so proxy row 0 is source row 3 and proxy row 2 is source row
    // 5. The checks below read the table by those source rows and by language number, where De is
    // 1 and Fr is 2.
    proxy.setFindText("dialog");
    QCOMPARE(proxy.index(0, Key).data().toString(), QString("title"));

    QVERIFY(proxy.setData(proxy.index(0, Fr), "Paramètres"));
    QCOMPARE(model.table().value(3, 2), Cell("Paramètres"));
    // Absent and empty must stay distinct on the way through the proxy: an invalid QVariant
    // removes the text, "" empties it.
    QVERIFY(proxy.setData(proxy.index(2, Fr), QVariant()));
    QCOMPARE(model.table().value(5, 2), Absent);
    QVERIFY(proxy.setData(proxy.index(2, De), ""));
    QCOMPARE(model.table().value(5, 1), Cell(""));
    // Nothing else moved.
    QCOMPARE(model.table().value(3, 1), Cell("Einstellungen"));
    QCOMPARE(model.table().value(4, 2), Cell("100% fait"));

    // An edit that makes a row fail the find text takes it out of view.
    QVERIFY(proxy.setData(proxy.index(0, Section), "Menu"));
    QCOMPARE(keysOf(proxy), QStringList({ "progress", "extra", "cancel" }));
    QCOMPARE(model.table().row(3).section, QString("Menu"));
}

void tst_TranslationFilterProxy::keepsRowsTheUserIsMaking()
{
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    proxy.setNeedsWorkOnly(true);
    QCOMPARE(proxy.rowCount(), 4);

    // The four rows in view are 0 to 3, so the new one has to appear as proxy row 4 and stay there
    // through the edits below, even once all its texts are filled in and it no longer needs work.
    QVERIFY(proxy.insertRows(proxy.rowCount(), 1));
    QCOMPARE(proxy.rowCount(), 5);
    const QModelIndex added = proxy.index(4, Key);
    QVERIFY(proxy.setData(added, "new"));
    QVERIFY(proxy.setData(proxy.index(4, En), "New"));
    QVERIFY(proxy.setData(proxy.index(4, De), "Neu"));
    QVERIFY(proxy.setData(proxy.index(4, Fr), "Nouveau"));
    QCOMPARE(keysOf(proxy), QStringList({ "exit", "files", "title", "extra", "new" }));

    // Until the filter changes: then the finished row goes.
    proxy.setFindText("e");
    QCOMPARE(keysOf(proxy), QStringList({ "exit", "files", "title", "extra" }));

    // A row without a key stays in view whatever the filter, so that Save's refusal of it can be
    // seen and fixed.
    QVERIFY(model.setData(model.index(6, Key), ""));
    // No cell holds "zzz", so the one row left is in view for its empty key alone.
    proxy.setFindText("zzz");
    QCOMPARE(proxy.rowCount(), 1);
    QCOMPARE(proxy.mapToSource(proxy.index(0, 0)).row(), 6);
}

void tst_TranslationFilterProxy::clearFilterShowsEveryRow()
{
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    proxy.setFindText("menu");
    // Both filters are set so that clearFilter has to drop both for every row to return.
    proxy.setNeedsWorkOnly(true);
    QVERIFY(proxy.isFiltering());
    proxy.clearFilter();
    QVERIFY(!proxy.isFiltering());
    QCOMPARE(proxy.rowCount(), model.rowCount());
}

void tst_TranslationFilterProxy::changesLayoutOnlyWhenTheRowsChange_data()
{
    // Steps: a text to find, "Aa" to toggle match case, "!" to toggle needs work only; with the
    // layout changes each step makes.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("layoutChanges");

    // "dia" narrows the view to the Dialog rows, the next three texts find the same rows, and "d"
    // finds others.
    QTest::newRow("a longer text that the same rows hold")
        << QStringList { "dia", "dial", "dialog", "dialo", "d" } << QList<int> { 1, 0, 0, 0, 1 };
    // "ettings" finds the same rows with and without match case. "Ettings" does so only without
    // it, so the last toggle changes the view.
    QTest::newRow("match case switched on a text in the rows' own case")
        << QStringList { "ettings", "Aa", "Aa", "Ettings", "Aa" } << QList<int> { 1, 0, 0, 0, 1 };
    // "exit" leaves one row, which needs work, so toggling changes nothing. "e" brings in rows
    // that need none, and the last toggle takes them out.
    QTest::newRow("needs work only where every row in view needs work")
        << QStringList { "exit", "!", "!", "e", "!" } << QList<int> { 1, 0, 0, 1, 1 };
    QTest::newRow("a text that no row holds, then another")
        << QStringList { "zz", "zzz", "", "q" } << QList<int> { 1, 0, 1, 1 };
}

void tst_TranslationFilterProxy::changesLayoutOnlyWhenTheRowsChange()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, layoutChanges);
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    QSignalSpy changes(&proxy, &QAbstractItemModel::layoutChanged);
    QCOMPARE(proxy.rowCount(), model.rowCount()); // the rows a view shows before the first step
    for (int step = 0; step < steps.size(); ++step) {
        if (steps[step] == "Aa")
            proxy.setCaseSensitivity(proxy.caseSensitivity() == Qt::CaseSensitive ? Qt::CaseInsensitive
                                                                                  : Qt::CaseSensitive);
        else if (steps[step] == "!")
            proxy.setNeedsWorkOnly(!proxy.needsWorkOnly());
        else
            proxy.setFindText(steps[step]);
        QCOMPARE(changes.size(), layoutChanges[step]);
        // Clearing the spy makes each step's count stand for that step alone.
        changes.clear();

        // A proxy that never went through the steps shows what the present settings should give.
        // Without this comparison, a proxy that left out a needed layout change could keep stale
        // rows unnoticed.
        TranslationFilterProxy afresh(&reference);
        afresh.setSourceModel(&model);
        afresh.setCaseSensitivity(proxy.caseSensitivity());
        afresh.setNeedsWorkOnly(proxy.needsWorkOnly());
        afresh.setFindText(proxy.findText());
        QCOMPARE(keysOf(proxy), keysOf(afresh));
    }
}

void tst_TranslationFilterProxy::isASoundModel()
{
    FilteredSample f;
    auto &[model, reference, proxy] = f;
    // The tester follows the proxy's signals from here on and reports a broken model rule as a
    // test failure, so it must exist before the changes below. They run with both filters on,
    // which makes source rows come, go and move in and out of view.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setFindText("e");
    proxy.setNeedsWorkOnly(true);
    model.setData(model.index(1, De), "Beenden");
    model.insertRows(2, 2);
    model.removeRows(0, 3);
    reference.setReferenceColumn(Fr);
    // The load replaces the edited rows, so the final count is again that of the sample.
    model.load(languages(), rows());
    proxy.clearFilter();
    QCOMPARE(proxy.rowCount(), int(rows().size()));
}

QTEST_MAIN(tst_TranslationFilterProxy)
#include "tst_translationfilterproxy.moc"
