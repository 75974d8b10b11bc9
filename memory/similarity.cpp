/*
 * Scores two texts by the edit distance between their normal forms. normalForm() evens out what
 * should not count as a difference, maxDistance() turns a wanted score into the number of edits it
 * allows, and editDistance() gives up once that number is passed. scoreOfNormalForms() joins the
 * last two for callers that keep normal forms; score() starts from the raw texts.
 */
#include "similarity.h"

#include <placeholders.h>

#include <algorithm>
#include <vector>

namespace similarity {

namespace {

// A character no language file text is meant to hold (private use), standing for any
// placeholder.
constexpr char16_t PlaceholderMark = 0xE000;

// The text with each placeholder replaced by the mark; placeholders() gives them in the order
// they stand, so each is found after the one before.
QString markPlaceholders(QStringView text)
{
    if (!mayHoldPlaceholders(text))
        return text.toString();
    const QStringList found = placeholders(text);
    if (found.isEmpty())
        return text.toString();
    QString marked;
    marked.reserve(text.size());
    qsizetype from = 0;
    for (const QString &placeholder : found) {
        const qsizetype at = text.indexOf(placeholder, from);
        // A placeholder not found from here on ends the marking; the rest is copied as it stands.
        if (at < 0)
            break;
        marked += text.mid(from, at - from);
        marked += QChar(PlaceholderMark);
        from = at + placeholder.size();
    }
    marked += text.mid(from);
    return marked;
}

// "&&" is consumed as a pair, so "a&&&b" gives "a&b"; a lone '&' at the end is dropped.
QString dropAccelerators(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            plain += text[i];
        else if (i + 1 < text.size() && text[i + 1] == u'&')
            plain += text[++i];
    }
    return plain;
}

} // namespace

QString normalForm(QStringView text)
{
    return dropAccelerators(markPlaceholders(text)).toCaseFolded().simplified();
}

int editDistance(QStringView a, QStringView b, int limit)
{
    if (a.size() < b.size())
        std::swap(a, b);
    const int n = int(a.size());
    const int m = int(b.size());
    if (n - m > limit)
        return limit + 1;
    if (m == 0)
        return n;
    // One row of the table over b, only the cells within the band |i - j| <= limit are
    // computed; cells outside it count as limit + 1.
    const int outside = limit + 1;
    std::vector<int> row(size_t(m) + 1);
    for (int j = 0; j <= m; ++j)
        row[size_t(j)] = std::min(j, outside);
    for (int i = 1; i <= n; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(m, i + limit);
        // The one row still holds the values for i - 1, so the diagonal cell is saved before its
        // place is overwritten.
        int diagonal = row[size_t(from - 1)];
        row[size_t(from - 1)] = from == 1 ? std::min(i, outside) : outside;
        int best = row[size_t(from - 1)];
        for (int j = from; j <= to; ++j) {
            const int above = row[size_t(j)];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            const int value = std::min({ diagonal + cost, above + 1, row[size_t(j - 1)] + 1, outside });
            diagonal = above;
            row[size_t(j)] = value;
            best = std::min(best, value);
        }
        if (to < m)
            row[size_t(to + 1)] = outside;
        // Later rows only add to the values of this one, so the distance can no longer come back
        // within the limit.
        if (best > limit)
            return outside;
    }
    return std::min(row[size_t(m)], outside);
}

int maxDistance(int lengthA, int lengthB, int minScore)
{
    const int longer = std::max(lengthA, lengthB);
    // Rounding down fits the score's own rounding: for length 7 and minScore 75 this gives 1, as
    // one edit scores 85 and two score 71.
    return longer * (ExactScore - std::clamp(minScore, 0, ExactScore)) / ExactScore;
}

int scoreOfNormalForms(QStringView a, QStringView b, bool identical, int minScore)
{
    if (identical)
        return ExactScore;
    if (minScore >= ExactScore)
        return -1;
    const int longer = int(std::max(a.size(), b.size()));
    // Both normal forms can be empty for different texts, such as "&" and a space; this also keeps
    // the division below from dividing by zero.
    if (longer == 0)
        return ExactScore - 1;
    const int limit = maxDistance(int(a.size()), int(b.size()), minScore);
    const int distance = editDistance(a, b, limit);
    if (distance > limit)
        return -1;
    // "Open" and "&Open" have distance 0, which would give 100; the cap makes it 99.
    const int value = std::min(ExactScore - 1, ExactScore * (longer - distance) / longer);
    return value >= minScore ? value : -1;
}

int score(QStringView a, QStringView b)
{
    return scoreOfNormalForms(normalForm(a), normalForm(b), a == b, 0);
}

} // namespace similarity
