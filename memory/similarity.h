#pragma once

#include <QString>
#include <QStringView>

// How alike two source texts are, for the suggestions of the translation memory.
//
// Texts are compared in a normal form: accelerator marks dropped ("&Open" reads "Open", "&&"
// a plain "&"), every placeholder the placeholder check knows replaced by one and the same
// mark (so "%1 files" and "{0} files" read alike), case folded and runs of whitespace made one
// space, trimmed. The score is 100 for identical texts only; otherwise it is the share of the
// longer normal form that stays when the edit distance (insertions, deletions, substitutions
// of characters) is taken off, rounded down, and at most 99.
namespace similarity {

inline constexpr int ExactScore = 100;

QString normalForm(QStringView text);

// Levenshtein distance between a and b, or a value above limit once it exceeds limit (the
// work then stays within a band of 2 * limit + 1 diagonals).
int editDistance(QStringView a, QStringView b, int limit);

// The largest edit distance that still reaches minScore between normal forms of these lengths.
int maxDistance(int lengthA, int lengthB, int minScore);

// The score of two texts whose normal forms are given; identical says whether the texts
// themselves are the same. -1 when the score is below minScore.
int scoreOfNormalForms(QStringView a, QStringView b, bool identical, int minScore);

// The score of two texts (0 to 100).
int score(QStringView a, QStringView b);

} // namespace similarity
