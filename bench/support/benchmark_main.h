#pragma once

#include "corpus.h"

#include <initializer_list>

// Registers one program's benchmarks for one corpus.
using CorpusRegistrar = void (*)(const Corpus &corpus);

// The main of a benchmark program: PROGRAM [--benchmark_... flags] CORPUS_DIR...
// Google Benchmark takes its flags; every other argument names a corpus, and each registrar
// is called once per corpus, so one run covers several sizes (the growth figures).
int runBenchmarks(int argc, char **argv, std::initializer_list<CorpusRegistrar> registrars);

// "Load/40x25000": the benchmark's name for a corpus.
std::string benchmarkName(const char *what, const Corpus &corpus);
