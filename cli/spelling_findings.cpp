/*
 * Finds misspelt words in the language files and turns them into findings. Each file gets a
 * dictionary or a reason for having none, each dictionary is loaded once, columns are checked in
 * blocks of rows on several threads, and suggestions are then looked up once per distinct word.
 * SpellingDictionaries::start() can begin loading early; spellingFindings() collects those loads
 * with take() and gives the dictionaries back through letGo(). Lists are matched by file index,
 * which is also the table's column, with the reference at 0.
 */
#include "spelling_findings.h"

#include "project_options.h"

#include <cell_texts.h>
#include <dictionary_folders.h>
#include <language_code.h>
#include <parallel_in_order.h>
#include <spell_checker.h>
#include <translation_table.h>
#include <user_words.h>
#include <verbatrix_error.h>

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <future>
#include <atomic>
#include <map>

namespace {

const QString SpellingName = QStringLiteral("spelling");
const QString DictionaryName = QStringLiteral("dictionary");
// Rows of a column spell-checked per task, so that the few files with a dictionary keep every
// thread busy, not one each.
constexpr int RowsPerTask = 1000;

// What spell-checks one file: the dictionary's .aff file, or why there is none.
struct DictionaryChoice
{
    // Also the key by which started loads, loaded dictionaries and failures are matched to files.
    // Empty means that the file is not checked.
    QString affPath;
    QString whyNone; // empty with a dictionary, and when switched off with "off"
};

// A --dictionary value or a file's language: a dictionary file (NAME.aff or NAME.dic) or a
// language code; empty when no such dictionary is installed.
QString dictionaryForLanguage(const QString &language)
{
    // Either file of the pair stands for both: de.med.dic becomes de.med.aff in the same folder,
    // since completeBaseName() drops the last suffix only. The path is made absolute; whether the
    // file exists shows when it is loaded.
    if (language.endsWith(QStringLiteral(".aff")) || language.endsWith(QStringLiteral(".dic"))) {
        const QFileInfo file(language);
        return file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".aff");
    }
    return findDictionary(language);
}

// --dictionary FILE=LANG, by file index.
QHash<int, QString> dictionaryOverrides(
    const QCommandLineParser &parser, const QList<LanguageFile> &files)
{
    QHash<int, QString> overrides;
    for (const QString &value : parser.values(DictionaryName)) {
        // Split at the last '=', so that a file name may contain one: a=b.lng=de_DE names the file
        // a=b.lng and the language de_DE.
        const qsizetype equals = value.lastIndexOf(u'=');
        const int file = equals > 0 ? indexOfFile(files, value.left(equals)) : -1;
        // Tested before the file index, so that a value without a file or a language is reported
        // as malformed and not as an unknown file.
        if (equals <= 0 || equals == value.size() - 1)
            throw UsageError { QStringLiteral("--dictionary takes FILE=LANG, not \"%1\"").arg(value) };
        if (file < 0)
            throw UsageError {
                QStringLiteral("--dictionary names %1, which is not one of the files").arg(value.left(equals))
            };
        // insert() replaces, so the last --dictionary given for a file wins.
        overrides.insert(file, value.mid(equals + 1));
    }
    // A project's dictionaries stand for the files --dictionary does not name.
    if (const Project *project = commandLineProject(parser)) {
        // The project's entries are looked up by the file's path, not by the name used on the
        // command line.
        for (int file = 0; file < files.size(); ++file) {
            const auto dictionary = project->dictionaries.constFind(files[file].path);
            if (!overrides.contains(file) && dictionary != project->dictionaries.cend())
                overrides.insert(file, *dictionary);
        }
    }
    return overrides;
}

// Three results are possible: both fields empty for "off", which passes without a warning; a
// reason, when no language or no dictionary is found; or the path of the .aff file. Without a
// given language, the file name has to tell it.
DictionaryChoice chooseDictionary(const QString &name, const std::optional<QString> &language)
{
    const QString hint = QStringLiteral(" (--dictionary %1=LANG names one)").arg(name);
    if (language && *language == u"off")
        return {};
    const QString code = language ? *language : languageCodeForFileName(name);
    if (code.isEmpty())
        return { {}, QStringLiteral("its name tells no language") + hint };
    const QString affPath = dictionaryForLanguage(code);
    if (affPath.isEmpty())
        return { {}, QStringLiteral("no dictionary for %1 is installed").arg(code) + hint };
    return { affPath, {} };
}

// What spell-checks each file (by index), every file against the dictionary its name tells
// or --dictionary names, unless `checks` (by file index) switch spelling off for it.
QList<DictionaryChoice> dictionaryChoices(const QCommandLineParser &parser,
    const QStringList &names, const QList<LanguageFile> &files, const QList<CheckSet> &checks)
{
    const QHash<int, QString> overrides = dictionaryOverrides(parser, files);
    QList<DictionaryChoice> choices;
    // names, files and checks must have the same length and order, as one index reads them all.
    for (int file = 0; file < files.size(); ++file) {
        const auto override = overrides.constFind(file);
        // A check switched off outranks --dictionary. The empty choice has no reason either, so
        // such a file is not warned of.
        if (!checks[file].isEnabled(Check::Spelling))
            choices << DictionaryChoice {};
        else
            choices << chooseDictionary(names[file],
                override == overrides.cend() ? std::nullopt : std::optional<QString>(*override));
    }
    return choices;
}

// --dictionary alone is enough: naming a dictionary implies the check.
bool isSpellingAsked(const QCommandLineParser &parser)
{
    return parser.isSet(SpellingName) || parser.isSet(DictionaryName);
}

using Dictionaries = std::map<QString, std::shared_ptr<const SpellDictionary>>;

// An Error becomes text in the result, so that one broken dictionary does not stop the others
// loading beside it. Other exceptions pass through; from a load begun by start() they come out
// again in take().
LoadedDictionary loadDictionary(const QString &affPath)
{
    try {
        return { std::make_shared<const SpellDictionary>(
                     SpellDictionary::load(affPath, SuggestionSearch::TypingErrors)),
            {} };
    } catch (const Error &error) {
        return { nullptr, error.message() };
    }
}

// Loads each dictionary once, however many files it checks: those started early are waited
// for, the others loaded in parallel. A dictionary that fails to load leaves its files with
// the reason.
Dictionaries loadDictionaries(QList<DictionaryChoice> &choices, SpellingDictionaries &preload)
{
    // Files that share a dictionary share one entry here: three files checked against de_DE cause
    // one load.
    QStringList paths;
    for (const DictionaryChoice &choice : choices) {
        if (!choice.affPath.isEmpty() && !paths.contains(choice.affPath))
            paths << choice.affPath;
    }
    QList<LoadedDictionary> loaded(paths.size());
    QList<qsizetype> notStarted;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Waits if the load is still running. A path that start() did not begin is left for the
        // parallel round below.
        if (!preload.take(paths[i], loaded[i]))
            notStarted << i;
    }
    // The index counts within notStarted, not within paths, hence the double lookup both when
    // loading and when storing.
    parallelInOrder(
        notStarted.size(), OnePerThread,
        [&](qsizetype i) { return loadDictionary(paths[notStarted[i]]); },
        [&](qsizetype i, LoadedDictionary &&dictionary) {
            loaded[notStarted[i]] = std::move(dictionary);
        });
    Dictionaries dictionaries;
    QHash<QString, QString> failures;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (loaded[i].dictionary)
            dictionaries[paths[i]] = loaded[i].dictionary;
        else
            failures.insert(paths[i], loaded[i].whyNot);
    }
    for (DictionaryChoice &choice : choices) {
        // The reason is fetched before the assignment empties affPath, which is its key. With
        // affPath empty, the file is skipped later and its reason becomes a warning.
        if (failures.contains(choice.affPath))
            choice = { {}, failures.value(choice.affPath) };
    }
    return dictionaries;
}

// The misspelt words of some rows of one file's column, by row.
struct ColumnMisspellings
{
    // Pairs of a table row and its misspelt words; rows without any are left out.
    QList<std::pair<int, QList<Word>>> rows;
};

// A column's rows [firstRow, firstRow + RowsPerTask).
struct ColumnPart
{
    // The file's index; 0 is the reference.
    int column = 0;
    int firstRow = 0;
    std::shared_ptr<const SpellDictionary> dictionary;
};

ColumnMisspellings columnMisspellings(
    const TranslationTable &table, const ColumnPart &part, const UserWords &userWords)
{
    // Each task makes its own checker, so that the threads share only the table, the dictionary
    // and the user's words, which are const here.
    SpellChecker checker(part.dictionary, userWords);
    ColumnMisspellings found;
    // The last part may be shorter: with 2500 rows, the part starting at 2000 ends at 2500 and not
    // at 3000.
    const int end = std::min(table.rowCount(), part.firstRow + RowsPerTask);
    CellTexts texts(table, part.column);
    texts.readRows(part.firstRow, end);
    for (int row = part.firstRow; row < end; ++row) {
        // The view is counted from the start of the part: in the part starting at 1000, row 1005
        // is view 5.
        const CellView text = texts.view(row - part.firstRow);
        if (!text || text->isEmpty())
            continue;
        // Words of the reference text pass. The reference column therefore gets none to compare
        // with: measured against itself, each of its words would pass. A null reference cell
        // counts as empty text.
        const CellView reference = part.column == 0 ? CellView() : table.valueView(row, 0);
        QList<Word> misspelt = checker.misspellings(*text, reference.value_or(QStringView()));
        if (!misspelt.isEmpty())
            found.rows.append({ row, std::move(misspelt) });
    }
    return found;
}

// Suggestions for every distinct misspelt word of each dictionary (the words one typing error
// away: SuggestionSearch::TypingErrors), looked up in parallel.
using DictionaryWord = std::pair<const SpellDictionary *, QString>;
using Suggestions = std::map<DictionaryWord, QStringList>;

Suggestions suggestionsFor(const QList<DictionaryWord> &words)
{
    // Each thread takes the next word whenever it is free: a search takes from under a
    // millisecond to tens of them, so shares fixed beforehand would leave threads waiting for
    // the slowest.
    QList<QStringList> found(words.size());
    // Taken once, before the threads start, so that they do not go through the QList, whose
    // non-const access may detach. Each element is written by one thread only.
    QStringList *results = found.data();
    std::atomic<qsizetype> next { 0 };
    // The items here are not words but workers, one per pool thread; their true result carries
    // nothing.
    parallelInOrder(
        QThreadPool::globalInstance()->maxThreadCount(), OnePerThread,
        [&](qsizetype) {
            // next++ hands each index to one thread. With three words, whoever draws 3 or more
            // stops.
            for (qsizetype i = next++; i < words.size(); i = next++)
                results[i] = words[i].first->suggestions(words[i].second);
            return true;
        },
        [](qsizetype, bool) {});
    Suggestions suggestions;
    for (qsizetype i = 0; i < words.size(); ++i)
        suggestions.emplace(words[i], std::move(found[i]));
    return suggestions;
}

QString message(const Word &word, const SpellDictionary &dictionary, const QStringList &suggestions)
{
    // Both values go in with one arg() call: in two calls, a "%2" inside the word would be
    // replaced as well.
    QString text = QStringLiteral("'%1' is not in the %2 dictionary").arg(word.text, dictionary.name());
    if (!suggestions.isEmpty())
        text += QStringLiteral("; suggestions: ") + suggestions.join(QStringLiteral(", "));
    return text;
}

} // namespace

QList<QCommandLineOption> spellingOptions()
{
    return {
        QCommandLineOption(SpellingName,
            QStringLiteral("Check the spelling of every file, the reference's too, against the "
                           "Hunspell dictionary of the language its name tells.")),
        QCommandLineOption(DictionaryName,
            QStringLiteral("Check FILE against LANG's dictionary (de_DE, pt-BR), the "
                           "dictionary NAME.aff, or not at all (off); implies --spelling."),
            QStringLiteral("FILE=LANG")),
    };
}

QString spellingHelp()
{
    return QStringLiteral(
        "Spelling (--spelling): every word is looked up in the Hunspell dictionary of its\n"
        "file's language (German.lng, de.lng, pt_BR.lng), found in $DICPATH and the system's\n"
        "Hunspell folders (/usr/share/hunspell). Placeholders, accelerator marks, words with\n"
        "digits, Chinese, Japanese and Thai text, words of the row's reference text and the\n"
        "words listed in verbatrix-words.txt beside the reference file pass. A file without\n"
        "a dictionary is warned of and not spell-checked. A misspelt word gets up to 3\n"
        "suggestions: the dictionary's words one typing error away (a replacement of the\n"
        "dictionary's REP and MAP tables, two letters swapped, a letter dropped, added or\n"
        "replaced), the likeliest first.");
}

SpellingDictionaries::SpellingDictionaries() = default;
SpellingDictionaries::SpellingDictionaries(SpellingDictionaries &&) noexcept = default;
// The futures come from std::async, so destroying them waits for loads that were not taken and for
// releases still under way.
SpellingDictionaries::~SpellingDictionaries() = default;

// Returns while the loads are running. Only the loads are kept, not the choices:
// spellingFindings() works those out again and loads for itself whatever is missing here.
SpellingDictionaries SpellingDictionaries::start(
    const QCommandLineParser &parser, const QStringList &names, const QList<CheckSet> &checks)
{
    SpellingDictionaries preload;
    if (!isSpellingAsked(parser))
        return preload;
    QList<DictionaryChoice> choices;
    try {
        choices = dictionaryChoices(parser, names, commandLineFiles(names), checks);
    } catch (...) {
        // A wrong --dictionary, a missing spelling module: spellingFindings() meets the same
        // fault where it always did, after the files are read.
        return preload;
    }
    for (const DictionaryChoice &choice : choices) {
        // One load per path, however many files share it. The path is captured by value because
        // choices is gone when this function returns, while the thread may still need it.
        if (!choice.affPath.isEmpty() && !preload.m_loading.count(choice.affPath))
            preload.m_loading[choice.affPath] = std::async(
                std::launch::async, [path = choice.affPath] { return loadDictionary(path); });
    }
    return preload;
}

// Blocks until the load is finished. False means that none was started for this path, and loaded
// is left as it was.
bool SpellingDictionaries::take(const QString &affPath, LoadedDictionary &loaded)
{
    const auto loading = m_loading.find(affPath);
    if (loading == m_loading.end())
        return false;
    loaded = loading->second.get();
    // The result can be fetched only once, so the entry goes; a second take() of the same path
    // returns false.
    m_loading.erase(loading);
    return true;
}

// Destroys the dictionary on another thread so that the caller need not wait, provided this is the
// last reference to it. The future is kept because one from std::async waits in its destructor,
// which would undo the gain.
void SpellingDictionaries::letGo(std::shared_ptr<const SpellDictionary> dictionary)
{
    m_lettingGo.push_back(std::async(std::launch::async,
        [dictionary = std::move(dictionary)]() mutable { dictionary.reset(); }));
}

// Returns one list per file, empty where nothing was asked, checked or found. Reasons for skipping
// a file go to warnings.
QList<QList<SpellingFinding>> spellingFindings(const QCommandLineParser &parser,
    const TranslationTable &table, const LoadedFiles &loaded, const QList<CheckSet> &checks,
    QStringList &warnings, SpellingDictionaries &kept)
{
    QList<QList<SpellingFinding>> findings(loaded.files.size());
    if (!isSpellingAsked(parser))
        return findings;
    QList<DictionaryChoice> choices = dictionaryChoices(parser, loaded.names, loaded.files, checks);
    Dictionaries dictionaries = loadDictionaries(choices, kept);
    for (int file = 0; file < choices.size(); ++file) {
        if (!choices[file].whyNone.isEmpty())
            warnings << QStringLiteral("%1 is not spell-checked: %2")
                            .arg(loaded.names[file], choices[file].whyNone);
    }
    // The words file lies beside the reference, so at least one file must have been loaded.
    const UserWords userWords = UserWords::read(UserWords::pathFor(loaded.files[0].path));

    QList<ColumnPart> parts;
    for (int file = 0; file < choices.size(); ++file) {
        // A file that is switched off or has no dictionary has an empty path, which is not in the
        // map.
        const auto dictionary = dictionaries.find(choices[file].affPath);
        if (dictionary == dictionaries.end())
            continue;
        // 2500 rows give parts starting at 0, 1000 and 2000.
        for (int row = 0; row < table.rowCount(); row += RowsPerTask)
            parts.append({ file, row, dictionary->second });
    }
    QList<ColumnMisspellings> columns(loaded.files.size());
    QList<DictionaryWord> distinct;
    QSet<DictionaryWord> seen;
    parallelInOrder(
        parts.size(), OnePerThread,
        [&](qsizetype part) { return columnMisspellings(table, parts[part], userWords); },
        [&](qsizetype part, ColumnMisspellings found) {
            // This second function changes seen, distinct and columns without a lock, so it relies
            // on being called for one part at a time.
            const SpellDictionary *dictionary = parts[part].dictionary.get();
            for (const auto &[row, words] : found.rows) {
                for (const Word &word : words) {
                    // The dictionary is part of the key: a word misspelt in two files with the
                    // same dictionary is looked up once, with different dictionaries once for
                    // each.
                    const DictionaryWord key { dictionary, word.text };
                    if (!seen.contains(key)) {
                        seen.insert(key);
                        distinct << key;
                    }
                }
            }
            // Parts were listed by file and then by first row, so taking their results in that
            // order keeps each column's rows ascending.
            columns[parts[part].column].rows += std::move(found.rows);
        });

    // Starts only when the parts are done, because distinct is complete only then.
    const Suggestions suggestions = suggestionsFor(distinct);
    for (int file = 0; file < columns.size(); ++file) {
        for (const auto &[row, words] : columns[file].rows) {
            // Neither at() here can miss: rows exist only for files with a dictionary, and each of
            // their words was put into distinct above.
            const SpellDictionary &dictionary = *dictionaries.at(choices[file].affPath);
            for (const Word &word : words)
                findings[file].append({ row,
                    Finding { Check::Spelling,
                        message(word, dictionary, suggestions.at({ &dictionary, word.text })) } });
        }
    }
    // The parts hold references to the dictionaries too. They must go first, or letGo() would not
    // drop the last one and the freeing would fall back on this thread.
    parts.clear();
    for (auto &[path, dictionary] : dictionaries)
        kept.letGo(std::move(dictionary));
    return findings;
}
