/*
 * Tests switching checks on and off for all columns together and for single columns by name. A
 * check runs in a column only if both levels have it on. The tests ask ColumnChecks directly, take
 * its state through JSON and back, and finally change it inside a ReferenceSetting, where progress
 * counts and findings must follow without being told.
 */
#include "workflow_fixture.h"

#include <column_checks.h>
#include <progress_tracker.h>
#include <reference_setting.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace WorkflowFixture;

class tst_ColumnChecks : public QObject
{
    Q_OBJECT

private slots:
    void aCheckRunsWhereAllColumnsAndTheColumnHaveItOn_data();
    void aCheckRunsWhereAllColumnsAndTheColumnHaveItOn();
    void stateGoesThroughJsonUnchanged();
    void jsonWithUnknownChecksOrOnlyChecksOnIsTakenAsFarAsItGoes();
    void countsAndFindingsFollowTheColumnsChecks();
};

void tst_ColumnChecks::aCheckRunsWhereAllColumnsAndTheColumnHaveItOn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("off");

    // Whitespace is off through all columns and punctuation through th.lng itself. The names come
    // in the order of allChecks(), which the expected list has to match.
    QTest::newRow("a column with a choice of its own adds it to all columns' choice")
        << "th.lng" << QStringList { "whitespace", "punctuation" };
    QTest::newRow("a column without a choice of its own has all columns' choice")
        << "de.lng" << QStringList { "whitespace" };
}

void tst_ColumnChecks::aCheckRunsWhereAllColumnsAndTheColumnHaveItOn()
{
    QFETCH(QString, column);
    QFETCH(QStringList, off);
    ColumnChecks checks;
    checks.setOnInAllColumns(Check::Whitespace, false);
    checks.setOnInColumn("th.lng", Check::Punctuation, false);
    QStringList found;
    // Goes through each known check, so one that was switched off by accident would show up in the
    // list as well.
    for (const Check check : allChecks()) {
        if (!checks.checksFor(column).isEnabled(check))
            found << checkName(check);
    }
    QCOMPARE(found, off);
}

void tst_ColumnChecks::stateGoesThroughJsonUnchanged()
{
    ColumnChecks checks;
    checks.setOnInAllColumns(Check::Whitespace, false);
    checks.setOnInColumn("th.lng", Check::Punctuation, false);
    checks.setOnInColumn("ja.lng", Check::Punctuation, false);
    // Off and on again leaves no choice for ja.lng, so the JSON below has no entry for it. Only
    // checks that are off are written.
    checks.setOnInColumn("ja.lng", Check::Punctuation, true);
    const QJsonObject json = checks.toJson();
    QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact),
        QByteArray(R"({"allColumns":{"off":["whitespace"]},"columns":{"th.lng":{"off":["punctuation"]}}})"));

    ColumnChecks read;
    // Reading sets several checks but must report them as one change.
    QSignalSpy changed(&read, &ColumnChecks::changed);
    read.fromJson(json);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(read.toJson(), json);
    QVERIFY(!read.checksFor("th.lng").isEnabled(Check::Punctuation));
    QVERIFY(read.checksFor("ja.lng").isEnabled(Check::Punctuation));
}

void tst_ColumnChecks::jsonWithUnknownChecksOrOnlyChecksOnIsTakenAsFarAsItGoes()
{
    ColumnChecks checks;
    // A choice made before reading, to show that fromJson replaces the state and does not add to
    // it.
    checks.setOnInColumn("th.lng", Check::Punctuation, false);
    // An empty "off" list and a column entry that is a number both leave no choice behind, and
    // neither stops the rest from being read.
    checks.fromJson(QJsonDocument::fromJson(
        R"({"allColumns":{"off":["spelling","blank"]},"columns":{"de.lng":{"off":[]},"x":3}})")
                        .object());
    QVERIFY(!checks.allColumns().isEnabled(Check::Blank));
    QVERIFY(!checks.hasColumnChoices());
    QVERIFY(checks.checksFor("th.lng").isEnabled(Check::Punctuation));
}

void tst_ColumnChecks::countsAndFindingsFollowTheColumnsChecks()
{
    TableModel model;
    load(model);
    ReferenceSetting reference;
    ProgressTracker tracker(&model, &reference);
    QCOMPARE(tracker.progress(De).failing, 2); // files lacks its placeholder; extra is an orphan
    // Kept as a baseline, because switching a check off in de.lng must leave the count of fr
    // alone.
    const int frenchFailing = tracker.progress(Fr).failing;

    // Columns are named by their file here and by index in the tracker. Without the placeholder
    // check, "files" passes and only the orphan "extra" still fails.
    reference.columnChecks()->setOnInColumn("de.lng", Check::Placeholders, false);
    QCOMPARE(tracker.progress(De).failing, 1);
    QCOMPARE(tracker.progress(Fr).failing, frenchFailing);
    QVERIFY(reference.findings(model.index(2, De)).isEmpty());
    QVERIFY(!reference.isFailing(model.index(2, De)));

    // Switching off the orphan check for all columns adds to the choice of de.lng, so both of its
    // failures are gone.
    reference.columnChecks()->setOnInAllColumns(Check::Orphan, false);
    QCOMPARE(tracker.progress(De).failing, 0);
}

QTEST_MAIN(tst_ColumnChecks)
#include "tst_columnchecks.moc"
