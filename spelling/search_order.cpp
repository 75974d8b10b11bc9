/*
 * Hands out word numbers for searching, choosing the dictionary anew on each call. The times
 * reported through searched() feed the choice that next() makes, and both take the same lock
 * because they share the counters. next() returns -1 once all words are handed out.
 */
#include "search_order.h"

#include <algorithm>

SearchOrder::SearchOrder(const QList<int> &dictionaryOf, const QList<qsizetype> &lengthOf)
    : m_dictionaryOf(dictionaryOf)
{
    for (qsizetype word = 0; word < dictionaryOf.size(); ++word) {
        const size_t dictionary = size_t(dictionaryOf[word]);
        // Dictionary numbers without words get empty entries, which next() passes over.
        if (m_dictionaries.size() <= dictionary)
            m_dictionaries.resize(dictionary + 1);
        m_dictionaries[dictionary].words << word;
    }
    for (Dictionary &dictionary : m_dictionaries) {
        // Longer words go first; equal lengths keep their given order.
        std::stable_sort(dictionary.words.begin(), dictionary.words.end(),
            [&](qsizetype a, qsizetype b) { return lengthOf[a] > lengthOf[b]; });
    }
}

qsizetype SearchOrder::next()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Dictionary *chosen = nullptr;
    // Dictionaries not measured yet come first, the one with the fewest words handed out
    // before the others; then the one with the longest searches on average (the means
    // compared multiplied out).
    const auto comesBefore = [](const Dictionary &a, const Dictionary &b) {
        if (a.measured == 0 || b.measured == 0) {
            if (a.measured != b.measured)
                return a.measured == 0;
            return a.handedOut < b.handedOut;
        }
        // Avoids dividing: 300 ns over 2 searches against 100 ns over 1 compares 300 * 1 with 100
        // * 2, so the first, with its mean of 150, goes ahead.
        return a.nanoseconds * b.measured > b.nanoseconds * a.measured;
    };
    for (Dictionary &dictionary : m_dictionaries) {
        if (dictionary.handedOut < dictionary.words.size()
            && (!chosen || comesBefore(dictionary, *chosen)))
            chosen = &dictionary;
    }
    if (!chosen)
        return -1;
    return chosen->words[chosen->handedOut++];
}

void SearchOrder::searched(qsizetype word, qint64 nanoseconds)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Dictionary &dictionary = m_dictionaries[size_t(m_dictionaryOf[word])];
    ++dictionary.measured;
    dictionary.nanoseconds += nanoseconds;
}
