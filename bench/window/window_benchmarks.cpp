#include "window_benchmarks.h"

#include "key_timing.h"
#include "quiet_dialogs.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <find_bar.h>
#include <model_cells.h>
#include <row_panel.h>
#include <main_window.h>
#include <translation_grid.h>
#include <translation_model.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One full screen of the grid, in pixels.
constexpr QSize ScreenSize { 1920, 1080 };

// The real window with a corpus loaded by its Load, and its grid as large as a screen.
struct LoadedWindow
{
    QString folder;
    QuietDialogs dialogs;
    TVerbatrixForm form { dialogs };

    explicit LoadedWindow(const Corpus &corpus)
        : folder(corpus.folder)
    {
        form.setEncoding(corpus.encoding);
        form.setCodePage(corpus.codePageName);
        form.show();
        QStringList paths;
        for (const LanguageFile &file : corpus.files())
            paths << file.path;
        form.openFiles(paths);
        form.TntDBGrid1->resize(ScreenSize);
        // The progress count and the spelling marks that Load starts on other threads,
        // finished before the clock runs.
        QThreadPool::globalInstance()->waitForDone();
        while (form.isCheckingSpelling())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QApplication::processEvents();
    }

    TranslationGrid *grid() const { return form.TntDBGrid1; }
};

// The window of one corpus at a time, as loadedCorpus() keeps its table.
std::unique_ptr<LoadedWindow> window;

LoadedWindow &loadedWindow(const Corpus &corpus)
{
    if (!window || window->folder != corpus.folder) {
        window.reset();
        window = std::make_unique<LoadedWindow>(corpus);
    }
    return *window;
}

// The cells the grid shows at its size, from its top left cell.
struct Screen
{
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;

    int cellCount() const { return (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1); }
};

Screen screenOf(const TranslationGrid *grid)
{
    const QSize viewport = grid->viewport()->size();
    const auto orLast = [](int index, int count) { return index < 0 ? count - 1 : index; };
    Screen screen;
    screen.firstRow = grid->rowAt(0);
    screen.lastRow = orLast(grid->rowAt(viewport.height() - 1), grid->model()->rowCount());
    screen.firstColumn = grid->columnAt(0);
    screen.lastColumn = orLast(grid->columnAt(viewport.width() - 1), grid->model()->columnCount());
    return screen;
}

// data() of every cell of one screen, in the roles the grid and its delegate ask for. From the
// grid's own model, the proxies included, or from the data source alone.
void modelData(benchmark::State &state, const Corpus &corpus, bool throughGrid)
{
    LoadedWindow &window = loadedWindow(corpus);
    const Screen screen = screenOf(window.grid());
    const QAbstractItemModel *model = throughGrid
        ? window.grid()->model()
        : static_cast<QAbstractItemModel *>(window.form.DataSource1);
    for (auto _ : state) {
        for (int row = screen.firstRow; row <= screen.lastRow; ++row) {
            for (int column = screen.firstColumn; column <= screen.lastColumn; ++column) {
                const QModelIndex index = model->index(row, column);
                benchmark::DoNotOptimize(model->data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model->data(index, TranslationModel::StateRole));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * screen.cellCount());
    state.SetLabel(QStringLiteral("%1 cells").arg(screen.cellCount()).toStdString());
}

// Renders the grid's cells (its viewport, one screen) into an image, with the window's
// highlighting delegate or with Qt's plain one in its place.
void paintScreen(benchmark::State &state, const Corpus &corpus, bool highlighted)
{
    LoadedWindow &window = loadedWindow(corpus);
    TranslationGrid *grid = window.grid();
    QAbstractItemDelegate *highlighting = grid->itemDelegate();
    QStyledItemDelegate plain;
    if (!highlighted)
        grid->setItemDelegate(&plain);
    const auto restore = qScopeGuard([&] { grid->setItemDelegate(highlighting); });
    QWidget *viewport = grid->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        viewport->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    const Screen screen = screenOf(grid);
    state.SetItemsProcessed(state.iterations() * screen.cellCount());
    state.SetLabel(QStringLiteral("%1x%2 px, %3 cells")
                       .arg(viewport->width())
                       .arg(viewport->height())
                       .arg(screen.cellCount())
                       .toStdString());
}

// The grid as large as a screen inside the window, for the benchmarks that let the window paint
// itself: the window is made large enough, then the grid takes a screen above the status line
// (the design keeps it lower, with the row panel above it; the panel is hidden here).
void fillScreen(LoadedWindow &window)
{
    window.form.resize(ScreenSize.width(), ScreenSize.height() * 3 / 2);
    QApplication::processEvents();
    QRect place = window.grid()->geometry();
    place.setTop(place.bottom() + 1 - ScreenSize.height());
    place.setWidth(ScreenSize.width());
    window.form.rowPanel()->hide();
    window.grid()->setGeometry(place);
    QApplication::processEvents();
}

QString screenLabel(const TranslationGrid *grid)
{
    const QSize viewport = grid->viewport()->size();
    return QStringLiteral("%1x%2 px").arg(viewport.width()).arg(viewport.height());
}

// Characters typed into the find bar, then taken back one by one: an iteration of FindKeyPress
// is one key, a run is once there and back.
constexpr int TypedLength = 16;

// One key typed into the find bar (Ctrl+F) until the window has repainted: the start of the key
// of a row in the middle of the table, one character after the other, then taken back with
// Backspace one character after the other. The filter narrows with each character and widens
// with each Backspace.
void findKeyPress(benchmark::State &state, const Corpus &corpus, bool)
{
    LoadedWindow &window = loadedWindow(corpus);
    const TranslationTable &table = window.form.kbmMemTable1;
    const QString typed = table.row(table.rowCount() / 2).key.left(TypedLength);
    FindBar *bar = window.form.findBar();
    bar->openBar();
    fillScreen(window);
    QLineEdit *edit = bar->findEdit();
    std::vector<double> times;
    QElapsedTimer timer;
    int step = 0;
    int shownAtLongest = 0;
    for (auto _ : state) {
        const int at = step % (2 * typed.size());
        timer.start();
        if (at < typed.size())
            press(edit, Qt::Key_A, typed.mid(at, 1)); // the key code does not matter to the text
        else
            press(edit, Qt::Key_Backspace);
        QApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (at == typed.size() - 1)
            shownAtLongest = window.grid()->model()->rowCount();
        ++step;
    }
    bar->closeBar();
    fillScreen(window);
    reportPercentile(state, times);
    state.SetLabel(QStringLiteral("\"%1\" (%2 rows), %3")
                       .arg(typed)
                       .arg(shownAtLongest)
                       .arg(screenLabel(window.grid()))
                       .toStdString());
}

// Page Down in the grid until the window has repainted; from the last row back to the first
// (untimed) with Ctrl+Home. One Page Down before the clock runs, so that what a first move of
// the current cell does once is not timed.
void scrollScreen(benchmark::State &state, const Corpus &corpus, bool)
{
    LoadedWindow &window = loadedWindow(corpus);
    fillScreen(window);
    TranslationGrid *grid = window.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, FirstLanguageColumn + 1));
    press(grid, Qt::Key_PageDown);
    press(grid, Qt::Key_Home, {}, Qt::ControlModifier);
    QApplication::processEvents();
    const int lastRow = grid->model()->rowCount() - 1;
    std::vector<double> times;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        press(grid, Qt::Key_PageDown);
        QApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (grid->currentIndex().row() >= lastRow) {
            state.PauseTiming();
            press(grid, Qt::Key_Home, {}, Qt::ControlModifier);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    reportPercentile(state, times);
    state.SetLabel(screenLabel(grid).toStdString());
}

void registerOne(const char *what, const Corpus &corpus,
    void (*run)(benchmark::State &, const Corpus &, bool), bool variant, benchmark::TimeUnit unit)
{
    benchmark::RegisterBenchmark(benchmarkName(what, corpus).c_str(), run, corpus, variant)
        ->Unit(unit)
        ->UseRealTime();
}

} // namespace

void closeLoadedWindow()
{
    window.reset();
}

void registerWindowBenchmarks(const Corpus &corpus)
{
    registerOne("ModelData", corpus, modelData, false, benchmark::kMicrosecond);
    registerOne("ModelDataThroughGrid", corpus, modelData, true, benchmark::kMicrosecond);
    registerOne("PaintPlain", corpus, paintScreen, false, benchmark::kMillisecond);
    registerOne("PaintHighlighted", corpus, paintScreen, true, benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        benchmarkName("FindKeyPress", corpus).c_str(), findKeyPress, corpus, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2 * TypedLength);
    benchmark::RegisterBenchmark(
        benchmarkName("ScrollScreen", corpus).c_str(), scrollScreen, corpus, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
}
