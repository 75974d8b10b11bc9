/*
 * Drives the main window with clicks, keys, drops and file lists, and checks its look, its
 * questions and the files it writes. Each test has its own TestWindow with a folder for its files,
 * and the class keeps no state between tests. Dialogs are answered from queues, so a test puts its
 * answers into window.dialogs before the action that asks, and afterwards reads there what was
 * asked. The usual path is to write files, load them with openFiles() or the Load button, edit a
 * cell, save, and read the file back from disk.
 */
#include "test_window.h"

#include <early_load.h>

#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

namespace {

// Gives the texts from top to bottom, so comparisons check the order of the list as well as its
// content.
QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Reads without decoding, so that byte-order marks and line ends count in comparisons. A file that
// cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there. A new column therefore needs a value in every row and a QFETCH of the same name and
// type.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void captions_data();
    void captions();
    void startsAsDesigned();
    void keyboardOrder();
    void addFiles_data();
    void addFiles();
    void removeFiles_data();
    void removeFiles();
    void newFileIsCreatedBySave();
    void sameFileTwiceFailsLoad();
    void loadMergesTheListedFiles();
    void listItemsNameFilesBesideTheProgram();
    void warningsAreShownTogether();
    void encodingHintNamesTheWindowsChoice_data();
    void encodingHintNamesTheWindowsChoice();
    void encodingChoiceDecidesSave_data();
    void encodingChoiceDecidesSave();
    void lossySaveAsksFirst_data();
    void lossySaveAsksFirst();
    void saveAsksBeforeOverwritingAChangedFile_data();
    void saveAsksBeforeOverwritingAChangedFile();
    void saveLeavesTheLastRowCurrent();
    void unsavedEditsAreNeverDroppedUnasked_data();
    void unsavedEditsAreNeverDroppedUnasked();
    void commandLineFilesReplaceTheList();
    void droppedFilesAreAdded();
    void shortcuts_data();
    void shortcuts();
    void statusLineSaysWhenTheReferenceIsMissing();
    void windowHasTheApplicationIcon();
};

void TestMainWindow::layout_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");

    // The size of the design area alone; layout() adds the height of the status line to it.
    const QSize design(587, 332);
    // Each rectangle is x, y, width and height within the form. These rows fix the starting places
    // from which the resized rows below differ by 100 or by nothing.
    const QList<std::pair<const char *, QRect>> designed = {
        { "ListBox1", { 0, 0, 328, 89 } },
        { "Button1", { 334, 9, 75, 25 } },
        { "Button4", { 415, 9, 75, 25 } },
        { "Button5", { 496, 9, 75, 25 } },
        { "cmbxEncode", { 334, 37, 95, 21 } },
        { "Label2", { 516, 40, 36, 13 } },
        { "lblClear", { 516, 56, 53, 13 } },
        { "Button2", { 334, 64, 75, 25 } },
        { "Button3", { 415, 64, 75, 25 } },
        { "lblNoTranslate", { 516, 75, 59, 13 } },
        { "TntDBGrid1", { 0, 98, 587, 234 } },
    };
    // addRow() builds the row name in printf style, which is why the list holds plain C strings
    // for the controls.
    for (const auto &[control, geometry] : designed)
        QTest::addRow("%s sits at its design place", control) << design << control << geometry;

    // The window is 100 wider: controls held at the right move by that much, as Button1 from 334
    // to 434, while the list box and the grid keep their left edge and grow, the list box from 328
    // to 428.
    const QSize wider(687, 332);
    QTest::newRow("widening stretches the list box") << wider << "ListBox1" << QRect(0, 0, 428, 89);
    QTest::newRow("widening moves Add Files right") << wider << "Button1" << QRect(434, 9, 75, 25);
    QTest::newRow("widening moves New file right") << wider << "Button5" << QRect(596, 9, 75, 25);
    QTest::newRow("widening moves the encoding choice right")
        << wider << "cmbxEncode" << QRect(434, 37, 95, 21);
    QTest::newRow("widening moves the legend right")
        << wider << "lblNoTranslate" << QRect(616, 75, 59, 13);
    QTest::newRow("widening moves Save right") << wider << "Button3" << QRect(515, 64, 75, 25);
    QTest::newRow("widening widens the grid") << wider << "TntDBGrid1" << QRect(0, 98, 687, 234);

    // The window is 100 taller, and only the grid reacts: it moves from 98 to 198 and keeps its
    // height of 234. The gap below the list box, which ends at 89, thus grows from 9 to 109.
    const QSize taller(587, 432);
    QTest::newRow("heightening keeps the grid's height at the bottom")
        << taller << "TntDBGrid1" << QRect(0, 198, 587, 234);
    QTest::newRow("heightening leaves the list box")
        << taller << "ListBox1" << QRect(0, 0, 328, 89);
    QTest::newRow("heightening leaves Load") << taller << "Button2" << QRect(334, 64, 75, 25);
    QTest::newRow("heightening leaves the legend")
        << taller << "lblClear" << QRect(516, 56, 53, 13);
}

void TestMainWindow::layout()
{
    QFETCH(QSize, client);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    TestWindow window;
    QVERIFY(window.show());
    // The status line sits below the design area.
    const QSize statusLine(0, window.form.statusBar()->height());
    QVERIFY(statusLine.height() > 0);
    // The size is checked before the resize, so that every row starts from the design size and not
    // from one the window system chose.
    QCOMPARE(window.form.size(), QSize(587, 332) + statusLine);
    QCOMPARE(window.form.statusBar()->geometry(),
        QRect(QPoint(0, 332), QSize(587, statusLine.height())));

    window.form.resize(client + statusLine);
    // The window system may apply the new size later, so the comparison is retried.
    QTRY_COMPARE(window.form.size(), client + statusLine);
    const QWidget *widget = window.form.findChild<QWidget *>(control);
    QVERIFY(widget);
    // geometry() is relative to the parent, so the numbers in the table hold only for direct
    // children of the form.
    QCOMPARE(widget->parentWidget(), &window.form);
    QCOMPARE(widget->geometry(), geometry);
}

void TestMainWindow::captions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Button1 adds files") << "Button1"
                                        << "Add Files";
    QTest::newRow("Button2 loads") << "Button2"
                                   << "Load";
    QTest::newRow("Button3 saves") << "Button3"
                                   << "Save";
    QTest::newRow("Button4 removes files") << "Button4"
                                           << "Remove files";
    QTest::newRow("Button5 names a new file") << "Button5"
                                              << "New file";
    QTest::newRow("Label2 heads the legend") << "Label2"
                                             << "legend:";
    QTest::newRow("lblClear names empty cells") << "lblClear"
                                                << "Clear fields";
    QTest::newRow("lblNoTranslate names untranslated cells") << "lblNoTranslate"
                                                             << "No translate";
}

void TestMainWindow::captions()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    TestWindow window;
    // Buttons and labels share no base class with a text() method, so the caption is read as a
    // property. A control without that property gives an empty string and fails the comparison.
    const QObject *widget = window.form.findChild<QObject *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->property("text").toString(), caption);
}

void TestMainWindow::startsAsDesigned()
{
    TestWindow window;
    TVerbatrixForm &form = window.form;
    QVERIFY(window.show());

    // Qt shows its modified mark in place of "[*]", while windowTitle() returns the text with the
    // placeholder still in it.
    QCOMPARE(form.windowTitle(), QStringLiteral("Verbatrix[*]"));
    QVERIFY(!form.isWindowModified());
    // The entry is plain text and keeps its backslash on platforms that separate paths with a
    // slash.
    QCOMPARE(items(form.ListBox1), QStringList { QStringLiteral(".\\English.lng") });
    QCOMPARE(form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The order of the items matters as well as their names, because other tests use the index of
    // this box and the Encoding values interchangeably.
    QCOMPARE(form.cmbxEncode->count(), 3);
    QCOMPARE(form.cmbxEncode->itemText(0), QStringLiteral("ANSI"));
    QCOMPARE(form.cmbxEncode->itemText(1), QStringLiteral("UNICODE"));
    QCOMPARE(form.cmbxEncode->itemText(2), QStringLiteral("UTF-8"));
    QCOMPARE(form.cmbxEncode->currentText(), QStringLiteral("UNICODE"));
    QVERIFY(!form.cmbxEncode->isEditable());
    QCOMPARE(
        form.lblClear->palette().color(form.lblClear->backgroundRole()), QColor(0xA6, 0xCA, 0xF0));
    QCOMPARE(form.lblNoTranslate->palette().color(form.lblNoTranslate->backgroundRole()),
        QColor(0xC0, 0xDC, 0xC0));
    // A label does not paint its palette's background by itself, so without this flag the legend
    // colours above would be set but not seen.
    QVERIFY(form.lblClear->autoFillBackground());
    QVERIFY(form.lblNoTranslate->autoFillBackground());
    QCOMPARE(form.OpenDialog1.filter, QStringLiteral("Language files (*.lng);;All Files (*.*)"));
    QCOMPARE(form.SaveDialog1.filter, QStringLiteral("LNG files (*.lng)"));

    QCOMPARE(form.FBaseFieldCount, 3);
    // The list already names a file at the start, but nothing is loaded until it is asked for, so
    // the grid has neither rows nor columns.
    QVERIFY(!form.kbmMemTable1.isOpen());
    QCOMPARE(form.DataSource1->rowCount(), 0);
    QCOMPARE(form.DataSource1->columnCount(), 0);

    // The size is given in pixels, not points, so that the text keeps its proportion to the pixel
    // places checked in layout().
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.TntDBGrid1->horizontalHeader()->font().pixelSize(), 11);
    // The family can be checked only where the font is installed; elsewhere Qt substitutes another
    // one, and the check is left out.
    if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Tahoma"));
}

void TestMainWindow::keyboardOrder()
{
    TestWindow window;
    QVERIFY(window.show());
    // Button5 comes last although it sits beside Button4, so the order does not follow the places
    // on the form.
    const QStringList expected = { "ListBox1", "Button1", "Button2", "Button3", "Button4",
        "cmbxEncode", "TntDBGrid1", "Button5" };
    QStringList order;
    QWidget *widget = window.form.ListBox1;
    // The focus chain is a ring, so the walk ends when it is back at the list box; the test stands
    // at the end because the start would already meet it.
    do {
        // The chain also holds widgets that are not listed here, and these are skipped. A listed
        // control that Tab cannot reach is skipped too, and its absence then fails the comparison.
        if (expected.contains(widget->objectName()) && (widget->focusPolicy() & Qt::TabFocus))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != window.form.ListBox1);
    QCOMPARE(order, expected);
}

void TestMainWindow::addFiles_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("added");

    // An empty list of paths stands for a dialog that was cancelled.
    QTest::newRow("a cancelled dialog adds nothing") << QStringList() << QStringList();
    // The names are deliberately out of alphabetical order, so a list that sorted them would fail.
    QTest::newRow("chosen files are appended as full paths in the dialog's order")
        << QStringList { "b/Russian.lng", "a/German.lng" }
        << QStringList { "b/Russian.lng", "a/German.lng" };
}

void TestMainWindow::addFiles()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, added);
    TestWindow window;
    QStringList chosenPaths;
    for (const QString &name : chosen)
        chosenPaths << window.folder.filePath(name);
    // One list of paths answers one dialog, however many files it names.
    window.dialogs.fileAnswers << chosenPaths;

    QTest::mouseClick(window.form.Button1, Qt::LeftButton);

    // The entry present at the start stays in front. The test writes none of the chosen files, so
    // adding them has to work on names alone.
    QStringList expected { QStringLiteral(".\\English.lng") };
    for (const QString &name : added)
        expected << window.path(name);
    QCOMPARE(items(window.form.ListBox1), expected);
    QCOMPARE(window.dialogs.fileDialogs.size(), 1);
    const FileDialogSetup &asked = window.dialogs.fileDialogs.first();
    QCOMPARE(asked.mode, FileDialogSetup::OpenFiles);
    QCOMPARE(asked.directory, QStringLiteral("."));
    QCOMPARE(asked.filter, QStringLiteral("Language files (*.lng);;All Files (*.*)"));
}

void TestMainWindow::removeFiles_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("byDeleteKey");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("nothing selected removes nothing")
        << QList<int>() << false << QStringList { "A", "B", "C", "D" };
    // Rows above a removed one keep their number, while those below move up. Removing 0, 2 and 3
    // therefore catches code that goes on using the old numbers, and it has to leave just "B".
    QTest::newRow("every selected item is removed")
        << QList<int> { 0, 2, 3 } << false << QStringList { "B" };
    QTest::newRow("the Delete key on the list removes the selected items")
        << QList<int> { 1, 2 } << true << QStringList { "A", "D" };
}

void TestMainWindow::removeFiles()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, byDeleteKey);
    QFETCH(QStringList, left);
    TestWindow window;
    QVERIFY(window.show());
    QListWidget *list = window.form.ListBox1;
    // Dropping the entry present at the start makes row 0 the "A" that the data rows count from.
    list->clear();
    list->addItems({ "A", "B", "C", "D" });
    for (const int row : selected)
        list->item(row)->setSelected(true);

    // The Delete key acts on the list, so the list gets the focus first; the button needs none.
    if (byDeleteKey) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        QTest::mouseClick(window.form.Button4, Qt::LeftButton);
    }
    QCOMPARE(items(list), left);
    // Editing the list does not load anything.
    QVERIFY(!window.form.kbmMemTable1.isOpen());
}

void TestMainWindow::newFileIsCreatedBySave()
{
    TestWindow window;
    QVERIFY(window.show());
    window.form.openFiles({ window.write("English.lng", englishLines) });
    // Only a path; the test writes no such file, so it can follow when the file comes into being.
    const QString created = window.path("Dutch.lng");
    window.dialogs.fileAnswers << QStringList { created };

    QTest::mouseClick(window.form.Button5, Qt::LeftButton);
    QCOMPARE(items(window.form.ListBox1).last(), created);
    QCOMPARE(window.dialogs.fileDialogs.last().mode, FileDialogSetup::SaveFile);
    QCOMPARE(window.dialogs.fileDialogs.last().filter, QStringLiteral("LNG files (*.lng)"));
    QCOMPARE(window.dialogs.fileDialogs.last().defaultSuffix, QStringLiteral("lng"));
    // Naming a new file only adds it to the list.
    QVERIFY(!QFile::exists(created));

    QTest::mouseClick(window.form.Button2, Qt::LeftButton);
    // Section, key and the two files make four columns; the listed file that does not exist yet
    // still gets one.
    QCOMPARE(window.model()->columnCount(), 4);
    QCOMPARE(window.model()->headerData(3, Qt::Horizontal).toString(), created);
    // Absent means that the file has no line for the key, which holds for each row of a file still
    // to be created.
    QCOMPARE(window.cell("Open", 3).data(TranslationModel::StateRole).value<CellState>(),
        CellState::Absent);
    QVERIFY(window.type(window.cell("Open", 3), QStringLiteral("Openen")));
    // Typing changes only what is loaded; the file appears on Save.
    QVERIFY(!QFile::exists(created));

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);
    QCOMPARE(window.dialogs.messages.size(), 0);
    // Only the key that was given a text is written. The other row of English.lng stays absent
    // here and leaves no line.
    QCOMPARE(readLanguageFile(created), (QStringList { "[Menu]", "Open=Openen" }));
}

void TestMainWindow::sameFileTwiceFailsLoad()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", englishLines);
    window.form.ListBox1->clear();
    // Two separate answers, one for each of the two clicks below.
    window.dialogs.fileAnswers << QStringList { file } << QStringList { file };
    QTest::mouseClick(window.form.Button1, Qt::LeftButton);
    QTest::mouseClick(window.form.Button1, Qt::LeftButton);
    QCOMPARE(items(window.form.ListBox1), (QStringList { file, file }));

    QTest::mouseClick(window.form.Button2, Qt::LeftButton);

    // The list accepts the same path twice, and the clash shows up only on Load, where each file's
    // path becomes a field name and names have to be unique.
    QCOMPARE(window.dialogs.messages.size(), 1);
    const MessageSetup &error = window.dialogs.messages.first();
    QCOMPARE(error.text, QStringLiteral("Duplicate field name '%1'").arg(file));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A failed load leaves the model without columns, not with those of the first file.
    QCOMPARE(window.model()->columnCount(), 0);

    // The window stays usable.
    window.form.ListBox1->item(1)->setSelected(true);
    QTest::mouseClick(window.form.Button4, Qt::LeftButton);
    QTest::mouseClick(window.form.Button2, Qt::LeftButton);
    // The count is still one, so the second load, with one copy left, raised no further message.
    QCOMPARE(window.dialogs.messages.size(), 1);
    QCOMPARE(window.model()->rowCount(), 2);
}

void TestMainWindow::loadMergesTheListedFiles()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString first = window.write("English.lng", englishLines);
    // The added section exists in this file alone, to show that rows come from all the files and
    // not just from the first.
    const QString second = window.write("German.lng", germanLines + "[Extra]\nOnly=Nur\n");
    window.form.openFiles({ first, second });

    TranslationModel *model = window.model();
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("section"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("key"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), first);
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), second);
    QCOMPARE(model->rowCount(), 3);
    // The two keys of the first file take rows 0 and 1, and the key found only in the second
    // follows at row 2.
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Only"));
    QCOMPARE(
        model->index(1, 3).data(TranslationModel::StateRole).value<CellState>(), CellState::Absent);
    // Loading makes the first cell current.
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(0, 0));
    QCOMPARE(window.dialogs.messages.size(), 0);

    // Loading again with fewer files rebuilds the columns.
    window.form.ListBox1->item(1)->setSelected(true);
    QTest::mouseClick(window.form.Button4, Qt::LeftButton);
    QTest::mouseClick(window.form.Button2, Qt::LeftButton);
    // Without the second file its column goes, from four to three, and so does the row that only
    // it had, from three to two.
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->rowCount(), 2);
}

void TestMainWindow::listItemsNameFilesBesideTheProgram()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString name = QStringLiteral("tst_mainwindow-beside.lng");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    writeLanguageFile(beside, englishLines);
    // A failed check returns from the test at once, so the removal is tied to leaving the scope;
    // otherwise the file would stay beside the program for later runs.
    const auto removeFile = qScopeGuard([&] { QFile::remove(beside); });
    window.form.ListBox1->clear();
    window.form.ListBox1->addItem(QStringLiteral(".\\") + name);

    QTest::mouseClick(window.form.Button2, Qt::LeftButton);

    QCOMPARE(window.model()->rowCount(), 2);
    // The column keeps the entry as it stands in the list, not the path it was resolved to.
    QCOMPARE(
        window.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(".\\") + name);
}

void TestMainWindow::warningsAreShownTogether()
{
    TestWindow window;
    QVERIFY(window.show());
    // Two keys occur twice each, so there are two warnings to gather.
    const QString twice
        = window.write("English.lng", "[Menu]\nOpen=Open\nOpen=Again\nExit=Exit\nExit=Out\n");

    window.form.openFiles({ twice });

    QCOMPARE(window.dialogs.messages.size(), 1);
    const MessageSetup &warnings = window.dialogs.messages.first();
    QCOMPARE(warnings.icon, QMessageBox::Warning);
    // One line break means two lines, one for each repeated key.
    QCOMPARE(warnings.text.count(u'\n'), 1);
    QVERIFY(warnings.text.contains(QStringLiteral("Open")));
    QVERIFY(warnings.text.contains(QStringLiteral("Exit")));
    // A repeated key adds no row: four lines with two different keys give two rows.
    QCOMPARE(window.model()->rowCount(), 2);
}

void TestMainWindow::encodingHintNamesTheWindowsChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("early");
    QTest::addColumn<QString>("hint");
    // The part shared by all the rows. Choice 1 expects a mention of the missing byte-order mark
    // in front of it, choice 0 does not.
    const QString ansi = QStringLiteral("read as ANSI (windows-1252); looks like UTF-8: choose UTF-8");
    QTest::newRow("Load in ANSI names the choice box's UTF-8") << 0 << false << ansi;
    QTest::newRow("Load in UNICODE names it after the missing byte-order mark")
        << 1 << false << "no byte-order mark; " + ansi;
    QTest::newRow("the Load begun before the window opens words it alike")
        << 1 << true << "no byte-order mark; " + ansi;
}

// The command line's hint names its option; the window has none, but a choice box.
void TestMainWindow::encodingHintNamesTheWindowsChoice()
{
    QFETCH(int, choice);
    QFETCH(bool, early);
    QFETCH(QString, hint);
    TestWindow window;
    const QStringList paths { window.write("English.lng", "[Menu]\nOpen=Open\n"),
        window.path("German.lng") };
    QFile german(paths[1]);
    QVERIFY(german.open(QIODevice::WriteOnly));
    // C3 96 is the UTF-8 form of Ö. The literal is split after it because a hex escape takes in
    // every hex digit that follows, and the f of "ffnen" is one.
    german.write("[Menu]\r\nOpen=\xC3\x96""ffnen\r\n");
    german.close();
    // The choice is made before loading because it also decides how a file is read.
    window.form.cmbxEncode->setCurrentIndex(choice);
    // The early load is given the same paths, encoding and code page as the window will use, and
    // starts before the window is shown. A null pointer means that no load was begun in advance.
    std::unique_ptr<EarlyLoad> started = early
        ? TVerbatrixForm::startLoad(paths, Encoding(choice), window.form.codePageName())
        : nullptr;
    QVERIFY(window.show());

    // The started load is handed over by move, so both kinds of row go through the same call.
    window.form.openFiles(paths, std::move(started));

    // Exactly one message is expected, about the German file, so English.lng, which is plain ASCII
    // text, must raise no hint.
    QCOMPARE(window.dialogs.messageTexts(), QStringList { paths[1] + ": " + hint });
    // The hint changes nothing in what was read: in windows-1252 the bytes C3 and 96 are Ã and an
    // en dash, so these two characters stand where Ö was meant.
    QCOMPARE(window.form.kbmMemTable1.value(0, 1), Cell(QStringLiteral("Ã\u2013ffnen")));
}

void TestMainWindow::encodingChoiceDecidesSave_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("bytes");

    // In windows-1252 é is the single byte E9.
    QTest::newRow("ANSI writes the code page without byte-order mark")
        << 0 << QByteArray("[Menu]\r\nOpen=Caf\xE9\r\n");
    // The literal contains zero bytes, so its length has to be given. The two lines are 19
    // characters with their line ends, which makes 38 bytes, and the byte-order mark adds 2,
    // giving 40.
    QTest::newRow("UNICODE writes UTF-16LE after FF FE")
        << 1
        << QByteArray(
               "\xFF\xFE[\0M\0e\0n\0u\0]\0\r\0\n\0O\0p\0e\0n\0=\0C\0a\0f\0\xE9\0\r\0\n\0", 40);
    // The same é takes the two bytes C3 A9 here.
    QTest::newRow("UTF-8 writes the value as UTF-8 without byte-order mark")
        << 2 << QByteArray("[Menu]\r\nOpen=Caf\xC3\xA9\r\n");
}

void TestMainWindow::encodingChoiceDecidesSave()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, bytes);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", QStringLiteral("[Menu]\nOpen=Café\n"));
    window.form.openFiles({ file });

    // The choice changes after loading, so it affects only how the text is written, not how it was
    // read.
    window.form.cmbxEncode->setCurrentIndex(choice);
    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    // Each character of this text exists in all three encodings, so there is no loss to ask about.
    QCOMPARE(window.dialogs.messages.size(), 0);
    QCOMPARE(bytesOf(file), bytes);
}

void TestMainWindow::lossySaveAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("written");

    QTest::newRow("cancelling the loss leaves the file") << QMessageBox::Cancel << false;
    QTest::newRow("accepting the loss writes '?' for what the code page lacks")
        << QMessageBox::Save << true;
}

void TestMainWindow::lossySaveAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, written);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("Russian.lng", QStringLiteral("[Menu]\nOpen=Открыть\n"));
    // Kept to prove after a cancelled save that the file is the same byte for byte.
    const QByteArray before = bytesOf(file);
    window.form.openFiles({ file });
    // The enum value serves as the index in the box, so the two have to stay in the same order.
    window.form.cmbxEncode->setCurrentIndex(int(Encoding::Ansi));
    window.dialogs.messageAnswers << answer;

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    QCOMPARE(window.dialogs.messages.size(), 1);
    // The question names the code page that cannot hold the text.
    QVERIFY(window.dialogs.messages.first().text.contains(QStringLiteral("windows-1252")));
    // Each letter that the code page lacks becomes one question mark, so the seven letters of the
    // Russian word give seven.
    QCOMPARE(bytesOf(file), written ? QByteArray("[Menu]\r\nOpen=???????\r\n") : before);
}

void TestMainWindow::saveAsksBeforeOverwritingAChangedFile_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("Save overwrites what the other program wrote") << QMessageBox::Save << true;
    QTest::newRow("Cancel keeps the file the other program wrote") << QMessageBox::Cancel << false;
}

// Another program writes the file between Load and Save.
void TestMainWindow::saveAsksBeforeOverwritingAChangedFile()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, written);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", "[Menu]\nOpen=Open\n");
    window.form.openFiles({ file });
    // Writing the same path again plays the part of the other program. The window still holds the
    // text it loaded before.
    window.write("English.lng", "[Menu]\nOpen=Changed elsewhere\n");
    const QByteArray changed = bytesOf(file);
    window.dialogs.messageAnswers << answer;

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    // Nothing was edited in the window, so the question comes from the change on disk alone.
    QCOMPARE(window.dialogs.messages.size(), 1);
    QVERIFY(window.dialogs.messages.first().text.contains(QStringLiteral("English.lng")));
    // One comparison serves both rows: the file holds the window's text exactly when the save was
    // accepted.
    QCOMPARE(readLanguageFile(file) == QStringList({ "[Menu]", "Open=Open" }), written);
    // After Cancel the bytes must match too, since a rewritten file with the same lines could
    // differ in encoding or line ends.
    if (!written)
        QCOMPARE(bytesOf(file), changed);
}

void TestMainWindow::saveLeavesTheLastRowCurrent()
{
    TestWindow window;
    QVERIFY(window.show());
    // Sections and keys are both out of order, so that the sorting done by Save can be seen.
    const QString file = window.write("English.lng", "[Z]\nz=Z\n[A]\nb=B\na=A\n");
    window.form.openFiles({ file });
    window.grid()->setCurrentIndex(window.gridIndex(0, 2));

    QTest::mouseClick(window.form.Button3, Qt::LeftButton);

    // Save sorts the rows by section and then by key, in the grid as well as in the file: the
    // loaded z, b, a become a, b, z.
    QCOMPARE(window.model()->index(0, 1).data().toString(), QStringLiteral("a"));
    QCOMPARE(window.model()->index(2, 1).data().toString(), QStringLiteral("z"));
    // The current cell ends up in the last row, and its column stays the same.
    QCOMPARE(window.grid()->currentIndex(), window.gridIndex(2, 2));
    QCOMPARE(readLanguageFile(file), (QStringList { "[A]", "a=A", "b=B", "[Z]", "z=Z" }));
}

void TestMainWindow::unsavedEditsAreNeverDroppedUnasked_data()
{
    QTest::addColumn<bool>("closing"); // else Load
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("savedOpen"); // the file's text for Menu/Open afterwards
    // An empty text here means that the window is expected to be closed.
    QTest::addColumn<QString>("shownOpen"); // the grid's, when the window is still open

    QTest::newRow("Load without edits asks nothing")
        << false << false << QMessageBox::NoButton << false << "Open"
        << "Open";
    QTest::newRow("Load with edits asks; Cancel keeps the edits")
        << false << true << QMessageBox::Cancel << true << "Open"
        << "Edited";
    QTest::newRow("Load with edits asks; Discard loads the files again")
        << false << true << QMessageBox::Discard << true << "Open"
        << "Open";
    QTest::newRow("Load with edits asks; Save writes them first")
        << false << true << QMessageBox::Save << true << "Edited"
        << "Edited";
    QTest::newRow("closing without edits asks nothing")
        << true << false << QMessageBox::NoButton << false << "Open"
        << "";
    QTest::newRow("closing with edits asks; Cancel keeps the window open")
        << true << true << QMessageBox::Cancel << true << "Open"
        << "Edited";
    QTest::newRow("closing with edits asks; Discard closes")
        << true << true << QMessageBox::Discard << true << "Open"
        << "";
    QTest::newRow("closing with edits asks; Save writes and closes")
        << true << true << QMessageBox::Save << true << "Edited"
        << "";
}

void TestMainWindow::unsavedEditsAreNeverDroppedUnasked()
{
    QFETCH(bool, closing);
    QFETCH(bool, edited);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(QString, savedOpen);
    QFETCH(QString, shownOpen);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", englishLines);
    window.form.openFiles({ file });
    if (edited) {
        // Still in the row: the edit is not posted yet.
        QVERIFY(window.type(window.cell("Open", 2), QStringLiteral("Edited")));
        // The window counts as modified as soon as the cell is changed, before the row is posted.
        // Otherwise closing or loading now would drop the edit without a question.
        QVERIFY(window.form.isWindowModified());
    }
    // NoButton marks the rows in which no question is expected, so no answer is queued for them.
    if (answer != QMessageBox::NoButton)
        window.dialogs.messageAnswers << answer;

    if (closing)
        window.form.close();
    else
        QTest::mouseClick(window.form.Button2, Qt::LeftButton);

    // The whole list is compared, so both a missing question and a second one fail.
    QCOMPARE(window.dialogs.messageTexts(),
        asked ? QStringList { QStringLiteral("Save changes?") } : QStringList());
    if (asked)
        QCOMPARE(window.dialogs.messages.first().buttons,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // contains() matches whole lines, so "Open=Open" cannot pass for a longer text that begins the
    // same way.
    QVERIFY(readLanguageFile(file).contains(QStringLiteral("Open=") + savedOpen));
    QCOMPARE(window.form.isVisible(), !shownOpen.isEmpty());
    if (!shownOpen.isEmpty()) {
        QCOMPARE(window.cell("Open", 2).data().toString(), shownOpen);
        // Only Cancel leaves an edit pending. After Discard or Save the files are loaded again and
        // the window is unmodified, as it is when nothing was edited.
        QCOMPARE(window.form.isWindowModified(), answer == QMessageBox::Cancel);
    }
}

void TestMainWindow::commandLineFilesReplaceTheList()
{
    TestWindow window;
    QVERIFY(window.show());
    window.write("English.lng", englishLines);
    window.write("German.lng", germanLines);
    const QString current = QDir::currentPath();
    // Relative names given to openFiles() count from the current directory, unlike list entries
    // beginning with .\, so the test moves to its own folder.
    QDir::setCurrent(window.folder.path());
    // The current directory belongs to the whole process and would otherwise carry over into later
    // tests. Declared after the window, the guard also runs before the window and its folder go.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(current); });

    window.form.openFiles({ "English.lng", "German.lng" });

    // The entry present at the start is replaced, and the relative names are listed as full paths.
    QCOMPARE(items(window.form.ListBox1),
        (QStringList { window.path("English.lng"), window.path("German.lng") }));
    QCOMPARE(window.model()->columnCount(), 4);
    QCOMPARE(window.cell("Open", 3).data().toString(), QStringLiteral("Öffnen"));
}

void TestMainWindow::droppedFilesAreAdded()
{
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("German.lng", germanLines);
    QMimeData files;
    // The drop mixes a file with a folder, to show that one unsuitable entry does not spoil the
    // rest.
    files.setUrls({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(window.folder.path()) });
    QMimeData web;
    web.setUrls({ QUrl(QStringLiteral("https://example.org/German.lng")) });
    const QPoint at = window.form.ListBox1->geometry().center();

    // The event is built by hand and sent straight to the form, as no real drag can be made here.
    // A drag holding only a web address must not be accepted.
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &refused);
    QVERIFY(!refused.isAccepted());

    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &drop);

    // The file is appended after the entry already there, and the folder is left out.
    QCOMPARE(items(window.form.ListBox1), (QStringList { QStringLiteral(".\\English.lng"), file }));
}

void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("editorOpen"); // the cell edit still under way when the keys come
    QTest::addColumn<int>("fileDialog"); // -1 when none is expected
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("savedZ");
    QTest::addColumn<QString>("shownZ");

    // For the rows that open a file dialog only its kind is checked. The edit stays unsaved, so
    // the file keeps Z while the grid shows Zed.
    QTest::newRow("Ctrl+O adds files") << QKeySequence("Ctrl+O") << false
                                       << int(FileDialogSetup::OpenFiles) << QStringList() << "Z"
                                       << "Zed";
    QTest::newRow("Ctrl+N names a new file")
        << QKeySequence("Ctrl+N") << false << int(FileDialogSetup::SaveFile) << QStringList() << "Z"
        << "Zed";
    // The queued Discard answers the question, so the file is read again and the edit is gone from
    // the grid too.
    QTest::newRow("Ctrl+L loads, asking about the edit first")
        << QKeySequence("Ctrl+L") << false << -1 << QStringList { "Save changes?" } << "Z"
        << "Z";
    QTest::newRow("Ctrl+S saves") << QKeySequence("Ctrl+S") << false << -1 << QStringList() << "Zed"
                                  << "Zed";
    // Here the text has not left the cell editor yet, so Save has to take it from there before it
    // writes.
    QTest::newRow("Ctrl+S in an open editor saves what is typed there")
        << QKeySequence("Ctrl+S") << true << -1 << QStringList() << "Zed"
        << "Zed";
}

void TestMainWindow::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, editorOpen);
    QFETCH(int, fileDialog);
    QFETCH(QStringList, questions);
    QFETCH(QString, savedZ);
    QFETCH(QString, shownZ);
    TestWindow window;
    QVERIFY(window.show());
    const QString file = window.write("English.lng", "[A]\na=A\n[Z]\nz=Z\n");
    window.form.openFiles({ file });
    // The last argument says whether the edit is finished; false leaves the editor open with the
    // text in it.
    QVERIFY(window.type(window.cell("z", 2), QStringLiteral("Zed"), !editorOpen));
    // Queued for every row, though only the one for Ctrl+L expects a question; in the others the
    // answer stays unused.
    window.dialogs.messageAnswers << QMessageBox::Discard;

    // The keys go to whichever widget has the focus, which in the open editor row checks that the
    // shortcut also works while typing.
    QTest::keySequence(QApplication::focusWidget(), keys);

    QCOMPARE(window.dialogs.fileDialogs.size(), fileDialog < 0 ? 0 : 1);
    if (fileDialog >= 0)
        QCOMPARE(int(window.dialogs.fileDialogs.first().mode), fileDialog);
    QCOMPARE(window.dialogs.messageTexts(), questions);
    // The file has four lines, and z is the last, at index 3. value() gives an empty string if the
    // file turned out shorter, so the test fails instead of crashing.
    QCOMPARE(readLanguageFile(file).value(3), QStringLiteral("z=") + savedZ);
    QCOMPARE(window.cell("z", 2).data().toString(), shownZ);
}

// The class is declared in full above, so the last two tests can be defined below this line. The
// .moc file is included here because the Q_OBJECT class lives in a source file and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

void TestMainWindow::statusLineSaysWhenTheReferenceIsMissing()
{
    // The tests run beside no English.lng of their own.
    QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/English.lng"));
    TestWindow window;
    QVERIFY(window.show());
    // Read before anything is loaded: the message is about the entry that stands in the list from
    // the start.
    const QString message = window.form.statusBar()->currentMessage();
    QVERIFY2(message.startsWith(".\\English.lng is not beside the program ("), qPrintable(message));
    // The message shows the program's folder with the separators of the platform, so the expected
    // path is converted in the same way.
    QVERIFY(message.contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));

    window.write("en.lng", "[S]\nk=v");
    window.form.openFiles({ window.path("en.lng") });
    // Opening another file replaces the list, so the missing entry no longer matters and the
    // message goes.
    QCOMPARE(window.form.statusBar()->currentMessage(), QString());
}

void TestMainWindow::windowHasTheApplicationIcon()
{
    TestWindow window;
    // windowIcon() falls back to the application's icon when the window has none of its own, so
    // either one can satisfy these checks.
    const QIcon icon = window.form.windowIcon();
    QVERIFY(!icon.isNull());
    // The icon has to offer six sizes of its own, which a single scaled picture would not.
    QCOMPARE(icon.availableSizes().size(), 6);
    QVERIFY(!icon.pixmap(32, 32).isNull());
}
