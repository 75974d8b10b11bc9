/*
 * Runs the main window: a list of language files, the grid with their texts, and the commands that
 * load, edit and save them. load() fills kbmMemTable1 from the listed files and save() writes it
 * back, while DataSource1 presents the table to the grid and carries the modified flag. Load,
 * Save, opening a project and closing first commit open editors, and all of them run inside
 * runCommand, which turns a thrown Error into a message. The reference column, history, filter and
 * row panel belong to m_workflow, which has to exist before the signals are connected and needs a
 * fixed order of destruction.
 */
#include "main_window.h"

#include "app_icon.h"
#include "design_font.h"
#include "early_load.h"
#include "encoding_choice.h"
#include "form_parts.h"
#include "row_editing.h"
#include "save_questions.h"
#include "status_line.h"
#include "translation_grid.h"
#include "translation_model.h"
#include "window_shortcuts.h"
#include "window_workflow.h"

#include <find_bar.h>
#include <history_marks.h>
#include <language_file.h>
#include <inconsistency_marks.h>
#include <load.h>
#include <memory_tool.h>
#include <model_cells.h>
#include <progress_header_view.h>
#include <progress_tracker.h>
#include <window_project.h>
#include <row_panel.h>
#include <reference_setting.h>
#include <save.h>
#include <shortcuts_dialog.h>
#include <verbatrix_error.h>
#include <workflow_shortcuts.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextLayout>
#include <QTime>

namespace {

const QColor skyBlue(0xA6, 0xCA, 0xF0);
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

FileDialogSetup projectDialog(FileDialogSetup::Mode mode)
{
    FileDialogSetup setup;
    setup.mode = mode;
    setup.filter = QStringLiteral("Verbatrix projects (*.vbxproj)");
    setup.defaultSuffix = QLatin1String(ProjectSuffix);
    setup.directory = QStringLiteral(".");
    setup.confirmOverwrite = true;
    return setup;
}

// Lays the text out in the font, which loads the font's engines for the text's scripts, and
// the fallback fonts for its characters.
void loadFontsFor(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Creating the line makes Qt shape the text, which is the effect wanted here; the layout
    // itself is thrown away.
    layout.createLine();
    layout.endLayout();
}

} // namespace

// The four set-up steps depend on their order: placing and connecting use the widgets that
// createComponents makes, and the final size needs the status bar's height.
TVerbatrixForm::TVerbatrixForm(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , OpenDialog1(openDialog())
    , SaveDialog1(saveDialog())
    , OpenProjectDialog(projectDialog(FileDialogSetup::OpenFiles))
    , SaveProjectDialog(projectDialog(FileDialogSetup::SaveFile))
    , m_dialogs(dialogs)
    , m_codePage(std::make_unique<CodePage>(CodePage::defaultNameFor(QLocale::system())))
{
    setObjectName(QStringLiteral("VerbatrixForm"));
    // Qt shows its modified mark in place of [*] while setWindowModified is on.
    setWindowTitle(QStringLiteral("Verbatrix[*]"));
    setFont(designFont());
    setAcceptDrops(true);
    setWindowIcon(applicationIcon());
    createComponents();
    placeComponents();
    connectComponents();
    connectWorkflow();
    // The status bar's height is added to the design's size here and taken off again in
    // placeClientArea, so the anchored widgets start with exactly ClientSize.
    resize(ClientSize + QSize(0, statusBarHeight()));
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().topLeft());
}

TVerbatrixForm::~TVerbatrixForm()
{
    // The grid and its data source refer to kbmMemTable1, which goes before the children do;
    // the workflow sits between them.
    delete m_workflow->panel;
    // These functions hold a pointer to the inconsistency marks, which were given m_memory, so
    // they are emptied before m_memory is deleted.
    m_workflow->reference.setColumnFindings({});
    m_workflow->reference.setColumnMarkTest({});
    m_workflow->reference.setSpellingFindings({});
    m_workflow->reference.setMisspeltTest({});
    // A deleted child leaves its parent's list, so QWidget's destructor does not delete it a
    // second time.
    delete m_memory;
    delete TntDBGrid1;
    delete m_workflow->findBar;
    m_workflow.reset();
    // The model goes last, since the grid, the memory tool and the workflow were all built on it.
    delete DataSource1;
}

ReferenceSetting *TVerbatrixForm::reference() const
{
    // The pointer leads into m_workflow, so callers must neither delete it nor keep it longer than
    // the window.
    return &m_workflow->reference;
}

EditHistory *TVerbatrixForm::history() const
{
    return &m_workflow->history;
}

ProgressTracker *TVerbatrixForm::progress() const
{
    return &m_workflow->tracker;
}

WindowProject *TVerbatrixForm::project() const
{
    return &m_workflow->project;
}

HistoryMarks *TVerbatrixForm::historyMarks() const
{
    return &m_workflow->marks;
}

TranslationFilterProxy *TVerbatrixForm::filter() const
{
    return &m_workflow->filter;
}

FindBar *TVerbatrixForm::findBar() const
{
    return m_workflow->findBar;
}

ProgressHeaderView *TVerbatrixForm::columnTitles() const
{
    return m_workflow->titles;
}

RowPanel *TVerbatrixForm::rowPanel() const
{
    return m_workflow->panel;
}

bool TVerbatrixForm::isCheckingSpelling() const
{
    return m_workflow->isCheckingSpelling();
}

QLabel *TVerbatrixForm::progressLabel() const
{
    return m_statusBar->progressLabel();
}

QModelIndex TVerbatrixForm::gridIndex(const QModelIndex &dataIndex) const
{
    // The grid may show the rows through proxy models, so a row number of DataSource1 is not a row
    // number of the grid; this maps upwards and dataIndex() maps back.
    return indexFromBottomSource(TntDBGrid1->model(), dataIndex);
}

QModelIndex TVerbatrixForm::dataIndex(const QModelIndex &gridIndex) const
{
    const QModelIndex index = bottomSourceIndex(gridIndex);
    // An invalid index has no model and fails this test as well, so callers need only check
    // isValid().
    return index.model() == DataSource1 ? index : QModelIndex();
}

void TVerbatrixForm::createComponents()
{
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->addItem(QStringLiteral(".\\English.lng"));
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Add Files"), this);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Load"), this);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("Save"), this);
    DataSource1 = new TranslationModel(kbmMemTable1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The workflow and the row editing take DataSource1 and parts of each other in their
    // constructors, so the order model, workflow, rows has to stay.
    m_workflow = std::make_unique<WindowWorkflow>(DataSource1, &kbmMemTable1);
    m_rows = std::make_unique<RowEditing>(DataSource1, &m_workflow->history, &m_workflow->recording);
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("Remove files"), this);
    lblClear = legend(QStringLiteral("lblClear"), QStringLiteral("Clear fields"), skyBlue, this);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("legend:"), this);
    lblNoTranslate = legend(
        QStringLiteral("lblNoTranslate"), QStringLiteral("No translate"), moneyGreen, this);
    cmbxEncode = new QComboBox(this);
    cmbxEncode->setObjectName(QStringLiteral("cmbxEncode"));
    // The order of these items is the order of the Encoding values: encoding() casts the current
    // index straight to the enum, and setEncoding() does the reverse.
    cmbxEncode->addItems(
        { QStringLiteral("ANSI"), QStringLiteral("UNICODE"), QStringLiteral("UTF-8") });
    cmbxEncode->setCurrentIndex(int(DefaultEncoding));
    TntDBGrid1 = new TranslationGrid(this);
    TntDBGrid1->setObjectName(QStringLiteral("TntDBGrid1"));
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("New file"), this);
    m_workflow->attach(TntDBGrid1, lblClear, lblNoTranslate, this);
    m_workflow->dictionaries.setErrorHandler([this](const QString &message) { showError(message); });
    // The window watches the bar's show and hide events in eventFilter(), to make room for it
    // above the grid.
    m_workflow->findBar->installEventFilter(this);
    m_memory = new MemoryTool(
        &kbmMemTable1, DataSource1, &m_workflow->reference, &m_workflow->history, this);
    m_memoryCommands = new MemoryCommands(m_memory, DataSource1, &m_workflow->reference,
        m_workflow->panel, memoryWindow(), this);
    auto *inconsistencies = new InconsistencyMarks(&kbmMemTable1, DataSource1, &m_workflow->reference, m_memory);
    // The lambdas keep the bare pointer, so the destructor takes them out of the reference setting
    // again.
    m_workflow->reference.setColumnFindings(
        [inconsistencies](const QModelIndex &index) { return inconsistencies->findings(index); });
    // An inconsistent finding earns a mark.
    m_workflow->reference.setColumnMarkTest(
        [inconsistencies](const QModelIndex &index) { return inconsistencies->isInconsistent(index); });
    m_workflow->titles->addMenuSection(
        [this](QMenu *menu, int column) { m_memoryCommands->addToTitleMenu(menu, column); });
    m_statusBar = new StatusLine(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->showListState(ListBox1->count());
    m_statusBar->addPermanentWidget(m_workflow->saveLayout.createToggle(m_statusBar));
}

void TVerbatrixForm::placeComponents()
{
    const Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;
    // The rectangles are for a client area of the design's size. The list ends at y = 89 and the
    // grid starts at 98; as the grid holds to the bottom edge, a taller window widens the gap
    // between them, which placeRowPanel() uses.
    m_anchoring.add(ListBox1, { 0, 0, 328, 89 }, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    m_anchoring.add(Button1, { 334, 9, 75, 25 }, topRight);
    m_anchoring.add(Button4, { 415, 9, 75, 25 }, topRight);
    m_anchoring.add(Button5, { 496, 9, 75, 25 }, topRight);
    m_anchoring.add(cmbxEncode, { 334, 37, 95, 21 }, topRight);
    m_anchoring.add(Label2, { 516, 40, 36, 13 }, topRight);
    m_anchoring.add(lblClear, { 516, 56, 53, 13 }, topRight);
    m_anchoring.add(Button2, { 334, 64, 75, 25 }, topRight);
    m_anchoring.add(Button3, { 415, 64, 75, 25 }, topRight);
    m_anchoring.add(lblNoTranslate, { 516, 75, 59, 13 }, topRight);
    // Docked to the bottom edge: full width, fixed height.
    m_anchoring.add(TntDBGrid1, { 0, 98, 587, 234 }, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    // Each call puts the second widget right after the first, so the calls form a chain and must
    // run from its start to its end.
    QWidget::setTabOrder(ListBox1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);
    QWidget::setTabOrder(Button4, cmbxEncode);
    QWidget::setTabOrder(cmbxEncode, m_workflow->findBar);
    QWidget::setTabOrder(m_workflow->findBar, TntDBGrid1);
    QWidget::setTabOrder(TntDBGrid1, Button5);
}

void TVerbatrixForm::addShortcut(
    QWidget *target, const QKeySequence &keys, void (TVerbatrixForm::*handler)())
{
    // A shortcut on the window works wherever the focus is inside it, one on another widget only
    // while that widget has the focus. So Delete removes files from the list without being caught
    // while the user works in the grid.
    const Qt::ShortcutContext context = target == this ? Qt::WindowShortcut : Qt::WidgetShortcut;
    connect(shortcutAction(target, keys, context), &QAction::triggered, this, handler);
}

void TVerbatrixForm::connectComponents()
{
    connect(Button1, &QPushButton::clicked, this, &TVerbatrixForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TVerbatrixForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TVerbatrixForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TVerbatrixForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TVerbatrixForm::Button5Click);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_O), &TVerbatrixForm::Button1Click);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_N), &TVerbatrixForm::Button5Click);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_L), &TVerbatrixForm::Button2Click);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_S), &TVerbatrixForm::Button3Click);
    addShortcut(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        &TVerbatrixForm::saveKeepingLayoutClick);
    addShortcut(ListBox1, QKeySequence(Qt::Key_Delete), &TVerbatrixForm::Button4Click);
    Button1->setToolTip(QStringLiteral("Ctrl+O"));
    Button5->setToolTip(QStringLiteral("Ctrl+N"));
    Button2->setToolTip(QStringLiteral("Ctrl+L"));
    Button3->setToolTip(QStringLiteral("Ctrl+S"));

    connect(DataSource1, &TranslationModel::modifiedChanged, this, &QWidget::setWindowModified);
    // The check gives false when the edited row could not be posted; the error has been shown by
    // then.
    TntDBGrid1->setRowExitCheck([this] { return TntDBGrid1RowExit(); });
    connect(TntDBGrid1, &TranslationGrid::appendRowRequested, this,
        &TVerbatrixForm::TntDBGrid1AppendRow);
    connect(TntDBGrid1, &TranslationGrid::deleteRowRequested, this,
        &TVerbatrixForm::TntDBGrid1DeleteRow);
    connect(TntDBGrid1, &TranslationGrid::cancelRowRequested, this,
        &TVerbatrixForm::TntDBGrid1CancelRow);
    connect(TntDBGrid1, &TranslationGrid::left, this, &TVerbatrixForm::TntDBGrid1Exit);
}

void TVerbatrixForm::connectWorkflow()
{
    // A view gets a new selection model whenever it is given another model, so this connection
    // holds only as long as the grid keeps its present one.
    connect(TntDBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TVerbatrixForm::showProgress);
    connect(&m_workflow->tracker, &ProgressTracker::progressChanged, this,
        &TVerbatrixForm::showProgress);
    connect(&m_workflow->reference, &ReferenceSetting::referenceColumnChanged, this,
        &TVerbatrixForm::showProgress);
    connect(&m_workflow->marks, &HistoryMarks::marksChanged, this, &TVerbatrixForm::showProgress);
    connect(ListBox1->model(), &QAbstractItemModel::rowsInserted, this, &TVerbatrixForm::showProgress);
    connect(ListBox1->model(), &QAbstractItemModel::rowsRemoved, this, &TVerbatrixForm::showProgress);
    m_workflow->addActions(this, [this] { return TntDBGrid1RowExit(); });
    connect(createWorkflowAction(WorkflowAction::ShowShortcuts, this), &QAction::triggered, this,
        &TVerbatrixForm::showShortcuts);
    // Item views paint on their viewport, so that is the widget to update. The empty qOverload
    // picks the update() without arguments.
    connect(&m_workflow->reference, &ReferenceSetting::checksChanged, TntDBGrid1->viewport(),
        qOverload<>(&QWidget::update));
    new ProjectCommands(&m_workflow->project, TntDBGrid1, m_statusBar, m_dialogs,
        OpenProjectDialog, SaveProjectDialog, this, projectWindow());
    m_memoryCommands->addActions(TntDBGrid1);
}

MemoryCommands::Window TVerbatrixForm::memoryWindow()
{
    MemoryCommands::Window window;
    // The functions capture this and read the window when they are called, so a command sees the
    // encoding and code page chosen at that moment.
    window.postEditedRow = [this] { m_rows->postEditedRow(); };
    window.askForFiles = [this](const QString &filter) {
        FileDialogSetup setup;
        setup.filter = filter;
        return m_dialogs.askForFiles(this, setup);
    };
    window.fileOptions = [this] {
        MemoryFileOptions options;
        options.encoding = encoding();
        // This is a bare pointer to an object that setCodePage() replaces, so the options are for
        // the command at hand and not for keeping.
        options.codePage = m_codePage.get();
        options.encodingChoiceName = encodingChoiceInWindow;
        return options;
    };
    window.runCommand = [this](const std::function<void()> &command) { runCommand(command); };
    window.showWarnings = [this](const QStringList &warnings) { showWarnings(warnings); };
    window.showMessage = [this](const QString &message) { m_statusBar->showMessage(message); };
    return window;
}

QList<ShortcutEntry> TVerbatrixForm::shortcutEntries()
{
    QList<ShortcutEntry> entries = windowShortcuts();
    entries.append(workflowShortcuts());
    return entries;
}

void TVerbatrixForm::showShortcuts()
{
    // An open shortcuts window is brought to the front instead of making a second one. Closing
    // deletes it, so findChild finds none afterwards and a new one is made.
    if (auto *shown = findChild<ShortcutsDialog *>()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto *dialog = new ShortcutsDialog(shortcutEntries(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void TVerbatrixForm::showProgress()
{
    // Without an open table there are no rows or languages to count, so the status line tells of
    // the file list instead.
    if (!kbmMemTable1.isOpen()) {
        m_statusBar->showListState(ListBox1->count());
        return;
    }
    // The column is -1 when the grid has no current cell.
    m_statusBar->showColumn(m_workflow->tracker.statusText(TntDBGrid1->currentIndex().column()),
        kbmMemTable1.rowCount(), kbmMemTable1.languageCount());
}

// Opens a project in place of the present files. A choice in given wins over the project's own
// value: with given.encoding set, project.encoding is not used. The result is true only when every
// step up to the reference column went through; it is false when the user keeps the unsaved edits
// or an Error was shown.
bool TVerbatrixForm::openProject(const QString &path, const GivenChoices &given)
{
    bool opened = false;
    runCommand([&] {
        // Leaving the lambda here is no error for runCommand, so opened is what tells the caller
        // that nothing was opened.
        if (!settleUnsavedEdits())
            return;
        const Project &project = m_workflow->project.open(path);
        const QString codePage = given.codePage.value_or(project.codePage);
        // An empty name keeps the window's present code page. An unknown one throws before the
        // encoding, the file list and the table are touched.
        if (!codePage.isEmpty() && !setCodePage(codePage))
            throw Error(QStringLiteral("Unknown code page \"%1\"").arg(codePage));
        setEncoding(given.encoding.value_or(project.encoding));
        m_workflow->saveLayout.setKeepsLayout(project.layout == SaveLayout::KeepLayout);
        m_workflow->project.applyColumnChecks(*m_workflow->reference.columnChecks(),
            [](const QString &path) { return QDir::toNativeSeparators(path); });
        m_workflow->reference.setChecks(m_workflow->project.checks(given.placeholderPatterns));
        // load() reads the files from the list box and the encoding from the combo box, so both
        // are set before it runs.
        ListBox1->clear();
        appendToList(project.files);
        load();
        // indexOf gives -1 for a reference file that is not among the project's files, and qMax
        // turns that into the first language column. Index 2 gives FirstLanguageColumn + 2. This
        // follows load(), which sets the reference back to the first language.
        const int reference = int(project.files.indexOf(project.referenceFile()));
        m_workflow->reference.setReferenceColumn(FirstLanguageColumn + qMax(0, reference));
        opened = true;
    });
    if (opened)
        m_memoryCommands->addMissingFiles(m_workflow->project.project().memoryFiles);
    return opened;
}

ProjectCommands::Window TVerbatrixForm::projectWindow()
{
    ProjectCommands::Window window;
    // The result can be dropped, because openProject has already shown any Error itself.
    window.openProject = [this](const QString &path) { openProject(path); };
    window.setup = [this] { return projectSetup(); };
    window.dataIndex = [this](const QModelIndex &gridIndex) { return dataIndex(gridIndex); };
    window.runCommand = [this](const std::function<void()> &command) { runCommand(command); };
    window.showError = [this](const QString &message) { showError(message); };
    return window;
}

WindowProject::Setup TVerbatrixForm::projectSetup() const
{
    QStringList files;
    for (const LanguageFile &file : languageFiles(listItems(), QCoreApplication::applicationDirPath()))
        files << file.path;
    const int referenceColumn = m_workflow->reference.referenceColumnIn(DataSource1);
    // The reference file is taken from the loaded table if it has a reference column; otherwise it
    // is the first listed file, or an empty string when the list is empty.
    const QString reference = kbmMemTable1.isOpen() && referenceColumn >= 0
        ? kbmMemTable1.languageFile(TranslationTable::languageOfField(referenceColumn))
        : files.value(0);
    return { files, reference, encoding(), m_codePage->name(),
        m_workflow->saveLayout.keepsLayout() ? SaveLayout::KeepLayout : SaveLayout::Sorted,
        m_memory->memoryFiles(), m_workflow->reference.columnChecks(), [](const QString &column) {
            return resolveListItem(column, QCoreApplication::applicationDirPath());
        } };
}

void TVerbatrixForm::openFiles(const QStringList &paths)
{
    openFiles(paths, nullptr);
}

void TVerbatrixForm::openFiles(const QStringList &paths, std::unique_ptr<EarlyLoad> early)
{
    // Only a project file on its own is opened as a project here; with several paths they all go
    // into the list.
    if (paths.size() == 1 && WindowProject::isProjectFile(paths.first())) {
        openProject(paths.first());
        return;
    }
    ListBox1->clear();
    appendToList(paths);
    m_earlyLoad = std::move(early);
    // load() takes the early load out of the member. If it is never reached, as when the user
    // cancels the question about unsaved edits, the guard drops the early load so that no later
    // Load picks it up.
    const auto dropEarlyLoad = qScopeGuard([this] { m_earlyLoad.reset(); });
    Button2Click();
}

std::unique_ptr<EarlyLoad> TVerbatrixForm::startLoad(
    const QStringList &paths, Encoding encoding, const QString &codePageName)
{
    // The items are absolute paths, which need no folder to resolve against.
    return std::make_unique<EarlyLoad>(
        languageFiles(listItemsFor(paths), QString()), encoding, codePageName);
}

QStringList TVerbatrixForm::listItemsFor(const QStringList &paths)
{
    QStringList items;
    items.reserve(paths.size());
    // Relative paths are resolved against the current folder at this moment, so a later change of
    // folder does not affect the list.
    for (const QString &path : paths)
        items << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return items;
}

void TVerbatrixForm::setEncoding(Encoding encoding)
{
    cmbxEncode->setCurrentIndex(int(encoding));
}

bool TVerbatrixForm::setCodePage(const QString &name)
{
    // The new code page is built and tested aside, so an unknown name returns false and leaves the
    // present one in use.
    auto codePage = std::make_unique<CodePage>(name);
    if (!codePage->isValid())
        return false;
    m_codePage = std::move(codePage);
    return true;
}

void TVerbatrixForm::Button1Click()
{
    appendToList(m_dialogs.askForFiles(this, OpenDialog1));
}

void TVerbatrixForm::Button2Click()
{
    runCommand([this] {
        if (settleUnsavedEdits())
            load();
    });
}

void TVerbatrixForm::Button3Click()
{
    runCommand([this] { save(); });
}

void TVerbatrixForm::saveKeepingLayoutClick()
{
    runCommand([this] { save(true); });
}

void TVerbatrixForm::Button4Click()
{
    // Deleting a QListWidgetItem also takes it out of its list, which emits rowsRemoved and so
    // refreshes the status line. The loaded table keeps its columns until the next Load.
    qDeleteAll(ListBox1->selectedItems());
}

void TVerbatrixForm::Button5Click()
{
    // mid(0, 1) takes at most one path and gives an empty list for an empty answer, so nothing is
    // added then. The file is only listed here, not created.
    appendToList(m_dialogs.askForFiles(this, SaveDialog1).mid(0, 1));
}

void TVerbatrixForm::FormShow()
{
    // The fields are counted when the window is first shown; main() shows it before opening any
    // files.
    FBaseFieldCount = kbmMemTable1.fieldCount();
    DataSource1->setBaseFieldCount(FBaseFieldCount);
    reportMissingReference();
}

void TVerbatrixForm::reportMissingReference()
{
    if (ListBox1->count() == 0)
        return;
    const QString item = ListBox1->item(0)->text();
    const QString path = resolveListItem(item, QCoreApplication::applicationDirPath());
    // Only the first item is looked at, and a missing file brings a note in the status bar rather
    // than an error.
    if (!QFileInfo::exists(path))
        m_statusBar->showMessage(
            QStringLiteral("%1 is not beside the program (%2); add the files to work on.")
                .arg(item, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
}

int TVerbatrixForm::statusBarHeight() const
{
    return m_statusBar->sizeHint().height();
}

void TVerbatrixForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again, so the flag keeps FormShow() to
    // the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TVerbatrixForm::closeEvent(QCloseEvent *event)
{
    // This stays false if saving throws, so a failed save keeps the window open, just as Cancel
    // does.
    bool canClose = false;
    runCommand([&] { canClose = settleUnsavedEdits(); });
    event->setAccepted(canClose);
}

void TVerbatrixForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeClientArea();
}

// Places everything anew from the window's size, in a fixed order: anchored widgets, status bar,
// row panel, find bar. The anchoring first gives the grid its full area back, so repeated calls do
// not shrink it further, and the row panel is measured before the find bar takes its strip from
// the grid.
void TVerbatrixForm::placeClientArea()
{
    const int statusHeight = statusBarHeight();
    m_anchoring.apply(size() - QSize(0, statusHeight));
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    placeRowPanel();
    if (m_workflow->findBar->isHidden())
        return;
    // The open find bar takes the top of the grid's place.
    const QRect gridArea = TntDBGrid1->geometry();
    // The bar is never higher than the grid's area. With an area 234 high and a bar of 30, the
    // grid moves down by 30 and keeps 204.
    const int barHeight = qMin(m_workflow->findBar->sizeHint().height(), gridArea.height());
    m_workflow->findBar->setGeometry(gridArea.x(), gridArea.y(), gridArea.width(), barHeight);
    TntDBGrid1->setGeometry(gridArea.adjusted(0, barHeight, 0, 0));
}

void TVerbatrixForm::placeRowPanel()
{
    // The space the design leaves between the file list and the grid, once the window is
    // taller than the design.
    const int top = ListBox1->geometry().bottom() + 1 + RowPanelMargin;
    const QRect place(0, top, width(), TntDBGrid1->geometry().top() - RowPanelMargin - top);
    const bool fits = place.height() >= RowPanelMinimumHeight;
    if (fits)
        m_workflow->panel->setGeometry(place);
    // The grid edits with wrapped text only while there is no room for the panel.
    TntDBGrid1->setWrappedEditing(!fits);
    if (fits != m_workflow->panel->isVisible()) {
        if (!fits)
            m_workflow->panel->commit();
        m_workflow->panel->setVisible(fits);
    }
}

bool TVerbatrixForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_workflow->findBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeClientArea();
    // The event is only noticed, not consumed, so the find bar still handles it.
    return QWidget::eventFilter(watched, event);
}

void TVerbatrixForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TVerbatrixForm::dropEvent(QDropEvent *event)
{
    QStringList files = localFiles(event->mimeData());
    event->acceptProposedAction();
    // One project among the dropped files decides: the first one found is opened and the other
    // files are left aside. Without a project the files are added to the list but not loaded.
    const auto project = std::find_if(files.cbegin(), files.cend(), &WindowProject::isProjectFile);
    if (project != files.cend()) {
        openProject(*project);
        return;
    }
    appendToList(files);
}

bool TVerbatrixForm::TntDBGrid1RowExit()
{
    return runCommand([this] { m_rows->postEditedRow(); });
}

void TVerbatrixForm::TntDBGrid1AppendRow()
{
    runCommand([this] { m_rows->appendRow(); });
}

void TVerbatrixForm::TntDBGrid1DeleteRow()
{
    // The row is mapped to DataSource1 first, since a filter can make the grid's row 0 a later row
    // of the table. Without a current cell there is nothing to delete, and no question is asked.
    const QModelIndex target = dataIndex(TntDBGrid1->currentIndex());
    if (!target.isValid())
        return;
    if (ask(QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    runCommand([this, row = target.row()] { m_rows->deleteRow(row); });
}

void TVerbatrixForm::TntDBGrid1CancelRow()
{
    m_rows->cancelEditedRow();
}

void TVerbatrixForm::TntDBGrid1Exit()
{
    m_rows->discardUnchangedNewRow();
}

// Runs a command and shows an Error it throws; exceptions of other types pass through. True means
// only that no Error was thrown, not that the command did its work, so callers who need to know
// that set a flag of their own, as openProject() and closeEvent() do.
bool TVerbatrixForm::runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const Error &error) {
        showError(error.message());
        return false;
    }
}

void TVerbatrixForm::showError(const QString &message)
{
    m_dialogs.showMessage(this, errorMessage(message));
}

void TVerbatrixForm::showWarnings(const QStringList &warnings)
{
    if (!warnings.isEmpty())
        m_dialogs.showMessage(this, warningsMessage(warnings));
}

QMessageBox::StandardButton TVerbatrixForm::ask(const QString &question,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return m_dialogs.showMessage(this, questionMessage(question, buttons, defaultButton));
}

// Asks what to do with unsaved edits, and returns true when the caller may go on to replace the
// table or close the window.
bool TVerbatrixForm::settleUnsavedEdits()
{
    // Text in an open editor has not reached the model yet, so both editors are committed before
    // the modified flag is read.
    TntDBGrid1->commitEditing();
    m_workflow->panel->commit();
    if (!DataSource1->isModified())
        return true;
    switch (ask(QStringLiteral("Save changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        // A save the user cancels gives false, which stops the command that asked.
        return save();
    case QMessageBox::Discard:
        // The flag is left on here; load() clears it when it replaces the table.
        return true;
    default:
        return false;
    }
}

void TVerbatrixForm::load()
{
    const QList<LanguageFile> files
        = languageFiles(listItems(), QCoreApplication::applicationDirPath());
    QStringList warnings;
    // Whatever the table held is gone from here on, also when Load fails.
    DataSource1->setModified(false);
    // Moving the early load into a local means it is used for one Load at most and is gone when
    // this function ends.
    std::unique_ptr<EarlyLoad> early = std::move(m_earlyLoad);
    // The early load was begun with the files and settings of the command line; if the window now
    // has others, it is dropped and the files are read in the usual way.
    if (early && !early->isFor(files, encoding(), m_codePage->name()))
        early.reset();
    // The grid's first paint loads the fonts of the scripts it shows; while Load still runs
    // they load meanwhile.
    if (early && !early->isFinished()) {
        // The lambda gets a bare pointer, because early keeps the ownership and is still needed
        // below.
        const EarlyLoad *loading = early.get();
        loadFontsFor(loading->scriptSample([loading] { return loading->isFinished(); }),
            TntDBGrid1->font());
    }
    DataSource1->replaceTable([&] {
        if (early) {
            // Without a value from takeInto the lambda goes on to the ordinary load below, so an
            // early load that yields nothing costs only time.
            if (std::optional<QStringList> loaded = early->takeInto(kbmMemTable1)) {
                warnings = std::move(*loaded);
                return;
            }
        }
        warnings = loadLanguageFiles(kbmMemTable1, files, encoding(), *m_codePage, encodingChoiceInWindow);
    });
    m_statusBar->clearMessage();
    m_statusBar->clearNote();
    m_workflow->history.clear();
    // Each Load starts with the first language as reference; openProject() sets the project's own
    // afterwards.
    m_workflow->reference.setReferenceColumn(FirstLanguageColumn);
    m_workflow->marks.start(files, encoding(), m_codePage->name());
    m_workflow->dictionaries.setReferenceFile(files.isEmpty() ? QString() : files.front().path);
    const QAbstractItemModel *rows = TntDBGrid1->model();
    // The index comes from the grid's own model, which can have no rows even when the table has
    // some, because of the filter.
    if (rows->rowCount() > 0)
        TntDBGrid1->setCurrentIndex(rows->index(0, 0));
    showProgress();
    // The warnings come last, when the window already shows the newly loaded table.
    showWarnings(warnings);
}

// Writes the table to the listed files. False means that the user cancelled; a failure is thrown
// as an Error for runCommand to show.
bool TVerbatrixForm::save(bool keepingLayout)
{
    // With no table open there is nothing to lose, so this counts as success.
    if (!kbmMemTable1.isOpen())
        return true;
    TntDBGrid1->commitEditing();
    m_workflow->panel->commit();
    SaveOptions options;
    options.encoding = encoding();
    options.codePage = m_codePage.get();
    options.listItems = listItems();
    options.layout = m_workflow->saveLayout.layoutFor(keepingLayout);
    askSaveQuestionsThrough(m_dialogs, this, options);
    // The column is noted before the rows are reordered. Without a current cell it is -1, which
    // qMax turns into 0.
    const int column = qMax(0, TntDBGrid1->currentIndex().column());
    // The result is declared outside the block because the guard reads it when the block ends,
    // after saveLanguageFiles has filled it in.
    SaveResult result;
    {
        // After the sorted rewrite the current row is the last row in view, in the sorted
        // order; a Save that keeps layout or is cancelled leaves the rows as they are.
        const auto lastRow = qScopeGuard([&] {
            const QAbstractItemModel *rows = TntDBGrid1->model();
            if (!result.cancelled && result.layout == SaveLayout::Sorted && rows->rowCount() > 0)
                TntDBGrid1->setCurrentIndex(rows->index(rows->rowCount() - 1, column));
        });
        // The edited row goes into the table before writing. If it cannot be posted, the Error
        // thrown here ends the save before saveLanguageFiles runs.
        m_rows->postEditedRow();
        // Saving runs inside reorderTable because a sorted save also changes the order of the
        // table's rows.
        DataSource1->reorderTable(
            [&] { result = saveLanguageFiles(kbmMemTable1, options, QCollator()); });
    }
    // Returning before the flag is cleared keeps the edits marked as unsaved.
    if (result.cancelled)
        return false;
    DataSource1->setModified(false);
    m_statusBar->showSaved(
        int(result.written.size()), kbmMemTable1.languageCount(), QTime::currentTime());
    showWarnings(result.warnings);
    return true;
}

Encoding TVerbatrixForm::encoding() const
{
    return Encoding(cmbxEncode->currentIndex());
}

QStringList TVerbatrixForm::listItems() const
{
    QStringList items;
    // The order of the list is kept, as it decides which file comes first and so serves as the
    // reference after Load.
    for (int row = 0; row < ListBox1->count(); ++row)
        items << ListBox1->item(row)->text();
    return items;
}

void TVerbatrixForm::appendToList(const QStringList &paths)
{
    for (const QString &item : listItemsFor(paths))
        ListBox1->addItem(item);
}
