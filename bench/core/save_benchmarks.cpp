#include "core_benchmarks.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <file_layout.h>
#include <save.h>
#include <translation_table.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// The corpus files copied into the folder, as Load read them.
void copyCorpus(const Corpus &corpus, const QString &folder)
{
    for (const LanguageFile &file : corpus.files()) {
        const QString copy = QDir(folder).filePath(QFileInfo(file.path).fileName());
        QFile::remove(copy);
        QFile::copy(file.path, copy);
    }
}

// Save of the loaded corpus with one edited cell, each run on fresh copies of the corpus files
// (copied untimed), so that the table's record of what Load read matches the files. The sorted
// Save gets a table that is already in order (Save sorts it again, which finds it sorted; the
// sort of a freshly loaded table is measured by Sort) and rewrites every file; the keep-layout
// Save writes the one file that changed.
void save(benchmark::State &state, const Corpus &corpus, SaveLayout layout)
{
    const CodePage codePage(corpus.codePageName);
    const QCollator collator;
    QTemporaryDir folder;
    const TranslationTable &loaded = loadedCorpus(corpus);
    TranslationTable table = loaded;
    // Save records what it wrote; each run starts from what Load read.
    const auto asLoaded = [&] {
        for (int language = 0; language < table.languageCount(); ++language) {
            table.setLanguageFile(language, QDir(folder.path()).filePath(corpus.fileNames[language]));
            table.setLanguageFileStamp(language, loaded.languageFileStamp(language).value_or(QByteArray()));
            table.setLanguageFileForm(language, loaded.languageFileForm(language));
        }
    };
    table.setValue(0, table.languageCount() - 1, QStringLiteral("edited"));
    if (layout == SaveLayout::Sorted)
        table.sort(collator);
    SaveOptions options;
    options.encoding = corpus.encoding;
    options.codePage = &codePage;
    options.layout = layout;
    options.confirmLoss = [](const QString &) { return true; };
    qsizetype written = 0;
    // The processor time of all threads (the machine is shared: it moves less than the time).
    std::clock_t processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyCorpus(corpus, folder.path());
        asLoaded();
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        const SaveResult result = saveLanguageFiles(table, options, collator);
        processor += std::clock() - start;
        written = result.written.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["files_written"] = double(written);
    state.counters["processor_ms"] = benchmark::Counter(1000.0 * double(processor) / CLOCKS_PER_SEC,
                                                        benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
}

// What the keep-layout Save does for the one file whose column changed: the file's layout read
// from its bytes, told every value of the column (one of them edited) and written back.
void rebuildKeepingLayout(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    const TranslationTable &table = loadedCorpus(corpus);
    const int language = table.languageCount() - 1;
    QFile file(table.languageFile(language));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the corpus");
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString edited = QStringLiteral("edited");
    qsizetype size = 0;
    for (auto _ : state) {
        const FileLayout layout = FileLayout::parse(bytes, corpus.encoding, codePage);
        LayoutEdit edit(layout);
        for (int row = 0; row < table.rowCount(); ++row) {
            if (const std::optional<QStringView> value = table.valueView(row, language))
                edit.setValue(table.row(row).section, table.row(row).key, row == 0 ? QStringView(edited) : *value);
        }
        size = edit.bytes(corpus.encoding, codePage, layout.usesFourByteUtf8()).size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

void registerSaveBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("Save", corpus).c_str(), save, corpus, SaveLayout::Sorted)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("SaveKeepingLayout", corpus).c_str(), save, corpus,
                                 SaveLayout::KeepLayout)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("RebuildKeepingLayout", corpus).c_str(),
                                 rebuildKeepingLayout, corpus)
            ->Unit(benchmark::kMillisecond);
}
