#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// A dictionary loaded by the spelling module; words in UTF-8. The const members may be called
// from several threads at once.
class ModuleDictionary
{
public:
    virtual ~ModuleDictionary() = default;
    virtual bool spell(std::string_view word) const = 0;
    virtual void suggest(std::string_view word, std::vector<std::string> &found) const = 0;
};

// The functions of the spelling module, which holds what needs Nuspell: the program loads it
// (programModule) only when a dictionary is looked for or loaded. Program and module are built
// together; the version tells a module left from another build.
struct SpellingModule
{
    static constexpr int CurrentVersion = 1;
    int version = CurrentVersion;
    // The dictionary of an affix file and its word list; null with Nuspell's reason in `error`
    // when they are not a dictionary. The caller owns the result.
    ModuleDictionary *(*loadDictionary)(std::istream &aff, std::istream &dic, std::string *error)
        = nullptr;
    // Nuspell's folders for dictionaries on this platform, appended to `paths`.
    void (*appendDictionaryFolders)(std::vector<std::filesystem::path> &paths) = nullptr;
};

#define VERBATRIX_SPELLING_MODULE_ENTRY "verbatrixSpellingModule"

// The spelling module, loaded the first time it is asked for. Throws Error when it cannot be.
const SpellingModule &spellingModule();
