#include "core_benchmarks.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <text_search.h>
#include <translation_table.h>

#include <QCollator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Sorts the rows of a freshly loaded table (in file order), as the first Save does.
void sortTable(benchmark::State &state, const Corpus &corpus)
{
    const QCollator collator;
    const TranslationTable &loaded = loadedCorpus(corpus);
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<TranslationTable>(loaded);
        // The copy shares its rows with the loaded table until they are changed; change them
        // now, so that the copying is not timed.
        table->setKey(0, table->row(0).key);
        state.ResumeTiming();
        table->sort(collator);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * loaded.rowCount());
}

// Finds every row by its section and key, in a shuffled order, and as many names that are not
// in the table.
void findRows(benchmark::State &state, const Corpus &corpus)
{
    const TranslationTable &table = loadedCorpus(corpus);
    std::vector<std::pair<QString, QString>> names;
    for (int row = 0; row < table.rowCount(); ++row) {
        names.emplace_back(table.row(row).section, table.row(row).key);
        names.emplace_back(table.row(row).section, table.row(row).key + u'_');
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(1));
    table.find(QString(), QString()); // builds the index, if a change dropped it
    for (auto _ : state) {
        int found = 0;
        for (const auto &[section, key] : names)
            found += table.find(section, key) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * qint64(names.size()));
}

// The find bar's search as a text is typed: the first 16 characters of the key of the middle row,
// one after the other, case ignored, each narrowing from the result of the one before (the
// rows only, without the window's filter and paint).
void searchAsTyped(benchmark::State &state, const Corpus &corpus)
{
    const TranslationTable &table = loadedCorpus(corpus);
    const QString typed = table.row(table.rowCount() / 2).key.left(16);
    for (auto _ : state) {
        RowMatches matches;
        for (int size = 1; size <= typed.size(); ++size)
            matches.search(table, typed.left(size), Qt::CaseInsensitive);
        benchmark::DoNotOptimize(matches.matches(0));
    }
    state.SetLabel(("\"" + typed + "\"").toStdString());
}

} // namespace

void registerTableBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("Sort", corpus).c_str(), sortTable, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("Find", corpus).c_str(), findRows, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("SearchAsTyped", corpus).c_str(), searchAsTyped, corpus)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
}
