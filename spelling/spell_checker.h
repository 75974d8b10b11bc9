#pragma once

#include "spell_dictionary.h"
#include "user_words.h"
#include "words.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <memory>

// The words of a language column's texts that its dictionary lacks. Passed besides the words
// the dictionary knows and those wordsToCheck() leaves out: the user's words, and the words of
// the same row's reference text (product names, terms kept in every language), compared
// whatever their case.
//
// Remembers every word it looked up, so each distinct word costs one dictionary lookup: one
// checker per column and thread (it is not thread-safe; the dictionary may be shared).
class SpellChecker
{
public:
    SpellChecker(std::shared_ptr<const SpellDictionary> dictionary, UserWords userWords = {});

    const SpellDictionary &dictionary() const { return *m_dictionary; }
    const UserWords &userWords() const { return m_userWords; }
    void setUserWords(UserWords userWords) { m_userWords = std::move(userWords); }

    // The misspelt words of a text in the order they stand. `reference` is the reference text
    // of the text's row: empty for the reference column itself.
    QList<Word> misspellings(QStringView text, QStringView reference = {});
    bool isCorrect(const QString &word);

private:
    std::shared_ptr<const SpellDictionary> m_dictionary;
    UserWords m_userWords;
    QHash<QString, bool> m_known;
};
