#pragma once

#include "typing_error_tables.h"
#include "unsuggested_words.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class ModuleDictionary;

// How suggestions() searches. Full is Nuspell's search: typing errors, the dictionary's
// replacement and MAP tables, and Hunspell's n-gram search over the whole word list, which
// finds words with several letters wrong; 60 ms (en_US, de_DE) to 250 ms (fr) per word of real
// text. TypingErrors is typingErrorSuggestions(): the words one typing error away, some
// hundreds of lookups, 2 to 15 ms per word. The window asks for one word at a time, the
// command line for every misspelling of every file.
enum class SuggestionSearch { Full, TypingErrors };

// One Hunspell dictionary (NAME.aff with NAME.dic beside it), read by Nuspell in the spelling
// module (spellingModule()). The const members may be called from several threads at once: the
// dictionary is not changed after loading.
class SpellDictionary
{
public:
    // Throws Error with the reason when the files cannot be read or are not a dictionary.
    static SpellDictionary load(
        const QString &affPath, SuggestionSearch search = SuggestionSearch::Full);

    SpellDictionary(SpellDictionary &&) noexcept;
    SpellDictionary &operator=(SpellDictionary &&) noexcept;
    ~SpellDictionary();

    // The dictionary's name, its file name without extension: "de_DE".
    QString name() const { return m_name; }
    bool isCorrect(QStringView word) const;
    // The dictionary's best replacements for a word, at most `limit` of them, best first.
    QStringList suggestions(QStringView word, int limit = 3) const;

private:
    // The words marked NOSUGGEST, which the search for typing errors does not offer, nor
    // their affixed forms: the dictionary of them alone accepts them (null when there are none).
    struct Unsuggested
    {
        UnsuggestedWords words;
        std::unique_ptr<const ModuleDictionary> dictionary;
    };

    SpellDictionary(std::unique_ptr<const ModuleDictionary> dictionary, Unsuggested unsuggested,
        QString name, SuggestionSearch search, TypingErrorTables tables);
    bool isUnsuggested(const QString &word) const;

    std::unique_ptr<const ModuleDictionary> m_dictionary;
    Unsuggested m_unsuggested;
    QString m_name;
    SuggestionSearch m_search;
    TypingErrorTables m_tables;
};
