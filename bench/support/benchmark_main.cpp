#include "benchmark_main.h"

#include <verbatrix_error.h>

#include <benchmark/benchmark.h>

#include <cstdio>

std::string benchmarkName(const char *what, const Corpus &corpus)
{
    return std::string(what) + '/' + corpus.label().toStdString();
}

int runBenchmarks(int argc, char **argv, std::initializer_list<CorpusRegistrar> registrars)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s [--benchmark_... flags] CORPUS_DIR...\n"
                             "Make a corpus with bench/make-corpus.\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i) {
            const Corpus corpus = readCorpus(QString::fromLocal8Bit(argv[i]));
            for (const CorpusRegistrar registrar : registrars)
                registrar(corpus);
        }
        // What a benchmark fails with (a repository that cannot be read, a file that is gone)
        // ends the program with its message, not with std::terminate.
        benchmark::RunSpecifiedBenchmarks();
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
