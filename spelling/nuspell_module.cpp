/*
 * Wraps Nuspell behind the ModuleDictionary interface and hands it out as a table of functions
 * through one exported C entry.
 */
#include "spelling_module.h"

#include <QtGlobal>

#include <nuspell/dictionary.hxx>
#include <nuspell/finder.hxx>

#include <exception>
#include <memory>

namespace {

class NuspellDictionary : public ModuleDictionary
{
public:
    // Throws what Nuspell throws for texts that are not a dictionary.
    void load(std::istream &aff, std::istream &dic) { m_dictionary.load_aff_dic(aff, dic); }

    bool spell(std::string_view word) const override { return m_dictionary.spell(word); }
    void suggest(std::string_view word, std::vector<std::string> &found) const override
    {
        m_dictionary.suggest(word, found);
    }

private:
    nuspell::Dictionary m_dictionary;
};

ModuleDictionary *loadDictionary(std::istream &aff, std::istream &dic, std::string *error)
{
    // A failed load frees the dictionary and returns null with the reason in `error`, which must
    // not be null itself; on success release() passes ownership to the caller.
    auto dictionary = std::make_unique<NuspellDictionary>();
    try {
        dictionary->load(aff, dic);
    } catch (const std::exception &failure) {
        *error = failure.what();
        return nullptr;
    }
    return dictionary.release();
}

void appendDictionaryFolders(std::vector<std::filesystem::path> &paths)
{
    nuspell::append_default_dir_paths(paths);
}

} // namespace

extern "C" Q_DECL_EXPORT const void *verbatrixSpellingModule()
{
    // Static, so the returned pointer stays valid after the call.
    static const SpellingModule module { SpellingModule::CurrentVersion, loadDictionary,
        appendDictionaryFolders };
    return &module;
}
