#pragma once

#include <QList>
#include <QtGlobal>

#include <mutex>
#include <vector>

// The order in which threads take misspelt words to search their suggestions, so that they
// finish together rather than one of them alone with a long search: the words of the
// dictionary whose searches take longest on average first, as measured while they run (until
// a dictionary has a search measured, it takes turns with the others not measured yet), and of
// each dictionary the longest words first, since a search tries some candidates per letter.
// Thread-safe.
class SearchOrder
{
public:
    // Word i belongs to dictionary dictionaryOf[i] (0, 1, ...) and is lengthOf[i] long.
    SearchOrder(const QList<int> &dictionaryOf, const QList<qsizetype> &lengthOf);

    // The next word to search, -1 once every word has been handed out.
    qsizetype next();
    // Word `word` (handed out by next()) took `nanoseconds` to search.
    void searched(qsizetype word, qint64 nanoseconds);

private:
    struct Dictionary
    {
        QList<qsizetype> words; // longest first
        qsizetype handedOut = 0;
        qsizetype measured = 0;
        qint64 nanoseconds = 0;
    };

    std::mutex m_mutex;
    std::vector<Dictionary> m_dictionaries;
    QList<int> m_dictionaryOf;
};
