// bench_history: the history of a whole Load, on a repository that make-history wrote.
#include <benchmark_main.h>
#include <corpus.h>
#include <text_history.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Every file of the corpus, read from the working tree, with the walk's default depth.
void history(benchmark::State &state, const Corpus &corpus)
{
    const CodePage codePage(corpus.codePageName);
    HistoryRequest request;
    for (const LanguageFile &file : corpus.files())
        request.files.append(HistoryFile { file.path, std::nullopt });
    request.encoding = corpus.encoding;
    request.codePage = &codePage;
    int commits = 0;
    int outdated = 0;
    for (auto _ : state) {
        const TextHistory found = readTextHistory(request);
        commits = found.commitsRead();
        outdated = 0;
        for (const FileHistory &file : found.files)
            outdated += file.outdatedCount();
    }
    state.counters["commits"] = commits;
    state.counters["outdated"] = outdated;
}

void registerHistoryBenchmarks(const Corpus &corpus)
{
    benchmark::RegisterBenchmark(benchmarkName("History", corpus).c_str(), history, corpus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    // The history module is found from the program's folder, which the application knows.
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv, { registerHistoryBenchmarks });
}
