#pragma once

struct Corpus;

// The grid model's data() for one screen of cells, and painting one screen of the grid with
// and without the highlighting delegate, in the real window with the corpus loaded.
void registerWindowBenchmarks(const Corpus &corpus);
// Closes the window the benchmarks loaded; call it before the QApplication goes.
void closeLoadedWindow();
