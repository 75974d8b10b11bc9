#include "spell_checker.h"

#include <algorithm>

namespace {

// Lookups remembered per checker before it starts over, which bounds its memory on texts
// of ever new words.
constexpr qsizetype MaxRemembered = 200000;

bool occursIn(const QList<Word> &words, const QString &word)
{
    return std::any_of(words.begin(), words.end(), [&](const Word &candidate) {
        return candidate.text.compare(word, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

SpellChecker::SpellChecker(std::shared_ptr<const SpellDictionary> dictionary, UserWords userWords)
    : m_dictionary(std::move(dictionary))
    , m_userWords(std::move(userWords))
{ }

bool SpellChecker::isCorrect(const QString &word)
{
    if (m_userWords.contains(word))
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.cend())
        return *known;
    if (m_known.size() >= MaxRemembered)
        m_known.clear();
    const bool correct = m_dictionary->isCorrect(word);
    m_known.insert(word, correct);
    return correct;
}

QList<Word> SpellChecker::misspellings(QStringView text, QStringView reference)
{
    QList<Word> misspelt;
    for (Word &word : wordsToCheck(text)) {
        if (!isCorrect(word.text))
            misspelt.append(std::move(word));
    }
    // The reference is split only for the few texts that need it.
    if (!misspelt.isEmpty() && !reference.isEmpty()) {
        const QList<Word> referenceWords = wordsToCheck(reference);
        misspelt.removeIf([&](const Word &word) { return occursIn(referenceWords, word.text); });
    }
    return misspelt;
}
