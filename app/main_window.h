#pragma once

#include "anchoring.h"
#include "dialogs.h"
#include "project_commands.h"

#include <encoding.h>
#include <memory_commands.h>
#include <translation_table.h>

#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EarlyLoad;
class EditHistory;
class MemoryTool;
class QMenu;
class FindBar;
class HistoryMarks;
class ProgressHeaderView;
class ProgressTracker;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class StatusLine;
class RecordingProxyModel;
class ReferenceSetting;
class RowEditing;
class RowPanel;
class CellClipboard;
class TranslationFilterProxy;
class TranslationGrid;
class TranslationModel;
class WindowWorkflow;
struct ShortcutEntry;

// The one window of Verbatrix: the file list and its commands, the encoding choice, the
// legend, Load and Save, and the grid over the translation table.
//
// The translator's workflow sits around the grid: the find bar above it (Ctrl+F), the status
// line below it with the progress of the current column, the progress bars in the column
// titles, check marks in the cells, undo and redo, the shortcuts window (F1). The grid shows
// DataSource1 through a recording proxy (undo) and the find filter, so that its rows are
// not DataSource1's rows: indexes are mapped with gridIndex() and dataIndex().
//
// The components keep the names of the window's design, so that each control can be traced
// to its handler; they are owned by the window.
class TVerbatrixForm : public QWidget
{
    Q_OBJECT

public:
    // The encoding choice the window opens with.
    static constexpr Encoding DefaultEncoding = Encoding::Unicode;
    // Client area at 96 dpi.
    static constexpr QSize ClientSize { 587, 332 };
    // The row panel shows in the space between the file list and the grid from this height on.
    static constexpr int RowPanelMinimumHeight = 100;
    static constexpr int RowPanelMargin = 4;

    // Every question to the user goes through dialogs, which must outlive the window.
    explicit TVerbatrixForm(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TVerbatrixForm() override;

    // Replaces the file list by these files (full paths) and loads them; one project file
    // (NAME.vbxproj) opens that project instead. Where `early` loads the same files with the
    // window's choices, Load takes its table.
    void openFiles(const QStringList &paths);
    void openFiles(const QStringList &paths, std::unique_ptr<EarlyLoad> early);
    // Begins Load of these paths as openFiles() loads them with these choices, on a thread of
    // its own; made before the application (EarlyLoad), for openFiles() to take.
    static std::unique_ptr<EarlyLoad> startLoad(
        const QStringList &paths, Encoding encoding, const QString &codePageName);
    // What the window's command line gave, which wins over a project's settings.
    struct GivenChoices
    {
        std::optional<Encoding> encoding;
        std::optional<QString> codePage;
        std::optional<QList<QRegularExpression>> placeholderPatterns;
    };
    // Takes the files, encoding, code page, reference, checks and accepted cells of a project
    // (but what `given` holds) and loads the files; false when the user kept unsaved edits or
    // the project cannot be read.
    bool openProject(const QString &path, const GivenChoices &given = {});
    void setEncoding(Encoding encoding);
    // False, leaving the code page as it was, when there is no converter of that name.
    bool setCodePage(const QString &name);
    QString codePageName() const { return m_codePage->name(); }
    // The status line below the grid, outside the design area.
    StatusLine *statusBar() const { return m_statusBar; }
    // The progress of the current column, in the status line.
    QLabel *progressLabel() const;
    FindBar *findBar() const;
    ProgressHeaderView *columnTitles() const;
    RowPanel *rowPanel() const;
    // While the spelling marks of the loaded texts are still being worked out on other threads.
    bool isCheckingSpelling() const;
    MemoryTool *memoryTool() const { return m_memory; }
    ReferenceSetting *reference() const;
    EditHistory *history() const;
    ProgressTracker *progress() const;
    WindowProject *project() const;
    HistoryMarks *historyMarks() const;
    TranslationFilterProxy *filter() const;
    // The grid's index of a DataSource1 index (invalid where the filter hides the row), and back.
    QModelIndex gridIndex(const QModelIndex &dataIndex) const;
    QModelIndex dataIndex(const QModelIndex &gridIndex) const;
    // The window's own keys followed by the workflow's, as the shortcuts window lists them.
    static QList<ShortcutEntry> shortcutEntries();

    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    TranslationTable kbmMemTable1;
    TranslationModel *DataSource1 = nullptr;
    const FileDialogSetup OpenDialog1;
    QPushButton *Button4 = nullptr;
    QLabel *lblClear = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblNoTranslate = nullptr;
    QComboBox *cmbxEncode = nullptr;
    TranslationGrid *TntDBGrid1 = nullptr;
    QPushButton *Button5 = nullptr;
    const FileDialogSetup SaveDialog1;
    const FileDialogSetup OpenProjectDialog;
    const FileDialogSetup SaveProjectDialog;
    int FBaseFieldCount = 0;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Ctrl+Shift+S: Save keeping every file's layout, without asking.
    void saveKeepingLayoutClick();
    void Button4Click();
    void Button5Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    void placeComponents();
    void connectComponents();
    void connectWorkflow();
    // What the translation memory's commands ask of the window.
    MemoryCommands::Window memoryWindow();
    void placeClientArea();
    void placeRowPanel();
    void showProgress();
    void showShortcuts();
    // What the project's commands ask of the window, and the setup they save.
    ProjectCommands::Window projectWindow();
    WindowProject::Setup projectSetup() const;
    void addShortcut(QWidget *target, const QKeySequence &keys, void (TVerbatrixForm::*handler)());

    void FormShow();
    // On an installed system the initial reference file is usually not beside the program.
    void reportMissingReference();
    int statusBarHeight() const;
    // Posts the row being edited; false when it cannot be posted.
    bool TntDBGrid1RowExit();
    void TntDBGrid1AppendRow();
    void TntDBGrid1DeleteRow();
    void TntDBGrid1CancelRow();
    void TntDBGrid1Exit();

    // The one place errors end up: runs a command, shows the text of an Error it throws.
    // False when it threw.
    bool runCommand(const std::function<void()> &command);
    void showError(const QString &message);
    void showWarnings(const QStringList &warnings);
    QMessageBox::StandardButton ask(const QString &question, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton);

    // Asks "Save changes?" when there are unsaved edits; false when the user cancels or Save
    // did not finish.
    bool settleUnsavedEdits();
    void load();
    // False when the user cancelled.
    bool save(bool keepingLayout = false);
    Encoding encoding() const;
    QStringList listItems() const;
    void appendToList(const QStringList &paths);
    // The file list's items for these paths, as appendToList() puts them there.
    static QStringList listItemsFor(const QStringList &paths);


    StatusLine *m_statusBar = nullptr;
    MemoryTool *m_memory = nullptr;
    MemoryCommands *m_memoryCommands = nullptr;
    // After DataSource1 is made, before the grid; taken apart after the grid.
    std::unique_ptr<WindowWorkflow> m_workflow;
    std::unique_ptr<RowEditing> m_rows;
    Dialogs &m_dialogs;
    std::unique_ptr<CodePage> m_codePage;
    // Given by openFiles(), taken by the Load it starts.
    std::unique_ptr<EarlyLoad> m_earlyLoad;
    Anchoring m_anchoring { ClientSize };
    bool m_shown = false;
};
