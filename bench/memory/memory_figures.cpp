// memory-figures CORPUS_DIR [--queries N] [--scanned N]: the translation memory over a corpus of
// make-corpus, in two forms:
// - "reference": the reference's texts as sources and every other file's as targets, as
//   suggest and the window build it (one source text for up to 39 segments);
// - "every file": each file's texts as sources and the next file's as targets, so that nearly
//   every one of the million segments has a source of its own.
// For each it prints the time to add the segments and to build the index (on all cores), the
// bytes held against the segments' characters, and the time of fuzzy queries (score 70, 5
// suggestions) through the index and, for fewer of them, by scoring every source.

#include <corpus.h>

#include <memory_files.h>
#include <translation_memory.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int MinScore = 70;
constexpr int Limit = 5;

struct Query
{
    QString text;
    QString language;
};

struct Percentiles
{
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Percentiles percentiles(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return {};
    const auto at = [&](double share) { return times[size_t(share * double(times.size() - 1))]; };
    return { at(0.5), at(0.95), times.back() };
}

// Changes 1 to 3 characters of the text: the typical near match of a reworded label.
QString changed(QString text, QRandomGenerator &random)
{
    const int changes = 1 + int(random.bounded(3));
    for (int i = 0; i < changes && !text.isEmpty(); ++i) {
        const int at = int(random.bounded(int(text.size())));
        switch (random.bounded(3)) {
        case 0:
            text[at] = QChar(u'a' + char16_t(random.bounded(26)));
            break;
        case 1:
            text.remove(at, 1);
            break;
        default:
            text.insert(at, QChar(u'e'));
            break;
        }
    }
    return text;
}

// Half the queries are texts of the sources changed a little, half texts of the corpus that
// are no source (the last file's, in the reference form its own language is asked for).
std::vector<Query> makeQueries(const TranslationTable &table, int sourceLanguage,
    int otherLanguage, const QString &language, int count)
{
    QRandomGenerator random(7);
    std::vector<Query> queries;
    while (int(queries.size()) < count) {
        const int row = int(random.bounded(table.rowCount()));
        const bool near = queries.size() % 2 == 0;
        const std::optional<QStringView> text
            = table.valueView(row, near ? sourceLanguage : otherLanguage);
        if (!text || text->isEmpty())
            continue;
        queries.push_back({ near ? changed(text->toString(), random) : text->toString(), language });
    }
    return queries;
}

QStringList describe(const QList<Suggestion> &suggestions)
{
    QStringList texts;
    for (const Suggestion &suggestion : suggestions)
        texts << QString::number(suggestion.score) + u' ' + suggestion.target;
    return texts;
}

void measure(const char *name, const TranslationTable &table,
    const std::function<void(TranslationMemory &)> &fill, const std::vector<Query> &queries,
    int scanned)
{
    TranslationMemory memory;
    QElapsedTimer timer;
    timer.start();
    fill(memory);
    const double addMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    memory.buildIndex();
    const double indexMs = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> indexed;
    int found = 0;
    for (const Query &query : queries) {
        timer.restart();
        found += !memory.suggestions(query.text, query.language, MinScore, Limit).isEmpty();
        indexed.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> byScan;
    int disagreeing = 0;
    for (int i = 0; i < scanned && i < int(queries.size()); ++i) {
        timer.restart();
        const QList<Suggestion> all
            = memory.suggestionsByScan(queries[size_t(i)].text, queries[size_t(i)].language, MinScore, Limit);
        byScan.push_back(double(timer.nsecsElapsed()) / 1e6);
        disagreeing += describe(all)
            != describe(memory.suggestions(queries[size_t(i)].text, queries[size_t(i)].language, MinScore, Limit));
    }
    const Percentiles fast = percentiles(indexed);
    const Percentiles slow = percentiles(byScan);
    const double textBytes = double(memory.segmentCharacters()) * 2;
    std::printf("%s: %d segments, %d sources, %d rows\n", name, memory.segmentCount(),
        memory.sourceCount(), table.rowCount());
    std::printf("  adding the segments    %9.1f ms\n", addMs);
    std::printf("  building the index     %9.1f ms  (%d threads)\n", indexMs,
        QThreadPool::globalInstance()->maxThreadCount());
    std::printf("  bytes held             %9.1f MiB, %.2f times the segments' text (%.1f MiB)\n",
        double(memory.bytes()) / 1048576.0, double(memory.bytes()) / textBytes,
        textBytes / 1048576.0);
    std::printf("  query through index    median %.3f ms, p95 %.3f ms, max %.3f ms (%zu queries, "
                "%d with suggestions)\n",
        fast.median, fast.p95, fast.max, indexed.size(), found);
    std::printf("  query by scan          median %.3f ms, p95 %.3f ms, max %.3f ms (%zu queries, "
                "%d disagreeing)\n",
        slow.median, slow.p95, slow.max, byScan.size(), disagreeing);
    std::printf("  p95 scan / index       %9.1f\n", fast.p95 > 0 ? slow.p95 / fast.p95 : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: memory-figures CORPUS_DIR [--queries N] [--scanned N]\n");
        return 2;
    }
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int queryCount = option("--queries", 2000);
    const int scanned = option("--scanned", 100);
    try {
        const Corpus corpus = readCorpus(args[1]);
        const CodePage codePage(corpus.codePageName);
        TranslationTable table;
        loadCorpus(corpus, codePage, table);
        const int languages = table.languageCount();
        const QString german = languageOfFile(corpus.fileNames.value(1));

        measure("reference", table, [&](TranslationMemory &memory) { addTable(memory, table, 0); },
            makeQueries(table, 0, languages - 1, german, queryCount), scanned);

        QStringList codes;
        for (const QString &name : corpus.fileNames)
            codes << languageOfFile(name);
        measure("every file", table,
            [&](TranslationMemory &memory) {
                for (int language = 0; language < languages; ++language) {
                    const int target = (language + 1) % languages;
                    for (int row = 0; row < table.rowCount(); ++row) {
                        const std::optional<QStringView> source = table.valueView(row, language);
                        const std::optional<QStringView> text = table.valueView(row, target);
                        if (source && text)
                            memory.add(*source, *text, codes[target], corpus.fileNames[target]);
                    }
                }
            },
            makeQueries(table, 2, 0, codes[3], queryCount), scanned);
    } catch (const Error &error) {
        std::fprintf(stderr, "memory-figures: %s\n", error.what());
        return 1;
    }
    return 0;
}
