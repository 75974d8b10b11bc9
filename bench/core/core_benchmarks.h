#pragma once

struct Corpus;

// Reading the files alone, Load, and writing the table as export does.
void registerLoadBenchmarks(const Corpus &corpus);
// Save of a loaded table.
void registerSaveBenchmarks(const Corpus &corpus);
// Sort and find on a loaded table.
void registerTableBenchmarks(const Corpus &corpus);
