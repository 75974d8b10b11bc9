#include "text_matcher.h"

#include <QtAlgorithms>

#include <algorithm>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VERBATRIX_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// The case folding Qt compares by when case does not matter (a character outside the BMP never
// equals one inside it, folded or not).
char16_t folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Every character of the BMP whose folding is another character, by the character it folds to.
const std::vector<std::pair<char16_t, char16_t>> &foldings()
{
    static const std::vector<std::pair<char16_t, char16_t>> table = [] {
        std::vector<std::pair<char16_t, char16_t>> pairs;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const auto unit = char16_t(c);
            if (!QChar::isSurrogate(c) && folded(unit) != unit)
                pairs.emplace_back(folded(unit), unit);
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    return table;
}

// The characters that fold to `first`.
std::vector<char16_t> foldingTo(char16_t first)
{
    std::vector<char16_t> units;
    if (folded(first) == first)
        units.push_back(first);
    const auto &table = foldings();
    const auto from
        = std::lower_bound(table.begin(), table.end(), std::make_pair(first, char16_t(0)));
    for (auto at = from; at != table.end() && at->first == first; ++at)
        units.push_back(at->second);
    return units;
}

bool holdsSurrogates(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

TextMatcher::TextMatcher(const QString &text, Qt::CaseSensitivity sensitivity)
    : m_text(text)
    , m_sensitivity(sensitivity)
    , m_hasSurrogates(holdsSurrogates(text))
{
    if (m_hasSurrogates || text.isEmpty())
        return;
    m_folded.assign(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    if (sensitivity == Qt::CaseInsensitive)
        std::transform(m_folded.begin(), m_folded.end(), m_folded.begin(), folded);
    const std::vector<char16_t> firsts = sensitivity == Qt::CaseInsensitive
        ? foldingTo(m_folded.front())
        : std::vector<char16_t> { m_folded.front() };
    if (firsts.size() <= MaxFirsts) {
        // The unused places repeat the first character, so that every place can be compared.
        m_firsts.fill(firsts.front());
        std::copy(firsts.begin(), firsts.end(), m_firsts.begin());
        m_firstCount = firsts.size();
    }
}

bool TextMatcher::isFoundIn(QStringView text) const
{
    if (m_hasSurrogates)
        return text.contains(m_text, m_sensitivity);
    if (m_folded.empty())
        return true;
    if (size_t(text.size()) < m_folded.size())
        return false;
    const auto *from = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *starts
        = from + (size_t(text.size()) - m_folded.size() + 1); // past the last start
    return m_firstCount > 0 ? scanWithFirsts(from, starts) : scanByFolding(from, starts);
}

bool TextMatcher::restMatchesAt(const char16_t *at) const
{
    if (m_sensitivity == Qt::CaseSensitive)
        return std::equal(m_folded.begin() + 1, m_folded.end(), at + 1);
    return std::equal(m_folded.begin() + 1, m_folded.end(), at + 1,
        [](char16_t wanted, char16_t c) { return wanted == folded(c); });
}

bool TextMatcher::scanWithFirsts(const char16_t *from, const char16_t *starts) const
{
    const char16_t *at = from;
#ifdef VERBATRIX_SSE2
    if (starts - from >= 8) {
        const auto firstAt
            = [this](size_t place) { return _mm_set1_epi16(short(m_firsts[place])); };
        const __m128i first0 = firstAt(0), first1 = firstAt(1), first2 = firstAt(2),
                      first3 = firstAt(3);
        // A pair of bits for each of eight characters that is one of the firsts.
        const auto firstsIn = [&](const char16_t *eight) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(eight));
            const __m128i equal = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(units, first0), _mm_cmpeq_epi16(units, first1)),
                _mm_or_si128(_mm_cmpeq_epi16(units, first2), _mm_cmpeq_epi16(units, first3)));
            return uint(_mm_movemask_epi8(equal));
        };
        const auto matchesAmong = [this](const char16_t *eight, uint found) {
            for (; found != 0; found &= found - 1) {
                const uint byte = qCountTrailingZeroBits(found);
                found &= found - 1; // the pair's first bit; the loop clears the second
                if (restMatchesAt(eight + byte / 2))
                    return true;
            }
            return false;
        };
        for (; starts - at > 8; at += 8) {
            if (matchesAmong(at, firstsIn(at)))
                return true;
        }
        // The last eight places end where the starts do, over places already looked at.
        const char16_t *last = starts - 8;
        return matchesAmong(last, firstsIn(last) & (~0u << (2 * (at - last))));
    }
#endif
    for (; at < starts; ++at) {
        const char16_t c = *at;
        if ((c == m_firsts[0] || c == m_firsts[1] || c == m_firsts[2] || c == m_firsts[3])
            && restMatchesAt(at))
            return true;
    }
    return false;
}

bool TextMatcher::scanByFolding(const char16_t *from, const char16_t *starts) const
{
    for (const char16_t *at = from; at < starts; ++at) {
        if (folded(*at) == m_folded.front() && restMatchesAt(at))
            return true;
    }
    return false;
}
