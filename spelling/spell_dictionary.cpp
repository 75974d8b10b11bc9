/*
 * Loads a Hunspell dictionary from its affix file and word list, then answers spelling lookups and
 * makes suggestions from it. Loading reads both files into memory and hands their text to the
 * spelling module, which returns the dictionary object that lookups go through. When only typing
 * errors are to be searched, loading also builds a second, smaller dictionary and the tables for
 * that search. The search kind chosen at loading decides which way suggestions take later.
 */
#include "spell_dictionary.h"

#include "spelling_module.h"
#include "typing_error_search.h"

#include <verbatrix_error.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <future>
#include <sstream>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the dictionary %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// `affPath` serves only the error message; the dictionary comes from the two texts. The module
// returns a raw pointer that the caller owns, so it goes straight into a unique_ptr.
std::unique_ptr<const ModuleDictionary> loadedDictionary(
    const QString &affPath, const QByteArray &aff, const std::string &dic)
{
    std::istringstream affStream(aff.toStdString());
    std::istringstream dicStream(dic);
    std::string error;
    std::unique_ptr<const ModuleDictionary> dictionary(
        spellingModule().loadDictionary(affStream, dicStream, &error));
    if (!dictionary)
        throw Error(QStringLiteral("Cannot load the dictionary %1: %2")
                        .arg(affPath, QString::fromLocal8Bit(error.c_str())));
    return dictionary;
}

bool spells(const ModuleDictionary &dictionary, QStringView word)
{
    // Text of whole letters, nearly every word, is encoded into a buffer each thread keeps,
    // since the search for suggestions looks up some hundreds of candidates per word; toUtf8()
    // encodes the rest, which writes a lone surrogate as the encoder would not.
    const bool wholeLetters
        = std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSurrogate(); });
    if (!wholeLetters) {
        const QByteArray utf8 = word.toUtf8();
        return dictionary.spell(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    // Stateless, so that nothing of one word carries over into the next one this thread encodes.
    thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    thread_local std::string utf8;
    utf8.resize(size_t(encoder.requiredSpace(word.size())));
    const char *end = encoder.appendToBuffer(utf8.data(), word);
    // requiredSpace() is an upper bound, so the word ends at `end` and not at the buffer's size:
    // "für" fills 4 bytes of a longer buffer.
    return dictionary.spell(std::string_view(utf8.data(), size_t(end - utf8.data())));
}

} // namespace

SpellDictionary::SpellDictionary(std::unique_ptr<const ModuleDictionary> dictionary,
    Unsuggested unsuggested, QString name, SuggestionSearch search, TypingErrorTables tables)
    : m_dictionary(std::move(dictionary))
    , m_unsuggested(std::move(unsuggested))
    , m_name(std::move(name))
    , m_search(search)
    , m_tables(std::move(tables))
{ }

// Defined here, where ModuleDictionary is a complete type; the header only declares it, and
// unique_ptr needs the whole type to delete it.
SpellDictionary::SpellDictionary(SpellDictionary &&) noexcept = default;
SpellDictionary &SpellDictionary::operator=(SpellDictionary &&) noexcept = default;
SpellDictionary::~SpellDictionary() = default;

SpellDictionary SpellDictionary::load(const QString &affPath, SuggestionSearch search)
{
    const QFileInfo aff(affPath);
    const QString dicPath = aff.path() + u'/' + aff.completeBaseName() + QStringLiteral(".dic");
    const QByteArray affText = readAll(affPath);
    const QByteArray dicText = readAll(dicPath);
    // The search for typing errors asks a dictionary of the words marked NOSUGGEST alone, made
    // on a thread of its own while Nuspell reads the whole one (it reads the affix file again).
    std::future<Unsuggested> unsuggested;
    if (search == SuggestionSearch::TypingErrors) {
        // The task refers to the local texts. Should the load below throw, the future's destructor
        // waits for the task, and as `unsuggested` is declared after the texts, they outlive it.
        unsuggested = std::async(std::launch::async, [&] {
            Unsuggested found;
            found.words = UnsuggestedWords::read(affText, dicText);
            if (!found.words.entries.isEmpty())
                found.dictionary = loadedDictionary(affPath, affText, found.words.entries.toStdString());
            return found;
        });
    }
    std::unique_ptr<const ModuleDictionary> dictionary
        = loadedDictionary(affPath, affText, dicText.toStdString());
    TypingErrorTables tables;
    if (search == SuggestionSearch::TypingErrors)
        tables = TypingErrorTables::read(affText);
    // The future is valid only for TypingErrors; get() waits for the task and rethrows an Error
    // from it.
    return SpellDictionary(std::move(dictionary), unsuggested.valid() ? unsuggested.get() : Unsuggested(),
        aff.completeBaseName(), search, std::move(tables));
}

bool SpellDictionary::isCorrect(QStringView word) const
{
    return spells(*m_dictionary, word);
}

// False for a word that also stands in `alsoUnmarked`, as written or in small letters, even though
// the dictionary of marked words accepts it.
bool SpellDictionary::isUnsuggested(const QString &word) const
{
    return m_unsuggested.dictionary && spells(*m_unsuggested.dictionary, word)
        && !m_unsuggested.words.alsoUnmarked.contains(word)
        && !m_unsuggested.words.alsoUnmarked.contains(word.toLower());
}

QStringList SpellDictionary::suggestions(QStringView word, int limit) const
{
    if (m_search == SuggestionSearch::TypingErrors) {
        return typingErrorSuggestions(
            word, m_tables,
            [this](const QString &candidate) {
                // The second lookup is made only for candidates that passed the first, which few
                // do.
                return isCorrect(candidate) && !isUnsuggested(candidate);
            },
            limit);
    }
    const QByteArray utf8 = word.toUtf8();
    std::vector<std::string> found;
    m_dictionary->suggest(std::string_view(utf8.constData(), size_t(utf8.size())), found);
    QStringList best;
    for (const std::string &suggestion : found) {
        // suggest() takes no limit, so its list is cut here: of 5 found with a limit of 3, the
        // first 3 stay.
        if (best.size() >= limit)
            break;
        best << QString::fromStdString(suggestion);
    }
    return best;
}
