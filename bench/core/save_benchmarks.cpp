#include "core_benchmarks.h"

#include <benchmark_main.h>
#include <corpus.h>
#include <save.h>
#include <translation_table.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        state.PauseTiming();
        copyCorpus(corpus, folder.path());
        asLoaded();
        state.ResumeTiming();
        const SaveResult result = saveLanguageFiles(table, options, collator);
        written = result.written.size();
        benchmark::DoNotOptimize(written);
    }
    state.counters["files_written"] = double(written);
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
}

} // namespace

void registerSaveBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("Save", corpus).c_str(), save, corpus, SaveLayout::Sorted)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(benchmarkName("SaveKeepingLayout", corpus).c_str(), save, corpus,
                                 SaveLayout::KeepLayout)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
}
