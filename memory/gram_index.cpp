#include "gram_index.h"

#include "similarity.h"

#include <parallel_in_order.h>

#include <QString>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Marks padding a normal form at its ends, so that short texts have pairs too and a change
// of the first or last character costs pairs like one inside.
constexpr char16_t StartMark = 0x0002;
constexpr char16_t EndMark = 0x0003;

quint32 gram(char16_t first, char16_t second)
{
    return quint32(first) << 16 | second;
}

// Calls take(pair) for every pair of the padded normal form, repeats included.
template <typename Take>
void forEachGram(QStringView normal, const Take &take)
{
    char16_t previous = StartMark;
    for (const QChar c : normal) {
        take(gram(previous, c.unicode()));
        previous = c.unicode();
    }
    take(gram(previous, EndMark));
}

// Which worker builds the lists of a pair.
int shardOf(quint32 gram, int shards)
{
    return int((gram * 2654435761u) >> 16) % shards;
}

constexpr int NormalFormChunk = 4096;

} // namespace

std::vector<quint32> GramIndex::gramsOf(QStringView normal)
{
    std::vector<quint32> grams;
    grams.reserve(size_t(normal.size()) + 1);
    forEachGram(normal, [&](quint32 g) { grams.push_back(g); });
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

void GramIndex::clear()
{
    *this = GramIndex();
}

void GramIndex::build(const TextPool &texts)
{
    clear();
    const int count = texts.size();
    parallelInOrder(
        (count + NormalFormChunk - 1) / NormalFormChunk, OnePerThread,
        [&](qsizetype chunk) {
            std::vector<QString> normal;
            const int end = std::min(count, int(chunk + 1) * NormalFormChunk);
            for (int text = int(chunk) * NormalFormChunk; text < end; ++text)
                normal.push_back(similarity::normalForm(texts.text(text)));
            return normal;
        },
        [&](qsizetype, const std::vector<QString> &normal) {
            for (const QString &text : normal)
                m_normalForms.add(text);
        });
    m_normalForms.squeeze();

    int longest = 0;
    for (int text = 0; text < count; ++text)
        longest = std::max(longest, int(normalForm(text).size()));
    m_lengthStart.assign(size_t(longest) + 2, 0);
    for (int text = 0; text < count; ++text)
        ++m_lengthStart[size_t(normalForm(text).size()) + 1];
    for (size_t length = 1; length < m_lengthStart.size(); ++length)
        m_lengthStart[length] += m_lengthStart[length - 1];
    m_byLength.resize(size_t(count));
    std::vector<quint32> next(m_lengthStart.begin(), m_lengthStart.end() - 1);
    for (int text = 0; text < count; ++text)
        m_byLength[next[size_t(normalForm(text).size())]++] = quint32(text);

    buildPostings();
}

// Each worker takes the pairs of its shard from every text, as (pair, text) in one number,
// and sorts them; the shards' pairs differ, so their lists are joined as they come.
void GramIndex::buildPostings()
{
    const int shards = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int count = size();
    parallelInOrder(
        shards, OnePerThread,
        [&](qsizetype shard) {
            std::vector<quint64> pairs;
            for (int text = 0; text < count; ++text) {
                forEachGram(normalForm(text), [&](quint32 g) {
                    if (shardOf(g, shards) == int(shard))
                        pairs.push_back(quint64(g) << 32 | quint32(text));
                });
            }
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            return pairs;
        },
        [&](qsizetype, const std::vector<quint64> &pairs) {
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto g = quint32(pairs[i] >> 32);
                if (i == 0 || quint32(pairs[i - 1] >> 32) != g)
                    m_grams.push_back({ g, quint32(m_postings.size()), 0 });
                m_postings.push_back(quint32(pairs[i]));
                ++m_grams.back().count;
            }
        });
    std::sort(m_grams.begin(), m_grams.end(),
        [](const GramList &a, const GramList &b) { return a.gram < b.gram; });
    m_grams.shrink_to_fit();
    m_postings.shrink_to_fit();
}

std::pair<const quint32 *, const quint32 *> GramIndex::postings(quint32 g) const
{
    const auto list = std::lower_bound(m_grams.begin(), m_grams.end(), g,
        [](const GramList &entry, quint32 value) { return entry.gram < value; });
    if (list == m_grams.end() || list->gram != g)
        return { nullptr, nullptr };
    const quint32 *begin = m_postings.data() + list->start;
    return { begin, begin + list->count };
}

std::vector<int> GramIndex::candidates(QStringView normalQuery, int minScore) const
{
    std::vector<int> found;
    if (m_lengthStart.empty())
        return found;
    const int length = int(normalQuery.size());
    const std::vector<quint32> grams = gramsOf(normalQuery);
    const int gramCount = int(grams.size());
    const int longest = int(m_lengthStart.size()) - 2;

    // For each length in reach, the pairs a text of that length must share (INT_MAX: none
    // is in reach); lengths where the rule asks for none are taken whole.
    std::vector<int> needed(size_t(longest) + 1, INT_MAX);
    int fewestNeeded = INT_MAX;
    for (int other = 0; other <= longest; ++other) {
        const int distance = similarity::maxDistance(length, other, minScore);
        if (std::abs(length - other) > distance)
            continue;
        const int need = gramCount - 2 * distance;
        if (need <= 0) {
            found.insert(found.end(), m_byLength.begin() + m_lengthStart[size_t(other)],
                m_byLength.begin() + m_lengthStart[size_t(other) + 1]);
        } else {
            needed[size_t(other)] = need;
            fewestNeeded = std::min(fewestNeeded, need);
        }
    }
    if (fewestNeeded == INT_MAX) {
        std::sort(found.begin(), found.end());
        return found;
    }

    // A text sharing `need` of the pairs shares at least need - (gramCount - taken) of any
    // `taken` of them; the rarest lists are counted, enough of them that every text in reach
    // is in one.
    std::vector<std::pair<const quint32 *, const quint32 *>> lists;
    lists.reserve(grams.size());
    for (const quint32 g : grams)
        lists.push_back(postings(g));
    std::sort(lists.begin(), lists.end(), [](const auto &a, const auto &b) {
        return a.second - a.first < b.second - b.first;
    });
    const int taken = gramCount - fewestNeeded + 1;
    std::vector<quint32> counts(size_t(size()), 0);
    std::vector<int> touched;
    for (int list = 0; list < taken; ++list) {
        for (const quint32 *text = lists[size_t(list)].first; text != lists[size_t(list)].second;
             ++text) {
            if (counts[*text]++ == 0)
                touched.push_back(int(*text));
        }
    }
    const int untaken = gramCount - taken;
    for (const int text : touched) {
        const int need = needed[size_t(normalForm(text).size())];
        if (need != INT_MAX && int(counts[size_t(text)]) >= need - untaken)
            found.push_back(text);
    }
    std::sort(found.begin(), found.end());
    return found;
}

size_t GramIndex::bytes() const
{
    return m_normalForms.bytes() + m_grams.capacity() * sizeof(GramList)
        + m_postings.capacity() * sizeof(quint32) + m_lengthStart.capacity() * sizeof(quint32)
        + m_byLength.capacity() * sizeof(quint32);
}
