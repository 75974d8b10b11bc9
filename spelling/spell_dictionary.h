#pragma once

#include "typing_error_tables.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
} // namespace nuspell

// How suggestions() searches. Full is Nuspell's search: typing errors, the dictionary's
// replacement and MAP tables, and Hunspell's n-gram search over the whole word list, which
// finds words with several letters wrong; 60 ms (en_US, de_DE) to 250 ms (fr) per word of real
// text. TypingErrors is typingErrorSuggestions(): the words one typing error away, some
// hundreds of lookups, 2 to 15 ms per word. The window asks for one word at a time, the
// command line for every misspelling of every file.
enum class SuggestionSearch { Full, TypingErrors };

// One Hunspell dictionary (NAME.aff with NAME.dic beside it). The const members may be called
// from several threads at once: the dictionary is not changed after loading.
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
    SpellDictionary(std::unique_ptr<nuspell::Dictionary> dictionary, QString name,
        SuggestionSearch search, TypingErrorTables tables);

    std::unique_ptr<nuspell::Dictionary> m_dictionary;
    QString m_name;
    SuggestionSearch m_search;
    TypingErrorTables m_tables;
};
