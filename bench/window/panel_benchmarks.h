#pragma once

struct Corpus;

// The row panel in the real window at 1280 x 800 with the corpus loaded: moving the cursor
// until the panel has painted the new row, and typing a character into the grid's editor and
// into the panel's, each time until it is painted (mean, 95th percentile and worst).
void registerPanelBenchmarks(const Corpus &corpus);
// Closes the window; call it before the QApplication goes.
void closePanelWindow();
