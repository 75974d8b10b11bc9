#include "core_benchmarks.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <file_store.h>
#include <load.h>
#include <table_json.h>
#include <translation_table.h>

#include <benchmark/benchmark.h>

namespace {

void readFiles(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    const QList<LanguageFile> files = corpus.files();
    for (auto _ : state) {
        for (const LanguageFile &file : files) {
            const FileStore store = FileStore::read(file.path, corpus.encoding, codePage);
            benchmark::DoNotOptimize(store.sections().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
}

// Each Load replaces the rows of the one before, as pressing Load again does.
void load(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    TranslationTable table;
    for (auto _ : state) {
        loadCorpus(corpus, codePage, table);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
    state.counters["rows"] = table.rowCount();
}

// Writes the table as JSON over and over, the bytes counted and dropped.
void writeJson(benchmark::State &state, const Corpus &corpus, const TranslationTable &table)
{
    qint64 written = 0;
    for (auto _ : state) {
        written = 0;
        writeTableJson(table, corpus.fileNames,
                       [&written](const QByteArray &piece) { written += piece.size(); });
    }
    state.SetBytesProcessed(state.iterations() * written);
}

void exportJson(benchmark::State &state, const Corpus &corpus)
{
    writeJson(state, corpus, loadedCorpus(corpus));
}

// As export loads it: where the files are UTF-8, the columns keep their texts as UTF-8 and the
// writer copies them as they are.
void exportJsonAsRead(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    TranslationTable table;
    loadLanguageFiles(table, corpus.files(), corpus.encoding, codePage, LoadPurpose::ReadingAsUtf8);
    writeJson(state, corpus, table);
}

} // namespace

void registerLoadBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("ReadFiles", corpus).c_str(), readFiles, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("Load", corpus).c_str(), load, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("ExportJson", corpus).c_str(), exportJson, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("ExportJsonAsRead", corpus).c_str(), exportJsonAsRead, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
}
