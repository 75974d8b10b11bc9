#pragma once

#include "cli_support.h"

#include <checks.h>

#include <QCommandLineOption>
#include <QList>

#include <future>
#include <map>
#include <memory>
#include <vector>

class SpellDictionary;
class TranslationTable;

// check --spelling and --dictionary FILE=LANG.
QList<QCommandLineOption> spellingOptions();
// The help text's paragraph on them.
QString spellingHelp();

// A misspelt word of a row.
struct SpellingFinding
{
    int row = 0;
    Finding finding;
};

// A dictionary loaded for check --spelling, or why it could not be.
struct LoadedDictionary
{
    std::shared_ptr<const SpellDictionary> dictionary;
    QString whyNot;
};

// The dictionaries check --spelling will need, loading on threads of their own from the
// moment the command line is read, so that they load while the files do; and let go on threads
// of their own once the spelling is checked, while check goes on (a large dictionary takes
// tens of milliseconds to free).
class SpellingDictionaries
{
public:
    SpellingDictionaries();
    SpellingDictionaries(SpellingDictionaries &&) noexcept;
    ~SpellingDictionaries(); // waits for the dictionaries still loading or being let go

    // Starts loading the dictionary of each file `names` names (as spellingFindings() chooses
    // them, `checks` before the project's), nothing unless --spelling or --dictionary is
    // given, nor when the choice fails: spellingFindings() then reports why.
    static SpellingDictionaries start(
        const QCommandLineParser &parser, const QStringList &names, const QList<CheckSet> &checks);
    // The dictionary of `affPath` once it has loaded; false when it was not started.
    bool take(const QString &affPath, LoadedDictionary &loaded);
    // Frees the dictionary on another thread, when `dictionary` is its last owner.
    void letGo(std::shared_ptr<const SpellDictionary> dictionary);

private:
    std::map<QString, std::future<LoadedDictionary>> m_loading;
    std::vector<std::future<void>> m_lettingGo;
};

// The spelling findings of each file (indexed like loaded.files), every file against the
// dictionary its name tells or --dictionary names, by row; empty lists unless --spelling or
// --dictionary is given, and for files whose checks (by file index) have spelling off. A file
// without a dictionary is not spell-checked: `warnings` gets one line for it. The dictionaries
// `kept` started loading are taken from it, the others loaded here, and all are let go
// to it at the end. The files are checked in parallel, a share of rows at a time, and their
// misspelt words searched for suggestions on every thread, in the order they were found.
QList<QList<SpellingFinding>> spellingFindings(const QCommandLineParser &parser,
    const TranslationTable &table, const LoadedFiles &loaded, const QList<CheckSet> &checks,
    QStringList &warnings, SpellingDictionaries &kept);
