/*
 * Drives a whole window with simulated key presses and compares what is in view with what the
 * table holds. Three of the tests run once per row of their _data function, the fourth straight
 * through, and each run builds a fresh window, so nothing carries over. The distinction behind
 * most checks is between a text that has reached the table and a row that has been posted: an
 * edited row escapes the filter and the test for duplicate keys until it is posted.
 */
#include "workflow_window.h"

#include <status_line.h>

#include <QCheckBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QTime>

class TestWindowMends : public QObject
{
    Q_OBJECT

private slots:
    void editedRowStaysInViewUntilPosted_data();
    void editedRowStaysInViewUntilPosted();
    void escapeClosesTheFindBarWhereverTheFocusIs_data();
    void escapeClosesTheFindBarWhereverTheFocusIs();
    void keyOfAnotherRowIsRefusedWhenThePostIsTried_data();
    void keyOfAnotherRowIsRefusedWhenThePostIsTried();
    void statusLineTellsTheListStateAndWhatSaveWrote();
};

void TestWindowMends::editedRowStaysInViewUntilPosted_data()
{
    QTest::addColumn<int>("after"); // the key pressed after Return
    QTest::addColumn<bool>("stillInView");

    QTest::newRow("Escape closes the bar and keeps the typed text") << int(Qt::Key_Escape) << true;
    QTest::newRow("moving down posts the row, then the filter hides it") << int(Qt::Key_Down) << false;
}

void TestWindowMends::editedRowStaysInViewUntilPosted()
{
    QFETCH(int, after);
    QFETCH(bool, stillInView);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.findByKeys("");
    // Three of the five rows pass the box: Exit has the same text in both languages, Files carries
    // a mark and Cancel has no German cell.
    window.form.findBar()->needsWorkBox()->setChecked(true);
    QCOMPARE(window.keysInView(), (QStringList { "Exit", "Files", "Cancel" }));

    // Translated, Exit no longer needs work, but it holds an edit that was not posted.
    QVERIFY(window.type(window.cell("Exit", De), QStringLiteral("Beenden")));
    // Lets pending events run, so that a filter pass put off to the event loop would have hidden
    // Exit before the next check.
    QTest::qWait(0);
    QCOMPARE(window.keysInView(), (QStringList { "Exit", "Files", "Cancel" }));
    QCOMPARE(window.currentKey(), QStringLiteral("Exit"));

    window.press(after);
    QCOMPARE(window.stored("Exit", De), Cell("Beenden"));
    QTRY_COMPARE(window.keysInView().contains("Exit"), stillInView);
    // Compared again because the row may have left the view by now, and hiding it must not cost it
    // its text.
    QCOMPARE(window.stored("Exit", De), Cell("Beenden"));
    QCOMPARE(window.dialogs.messages.size(), 0);
}

void TestWindowMends::escapeClosesTheFindBarWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");

    QTest::newRow("in the grid") << "grid";
    QTest::newRow("in an open cell editor") << "editor";
    QTest::newRow("in the file list") << "list";
    QTest::newRow("in the find bar") << "bar";
}

void TestWindowMends::escapeClosesTheFindBarWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    window.findByKeys("e");
    // The "bar" case has no branch: it relies on the focus that findByKeys leaves behind.
    if (focus == "grid") {
        window.goTo("Exit", De);
    } else if (focus == "editor") {
        QVERIFY(window.type(window.cell("Exit", De), QStringLiteral("Ende"), false));
    } else if (focus == "list") {
        window.form.ListBox1->setFocus();
    }
    // There is no focus widget until the window is active, so the key press has to wait for one.
    QTRY_VERIFY(QApplication::focusWidget());

    window.press(Qt::Key_Escape);
    QVERIFY(window.form.findBar()->isHidden());
    QCOMPARE(window.keysInView().size(), 5);
    // Escape took back neither the row's edits nor the text in the open editor.
    QCOMPARE(window.stored("Exit", De), Cell(focus == "editor" ? "Ende" : "Exit"));
}

void TestWindowMends::keyOfAnotherRowIsRefusedWhenThePostIsTried_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: posted

    // Section and key together identify a row, case included. Exit starts in [Menu], so renaming
    // it to Open collides with [Menu] Open, while [Dialog] Exit, [Menu] Title and [Menu] open are
    // all free.
    QTest::newRow("a key of the same section is refused")
        << int(Key) << "Open" << "[Menu] Open is already in the table";
    QTest::newRow("a section without that key takes the row") << int(Section) << "Dialog" << "";
    QTest::newRow("a key of another section is taken") << int(Key) << "Title" << "";
    QTest::newRow("a key differing in case is taken") << int(Key) << "open" << "";
}

void TestWindowMends::keyOfAnotherRowIsRefusedWhenThePostIsTried()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, message);
    WorkflowWindow window;
    QVERIFY(window.isReady());
    // Taken before typing, because two lookups by "Exit" would not agree once the key itself has
    // been changed.
    const int row = window.rowOf("Exit");
    QVERIFY(window.type(window.cell("Exit", column), name));

    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.dialogs.messageTexts(), message.isEmpty() ? QStringList() : QStringList { message });
    // An edited row of -1 means that nothing waits to be posted; after a refusal the row stays the
    // edited one.
    QCOMPARE(window.model()->editedRow(), message.isEmpty() ? -1 : row);
    // The typed name stays in the cell in both outcomes, as a refusal does not roll it back.
    QCOMPARE(window.form.kbmMemTable1.cell(row, column), Cell(name));
}

void TestWindowMends::statusLineTellsTheListStateAndWhatSaveWrote()
{
    TestWindow window;
    QVERIFY(window.show());
    QCOMPARE(window.form.progressLabel()->text(),
        QStringLiteral("1 file in the list, not loaded: Load (Ctrl+L) reads them"));
    window.form.ListBox1->addItem(window.write("German.lng", germanLines));
    QCOMPARE(window.form.progressLabel()->text(),
        QStringLiteral("2 files in the list, not loaded: Load (Ctrl+L) reads them"));

    // English.lng as Save writes it, sorted; German.lng lacks Exit.
    const QString sortedEnglish = QStringLiteral("[Menu]\nExit=Exit\nOpen=Open\n");
    window.form.openFiles({ window.write("English.lng", sortedEnglish), window.path("German.lng") });
    window.grid()->setCurrentIndex(window.gridIndex(window.cell("Open", TranslationModel::KeyColumn)));
    QCOMPARE(window.form.progressLabel()->text(), QStringLiteral("2 rows, 2 files"));

    QVERIFY(window.type(window.cell("Exit", 3), QStringLiteral("Beenden")));
    QTest::keySequence(window.grid(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(window.dialogs.messages.size(), 0);
    const QLabel *note = window.form.statusBar()->noteLabel();
    // One or two files are both accepted, since English.lng already has the content that a save
    // would give it.
    const QRegularExpression saved(QStringLiteral("^Saved [12] of 2 files, (\\d\\d:\\d\\d)$"));
    const QRegularExpressionMatch match = saved.match(note->text());
    QVERIFY2(match.hasMatch(), qPrintable(note->text()));
    const QTime time = QTime::fromString(match.captured(1), QStringLiteral("HH:mm"));
    // The note has no seconds, so a save at 10:04:59 reads back as 10:04:00 and is 61 seconds old
    // at 10:05:01; two minutes leave room for that.
    QVERIFY(qAbs(time.secsTo(QTime::currentTime())) < 120);
    QVERIFY(note->isVisible());
}

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestWindowMends)
#include "tst_windowmends.moc"
