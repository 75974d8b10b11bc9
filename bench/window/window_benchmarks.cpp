#include "window_benchmarks.h"

#include "quiet_dialogs.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <main_window.h>
#include <translation_grid.h>
#include <translation_model.h>

#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <memory>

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
}
