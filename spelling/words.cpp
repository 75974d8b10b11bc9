/*
 * Finds the words of an interface text that a spell check can judge, with their places in the
 * original text. Placeholders are blanked first, then accelerator marks are removed while a table
 * records where each remaining character came from. Word boundaries are sought in the stripped
 * text, and the table maps them back.
 */
#include "words.h"

#include <placeholders.h>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The text with every placeholder turned into spaces, so that it makes no words.
QString withoutPlaceholders(QStringView text)
{
    QString masked = text.toString();
    if (!text.contains(u'%') && !text.contains(u'{'))
        return masked;
    qsizetype from = 0;
    for (const QString &placeholder : placeholders(text)) {
        const qsizetype at = masked.indexOf(placeholder, from);
        if (at < 0)
            continue;
        // One space for each character keeps all later positions valid for the original text.
        std::fill(masked.begin() + at, masked.begin() + at + placeholder.size(), u' ');
        from = at + placeholder.size();
    }
    return masked;
}

// A text without its accelerator marks, and where each of its characters stands in the text
// it was made from.
struct Stripped
{
    QString text;
    QList<qsizetype> origin;
};

// "Da&tei" becomes "Datei" with the origins 0, 1, 3, 4, 5. A single '&' at the very end is dropped
// too.
Stripped withoutAccelerators(const QString &text)
{
    Stripped stripped;
    stripped.text.reserve(text.size());
    stripped.origin.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size() || text[i + 1] != u'&')
                continue;
            ++i; // "&&" stands for one '&', which ends a word
        }
        stripped.text += text[i];
        stripped.origin << i;
    }
    return stripped;
}

bool isUnspacedScript(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_Tibetan:
        return true;
    default:
        return false;
    }
}

// Whether the dictionary is asked about a segment between two word boundaries.
bool isCheckable(QStringView segment)
{
    bool letters = false;
    for (qsizetype i = 0; i < segment.size(); ++i) {
        char32_t code = segment[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < segment.size()) {
            code = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
            ++i;
        }
        // One such character rules out the whole segment, while spaces and punctuation alone fail
        // below for want of a letter.
        if (QChar::isDigit(code) || isUnspacedScript(QChar::script(code)))
            return false;
        letters = letters || QChar::isLetter(code);
    }
    return letters;
}

} // namespace

QList<Word> wordsToCheck(QStringView text)
{
    const Stripped stripped = withoutAccelerators(withoutPlaceholders(text));
    QList<Word> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, stripped.text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringView segment = QStringView(stripped.text).sliced(start, end - start);
        if (isCheckable(segment)) {
            const qsizetype first = stripped.origin[start];
            // The end comes from the last character's origin, so "Da&tei" has position 0 and
            // length 5 + 1 - 0 = 6. A mark before the first letter stays outside: "&Datei" starts
            // at 1.
            words.append(
                Word { first, stripped.origin[end - 1] + 1 - first, segment.toString() });
        }
        start = end;
    }
    return words;
}

const Word *wordAt(const QList<Word> &words, qsizetype position)
{
    const auto found = std::find_if(words.cbegin(), words.cend(), [position](const Word &word) {
        // The end counts as inside, so where two words touch the first one wins.
        return position >= word.position && position <= word.position + word.length;
    });
    // The pointer leads into the caller's list and must not outlive it.
    return found == words.cend() ? nullptr : &*found;
}
