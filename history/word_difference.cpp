/*
 * Splits both texts into words, fills a table of longest common subsequence lengths from the ends
 * backwards, then walks it from the start to emit kept, removed and added words. The words are
 * views into the caller's texts, copied only when they join a piece. Above the table limit no
 * words are compared, so even equal texts come out as removed and added.
 */
#include "word_difference.h"

#include <vector>

namespace {

// Longer texts are not worth a table of (words before x words after) cells.
constexpr qsizetype MostCells = 1'000'000;

QList<QStringView> words(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the last blank of a run ends a word; blanks that open the text form their own.
        const bool wordEnds
            = text[i].isSpace() && (i + 1 == text.size() || !text[i + 1].isSpace());
        if (wordEnds || i + 1 == text.size()) {
            words.append(text.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    return words;
}

void append(QList<WordPiece> &pieces, WordPiece::Kind kind, QStringView text)
{
    if (!pieces.isEmpty() && pieces.back().kind == kind)
        pieces.back().text += text;
    else
        pieces.append(WordPiece { kind, text.toString() });
}

} // namespace

QList<WordPiece> wordDifference(QStringView before, QStringView after)
{
    const QList<QStringView> old = words(before);
    const QList<QStringView> now = words(after);
    QList<WordPiece> pieces;
    if (old.size() * now.size() > MostCells) {
        append(pieces, WordPiece::Removed, before);
        append(pieces, WordPiece::Added, after);
        return pieces;
    }
    // common[i][j]: the longest common run of words of old[i..] and now[j..].
    const size_t columns = size_t(now.size()) + 1;
    // The extra row and column stay 0, the base for the backward fill.
    std::vector<int> common((size_t(old.size()) + 1) * columns, 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int & { return common[size_t(i) * columns + size_t(j)]; };
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        for (qsizetype j = now.size() - 1; j >= 0; --j)
            at(i, j) = old[i] == now[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() || j < now.size()) {
        if (i < old.size() && j < now.size() && old[i] == now[j]) {
            append(pieces, WordPiece::Same, old[i++]);
            ++j;
        } else if (i < old.size() && (j == now.size() || at(i + 1, j) >= at(i, j + 1))) {
            // Ties remove first: "a b" to "a c" gives Same "a ", Removed "b", Added "c".
            append(pieces, WordPiece::Removed, old[i++]);
        } else {
            append(pieces, WordPiece::Added, now[j++]);
        }
    }
    return pieces;
}
