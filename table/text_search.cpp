#include "text_search.h"

#include "translation_table.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <system_error>

namespace {

// Case folding is applied to a surrogate in the light of its neighbour, so a text that starts or
// ends inside a pair is not always found where a text containing it is; such texts are searched
// afresh.
bool hasSurrogates(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

TextSearch::TextSearch(const QString &text, Qt::CaseSensitivity sensitivity)
    : m_text(text)
    , m_matcher(text, sensitivity)
    , m_hasSurrogates(hasSurrogates(text))
{ }

bool TextSearch::matches(QStringView cell) const
{
    if (m_hasSurrogates) // the matcher folds the case of half a pair differently
        return cell.contains(m_text, caseSensitivity());
    return m_text.isEmpty() || m_matcher.indexIn(cell) >= 0;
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
    return caseSensitivity() == wider.caseSensitivity() && !m_hasSurrogates
        && !wider.m_hasSurrogates && text().contains(wider.text(), caseSensitivity());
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
    std::vector<char> &matched = result.matched;
    std::vector<int> rows;
    for (int row = 0; row < int(matched.size()); ++row) {
        if (bool(matched[size_t(row)]) == lookAtMatched) {
            rows.push_back(row);
            matched[size_t(row)] = 0;
        }
    }
    // A few threads share the rows when there are many: each marks rows of its own.
    const size_t cores = size_t(std::max(1, QThread::idealThreadCount()));
    const size_t threads =
        std::clamp<size_t>(rows.size() / RowsPerThread, 1, std::min(MaxThreads, cores));
    const size_t share = (rows.size() + threads - 1) / threads;
    std::vector<std::future<void>> others; // their destructors wait, also on the way out of a throw
    for (size_t thread = 1; thread < threads; ++thread) {
        std::vector<int> part(rows.begin() + std::min(rows.size(), thread * share),
            rows.begin() + std::min(rows.size(), (thread + 1) * share));
        try {
            others.push_back(std::async(std::launch::async,
                [&table, &result, part]() mutable { markMatches(table, result, part); }));
        } catch (const std::system_error &) {
            markMatches(table, result, part); // no thread to be had: this one does the part
        }
    }
    rows.resize(std::min(rows.size(), share));
    markMatches(table, result, rows);
    for (std::future<void> &other : others)
        other.get();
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
