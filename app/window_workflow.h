#pragma once

#include <block_selection.h>
#include <cell_clipboard.h>
#include <cell_navigation.h>
#include <edit_history.h>
#include <history_marks.h>
#include <editor_spelling.h>
#include <progress_tracker.h>
#include <window_project.h>
#include <recording_proxy_model.h>
#include <reference_setting.h>
#include <save_layout_choice.h>
#include <spelling_marks.h>
#include <translation_filter_proxy.h>
#include <window_dictionaries.h>

#include <QObject>

#include <functional>
#include <memory>

class FindBar;
class ProgressHeaderView;
class QLabel;
class RowPanel;
class TranslationGrid;
class TranslationModel;
class TranslationTable;

// The translator's tools around the window's grid, in the order they depend on each other. The
// grid shows filter, over recording, over the window's data source; the progress covers every
// row of the data source. Made before the grid (which shows `filter`), then attached to it.
class WindowWorkflow : public QObject
{
    Q_OBJECT

public:
    WindowWorkflow(TranslationModel *model, const TranslationTable *table);
    ~WindowWorkflow() override;

    // Gives the grid its titles, its highlighting, frozen names, block selection, the clipboard
    // and spelling, and makes the row panel (with spelling) and the find bar as children of
    // `window`.
    void attach(TranslationGrid *grid, const QLabel *clearLegend, const QLabel *noTranslateLegend,
        QWidget *window);
    // The workflow's keys. `postCurrentRow` posts the row being edited (false when it cannot
    // be), before a key jumps to another row.
    void addActions(QWidget *window, std::function<bool()> postCurrentRow);

    ReferenceSetting reference;
    EditHistory history;
    RecordingProxyModel recording;
    TranslationFilterProxy filter;
    ProgressTracker tracker;
    WindowProject project;
    HistoryMarks marks;
    WindowDictionaries dictionaries;
    SaveLayoutChoice saveLayout;
    ProgressHeaderView *titles = nullptr;
    RowPanel *panel = nullptr;
    FindBar *findBar = nullptr;

    // Passes running, or a dictionary loading whose pass is still to come.
    bool isCheckingSpelling() const
    {
        return m_spellingMarks && (m_spellingMarks->isBusy() || dictionaries.isLoading());
    }

private:
    void addTitleMenus(QWidget *window);
    void keepCurrentCellThroughFilter(TranslationGrid *grid);
    void moveToCell(SearchDirection direction, CellGoal goal);
    void copyReference();
    void useCurrentColumnAsReference();

    TranslationModel *m_model;
    // The grid's current row (of the filter's source) and column while the filter changes.
    std::pair<int, int> m_currentBeforeFilter { -1, -1 };
    TranslationGrid *m_grid = nullptr;
    std::unique_ptr<BlockSelection> m_blocks;
    std::unique_ptr<CellClipboard> m_clipboard;
    std::unique_ptr<EditorSpelling> m_spelling;
    std::unique_ptr<SpellingMarks> m_spellingMarks;
    std::function<bool()> m_postCurrentRow;
};
