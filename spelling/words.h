#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A word of a text as the dictionary is asked about it.
struct Word
{
    qsizetype position = 0; // of its first character in the text
    qsizetype length = 0; // in the text, accelerator marks inside included
    QString text; // the word without accelerator marks

    friend bool operator==(const Word &a, const Word &b)
    {
        return a.position == b.position && a.length == b.length && a.text == b.text;
    }
};

// The words of a user-interface text, split at Unicode word boundaries (UAX #29, through
// QTextBoundaryFinder), so "don't" and "l'écran" stay one word and "E-Mail-Adresse" gives
// three. Left out, because no dictionary can judge them:
// - placeholders (placeholders.h): "%s", "%1", "{name}";
// - words with a digit: "MP3", "2nd";
// - words in scripts written without spaces between words (Han, Hiragana, Katakana, Thai,
//   Lao, Khmer, Myanmar, Tibetan), where a word boundary is a guess and Hunspell has no
//   dictionaries to speak of.
// A single '&' (an accelerator mark) is taken out of the word it stands in, so "&Datei" and
// "Da&tei" are both "Datei"; "&&" is a plain ampersand and ends a word.
QList<Word> wordsToCheck(QStringView text);

// The word that a cursor at `position` stands in or at either end of; null for none.
const Word *wordAt(const QList<Word> &words, qsizetype position);
