#pragma once

#include "text_pool.h"

#include <QStringView>

#include <vector>

// The normal forms (similarity.h) of a list of texts and an index of their character pairs,
// which names for a query the texts that can reach a score: every other text is certain to
// miss it. Two texts within edit distance k share all but at most 2k of the query's distinct
// pairs (each edit touches two pairs, the ends padded with marks), so a text needs that many
// pairs in common; lengths too far apart rule a text out at once. Where the rule asks for no
// pair at all (short texts, low scores) every text of the lengths in reach is named.
class GramIndex
{
public:
    // Normal forms of every text, then the pair lists, on worker threads.
    void build(const TextPool &texts);
    void clear();

    int size() const { return m_normalForms.size(); }
    QStringView normalForm(int text) const { return m_normalForms.text(text); }

    // The texts whose normal form can be within the score of this normal form, ascending.
    std::vector<int> candidates(QStringView normalQuery, int minScore) const;

    size_t bytes() const;

private:
    struct GramList
    {
        quint32 gram;
        quint32 start; // into the shard's postings
        quint32 count;
    };
    // The lists of the pairs whose hash falls to it, each built by a worker of its own.
    struct Shard
    {
        std::vector<GramList> grams; // ascending by pair
        std::vector<quint32> postings;
    };

    // The distinct pairs of a normal form, ascending.
    static std::vector<quint32> gramsOf(QStringView normal);
    // The texts holding the pair, ascending; empty when none does.
    std::pair<const quint32 *, const quint32 *> postings(quint32 gram) const;
    void buildPostings();

    TextPool m_normalForms { false };
    int m_shardBits = 0;
    std::vector<Shard> m_shards; // 2 ^ m_shardBits of them
    // The texts by length of their normal form: m_byLength[m_lengthStart[n] .. [n + 1]).
    std::vector<quint32> m_lengthStart;
    std::vector<quint32> m_byLength;
};
