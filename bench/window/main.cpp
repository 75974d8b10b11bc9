/*
 * Runs the window and panel benchmarks offscreen, then closes both windows, kept in static
 * pointers, before the QApplication goes.
 */
#include "panel_benchmarks.h"
#include "window_benchmarks.h"

#include <benchmark_main.h>
#include <design_font.h>

#include <QApplication>

int main(int argc, char **argv)
{
    // Read when the QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(designFont());
    const int status = runBenchmarks(argc, argv, { registerWindowBenchmarks, registerPanelBenchmarks });
    closeLoadedWindow();
    closePanelWindow();
    return status;
}
