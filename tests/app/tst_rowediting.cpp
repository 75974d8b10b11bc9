/*
 * Checks what posting, cancelling and deleting do to a row under edit, in the table and on the
 * undo stack. Each test builds its own EditedTable, where an edit passes from the recording proxy
 * through the history to the model and its table. RowEditing then ends or changes the edit, and
 * the test compares keys, cells, step count and edited row.
 */
#include <row_editing.h>
#include <translation_model.h>

#include <edit_history.h>
#include <load.h>
#include <model_cells.h>
#include <recording_proxy_model.h>
#include <verbatrix_error.h>

#include <QTest>
#include <QUndoStack>

namespace {

// Column numbers as cell() and the proxy count them. setValue() below counts languages instead, so
// its 0 is En here.
enum Column { Section, Key, En, De };

// en.lng and de.lng with three rows, edited the grid's way: through the recording proxy.
struct EditedTable
{
    // The order matters: each member is built from the ones above it and destroyed before them.
    TranslationTable table;
    TranslationModel model { table };
    EditHistory history { &model };
    RecordingProxyModel recording { &history };
    RowEditing rows { &model, &history, &recording };

    EditedTable()
    {
        // As Load fills it, so that the history numbers the rows.
        model.replaceTable([this] {
            setLanguageFields(table, { "en.lng", "de.lng" });
            table.open();
            for (const QString &key : { "Open", "Exit", "Help" })
                table.setValue(table.appendRow("Menu", key), 0, key);
        });
        model.setBaseFieldCount(TranslationTable::FixedFieldCount);
    }
    void edit(int row, int column, const QString &text)
    {
        // Does not post: the row stays the edited row until a RowEditing call ends that.
        recording.setData(recording.index(row, column), text);
    }
    QStringList keys() const
    {
        QStringList keys;
        for (int row = 0; row < table.rowCount(); ++row)
            keys << table.row(row).key;
        return keys;
    }
    int steps() const { return history.undoStack()->count(); }
};

} // namespace

class TestRowEditing : public QObject
{
    Q_OBJECT

private slots:
    void anAppendedRowLeftUnchangedGoesWithItsStep();
    void cancellingTheRowIsOneStepThatUndoTakesBack();
    void deletingAnotherRowPostsTheEditedRowFirst_data();
    void deletingAnotherRowPostsTheEditedRowFirst();
};

void TestRowEditing::anAppendedRowLeftUnchangedGoesWithItsStep()
{
    EditedTable t;
    t.rows.appendRow();
    QCOMPARE(t.table.rowCount(), 4);
    QCOMPARE(t.steps(), 1);
    // Nothing was typed, so posting takes back both row and step: 4 rows and 1 step become 3 and
    // 0.
    t.rows.postEditedRow();
    QCOMPARE(t.table.rowCount(), 3);
    QCOMPARE(t.steps(), 0);
    QVERIFY(!t.model.isModified());

    // Typed into, it stays, and undo takes it away again.
    t.rows.appendRow();
    t.edit(3, Key, "About");
    t.rows.postEditedRow();
    QCOMPARE(t.keys(), (QStringList { "Open", "Exit", "Help", "About" }));
    // The typed key and the appended row are separate steps, hence two undos.
    t.history.undoStack()->undo();
    t.history.undoStack()->undo();
    QCOMPARE(t.keys(), (QStringList { "Open", "Exit", "Help" }));
}

void TestRowEditing::cancellingTheRowIsOneStepThatUndoTakesBack()
{
    EditedTable t;
    t.edit(1, Key, "Quit");
    t.edit(1, De, "Beenden");
    QCOMPARE(t.steps(), 2);
    t.rows.cancelEditedRow();
    QCOMPARE(t.table.row(1).key, QStringLiteral("Exit"));
    QCOMPARE(t.table.cell(1, De), Cell());
    QCOMPARE(t.model.editedRow(), -1);
    // Cancelling adds a third step rather than removing the two edits, so a single undo brings
    // both typed texts back.
    QCOMPARE(t.steps(), 3);
    t.history.undoStack()->undo();
    QCOMPARE(t.table.row(1).key, QStringLiteral("Quit"));
    QCOMPARE(t.table.cell(1, De), Cell("Beenden"));
}

void TestRowEditing::deletingAnotherRowPostsTheEditedRowFirst_data()
{
    QTest::addColumn<QString>("key"); // typed into the key of the first row
    QTest::addColumn<QStringList>("keys"); // afterwards
    QTest::addColumn<QString>("error");

    QTest::newRow("a row that can be posted is, then the other goes")
        << "Start" << QStringList { "Start", "Help" } << "";
    // Row 2 already holds Help in Menu, so posting row 0 throws before row 1 is deleted.
    QTest::newRow("a row that cannot be posted keeps the other row")
        << "Help" << QStringList { "Help", "Exit", "Help" } << "[Menu] Help is already in the table";
}

void TestRowEditing::deletingAnotherRowPostsTheEditedRowFirst()
{
    QFETCH(QString, key);
    QFETCH(QStringList, keys);
    QFETCH(QString, error);
    EditedTable t;
    t.edit(0, Key, key);
    QString thrown;
    try {
        t.rows.deleteRow(1);
    } catch (const Error &failure) {
        thrown = failure.message();
    }
    // Without an exception thrown stays empty, so one comparison serves both cases.
    QCOMPARE(thrown, error);
    QCOMPARE(t.keys(), keys);
    // After a failed post, row 0 is still being edited and keeps the typed key.
    QCOMPARE(t.model.editedRow(), error.isEmpty() ? -1 : 0);
}

QTEST_GUILESS_MAIN(TestRowEditing)
#include "tst_rowediting.moc"
