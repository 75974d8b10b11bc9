#include "panel_benchmarks.h"

#include "key_timing.h"
#include "quiet_dialogs.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <main_window.h>
#include <panel_editor.h>
#include <row_panel.h>
#include <translation_grid.h>

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The size of a laptop screen, where the row panel shows.
constexpr QSize WindowSize { 1280, 800 };

// The real window with a corpus loaded, at a size that shows the row panel, the cursor on a
// translation in the middle of the table.
struct PanelWindow
{
    QString folder;
    QuietDialogs dialogs;
    TVerbatrixForm form { dialogs };

    explicit PanelWindow(const Corpus &corpus)
        : folder(corpus.folder)
    {
        form.setEncoding(corpus.encoding);
        form.setCodePage(corpus.codePageName);
        form.resize(WindowSize);
        form.show();
        QStringList paths;
        for (const LanguageFile &file : corpus.files())
            paths << file.path;
        form.openFiles(paths);
        const QAbstractItemModel *rows = grid()->model();
        grid()->setCurrentIndex(rows->index(rows->rowCount() / 2, 3));
        grid()->setFocus();
        QApplication::processEvents();
    }

    TranslationGrid *grid() const { return form.TntDBGrid1; }
    RowPanel *panel() const { return form.rowPanel(); }
};

std::unique_ptr<PanelWindow> window;

PanelWindow &panelWindow(const Corpus &corpus)
{
    if (!window || window->folder != corpus.folder) {
        window.reset();
        window = std::make_unique<PanelWindow>(corpus);
    }
    return *window;
}

// Down (or Up, to stay in the middle of the table) in the grid, until the panel has painted
// the new row: the time from a key press to the panel on the screen.
void moveCursor(benchmark::State &state, const Corpus &corpus)
{
    PanelWindow &w = panelWindow(corpus);
    if (!w.panel()->isVisible()) {
        state.SkipWithError("the row panel is hidden");
        return;
    }
    std::vector<double> times;
    QElapsedTimer timer;
    bool down = true;
    for (auto _ : state) {
        timer.start();
        press(w.grid(), down ? Qt::Key_Down : Qt::Key_Up);
        w.panel()->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
        down = !down;
    }
    reportPercentile(state, times);
}

// One character typed into an editor until the editor has painted it: the grid's own editor,
// or the panel's. Every so often the typing is taken back, so that the texts stay of a size.
void typeInto(benchmark::State &state, const Corpus &corpus, bool inPanel)
{
    PanelWindow &w = panelWindow(corpus);
    QWidget *editor = nullptr;
    if (inPanel) {
        editor = w.panel()->editor();
        editor->setFocus();
    } else {
        w.grid()->setFocus();
        press(w.grid(), Qt::Key_F2);
        editor = QApplication::focusWidget();
    }
    if (!editor || editor == w.grid()) {
        state.SkipWithError("no editor opened");
        return;
    }
    std::vector<double> times;
    QElapsedTimer timer;
    int typed = 0;
    for (auto _ : state) {
        timer.start();
        press(editor, Qt::Key_A, QStringLiteral("a"));
        editor->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (++typed % 50 == 0) {
            state.PauseTiming();
            for (int i = 0; i < 50; ++i)
                press(editor, Qt::Key_Backspace);
            state.ResumeTiming();
        }
    }
    press(editor, Qt::Key_Escape);
    w.grid()->setFocus();
    reportPercentile(state, times);
}

} // namespace

void closePanelWindow()
{
    window.reset();
}

void registerPanelBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("PanelFollowsCursor", corpus).c_str(), moveCursor, corpus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("TypeInGrid", corpus).c_str(), typeInto, corpus, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("TypeInPanel", corpus).c_str(), typeInto, corpus, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
