// window-first-paint CORPUS_DIR: opens the window offscreen, loads the corpus's files as the
// program loads the files on its command line and quits once the grid has painted them. What
// bench/compare times is the whole run, as it times the whole run of verbatrix-cli export; the
// time to the first paint, from the window's Load and from the start, goes to standard error
// (the history of files in a git working tree is read meanwhile), with the wall clock of the
// paint in seconds since the epoch ("paint at S.US"), which a launcher compares with the clock it
// took before it started the program: the time from exec, the dynamic linking included.

#include "quiet_dialogs.h"

#include <corpus.h>
#include <design_font.h>
#include <early_load.h>
#include <main_window.h>
#include <translation_grid.h>
#include <verbatrix_error.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// Longest wait for the first paint before the run counts as failed.
constexpr int PaintTimeoutMs = 120000;

// Quits the application once the watched widget has finished its first paint.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    QElapsedTimer sinceLoad;
    QElapsedTimer sinceStart;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
            std::fprintf(stderr, "first paint %lld ms after the window's Load began, %lld ms after main(), paint at %lld.%06lld\n",
                static_cast<long long>(sinceLoad.elapsed()), static_cast<long long>(sinceStart.elapsed()),
                static_cast<long long>(now / 1000000), static_cast<long long>(now % 1000000));
            // Queued, so that the paint this event starts is finished first.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    Corpus corpus;
    try {
        corpus = readCorpus(QString::fromLocal8Bit(argv[1]));
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    QStringList paths;
    for (const LanguageFile &file : corpus.files())
        paths << file.path;
    // As the program does with files on its command line: Load begins before the application
    // is made, the window takes its table.
    std::unique_ptr<EarlyLoad> early
        = TVerbatrixForm::startLoad(paths, corpus.encoding, corpus.codePageName);
    QApplication app(argc, argv);
    QApplication::setFont(designFont());
    QuietDialogs dialogs;
    TVerbatrixForm form(dialogs);
    form.setEncoding(corpus.encoding);
    form.setCodePage(corpus.codePageName);
    FirstPaint firstPaint;
    form.TntDBGrid1->viewport()->installEventFilter(&firstPaint);
    // Then show, then load; the grid paints once the event loop runs, with the files loaded.
    form.show();
    firstPaint.sinceLoad.start();
    firstPaint.sinceStart = sinceStart;
    form.openFiles(paths, std::move(early));
    if (dialogs.errorCount > 0 || form.kbmMemTable1.rowCount() == 0) {
        std::fprintf(stderr, "window-first-paint: Load put no rows into the grid\n");
        return 1;
    }
    QTimer::singleShot(PaintTimeoutMs, &app, [] { QCoreApplication::exit(3); });
    const int status = app.exec();
    if (!firstPaint.painted) {
        std::fprintf(stderr, "window-first-paint: the grid was not painted\n");
        return status ? status : 1;
    }
    return status;
}
