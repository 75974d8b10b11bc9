/*
 * Checks the translation model directly on a table, with no window in between. Most tests fill a
 * table first and then put a model on it, since the model works on the table it is given and does
 * not copy it: results are read from either side. setData() writes into the table at once and puts
 * the row under edit, then post() keeps the edits and cancel() takes them back. Larger changes to
 * the table go through replaceTable() and reorderTable(), which run them as a callback so that
 * views can be told. Two tests keep Qt's own model tester attached throughout.
 */
#include <translation_model.h>

#include <load.h>
#include <verbatrix_error.h>

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QSignalSpy>
#include <QTest>

namespace {

// A row of the test table: section, key, then one cell per language ("-" for absent).
using Row = QStringList;

// An empty string gives an empty text, not an absent cell, so the two states can be written side
// by side in a test row.
Cell cellOf(const QString &text)
{
    return text == u"-" ? Cell() : Cell(text);
}

void fill(TranslationTable &table, const QStringList &languages, const QList<Row> &rows)
{
    // The order counts: the language fields are set first, then the table is opened, and only an
    // open table takes rows.
    setLanguageFields(table, languages);
    table.open();
    for (const Row &row : rows) {
        // appendRow() gives the index of the new row, which setValue() needs. Languages start at 0
        // there but at position 2 of the test row, so each row must hold two entries more than
        // there are languages.
        const int index = table.appendRow(row[0], row[1]);
        for (int language = 0; language < languages.size(); ++language)
            table.setValue(index, language, cellOf(row[2 + language]));
    }
}

} // namespace

class TestTranslationModel : public QObject
{
    Q_OBJECT

private slots:
    void closedTableShowsNothing();
    void absentCellsAreTheInvalidVariant();
    void insertedAndRemovedRowsAreChanges();
    void cellState_data();
    void cellState();
    void editingTheReferenceRestatesLaterCells();
    void closingAnEditorWithoutChangeKeepsAbsentCells();
    void postingARowWithoutKeyIsRefused();
    void cancelGivesTheRowBack();
    void unchangedNewRowIsDropped();
    void modifiedFollowsEditsAndSaves();
    void modelStaysConsistentThroughEveryChange();
};

void TestTranslationModel::closedTableShowsNothing()
{
    TranslationTable table;
    TranslationModel model(table);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    // A table that was never opened takes no row, and -1 says so.
    QCOMPARE(model.appendRow(), -1);
}

void TestTranslationModel::cellState_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<CellState>("state");

    QTest::newRow("a key the second file lacks is absent there")
        << QList<Row> { { "Menu", "Open", "Open", "-" } } << 3 << CellState::Absent;
    QTest::newRow("a key with an empty value is empty")
        << QList<Row> { { "Menu", "Open", "Open", "" } } << 3 << CellState::Empty;
    QTest::newRow("a missing reference text is absent in the reference column")
        << QList<Row> { { "Menu", "Open", "-", "Offen" } } << 2 << CellState::Absent;
    // Unchanged asks for an exact match with the reference: "Open" against "Open" is unchanged,
    // "open" is a text of its own.
    QTest::newRow("a later text equal to the reference is unchanged")
        << QList<Row> { { "Menu", "Open", "Open", "Open" } } << 3 << CellState::Unchanged;
    QTest::newRow("a later text differing in case is a text of its own")
        << QList<Row> { { "Menu", "Open", "Open", "open" } } << 3 << CellState::Text;
    QTest::newRow("a later text with an absent reference is a text of its own")
        << QList<Row> { { "Menu", "Open", "-", "Offen" } } << 3 << CellState::Text;
    // The reference cannot be compared with itself, so column 2 reports a plain text even where
    // the later column is the same.
    QTest::newRow("the reference column is never unchanged")
        << QList<Row> { { "Menu", "Open", "Open", "Open" } } << 2 << CellState::Text;
    QTest::newRow("texts outside the code page are compared as they are")
        << QList<Row> { { "Menu", "Open", "日本語", "中文" } } << 3 << CellState::Text;
    QTest::newRow("an empty section is empty")
        << QList<Row> { { "", "Open", "Open", "Offen" } } << 0 << CellState::Empty;
    QTest::newRow("a key is a text")
        << QList<Row> { { "Menu", "Open", "Open", "Offen" } } << 1 << CellState::Text;
}

void TestTranslationModel::cellState()
{
    QFETCH(QList<Row>, rows);
    QFETCH(int, column);
    QFETCH(CellState, state);
    // The table is declared before the model, here and in the other tests, so that it is destroyed
    // after the model that refers to it.
    TranslationTable table;
    fill(table, { "English.lng", "German.lng" }, rows);
    TranslationModel model(table);
    QCOMPARE(model.index(0, column).data(TranslationModel::StateRole).value<CellState>(), state);
}

void TestTranslationModel::editingTheReferenceRestatesLaterCells()
{
    TranslationTable table;
    fill(table, { "English.lng", "German.lng", "French.lng" },
        { { "Menu", "Open", "Open", "Offen", "Ouvrir" } });
    TranslationModel model(table);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // The new reference text equals the German one, so the German cell turns from a text of its
    // own to unchanged without being touched.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("Offen")));

    // One signal for the edited cell and one for the later columns 3 to 4. The second names the
    // state role alone, as the texts there are the same and only their look can change.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0][0].toModelIndex(), model.index(0, 2));
    QVERIFY(changes[0][2].value<QList<int>>().contains(Qt::DisplayRole));
    QCOMPARE(changes[1][0].toModelIndex(), model.index(0, 3));
    QCOMPARE(changes[1][1].toModelIndex(), model.index(0, 4));
    QCOMPARE(changes[1][2].value<QList<int>>(), QList<int> { TranslationModel::StateRole });
    QCOMPARE(model.index(0, 3).data(TranslationModel::StateRole).value<CellState>(),
        CellState::Unchanged);
}

void TestTranslationModel::closingAnEditorWithoutChangeKeepsAbsentCells()
{
    TranslationTable table;
    fill(table, { "English.lng", "German.lng" }, { { "Menu", "Open", "Open", "-" } });
    TranslationModel model(table);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Accepted with true, though nothing is stored: an empty text on an absent cell is what an
    // untouched editor hands back. No signal and no modified flag may follow.
    QVERIFY(model.setData(model.index(0, 3), QString()));

    QCOMPARE(table.value(0, 1), Cell());
    QCOMPARE(changes.size(), 0);
    QVERIFY(!model.isModified());
}

void TestTranslationModel::postingARowWithoutKeyIsRefused()
{
    TranslationTable table;
    fill(table, { "English.lng" }, { { "Menu", "Open", "Open" } });
    TranslationModel model(table);
    const int row = model.appendRow();
    QVERIFY(model.setData(model.index(row, 2), QStringLiteral("Close")));

    try {
        model.post();
        // Reached only when post() did not throw; QFAIL then ends the test.
        QFAIL("a row without key was posted");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Field 'key' must have a value"));
    }
    // A refused post keeps the row under edit, so the key can still be filled in and the same row
    // posted again.
    QCOMPARE(model.editedRow(), row);

    QVERIFY(model.setData(model.index(row, 1), QStringLiteral("Close")));
    model.post();
    QCOMPARE(model.editedRow(), -1);
    // The section was never set, so the row is found under an empty section.
    QCOMPARE(table.find(QString(), QStringLiteral("Close")), row);
}

void TestTranslationModel::cancelGivesTheRowBack()
{
    TranslationTable table;
    fill(table, { "English.lng", "German.lng" }, { { "Menu", "Open", "Open", "-" } });
    TranslationModel model(table);

    model.setData(model.index(0, 1), QStringLiteral("Close"));
    // This cell was absent before. Cancelling must make it absent again and not leave an empty
    // text.
    model.setData(model.index(0, 3), QStringLiteral("Schließen"));
    model.cancel();
    QCOMPARE(table.row(0).key, QStringLiteral("Open"));
    QCOMPARE(table.value(0, 1), Cell());

    const int row = model.appendRow();
    model.setData(model.index(row, 1), QStringLiteral("Exit"));
    model.cancel();
    // A new row has no earlier state to return to, so cancel() removes it, even with a key typed
    // in, and no change remains.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.isModified());
}

void TestTranslationModel::unchangedNewRowIsDropped()
{
    TranslationTable table;
    fill(table, { "English.lng" }, { { "Menu", "Open", "Open" } });
    TranslationModel model(table);

    const int row = model.appendRow();
    QCOMPARE(model.headerData(row, Qt::Vertical, TranslationModel::NewRowRole).toBool(), true);
    QCOMPARE(model.appendRow(), row); // not a second new row after it
    // An unchanged new row has no key either, yet post() drops it quietly instead of throwing as
    // it does for a changed one.
    model.post();
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.isModified());

    model.appendRow();
    model.dropUnchangedNewRow();
    QCOMPARE(model.rowCount(), 1);
}

void TestTranslationModel::modifiedFollowsEditsAndSaves()
{
    TranslationTable table;
    fill(table, { "English.lng" }, { { "Menu", "Open", "Open" }, { "Menu", "Exit", "Exit" } });
    TranslationModel model(table);
    QSignalSpy modified(&model, &TranslationModel::modifiedChanged);

    model.setData(model.index(0, 2), QStringLiteral("Open..."));
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified.last().at(0).toBool(), true);
    // Posting ends the edit of the row but not the modified state, which setModified(false) clears
    // below.
    model.post();
    QVERIFY(model.isModified());
    model.setModified(false);
    QCOMPARE(modified.last().at(0).toBool(), false);

    // Removing a row counts as a change by itself, with no edit or post.
    model.removeRow(1);
    QVERIFY(model.isModified());
    QCOMPARE(model.rowCount(), 1);
}

void TestTranslationModel::modelStaysConsistentThroughEveryChange()
{
    TranslationTable table;
    TranslationModel model(table);
    // Checks the model's signals and indexes at each change from here on and reports a breach as a
    // test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The table is refilled inside the callback, so that the model can announce the reset around
    // it. Filled directly, the table would change behind the back of the tester and of any view.
    model.replaceTable([&] {
        fill(table, { "English.lng", "German.lng" },
            { { "Z", "b", "B", "-" }, { "A", "a", "A", "A" }, { "M", "m", "", "M" } });
    });
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("German.lng"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, TranslationModel::DisplayWidthRole).toInt(),
        TranslationTable::KeyDisplayWidth);

    model.setData(model.index(0, 3), QStringLiteral("Bee"));
    const int row = model.appendRow();
    model.setData(model.index(row, 1), QStringLiteral("new"));
    model.post();
    // Removes section "A". The table now holds "Z", "M" and the new row, whose section is empty.
    model.removeRow(1);
    model.appendRow();
    model.cancel();
    // A persistent index, because an ordinary one would go on naming row 0 after the sort.
    const QPersistentModelIndex found = model.index(0, 0);
    model.reorderTable([&] { table.sort(QCollator()); });
    // The row of section "Z" sorts last, and the index kept on it follows.
    QCOMPARE(found.row(), model.rowCount() - 1);
    QCOMPARE(found.data().toString(), QStringLiteral("Z"));
    // The empty section of the new row sorts first.
    QCOMPARE(model.index(0, 0).data().toString(), QString());
    QCOMPARE(model.index(model.rowCount() - 1, 0).data().toString(), QStringLiteral("Z"));

    // Setting the fields without opening the table leaves it closed, so the model has no columns
    // although a language is named.
    model.replaceTable([&] { setLanguageFields(table, { "English.lng" }); });
    QCOMPARE(model.columnCount(), 0);
}

void TestTranslationModel::absentCellsAreTheInvalidVariant()
{
    TranslationTable table;
    fill(table, { "English.lng", "German.lng" }, { { "Menu", "Open", "Open", "-" } });
    TranslationModel model(table);

    // The edit role gives the invalid variant for an absent cell, while the display role gives an
    // empty text; only the first tells absent from empty.
    QCOMPARE(model.index(0, 3).data(Qt::EditRole), QVariant());
    QCOMPARE(model.index(0, 3).data(Qt::DisplayRole), QVariant(QString()));
    // An editor closed on an absent cell gives back an empty text, which leaves it absent.
    QVERIFY(model.setData(model.index(0, 3), QString()));
    QCOMPARE(table.value(0, 1), Cell());
    QVERIFY(model.setData(model.index(0, 3), QStringLiteral("Offen")));
    // The invalid variant takes a text away and makes the cell absent, which an empty string would
    // not do on a cell that has a text.
    QVERIFY(model.setData(model.index(0, 3), QVariant()));
    QCOMPARE(table.value(0, 1), Cell());
    // The key cannot be absent: the invalid variant empties it.
    QVERIFY(model.setData(model.index(0, 1), QVariant()));
    QCOMPARE(table.row(0).key, QString());
}

void TestTranslationModel::insertedAndRemovedRowsAreChanges()
{
    TranslationTable table;
    fill(table, { "English.lng" }, { { "Menu", "Open", "Open" }, { "Menu", "Exit", "Exit" } });
    TranslationModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Two rows go in before row 1, giving "Open", two blank rows and "Exit" at row 3.
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(table.row(1).key, QString());
    QCOMPARE(table.value(2, 0), Cell());
    QCOMPARE(table.row(3).key, QStringLiteral("Exit"));
    QVERIFY(model.isModified());
    // With 4 rows the last valid place is 4, after the end; 5 is refused.
    QVERIFY(!model.insertRows(5, 1));

    // Cleared first, so that the flag below can come only from the removal.
    model.setModified(false);
    QVERIFY(model.removeRows(1, 2));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.isModified());

    // appendRow() through an outside step makes the new row, which is no change yet.
    model.setModified(false);
    // The callback gets the place for the row, here 2, and returns whether the insertion worked.
    // The same insertRows() marked the model modified above, but inside appendRow() it must not.
    const int row = model.appendRow([&](int at) { return model.insertRows(at, 1); });
    QCOMPARE(row, 2);
    QVERIFY(model.hasUnchangedNewRow());
    QVERIFY(!model.isModified());
    // Taking the unchanged new row out again also ends its edit and leaves no change behind,
    // unlike the removal of ordinary rows above.
    QVERIFY(model.removeRows(row, 1));
    QCOMPARE(model.editedRow(), -1);
    QVERIFY(!model.isModified());
}

// Runs with a core application and no GUI, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestTranslationModel)
#include "tst_translationmodel.moc"
