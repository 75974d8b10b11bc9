#include "text_search.h"

#include "translation_table.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

TextSearch::TextSearch(const QString &text, Qt::CaseSensitivity sensitivity)
    : m_matcher(text, sensitivity)
{ }

bool TextSearch::matches(QStringView cell) const
{
    return m_matcher.isFoundIn(cell);
}

bool TextSearch::matchesRow(const TranslationTable &table, int row) const
{
    const RowNames &names = table.row(row);
    if (matches(names.section) || matches(names.key))
        return true;
    for (int language = 0; language < table.languageCount(); ++language) {
        const std::optional<QStringView> text = table.valueView(row, language);
        if (text && matches(*text))
            return true;
    }
    return false;
}

bool TextSearch::narrows(const TextSearch &wider) const
{
    // Case folding is applied to a surrogate in the light of its neighbour, so a text that starts
    // or ends inside a pair is not always found where a text containing it is; such texts are
    // searched afresh.
    return caseSensitivity() == wider.caseSensitivity() && !m_matcher.hasSurrogates()
        && !wider.m_matcher.hasSurrogates() && text().contains(wider.text(), caseSensitivity());
}

bool RowMatches::isFor(const Result &result, const QString &text, Qt::CaseSensitivity sensitivity)
{
    return result.search.caseSensitivity() == sensitivity && result.search.text() == text;
}

bool RowMatches::holds(const QString &text, Qt::CaseSensitivity sensitivity, int rows) const
{
    return isValid() && rowCount() == rows && isFor(m_results.back(), text, sensitivity);
}

void RowMatches::search(
    const TranslationTable &table, const QString &text, Qt::CaseSensitivity sensitivity)
{
    if (holds(text, sensitivity, table.rowCount()))
        return;
    if (rowCount() != table.rowCount())
        clear();
    const auto earlier = std::find_if(m_results.begin(), m_results.end(),
        [&](const Result &result) { return isFor(result, text, sensitivity); });
    if (earlier != m_results.end()) {
        std::rotate(earlier, earlier + 1, m_results.end());
        return;
    }

    Result next { TextSearch(text, sensitivity), {} };
    // From the longest text this one contains (the fewest rows to look at), else from any text
    // that contains this one, else afresh.
    const Result *wider = nullptr;
    const Result *narrower = nullptr;
    for (const Result &result : m_results) {
        if (next.search.narrows(result.search)) {
            if (!wider || result.search.text().size() > wider->search.text().size())
                wider = &result;
        } else if (result.search.narrows(next.search)) {
            narrower = &result;
        }
    }
    bool lookAtMatched = false;
    if (wider) {
        next.matched = wider->matched;
        lookAtMatched = true; // only rows the shorter text found can match the longer
    } else if (narrower) {
        next.matched = narrower->matched; // rows the longer text found match the shorter too
    } else {
        next.matched.assign(size_t(table.rowCount()), 0);
    }
    searchRows(table, next, lookAtMatched);
    if (m_results.size() > size_t(KeptResults))
        m_results.erase(m_results.begin());
    m_results.push_back(std::move(next));
}

void RowMatches::searchRows(const TranslationTable &table, Result &result, bool lookAtMatched)
{
    // The rows are shared out in short runs: each thread takes the next run until none is left,
    // so a thread that a busy machine starts late takes fewer or none, and this one never waits
    // for a run that no thread has begun. A worker that starts after the search finds no run
    // left and touches neither the table nor the result.
    struct Runs
    {
        std::vector<int> rows;
        size_t count = 0;
        std::atomic<size_t> next { 0 };
        std::mutex mutex;
        std::condition_variable finishedOne;
        size_t finished = 0;
    };
    const auto runs = std::make_shared<Runs>();
    std::vector<char> &matched = result.matched;
    for (int row = 0; row < int(matched.size()); ++row) {
        if (bool(matched[size_t(row)]) == lookAtMatched) {
            runs->rows.push_back(row);
            matched[size_t(row)] = 0;
        }
    }
    runs->count = (runs->rows.size() + RowsPerRun - 1) / RowsPerRun;
    if (runs->count == 0)
        return;
    const auto takeRuns = [runs, &table, &result] {
        std::vector<int> part;
        part.reserve(RowsPerRun);
        for (size_t run; (run = runs->next.fetch_add(1)) < runs->count;) {
            const auto from = runs->rows.begin() + std::ptrdiff_t(run * RowsPerRun);
            const size_t size = std::min(RowsPerRun, size_t(runs->rows.end() - from));
            part.assign(from, from + std::ptrdiff_t(size));
            markMatches(table, result, part);
            const std::lock_guard<std::mutex> lock(runs->mutex);
            ++runs->finished;
            runs->finishedOne.notify_one();
        }
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const size_t threads
        = std::min({ runs->count, size_t(std::max(1, pool->maxThreadCount())), MaxThreads });
    for (size_t worker = 1; worker < threads; ++worker)
        pool->start(takeRuns);
    takeRuns();
    std::unique_lock<std::mutex> lock(runs->mutex);
    runs->finishedOne.wait(lock, [&runs] { return runs->finished == runs->count; });
}

void RowMatches::markMatches(const TranslationTable &table, Result &result, std::vector<int> &rows)
{
    // Column by column rather than row by row: each column's texts lie in one buffer, read from
    // one end to the other. Rows found leave the list of rows still to look at.
    std::vector<char> &matched = result.matched;
    const auto lookAt = [&](auto &&rowMatches) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                       [&](int row) {
                           const bool found = rowMatches(row);
                           matched[size_t(row)] = found;
                           return found;
                       }),
            rows.end());
    };
    const TextSearch &search = result.search;
    lookAt([&](int row) {
        const RowNames &names = table.row(row);
        return search.matches(names.section) || search.matches(names.key);
    });
    for (int language = 0; language < table.languageCount() && !rows.empty(); ++language) {
        lookAt([&](int row) {
            const std::optional<QStringView> text = table.valueView(row, language);
            return text && search.matches(*text);
        });
    }
}

void RowMatches::rowsChanged(const TranslationTable &table, int first, int last)
{
    for (Result &result : m_results) {
        for (int row = first; row <= last && row < int(result.matched.size()); ++row)
            result.matched[size_t(row)] = result.search.matchesRow(table, row);
    }
}

void RowMatches::rowsInserted(const TranslationTable &table, int first, int last)
{
    for (Result &result : m_results)
        result.matched.insert(result.matched.begin() + first, size_t(last - first + 1), 0);
    rowsChanged(table, first, last);
}

void RowMatches::rowsRemoved(int first, int last)
{
    for (Result &result : m_results)
        result.matched.erase(result.matched.begin() + first, result.matched.begin() + last + 1);
}
