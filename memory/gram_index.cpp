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

// Which shard holds the list of a pair: the top bits of a multiplicative hash.
int shardOf(quint32 gram, int shardBits)
{
    return shardBits == 0 ? 0 : int((gram * 2654435761u) >> (32 - shardBits));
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

// Each worker takes the pairs of its shard from every text, as (pair, text) in one number, and
// sorts them into the shard's lists.
void GramIndex::buildPostings()
{
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    m_shardBits = 0;
    while ((1 << m_shardBits) < threads)
        ++m_shardBits;
    const int count = size();
    parallelInOrder(
        qsizetype(1) << m_shardBits, OnePerThread,
        [&](qsizetype shardIndex) {
            std::vector<quint64> pairs;
            for (int text = 0; text < count; ++text) {
                forEachGram(normalForm(text), [&](quint32 g) {
                    if (shardOf(g, m_shardBits) == int(shardIndex))
                        pairs.push_back(quint64(g) << 32 | quint32(text));
                });
            }
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            Shard shard;
            shard.postings.reserve(pairs.size());
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto g = quint32(pairs[i] >> 32);
                if (i == 0 || quint32(pairs[i - 1] >> 32) != g)
                    shard.grams.push_back({ g, quint32(shard.postings.size()), 0 });
                shard.postings.push_back(quint32(pairs[i]));
                ++shard.grams.back().count;
            }
            shard.grams.shrink_to_fit();
            return shard;
        },
        [&](qsizetype, Shard shard) { m_shards.push_back(std::move(shard)); });
}

std::pair<const quint32 *, const quint32 *> GramIndex::postings(quint32 g) const
{
    if (m_shards.empty())
        return { nullptr, nullptr };
    const Shard &shard = m_shards[size_t(shardOf(g, m_shardBits))];
    const auto list = std::lower_bound(shard.grams.begin(), shard.grams.end(), g,
        [](const GramList &entry, quint32 value) { return entry.gram < value; });
    if (list == shard.grams.end() || list->gram != g)
        return { nullptr, nullptr };
    const quint32 *begin = shard.postings.data() + list->start;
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
    // The texts that can still reach their count are looked up in the other lists, which is
    // cheaper than the edit distance of long texts.
    for (const int text : touched) {
        const int need = needed[size_t(normalForm(text).size())];
        int shared = int(counts[size_t(text)]);
        for (int list = taken; list < gramCount && shared < need; ++list) {
            if (shared + (gramCount - list) < need)
                break;
            shared += std::binary_search(lists[size_t(list)].first, lists[size_t(list)].second, quint32(text));
        }
        if (need != INT_MAX && shared >= need)
            found.push_back(text);
    }
    std::sort(found.begin(), found.end());
    return found;
}

size_t GramIndex::bytes() const
{
    size_t shards = m_shards.capacity() * sizeof(Shard);
    for (const Shard &shard : m_shards)
        shards += shard.grams.capacity() * sizeof(GramList) + shard.postings.capacity() * sizeof(quint32);
    return m_normalForms.bytes() + shards + m_lengthStart.capacity() * sizeof(quint32)
        + m_byLength.capacity() * sizeof(quint32);
}
