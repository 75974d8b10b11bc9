#include "core_benchmarks.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <save.h>
#include <translation_table.h>

#include <QCollator>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Saves a table that is already in order (Save sorts it again, which finds it sorted); the sort
// of a freshly loaded table is measured by Sort. The files go to a temporary folder.
void save(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    const QCollator collator;
    QTemporaryDir folder;
    TranslationTable table = loadedCorpus(corpus);
    for (int language = 0; language < table.languageCount(); ++language)
        table.setLanguageFile(language, QDir(folder.path()).filePath(corpus.fileNames[language]));
    table.sort(collator);
    SaveOptions options;
    options.encoding = corpus.encoding;
    options.codePage = &codePage;
    for (auto _ : state) {
        const SaveResult result = saveLanguageFiles(table, options, collator);
        benchmark::DoNotOptimize(result.written.size());
    }
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
}

} // namespace

void registerSaveBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("Save", corpus).c_str(), save, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
}
