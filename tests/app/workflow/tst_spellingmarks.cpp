#include "table_model.h"

#include "../../spelling/tiny_dictionary.h"

#include <check_marks.h>
#include <column_checks.h>
#include <progress_tracker.h>
#include <reference_setting.h>
#include <spelling_marks.h>
#include <window_dictionaries.h>

#include <QTest>
#include <QWidget>

namespace {

enum Column { Section, Key, En, De };

// en.lng (the reference) and de.lng over the tiny dictionary as en_US and de_DE, with the
// spelling marks feeding the reference setting's findings, as the window wires them.
struct MarkedTable
{
    MarkedTable()
        : dictionaries(QStringList { installed.folder() })
    {
        installed.addCopy(QStringLiteral("de_DE"));
        model.load({ QStringLiteral("en.lng"), QStringLiteral("de.lng") },
            { tableRow("S", "a", { "Open files", "Dateien öffnen" }),
                tableRow("S", "b", { "Save Verbatrix", "Verbatrix speichern" }),
                tableRow("S", "c", { "Open", "Dateein" }) });
        marks = std::make_unique<SpellingMarks>(&model, &reference, &dictionaries);
        reference.setSpellingFindings(
            [this](const QModelIndex &index) { return marks->findings(index); });
    }

    // The texts of a cell's findings once every pass is done.
    QStringList findings(int row, int column)
    {
        if (!QTest::qWaitFor([this] {
                return !marks->isBusy() && dictionaries.dictionaryFor(QStringLiteral("de.lng"));
            }))
            return { QStringLiteral("(still checking)") };
        QStringList texts;
        for (const Finding &finding : reference.findings(model.index(row, column)))
            texts << finding.text();
        return texts;
    }

    TinyDictionary installed { QStringLiteral("en_US") };
    TableModel model;
    ReferenceSetting reference;
    WindowDictionaries dictionaries;
    std::unique_ptr<SpellingMarks> marks;
};

const QString Dateein = QStringLiteral("spelling: 'Dateein' is not in the de_DE dictionary");

} // namespace

class tst_SpellingMarks : public QObject
{
    Q_OBJECT

private slots:
    void misspeltCellsGetASpellingFinding();
    void anEditedCellIsCheckedAgainAtOnce();
    void aChangedReferenceTextIsLookedAtAgain();
    void theColumnsSpellingCheckSwitchesThemOff();
    void progressCountsMisspeltCellsAsFailing();
    void aNewTableIsCheckedOnceTheGridIsPainted();
    void dictionariesLoadingUntilTheyAreLoaded();
};

void tst_SpellingMarks::misspeltCellsGetASpellingFinding()
{
    MarkedTable t;
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    QCOMPARE(t.findings(0, De), QStringList {});
    QCOMPARE(t.findings(1, De), QStringList {}); // Verbatrix stands in the reference
    QCOMPARE(t.findings(1, En), QStringList {}); // the reference column has no marks
    CheckMarks marks(&t.reference);
    QCOMPARE(marks.toolTip(t.model.index(2, De)), Dateein);
    QVERIFY(t.reference.isFailing(t.model.index(2, De)));
    QVERIFY(!t.reference.isFailing(t.model.index(0, De)));
}

void tst_SpellingMarks::anEditedCellIsCheckedAgainAtOnce()
{
    MarkedTable t;
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    QVERIFY(t.model.setData(t.model.index(2, De), QStringLiteral("Datei")));
    QVERIFY(t.reference.findings(t.model.index(2, De)).isEmpty());
    QVERIFY(t.model.setData(t.model.index(0, De), QStringLiteral("Dateein öffnen")));
    QCOMPARE(t.reference.findings(t.model.index(0, De)).size(), 1);
}

void tst_SpellingMarks::aChangedReferenceTextIsLookedAtAgain()
{
    MarkedTable t;
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    QVERIFY(t.model.setData(t.model.index(2, En), QStringLiteral("Open Dateein")));
    QCOMPARE(t.findings(2, De), QStringList {});
}

void tst_SpellingMarks::theColumnsSpellingCheckSwitchesThemOff()
{
    MarkedTable t;
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    t.reference.columnChecks()->setOnInColumn(QStringLiteral("de.lng"), Check::Spelling, false);
    QCOMPARE(t.findings(2, De), QStringList {});
    QVERIFY(!t.reference.isFailing(t.model.index(2, De)));
}

// Wired as the window wires them: misspelt cells count as failing, once per cell.
void tst_SpellingMarks::progressCountsMisspeltCellsAsFailing()
{
    MarkedTable t;
    ProgressTracker tracker(&t.model, &t.reference);
    tracker.setSpellingFailing(
        [&t](int row, int column) { return t.marks->isMisspelt(row, column); });
    QObject::connect(t.marks.get(), &SpellingMarks::marksChanged, &tracker,
        &ProgressTracker::spellingChanged);
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    QCOMPARE(tracker.progress(De).failing, 1);
    QCOMPARE(tracker.progress(En).failing, 0);

    // Misspelt and failing another check: still one failing cell.
    QVERIFY(t.model.setData(t.model.index(2, De), QStringLiteral("Dateein.")));
    QCOMPARE(t.reference.findings(t.model.index(2, De)).size(), 2);
    QCOMPARE(tracker.progress(De).failing, 1);
    QVERIFY(t.model.setData(t.model.index(2, De), QStringLiteral("Datei")));
    QCOMPARE(tracker.progress(De).failing, 0);
    QVERIFY(t.model.setData(t.model.index(0, De), QStringLiteral("Dateein öffnen")));
    QCOMPARE(tracker.progress(De).failing, 1);

    // A column checked with no dictionary any more keeps no misspelt cells.
    t.dictionaries.chooseDictionary(QStringLiteral("de.lng"), QStringLiteral("off"));
    QCOMPARE(tracker.progress(De).failing, 0);
    t.dictionaries.chooseDictionary(QStringLiteral("de.lng"), t.installed.affPath(QStringLiteral("de_DE")));
    QTRY_COMPARE(tracker.progress(De).failing, 1);

    // Nor does a table loaded in place of the one checked.
    t.model.load({ QStringLiteral("en.lng"), QStringLiteral("xx.lng") },
        { tableRow("S", "a", { "Open", "Qqqqqq" }), tableRow("S", "b", { "Open", "Dateein" }) });
    QCOMPARE(tracker.progress(De).failing, 0);
    QVERIFY(t.reference.findings(t.model.index(0, De)).isEmpty());

    t.model.load({ QStringLiteral("en.lng"), QStringLiteral("de.lng") },
        { tableRow("S", "a", { "Open", "Dateein" }) });
    t.reference.columnChecks()->setOnInColumn(QStringLiteral("de.lng"), Check::Spelling, false);
    QCOMPARE(tracker.progress(De).failing, 0);
}

// After a Load the first screen is painted before the columns are checked; a hidden grid does
// not hold the check up.
void tst_SpellingMarks::aNewTableIsCheckedOnceTheGridIsPainted()
{
    MarkedTable t;
    QCOMPARE(t.findings(2, De), QStringList { Dateein });
    QWidget cells;
    cells.resize(200, 100);
    cells.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cells));
    t.marks->startAfterPaintOf(&cells);
    const auto reload = [&](const QString &german) {
        t.model.load({ QStringLiteral("en.lng"), QStringLiteral("de.lng") },
            { tableRow("S", "a", { "Open files", german }) });
    };
    const auto found = [&] { return t.reference.findings(t.model.index(0, De)).size(); };

    reload(QStringLiteral("Dateein öffnen"));
    QTest::qWait(50);
    QVERIFY(t.marks->isBusy());
    QCOMPARE(found(), 0);
    cells.update();
    QTRY_COMPARE(found(), 1);
    QCOMPARE(t.findings(0, De), QStringList { Dateein });

    cells.hide();
    reload(QStringLiteral("Dateein"));
    QCOMPARE(t.findings(0, De), QStringList { Dateein });
}

// A dictionary that is loading has a pass still to come: waiting for the marks waits for it.
void tst_SpellingMarks::dictionariesLoadingUntilTheyAreLoaded()
{
    MarkedTable t;
    QVERIFY(!t.marks->isBusy()); // the first pass found no dictionary loaded yet
    QVERIFY(t.dictionaries.isLoading());
    QTRY_VERIFY(!t.dictionaries.isLoading());
    QVERIFY(t.dictionaries.dictionaryFor(QStringLiteral("de.lng")));
    QTRY_VERIFY(!t.marks->isBusy());
    QCOMPARE(t.findings(2, De), QStringList { Dateein });

    t.dictionaries.chooseDictionary(QStringLiteral("de.lng"), QStringLiteral("off"));
    QVERIFY(!t.dictionaries.isLoading()); // nothing to load
}

QTEST_MAIN(tst_SpellingMarks)
#include "tst_spellingmarks.moc"
