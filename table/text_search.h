#pragma once

#include "text_matcher.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class TranslationTable;

// A text searched for in the rows of a table: a row matches when its section, its key or any of
// its language cells contains the text. Cells are searched where the table keeps them, without
// a copy of any.
class TextSearch
{
public:
    TextSearch(const QString &text, Qt::CaseSensitivity sensitivity);

    const QString &text() const { return m_matcher.text(); }
    Qt::CaseSensitivity caseSensitivity() const { return m_matcher.caseSensitivity(); }

    bool matches(QStringView cell) const;
    bool matchesRow(const TranslationTable &table, int row) const;

    // Every row that matches this search also matches `wider` (a text this one contains, with the
    // same case sensitivity), so a longer text needs to look only at the rows a shorter one found.
    bool narrows(const TextSearch &wider) const;

private:
    TextMatcher m_matcher;
};

// Which rows of a table match the find text, kept from one text to the next: a text that grows
// looks only at the rows a shorter one found, one that shrinks only at the rows a longer one did
// not, and a text searched for a little while ago (typed, then deleted again) is not searched
// again. The caller reports every change of the table's rows, or clear()s the results.
class RowMatches
{
public:
    // How many earlier results are kept besides the latest.
    static constexpr int KeptResults = 24;

    bool isValid() const { return !m_results.empty(); }
    // The latest search's result.
    bool matches(int row) const { return m_results.back().matched[size_t(row)] != 0; }
    int rowCount() const { return isValid() ? int(m_results.back().matched.size()) : 0; }
    // Whether the latest result is that of this text for a table of this many rows.
    bool holds(const QString &text, Qt::CaseSensitivity sensitivity, int rows) const;

    // Matches the table's rows against `text`.
    void search(const TranslationTable &table, const QString &text, Qt::CaseSensitivity sensitivity);
    void clear() { m_results.clear(); }

    // The table's rows first..last changed their texts.
    void rowsChanged(const TranslationTable &table, int first, int last);
    // Rows first..last were inserted into the table, or removed from it.
    void rowsInserted(const TranslationTable &table, int first, int last);
    void rowsRemoved(int first, int last);

private:
    struct Result
    {
        TextSearch search;
        std::vector<char> matched; // by row: 1 when the row matches
    };

    // Rows a thread takes on at a time, and threads at the most, for one search.
    static constexpr size_t RowsPerRun = 256;
    static constexpr size_t MaxThreads = 16;

    // Looks again at the rows whose mark is `lookAtMatched`.
    static void searchRows(const TranslationTable &table, Result &result, bool lookAtMatched);
    // Marks which of these rows match; `rows` is used up.
    static void markMatches(const TranslationTable &table, Result &result, std::vector<int> &rows);
    static bool isFor(const Result &result, const QString &text, Qt::CaseSensitivity sensitivity);

    std::vector<Result> m_results; // the latest last
};
