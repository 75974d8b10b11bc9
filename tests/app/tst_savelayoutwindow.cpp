/*
 * Saves real files from the main window and checks what ends up in the file, the grid and the
 * modified flag. Most tests write a language file through TestWindow, open it, type into a cell
 * and save by button or shortcut. Answers to message boxes are queued in dialogs.messageAnswers
 * before the save, and the questions asked are read from dialogs.messages after it. Whether a
 * question comes depends on the file: a comment line is lost in a sorted rewrite, while a file of
 * sections and keys alone loses nothing.
 */
#include "test_window.h"

#include <save_layout_choice.h>
#include <shortcuts_dialog.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Lets the answer be a column of the test data.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Sorted Save would drop the comment; the rows are not in sorted order.
const QString commented = QStringLiteral("; keep it short\n[Z]\nz=Zed\n[A]\na=Ay\n");

// Looks the toggle up by object name and returns null if the status bar has no such child.
QCheckBox *keepLayoutToggle(const TestWindow &window)
{
    return window.form.statusBar()->findChild<QCheckBox *>(QStringLiteral("KeepLayoutToggle"));
}

} // namespace

// The window's choice of how Save writes: the question when the sorted rewrite would drop
// lines, the toggle in the status line, and Ctrl+Shift+S.
class TestSaveLayoutWindow : public QObject
{
    Q_OBJECT

private slots:
    void saveAsksOnceBeforeDroppingLines_data();
    void saveAsksOnceBeforeDroppingLines();
    void saveThatDropsNothingAsksNothing();
    void toggleKeepsLayoutWithoutAsking();
    void ctrlShiftSSavesKeepingLayout();
    void fileChangedWhileAskingIsAskedAboutAgain_data();
    void fileChangedWhileAskingIsAskedAboutAgain();
    void hardLinkOutsideTheListIsAskedAbout();
};

void TestSaveLayoutWindow::saveAsksOnceBeforeDroppingLines_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("fileAfter");
    QTest::addColumn<QString>("firstKey"); // the grid's first row afterwards
    QTest::addColumn<bool>("currentRowMoved"); // to the last row, as after the sorted rewrite

    // The edit stays in the grid unsaved, so the file keeps a=Ay and the model stays modified.
    QTest::newRow("Cancel writes nothing and leaves the grid's order and row")
        << QMessageBox::Cancel << QStringList { "; keep it short", "[Z]", "z=Zed", "[A]", "a=Ay" }
        << "z" << false;
    QTest::newRow("Keep layout changes only the edited line")
        << SaveLayoutChoice::KeepLayoutButton
        << QStringList { "; keep it short", "[Z]", "z=Zed", "[A]", "a=Edited" } << "z" << false;
    // Sorting puts [A] before [Z], so the first row's key changes from z to a.
    QTest::newRow("Rewrite sorted drops the comment and sorts the grid")
        << SaveLayoutChoice::RewriteSortedButton << QStringList { "[A]", "a=Edited", "[Z]", "z=Zed" }
        << "a" << true;
}

void TestSaveLayoutWindow::saveAsksOnceBeforeDroppingLines()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, fileAfter);
    QFETCH(QString, firstKey);
    QFETCH(bool, currentRowMoved);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", commented);
    window.form.openFiles({ file });
    // Column 2 is the first language, after section and key.
    QVERIFY(window.type(window.cell("a", 2), "Edited"));
    // Typing left the cursor at row a, so it is put on row 0, z. The sorted rewrite makes that row
    // 1, and the cursor has to go with its row and not stay at the number.
    window.grid()->setCurrentIndex(window.gridIndex(0, 2));
    window.dialogs.messageAnswers = { answer };

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    // One question for the whole save: after either writing answer no second one may follow.
    QCOMPARE(window.dialogs.messages.size(), 1);
    const MessageSetup &question = window.dialogs.messages.front();
    QVERIFY2(question.text.startsWith(QStringLiteral(
                 "Save rewrites 1 file sorted and drops 1 comment line from %1.").arg(file)),
             qPrintable(question.text));
    QCOMPARE(question.buttons, SaveLayoutChoice::KeepLayoutButton | SaveLayoutChoice::RewriteSortedButton
                                   | QMessageBox::Cancel);
    // Keep layout is the default button, so pressing Return drops no line.
    QCOMPARE(question.defaultButton, SaveLayoutChoice::KeepLayoutButton);
    // Only the two layout buttons get their own texts. Cancel keeps the standard one.
    QCOMPARE(question.buttonTexts.size(), 2);
    QCOMPARE(question.buttonTexts[0].second, QStringLiteral("Keep layout"));
    QCOMPARE(question.buttonTexts[1].second, QStringLiteral("Rewrite sorted"));

    QCOMPARE(readLanguageFile(file), fileAfter);
    QCOMPARE(window.model()->index(0, 1).data().toString(), firstKey);
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(currentRowMoved ? 1 : 0, 2));
    QCOMPARE(window.model()->isModified(), answer == QMessageBox::Cancel);
}

void TestSaveLayoutWindow::saveThatDropsNothingAsksNothing()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", "[Z]\nz=Zed\n[A]\na=Ay\n");
    window.form.openFiles({ file });
    // Nothing was edited, yet Save still rewrites the file in sorted order. With no comment line
    // to lose, it does so without a question.
    QTest::mouseClick(window.form.Button3, Qt::LeftButton);
    QVERIFY(window.dialogs.messages.isEmpty());
    QCOMPARE(readLanguageFile(file), (QStringList { "[A]", "a=Ay", "[Z]", "z=Zed" }));
}

void TestSaveLayoutWindow::toggleKeepsLayoutWithoutAsking()
{
    TestWindow window;
    QVERIFY(window.show());
    QCheckBox *toggle = keepLayoutToggle(window);
    QVERIFY(toggle);
    QVERIFY(toggle->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Keep layout"));
    QVERIFY(!toggle->isChecked());
    // It stands in the status line area, within the window.
    const QRect shown(toggle->mapTo(&window.form, QPoint(0, 0)), toggle->size());
    QVERIFY(window.form.rect().contains(shown));
    QVERIFY(shown.top() >= window.form.statusBar()->geometry().top());

    const QString file = window.write("English.lng", commented);
    window.form.openFiles({ file });
    QVERIFY(window.type(window.cell("z", 2), "Edited"));
    // A check box reacts only on its box and label, and the middle of a wide one can lie beyond
    // both. The click therefore goes near the left edge.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, toggle->height() / 2));
    QVERIFY(toggle->isChecked());
    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    // This file would raise the question with the toggle off. Keeping the layout drops no line, so
    // there is nothing to ask.
    QVERIFY(window.dialogs.messages.isEmpty());
    QCOMPARE(readLanguageFile(file), (QStringList { "; keep it short", "[Z]", "z=Edited", "[A]", "a=Ay" }));
    // The grid is not sorted either: z is still the first row.
    QCOMPARE(window.model()->index(0, 1).data().toString(), QStringLiteral("z"));
}

void TestSaveLayoutWindow::ctrlShiftSSavesKeepingLayout()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", commented);
    window.form.openFiles({ file });
    QVERIFY(window.type(window.cell("a", 2), "Edited"));

    QTest::keyClick(window.grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    QVERIFY(window.dialogs.messages.isEmpty());
    QCOMPARE(readLanguageFile(file), (QStringList { "; keep it short", "[Z]", "z=Zed", "[A]", "a=Edited" }));
    // The shortcut keeps the layout for this one save and leaves the toggle as it was.
    QVERIFY(!keepLayoutToggle(window)->isChecked());

    // F1 lists it.
    QTest::keyClick(window.grid(), Qt::Key_F1);
    auto *dialog = window.form.findChild<ShortcutsDialog *>();
    QVERIFY(dialog);
    QStringList rows;
    // Joins shortcut and description into one string per row, so that a single lookup checks that
    // they stand together.
    for (int row = 0; row < dialog->table()->rowCount(); ++row)
        rows << dialog->table()->item(row, 0)->text() + u' ' + dialog->table()->item(row, 1)->text();
    // The spelling of a shortcut differs between platforms, so the expected text is built in the
    // native form too.
    const QString keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText);
    QVERIFY2(rows.contains(keys + QStringLiteral(" Save keeping layout")), qPrintable(rows.join(u'\n')));
}

void TestSaveLayoutWindow::fileChangedWhileAskingIsAskedAboutAgain_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("secondAnswer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("Cancel keeps what the other program wrote") << QMessageBox::Cancel << false;
    QTest::newRow("Save overwrites it") << QMessageBox::Save << true;
}

// Another program writes the file while the layout question is open: Save compares the file
// once more before replacing it and asks again.
void TestSaveLayoutWindow::fileChangedWhileAskingIsAskedAboutAgain()
{
    QFETCH(QMessageBox::StandardButton, secondAnswer);
    QFETCH(bool, overwritten);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", commented);
    window.form.openFiles({ file });
    QVERIFY(window.type(window.cell("a", 2), "Edited"));
    // Has neither the comment nor [Z] and adds a key. Overwriting gives [A] a=Edited, [Z] z=Zed: z
    // comes back from the table, but the comment does not, and the appended key is gone.
    const QString other = QStringLiteral("[A]\na=Ay\nappended=by another program\n");
    // Called while a question is open. The test on the text limits the write to the layout
    // question, so the second question finds the file as it was left.
    window.dialogs.whileAsking = [&](const MessageSetup &setup) {
        if (setup.text.startsWith(QStringLiteral("Save rewrites")))
            writeLanguageFile(file, other);
    };
    // Used in order: the first answers the layout question, the second the one about the changed
    // file.
    window.dialogs.messageAnswers = { SaveLayoutChoice::KeepLayoutButton, secondAnswer };

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    QCOMPARE(window.dialogs.messages.size(), 2);
    QVERIFY2(window.dialogs.messages[1].text.startsWith(QStringLiteral(
                 "These files were changed, created or removed on disk while they were being saved")),
             qPrintable(window.dialogs.messages[1].text));
    // Overwriting, the table's texts are written into the file as it is now.
    if (overwritten)
        QCOMPARE(readLanguageFile(file), (QStringList { "[A]", "a=Edited", "[Z]", "z=Zed" }));
    else
        QCOMPARE(readLanguageFile(file), (QStringList { "[A]", "a=Ay", "appended=by another program" }));
    // After Cancel the edit is still unsaved, so the model has to stay modified even though a
    // layout had been chosen.
    QCOMPARE(window.model()->isModified(), !overwritten);
}

void TestSaveLayoutWindow::hardLinkOutsideTheListIsAskedAbout()
{
#ifndef Q_OS_UNIX
    // Reports the test as skipped on other platforms instead of passing it without a check.
    QSKIP("hard links are made here with POSIX link()");
#else
    TestWindow window;
    QVERIFY(window.show());
    // No comment line here, so the layout question cannot arise and the single message expected
    // below is the one about hard links.
    const QString file = window.write("English.lng", "[A]\na=Ay\n");
    const QString outside = window.path("Elsewhere.lng");
    // Gives the same file a second name. Only the first name is opened, so the window's list does
    // not show that another name shares the contents.
    QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(outside).constData()) == 0);
    window.form.openFiles({ file });
    QVERIFY(window.type(window.cell("a", 2), "Edited"));
    window.dialogs.messageAnswers = { QMessageBox::Cancel };

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    QCOMPARE(window.dialogs.messages.size(), 1);
    QVERIFY2(window.dialogs.messages[0].text.contains(QStringLiteral("other names (hard links)")),
             qPrintable(window.dialogs.messages[0].text));
    QCOMPARE(readLanguageFile(file), (QStringList { "[A]", "a=Ay" }));
    // Cancel has to leave both names with the old text.
    QCOMPARE(readLanguageFile(outside), (QStringList { "[A]", "a=Ay" }));
#endif
}

QTEST_MAIN(TestSaveLayoutWindow)
#include "tst_savelayoutwindow.moc"
