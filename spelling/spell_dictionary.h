#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class ModuleDictionary;

// How hard suggestions() searches. Full adds Hunspell's n-gram search over the whole word
// list, which finds words with several letters wrong but takes some 30 ms per word more.
// TypingErrors looks for one letter missing, extra, swapped or wrong, the dictionary's own
// replacement table and its MAP groups without capital variants (typingErrorAffixes()):
// 2.5 ms (en_US) to 59 ms (fr) per word. The window asks for one word at a time, the command
// line for every misspelling of every file.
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
    SpellDictionary(std::unique_ptr<const ModuleDictionary> dictionary, QString name);

    std::unique_ptr<const ModuleDictionary> m_dictionary;
    QString m_name;
};
