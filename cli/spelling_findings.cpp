#include "spelling_findings.h"

#include "project_options.h"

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

#include <map>

namespace {

const QString SpellingName = QStringLiteral("spelling");
const QString DictionaryName = QStringLiteral("dictionary");
// Misspelt words looked up per task, so that the pool's threads share out the slow lookups
// of suggestions evenly.
constexpr qsizetype SuggestionBatch = 64;

// What spell-checks one file: the dictionary's .aff file, or why there is none.
struct DictionaryChoice
{
    QString affPath;
    QString whyNone; // empty with a dictionary, and when switched off with "off"
};

// A --dictionary value or a file's language: a dictionary file (NAME.aff or NAME.dic) or a
// language code; empty when no such dictionary is installed.
QString dictionaryForLanguage(const QString &language)
{
    if (language.endsWith(QStringLiteral(".aff")) || language.endsWith(QStringLiteral(".dic"))) {
        const QFileInfo file(language);
        return file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".aff");
    }
    return findDictionary(language);
}

// --dictionary FILE=LANG, by file index.
QHash<int, QString> dictionaryOverrides(const QCommandLineParser &parser, const LoadedFiles &loaded)
{
    QHash<int, QString> overrides;
    for (const QString &value : parser.values(DictionaryName)) {
        const qsizetype equals = value.lastIndexOf(u'=');
        const int file = equals > 0 ? indexOfFile(loaded.files, value.left(equals)) : -1;
        if (equals <= 0 || equals == value.size() - 1)
            throw UsageError { QStringLiteral("--dictionary takes FILE=LANG, not \"%1\"").arg(value) };
        if (file < 0)
            throw UsageError {
                QStringLiteral("--dictionary names %1, which is not one of the files").arg(value.left(equals))
            };
        overrides.insert(file, value.mid(equals + 1));
    }
    // A project's dictionaries stand for the files --dictionary does not name.
    if (const Project *project = commandLineProject(parser)) {
        for (int file = 0; file < loaded.files.size(); ++file) {
            const auto dictionary = project->dictionaries.constFind(loaded.files[file].path);
            if (!overrides.contains(file) && dictionary != project->dictionaries.cend())
                overrides.insert(file, *dictionary);
        }
    }
    return overrides;
}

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

using Dictionaries = std::map<QString, std::shared_ptr<const SpellDictionary>>;

// Loads each dictionary once, however many files it checks, all of them in parallel; a
// dictionary that fails to load leaves its files with the reason.
Dictionaries loadDictionaries(QList<DictionaryChoice> &choices)
{
    QStringList paths;
    for (const DictionaryChoice &choice : choices) {
        if (!choice.affPath.isEmpty() && !paths.contains(choice.affPath))
            paths << choice.affPath;
    }
    Dictionaries dictionaries;
    QHash<QString, QString> failures;
    parallelInOrder(
        paths.size(), OnePerThread,
        [&](qsizetype i) -> std::pair<std::shared_ptr<const SpellDictionary>, QString> {
            try {
                return { std::make_shared<const SpellDictionary>(SpellDictionary::load(
                             paths[i], SuggestionSearch::TypingErrors)),
                    {} };
            } catch (const Error &error) {
                return { nullptr, error.message() };
            }
        },
        [&](qsizetype i, const std::pair<std::shared_ptr<const SpellDictionary>, QString> &loaded) {
            if (loaded.first)
                dictionaries[paths[i]] = loaded.first;
            else
                failures.insert(paths[i], loaded.second);
        });
    for (DictionaryChoice &choice : choices) {
        if (failures.contains(choice.affPath))
            choice = { {}, failures.value(choice.affPath) };
    }
    return dictionaries;
}

// The misspelt words of one file's column, by row.
struct ColumnMisspellings
{
    QList<std::pair<int, QList<Word>>> rows;
};

ColumnMisspellings columnMisspellings(const TranslationTable &table, int column,
    std::shared_ptr<const SpellDictionary> dictionary, const UserWords &userWords)
{
    SpellChecker checker(std::move(dictionary), userWords);
    ColumnMisspellings found;
    for (int row = 0; row < table.rowCount(); ++row) {
        const CellView text = table.valueView(row, column);
        if (!text || text->isEmpty())
            continue;
        const CellView reference = column == 0 ? CellView() : table.valueView(row, 0);
        QList<Word> misspelt = checker.misspellings(*text, reference.value_or(QStringView()));
        if (!misspelt.isEmpty())
            found.rows.append({ row, std::move(misspelt) });
    }
    return found;
}

// Suggestions for every distinct misspelt word of each dictionary, looked up in parallel.
using Suggestions = std::map<std::pair<const SpellDictionary *, QString>, QStringList>;

Suggestions suggestionsFor(const QList<std::pair<const SpellDictionary *, QString>> &words)
{
    Suggestions suggestions;
    const qsizetype batches = (words.size() + SuggestionBatch - 1) / SuggestionBatch;
    parallelInOrder(
        batches, OnePerThread,
        [&](qsizetype batch) {
            QList<QStringList> found;
            const qsizetype end = std::min(words.size(), (batch + 1) * SuggestionBatch);
            for (qsizetype i = batch * SuggestionBatch; i < end; ++i)
                found << words[i].first->suggestions(words[i].second);
            return found;
        },
        [&](qsizetype batch, const QList<QStringList> &found) {
            for (qsizetype i = 0; i < found.size(); ++i)
                suggestions[words[batch * SuggestionBatch + i]] = found[i];
        });
    return suggestions;
}

QString message(const Word &word, const SpellDictionary &dictionary, const QStringList &suggestions)
{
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
        "a dictionary is warned of and not spell-checked.");
}

QList<QList<SpellingFinding>> spellingFindings(const QCommandLineParser &parser,
    const TranslationTable &table, const LoadedFiles &loaded, const QList<CheckSet> &checks,
    QStringList &warnings)
{
    QList<QList<SpellingFinding>> findings(loaded.files.size());
    if (!parser.isSet(SpellingName) && !parser.isSet(DictionaryName))
        return findings;
    const QHash<int, QString> overrides = dictionaryOverrides(parser, loaded);
    QList<DictionaryChoice> choices;
    for (int file = 0; file < loaded.files.size(); ++file) {
        const auto override = overrides.constFind(file);
        if (!checks[file].isEnabled(Check::Spelling))
            choices << DictionaryChoice {};
        else
            choices << chooseDictionary(loaded.names[file],
                override == overrides.cend() ? std::nullopt : std::optional<QString>(*override));
    }
    const Dictionaries dictionaries = loadDictionaries(choices);
    for (int file = 0; file < choices.size(); ++file) {
        if (!choices[file].whyNone.isEmpty())
            warnings << QStringLiteral("%1 is not spell-checked: %2")
                            .arg(loaded.names[file], choices[file].whyNone);
    }
    const UserWords userWords = UserWords::read(UserWords::pathFor(loaded.files[0].path));

    QList<ColumnMisspellings> columns(loaded.files.size());
    QList<std::pair<const SpellDictionary *, QString>> distinct;
    QSet<std::pair<const SpellDictionary *, QString>> seen;
    parallelInOrder(
        loaded.files.size(), OnePerThread,
        [&](qsizetype file) {
            const auto dictionary = dictionaries.find(choices[file].affPath);
            if (dictionary == dictionaries.end())
                return ColumnMisspellings {};
            return columnMisspellings(table, int(file), dictionary->second, userWords);
        },
        [&](qsizetype file, ColumnMisspellings found) {
            const SpellDictionary *dictionary = dictionaries.count(choices[file].affPath)
                ? dictionaries.at(choices[file].affPath).get()
                : nullptr;
            for (const auto &[row, words] : found.rows) {
                for (const Word &word : words) {
                    const std::pair<const SpellDictionary *, QString> key { dictionary, word.text };
                    if (!seen.contains(key)) {
                        seen.insert(key);
                        distinct << key;
                    }
                }
            }
            columns[file] = std::move(found);
        });

    const Suggestions suggestions = suggestionsFor(distinct);
    for (int file = 0; file < columns.size(); ++file) {
        for (const auto &[row, words] : columns[file].rows) {
            const SpellDictionary &dictionary = *dictionaries.at(choices[file].affPath);
            for (const Word &word : words)
                findings[file].append({ row,
                    Finding { Check::Spelling,
                        message(word, dictionary, suggestions.at({ &dictionary, word.text })) } });
        }
    }
    return findings;
}
