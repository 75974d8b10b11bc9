/*
 * Opens, edits and saves projects through the window and checks that its settings, marks, counts
 * and project file agree. ProjectWindow writes two language files and a project but neither shows
 * the window nor opens anything, so a test can first set choices of its own or replace the
 * project. Cells are accepted as they are with Ctrl+K, and the outcome is read from the pixels of
 * the grid, the reference setting, the progress counts and the JSON on disk. One test also runs
 * the command-line program on the same project and compares its results with the window's.
 */
#include "test_window.h"

#include <check_marks.h>
#include <edit_history.h>
#include <memory_tool.h>
#include <progress_tracker.h>
#include <project_file.h>
#include <window_project.h>
#include <reference_setting.h>
#include <workflow_shortcuts.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QUndoStack>

#include <functional>

namespace {

// The background of a cell whose text is the same as its reference text, compared exactly by
// isGreen().
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

// German.lng keeps "OK" on purpose, lacks Exit's ellipsis and Cancel; the project lists it
// first but names English.lng its reference.
const QString english
    = QStringLiteral("[Buttons]\nOK=OK\nExit=Exit...\nCancel=Cancel\nHelp=Help\n");
// Three keys need work for one reason each: OK is unchanged, Exit fails the punctuation check and
// Cancel is missing. Help is finished. The three counts of the column therefore start at 1.
const QString german = QStringLiteral("[Buttons]\nOK=OK\nExit=Beenden\nHelp=Hilfe\n");

// Columns of the model: German.lng is the first language column, English.lng the reference.
enum Column { Section, Key, De, En };

struct ProjectWindow : TestWindow
{
    QString projectPath;

    // The project's encoding and code page differ from what the window has otherwise, ANSI as set
    // by the opening test and windows-1252, so a test can see that they came from the project.
    ProjectWindow()
    {
        form.resize(1200, 400);
        write("English.lng", english);
        write("German.lng", german);
        projectPath = path("team.vbxproj");
        writeProjectFile(R"({"files": ["German.lng", "English.lng"], "reference": "English.lng",
                             "encoding": "unicode", "codePage": "windows-1250"})");
    }

    // Replaces the whole project file. A failure ends the run, because a check macro would return
    // from this helper alone and the test would go on with the older project.
    void writeProjectFile(const QByteArray &json) const
    {
        QFile file(projectPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            qFatal("cannot write the project");
    }
    // A file that cannot be read or parsed gives an empty object, so a lookup in it finds nothing
    // instead of failing here.
    QJsonObject projectOnDisk() const
    {
        QFile file(projectPath);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    QStringList listItems() const
    {
        QStringList items;
        for (int row = 0; row < form.ListBox1->count(); ++row)
            items << form.ListBox1->item(row)->text();
        return items;
    }
    void goTo(const QString &key, int column)
    {
        grid()->setFocus();
        grid()->setCurrentIndex(gridIndex(cell(key, column)));
    }
    // Ctrl+K works on the current cell, so the cell is made current first. This goes to the
    // German.lng column as the project orders it; a setup with English.lng first needs its own
    // column number.
    void acceptAsIs(const QString &key)
    {
        goTo(key, De);
        QTest::keyClick(grid(), Qt::Key_K, Qt::ControlModifier);
    }
    // Undo and redo go through the grid's keys and not the undo stack, so the shortcuts are tested
    // along with the steps.
    void undo() { QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // Grabbing paints the viewport at that moment, so the picture shows the present state without
    // waiting for a paint event.
    QImage gridImage() const { return grid()->viewport()->grab().toImage(); }
    bool isGreen(const QString &key) const
    {
        // The point lies 40 pixels into the cell at half its height. It has to hit plain
        // background, as a pixel of a letter would not equal the colour.
        const QRect rect = grid()->visualRect(gridIndex(cell(key, De)));
        return gridImage().pixelColor(rect.left() + 40, rect.center().y()) == moneyGreen;
    }
    bool isMarked(const QString &key) const
    {
        // The mark sits in the top right corner, so one pixel just inside it is enough.
        const QRect rect = grid()->visualRect(gridIndex(cell(key, De)));
        return gridImage().pixelColor(rect.right() - 1, rect.top() + 1) == CheckMarks::markColor();
    }
    // Asks the setting that decides which cells are unfinished, independent of what is painted.
    bool needsWork(const QString &key) const { return form.reference()->needsWork(cell(key, De)); }
    LanguageProgress germanProgress() const { return form.progress()->progress(De); }
    // Looks the box up by its object name and gives null if the status bar has none of that name.
    QCheckBox *keepLayout() const
    {
        return form.statusBar()->findChild<QCheckBox *>(QStringLiteral("KeepLayoutToggle"));
    }
};

// Writes a memory with the single pair Cancel and Abbrechen. As with the project file, a failed
// write ends the run.
void writeTmx(const QString &path)
{
    QFile file(path);
    const QByteArray tmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="en" datatype="plaintext" segtype="sentence" adminlang="en"
 creationtool="test" creationtoolversion="1" o-tmf="none"/><body>
<tu><tuv xml:lang="en"><seg>Cancel</seg></tuv><tuv xml:lang="de"><seg>Abbrechen</seg></tuv></tu>
</body></tmx>
)";
    if (!file.open(QIODevice::WriteOnly) || file.write(tmx) != tmx.size())
        qFatal("cannot write %s", qPrintable(path));
}

using OpenProject = std::function<void(ProjectWindow &)>;

} // namespace

// Lets a function be stored in a column of test data. The macro specializes a template of Qt, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(OpenProject)

class TestProjectInWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensAProject_data();
    void opensAProject();
    void projectChecksApply();
    void choicesGivenWinOverTheProjects();
    void badProjectLeavesTheWindowAsItWas();
    void acceptAsIsCanBeUndone();
    void acceptedCellLapsesWhenItsTextChanges();
    void setupIsSavedAsAProject();
    void countsAgreeWithTheCommandLine();
    void shortcutsAreListed();
};

void TestProjectInWindow::opensAProject_data()
{
    // A row holds a way to open the project as a function; the test of the same name without _data
    // runs once for each row, on a new window.
    QTest::addColumn<OpenProject>("open");
    QTest::newRow("named on the command line") << OpenProject(
        [](ProjectWindow &window) { window.form.openFiles({ window.projectPath }); });
    QTest::newRow("chosen with Ctrl+Shift+O") << OpenProject([](ProjectWindow &window) {
        // The answer has to be waiting before the key press, as the file dialog asks for it while
        // the key is handled.
        window.dialogs.fileAnswers << QStringList { window.projectPath };
        QTest::keyClick(&window.form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    });
    QTest::newRow("dropped onto the window") << OpenProject([](ProjectWindow &window) {
        QMimeData files;
        // English.lng is dropped along with the project that lists it. The test expects the
        // project's two files alone, so it must not be listed twice.
        files.setUrls({ QUrl::fromLocalFile(window.path("English.lng")),
            QUrl::fromLocalFile(window.projectPath) });
        const QPoint at = window.form.ListBox1->geometry().center();
        // The events are sent in the order of a real drag. They keep a pointer to the data, which
        // stays valid because sendEvent() returns after they are handled.
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.form, &enter);
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window.form, &drop);
    });
}

void TestProjectInWindow::opensAProject()
{
    QFETCH(OpenProject, open);
    ProjectWindow window;
    QVERIFY(window.show());
    // Sets another encoding first, so that UNICODE below can come only from the project.
    window.form.setEncoding(Encoding::Ansi);
    open(window);

    // The list keeps the project's order even though the reference is its second file.
    QCOMPARE(
        window.listItems(), QStringList({ window.path("German.lng"), window.path("English.lng") }));
    QCOMPARE(window.model()->rowCount(), 4);
    QCOMPARE(window.cell("Exit", De).data().toString(), QString("Beenden"));
    QCOMPARE(window.form.reference()->referenceColumn(), int(En));
    QCOMPARE(window.form.cmbxEncode->currentText(), QString("UNICODE"));
    QCOMPARE(window.form.codePageName(), QString("windows-1250"));
    // The [*] is Qt's placeholder for the sign of unsaved changes and is part of the title as
    // stored.
    QCOMPARE(window.form.windowTitle(), QString("team - Verbatrix[*]"));
    QVERIFY(window.dialogs.messages.isEmpty());
    // The project says nothing of the layout, which leaves the box off.
    QVERIFY(!window.keepLayout()->isChecked());
    // Measured against English: OK is unchanged, Cancel missing, Exit lacks the ellipsis.
    QVERIFY(window.isGreen("OK"));
    QVERIFY(window.isMarked("Exit"));
}

void TestProjectInWindow::projectChecksApply()
{
    ProjectWindow window;
    QVERIFY(window.show());
    // Without the punctuation check Exit has nothing wrong with it. Cancel still needs work, since
    // a missing text does not depend on that check.
    window.writeProjectFile(R"({"files": ["German.lng", "English.lng"], "reference": "English.lng",
                                "disabledChecks": ["punctuation", "terminology"]})");
    QVERIFY(window.form.openProject(window.projectPath));
    QVERIFY(!window.isMarked("Exit"));
    QVERIFY(!window.needsWork("Exit"));
    QVERIFY(window.needsWork("Cancel"));

    // Switched off for German.lng alone.
    window.writeProjectFile(R"({"files": ["German.lng", "English.lng"], "reference": "English.lng",
                                "disabledChecksByFile": {"German.lng": ["punctuation"]}})");
    // Opening a project replaces the checks of the one before, so punctuation is on again in
    // general and off for one column.
    QVERIFY(window.form.openProject(window.projectPath));
    QVERIFY(!window.isMarked("Exit"));
    QVERIFY(!window.form.reference()->checksFor(window.model(), De).isEnabled(Check::Punctuation));
    // checks() is the set shared by the columns, while checksFor() also takes in what is switched
    // off for a single file.
    QVERIFY(window.form.reference()->checks().isEnabled(Check::Punctuation));

    // The project's placeholder patterns count: an ellipsis the translation lacks is marked.
    window.writeProjectFile(R"({"files": ["German.lng", "English.lng"], "reference": "English.lng",
                                "disabledChecks": ["punctuation"], "placeholders": ["\\.\\.\\."]})");
    // The pattern passes through JSON, where each doubled backslash becomes one, and then matches
    // three literal dots. Punctuation is off, so the mark on Exit can come from the placeholder
    // check alone.
    QVERIFY(window.form.openProject(window.projectPath));
    QVERIFY(window.isMarked("Exit"));
    const QList<Finding> findings = window.form.reference()->findings(window.cell("Exit", De));
    QCOMPARE(findings.size(), 1);
    QCOMPARE(findings[0].check, Check::Placeholders);
}

void TestProjectInWindow::choicesGivenWinOverTheProjects()
{
    ProjectWindow window;
    QVERIFY(window.show());
    window.writeProjectFile(R"({"files": ["German.lng", "English.lng"], "reference": "English.lng",
                                "encoding": "utf-8", "codePage": "windows-1250",
                                "placeholders": ["\\w+"]})");
    // The three fields set here win over the project's values. The next opening passes no choices
    // and has to fall back to the project's own.
    TVerbatrixForm::GivenChoices given;
    given.encoding = Encoding::Unicode;
    given.codePage = QStringLiteral("windows-1251");
    given.placeholderPatterns = QList<QRegularExpression> { QRegularExpression("#") };
    QVERIFY(window.form.openProject(window.projectPath, given));
    QCOMPARE(window.form.cmbxEncode->currentText(), QString("UNICODE"));
    QCOMPARE(window.form.codePageName(), QString("windows-1251"));
    // The given patterns replace those of the project instead of being added to them.
    QCOMPARE(window.form.reference()->checks().placeholderPatterns(),
        QList<QRegularExpression> { QRegularExpression("#") });
    // Read in UNICODE, as given: the texts are there.
    QCOMPARE(window.cell("Exit", De).data().toString(), QString("Beenden"));

    // Nothing given: the project's own.
    QVERIFY(window.form.openProject(window.projectPath));
    // The choices of the earlier call are not remembered, even though the same project is opened
    // again.
    QCOMPARE(window.form.cmbxEncode->currentText(), QString("UTF-8"));
    QCOMPARE(window.form.codePageName(), QString("windows-1250"));
    QCOMPARE(window.form.reference()->checks().placeholderPatterns(),
        QList<QRegularExpression> { QRegularExpression("\\w+") });
}

void TestProjectInWindow::badProjectLeavesTheWindowAsItWas()
{
    ProjectWindow window;
    QVERIFY(window.show());
    // Some file has to be open beforehand, or an unchanged window could not be told from an
    // emptied one.
    window.form.openFiles({ window.path("English.lng") });
    // A text stands where a list is required. The project is refused as a whole: one message, and
    // list, title and open project stay as they were.
    window.writeProjectFile(R"({"files": "German.lng"})");
    QVERIFY(!window.form.openProject(window.projectPath));
    QCOMPARE(window.dialogs.messageTexts().size(), 1);
    QVERIFY2(window.dialogs.messageTexts()[0].contains("\"files\" must be a list of texts"),
        qPrintable(window.dialogs.messageTexts()[0]));
    QCOMPARE(window.listItems(), QStringList({ window.path("English.lng") }));
    QCOMPARE(window.form.windowTitle(), QString("Verbatrix[*]"));
    QVERIFY(!window.form.project()->isOpen());
}

void TestProjectInWindow::acceptAsIsCanBeUndone()
{
    ProjectWindow window;
    QVERIFY(window.show());
    QVERIFY(window.form.openProject(window.projectPath));
    // Kept to compare with after the undo steps, which have to bring back the same counts.
    const LanguageProgress before = window.germanProgress();
    QCOMPARE(before.unchanged, 1);
    QCOMPARE(before.failing, 1);
    QCOMPARE(before.missing, 1);

    window.acceptAsIs("OK");
    QVERIFY(!window.isGreen("OK"));
    QVERIFY(!window.needsWork("OK"));
    window.acceptAsIs("Exit");
    QVERIFY(!window.isMarked("Exit"));
    window.acceptAsIs("Cancel");
    // Exit counted as translated already, failing a check.
    QCOMPARE(window.germanProgress().translated, before.translated + 2);
    QCOMPARE(window.germanProgress().unfinished(), 0);
    // Ctrl+Enter finds nothing left to do in the column.
    QVERIFY(!window.form.reference()->rowNeedsWork(window.model(), window.rowOf("Cancel")));

    // Each one is in the project file at once, with both texts.
    QJsonArray exceptions = window.projectOnDisk().value("exceptions").toArray();
    // Entries 0, 1 and 2 are OK, Exit and Cancel.
    QCOMPARE(exceptions.size(), 3);
    QCOMPARE(exceptions[0].toObject().value("file").toString(), QString("German.lng"));
    QCOMPARE(exceptions[0].toObject().value("key").toString(), QString("OK"));
    QCOMPARE(exceptions[1].toObject().value("reference").toString(), QString("Exit..."));
    QCOMPARE(exceptions[1].toObject().value("text").toString(), QString("Beenden"));
    // Cancel has no translation, which is written as an explicit null. A left-out member would be
    // undefined in Qt's JSON and fail this line, and an empty text would mean something else.
    QVERIFY(exceptions[2].toObject().value("text").isNull());

    // Takes back Cancel and then Exit. The project file is rewritten with each step, so one
    // exception is left in it.
    window.undo();
    window.undo();
    QVERIFY(window.isMarked("Exit"));
    QVERIFY(window.needsWork("Cancel"));
    QVERIFY(!window.isGreen("OK"));
    QCOMPARE(window.projectOnDisk().value("exceptions").toArray().size(), 1);
    window.undo();
    QVERIFY(window.isGreen("OK"));
    QCOMPARE(window.germanProgress(), before);
    // With the last exception gone the member is dropped altogether, not left as an empty list.
    QVERIFY(!window.projectOnDisk().contains("exceptions"));
    window.redo();
    QVERIFY(!window.isGreen("OK"));
    QCOMPARE(window.projectOnDisk().value("exceptions").toArray().size(), 1);
    // Accepting the reference's own cells is refused, and so is accepting twice.
    window.goTo("OK", En);
    // English.lng is the reference, so its cells have nothing to be measured against.
    QTest::keyClick(window.grid(), Qt::Key_K, Qt::ControlModifier);
    window.acceptAsIs("OK");
    // Nothing was pushed: the steps undone are still there to redo.
    QCOMPARE(window.form.history()->undoStack()->index(), 1);
    QCOMPARE(window.form.history()->undoStack()->count(), 3);
    // The project file is written, not the language files: nothing to save.
    QVERIFY(!window.form.isWindowModified());
}

void TestProjectInWindow::acceptedCellLapsesWhenItsTextChanges()
{
    ProjectWindow window;
    QVERIFY(window.show());
    QVERIFY(window.form.openProject(window.projectPath));
    window.acceptAsIs("Exit");
    QVERIFY(!window.isMarked("Exit"));
    // An exception holds for the pair of texts it was accepted with, here "Exit..." and "Beenden".
    // With another text the punctuation check counts again.
    QVERIFY(window.type(window.cell("Exit", De), "Schliessen"));
    QVERIFY(window.isMarked("Exit"));
    QVERIFY(window.needsWork("Exit"));
    // Typing the accepted text back makes the exception apply once more, so it was kept and not
    // deleted when it lapsed.
    QVERIFY(window.type(window.cell("Exit", De), "Beenden"));
    QVERIFY(!window.isMarked("Exit"));

    // A changed reference text lapses it too.
    QVERIFY(window.type(window.cell("Exit", En), "Quit..."));
    QVERIFY(window.isMarked("Exit"));
}

void TestProjectInWindow::setupIsSavedAsAProject()
{
    ProjectWindow window;
    QVERIFY(window.show());
    window.form.setEncoding(Encoding::Utf8);
    // English.lng comes first here and is the reference, so German.lng is column 3. De, which is
    // 2, would name the English column, hence the bare 3 in this test.
    window.form.openFiles({ window.path("English.lng"), window.path("German.lng") });
    // Accepted without a project: kept until the setup is saved as one.
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(window.gridIndex(window.cell("OK", 3)));
    QTest::keyClick(window.grid(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!window.form.reference()->needsWork(window.cell("OK", 3)));

    // Checks switched off in the title menu, for all columns and for German.lng.
    window.form.reference()->columnChecks()->setOnInAllColumns(Check::Orphan, false);
    window.form.reference()->columnChecks()->setOnInColumn(
        window.path("German.lng"), Check::Whitespace, false);
    window.keepLayout()->setChecked(true);
    writeTmx(window.path("old.tmx"));
    window.form.memoryTool()->addMemoryFile(window.path("old.tmx"), MemoryFileOptions());
    QCOMPARE(window.form.memoryTool()->memoryFiles(), QStringList({ window.path("old.tmx") }));
    // A pattern given with --placeholder.
    CheckSet checks = window.form.reference()->checks();
    checks.addPlaceholderPattern(QRegularExpression("\\$\\w+"));
    window.form.reference()->setChecks(checks);

    // The project is saved one folder below the language files, so its paths must lead out of its
    // own folder. Reading it back has to give the full paths again.
    QDir(window.folder.path()).mkdir("ci");
    const QString saved = window.path("ci/setup.vbxproj");
    window.dialogs.fileAnswers << QStringList { saved };
    QTest::keyClick(&window.form, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window.dialogs.fileDialogs.last().filter, QString("Verbatrix projects (*.vbxproj)"));
    QVERIFY(window.dialogs.messages.isEmpty());
    QCOMPARE(window.form.windowTitle(), QString("setup - Verbatrix[*]"));

    // Reads the saved file without a window, so what is compared is what was written.
    const Project project = readProject(saved);
    QCOMPARE(project.files,
        QStringList(
            { window.folder.filePath("English.lng"), window.folder.filePath("German.lng") }));
    QCOMPARE(project.referenceFile(), window.folder.filePath("English.lng"));
    QCOMPARE(project.encoding, Encoding::Utf8);
    // Nothing in this test chose a code page; the window's present one is saved all the same.
    QCOMPARE(project.codePage, QString("windows-1252"));
    QCOMPARE(project.exceptions.size(), 1);
    QCOMPARE(project.exceptions[0].key, QString("OK"));
    QCOMPARE(project.disabledChecks, QStringList({ "orphan" }));
    QCOMPARE(
        project.disabledChecksByFile.keys(), QStringList({ window.folder.filePath("German.lng") }));
    QCOMPARE(project.disabledChecksByFile.first(), QStringList({ "whitespace" }));
    QCOMPARE(project.placeholderPatterns, QStringList({ "\\$\\w+" }));
    QCOMPARE(project.layout, SaveLayout::KeepLayout);
    QCOMPARE(project.memoryFiles, QStringList({ window.path("old.tmx") }));

    // Opened again in a new window, the same cell is accepted.
    ProjectWindow other;
    QVERIFY(other.show());
    // The box starts off in a new window, so its state after opening comes from the project.
    QVERIFY(!other.keepLayout()->isChecked());
    QVERIFY(other.form.openProject(saved));
    QVERIFY(other.keepLayout()->isChecked());
    QCOMPARE(other.form.memoryTool()->memoryFiles(), QStringList({ window.path("old.tmx") }));
    // Opened again, the memory file is not added twice.
    QVERIFY(other.form.openProject(saved));
    QCOMPARE(other.form.memoryTool()->memoryFiles().size(), 1);
    QVERIFY(!other.form.reference()->needsWork(other.cell("OK", 3)));
    // Cancel was not accepted. It shows that the exception covers one cell and not the whole
    // column.
    QVERIFY(other.form.reference()->needsWork(other.cell("Cancel", 3)));
    QVERIFY(!other.form.reference()->checksFor(other.model(), 3).isEnabled(Check::Whitespace));
    QVERIFY(!other.form.reference()->checks().isEnabled(Check::Orphan));
}

void TestProjectInWindow::countsAgreeWithTheCommandLine()
{
    ProjectWindow window;
    QVERIFY(window.show());
    QVERIFY(window.form.openProject(window.projectPath));
    // Both acceptances are in the project file at once, so the program started below sees them
    // without a save. Exit is left as the one unfinished cell.
    window.acceptAsIs("OK");
    window.acceptAsIs("Cancel");

    QProcess cli;
    // Lets the project be named without its folder.
    cli.setWorkingDirectory(window.folder.path());
    cli.start(QStringLiteral(VERBATRIX_CLI),
        { "stats", "--format", "json", "--project", "team.vbxproj" });
    // False if the program could not be started or took longer than a minute.
    QVERIFY(cli.waitForFinished(60000));
    // German.lng is entry 1 here although the project lists it first; its name is compared next,
    // so that a change of order is noticed.
    const QJsonObject de = QJsonDocument::fromJson(cli.readAllStandardOutput())
                               .object()
                               .value("languages")
                               .toArray()[1]
                               .toObject();
    QCOMPARE(de.value("file").toString(), QString("German.lng"));
    const LanguageProgress counts = window.germanProgress();
    QCOMPARE(de.value("translated").toInt(), counts.translated);
    QCOMPARE(de.value("missing").toInt(), counts.missing);
    QCOMPARE(de.value("empty").toInt(), counts.empty);
    QCOMPARE(de.value("unchanged").toInt(), counts.unchanged);
    QCOMPARE(de.value("failing").toInt(), counts.failing);

    // check --project finds what the window marks: Exit, and nothing of the accepted cells.
    cli.start(QStringLiteral(VERBATRIX_CLI), { "check", "--project", "team.vbxproj" });
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
        QString("German.lng:3: warning: [Buttons] Exit: punctuation: the reference ends with "
                "'...', this text with none of . : ! ? \u2026\n"));
    // A warning alone does not make the check fail.
    QCOMPARE(cli.exitCode(), 0);
}

void TestProjectInWindow::shortcutsAreListed()
{
    QStringList listed;
    // The entries can be had without a window, so none is made.
    for (const ShortcutEntry &entry : TVerbatrixForm::shortcutEntries())
        listed << keysText(entry.keys);
    // The expected keys go through the same keysText() as the listed ones, so the comparison does
    // not depend on how keys are spelled out.
    for (const QKeySequence &keys : { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_K) })
        QVERIFY2(listed.contains(keysText({ keys })), qPrintable(keys.toString()));
}

QTEST_MAIN(TestProjectInWindow)
#include "tst_projectinwindow.moc"
