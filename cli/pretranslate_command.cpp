/*
 * Fills open cells from exact matches and saves the result. The table and the memory are loaded
 * first, then each open cell takes the first match for its reference text in its file's language.
 * The report is printed before anything is saved, and saving happens only if at least one cell was
 * filled.
 */
#include "cli_support.h"
#include "memory_support.h"
#include "save_support.h"
#include "subcommands.h"

#include <memory_files.h>
#include <translation_memory.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QHash>

CommandLine pretranslateCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Fills every absent or empty text of a later file whose reference text has a "
        "translation into that file's language, word for word the same reference text, in the "
        "files themselves or in a --memory file (the first found: the files' own rows in "
        "order, then the --memory files in the order given), and saves the files that "
        "changed keeping their layout (comments, order, byte-order mark and line breaks; a "
        "filled absent key is added to its section) in the encoding they were read in. Prints "
        "how many texts of each file it filled:\n"
        "  FILE: filled N of M");
    commandLine.options = {
        QCommandLineOption(QStringLiteral("exact"),
            QStringLiteral("Fill with exact matches only (the one way there is; required).")),
        readEncodingOption(),
        codePageOption(),
        memoryOption(),
        allowLossyOption(),
        breakLinksOption(),
        quietOption(),
    };
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

int runPretranslate(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, pretranslateCommandLine()))
        return ExitOk;
    // Required although there is no other mode, and tested before any file is loaded.
    if (!parser.isSet(QStringLiteral("exact")))
        throw UsageError { QStringLiteral("pretranslate fills exact matches only; give --exact") };
    const QStringList names = requiredFiles(parser);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    TranslationMemory memory;
    const LoadedFiles loaded = loadFilesAndMemory(table, memory, parser, names);

    // Both lists are indexed by table column; slot 0, the reference, stays at 0 and is left out of
    // the report.
    QList<int> filled(table.languageCount(), 0);
    QList<int> open(table.languageCount(), 0);
    // The list is complete before the first cell is filled, so setting values in the loop does not
    // change which cells are visited.
    for (const OpenCell &cell : openCells(table, false)) {
        // Counted before the lookup, so cells without a match are included: three open cells with
        // two matches are reported as filled 2 of 3.
        ++open[cell.language];
        // The reference can be dereferenced without a test because openCells leaves out rows whose
        // reference is absent or empty.
        const QList<Suggestion> matches = memory.exactMatches(
            *table.valueView(cell.row, 0), languageOfFile(names[cell.language]));
        if (matches.isEmpty())
            continue;
        table.setValue(cell.row, cell.language, matches.front().target);
        ++filled[cell.language];
    }
    QString report;
    for (int language = 1; language < table.languageCount(); ++language)
        report += QStringLiteral("%1: filled %2 of %3\n")
                      .arg(names[language], QString::number(filled[language]),
                          QString::number(open[language]));
    writeOut(report.toUtf8());
    // Output that cannot be written ends the command here, with the language files still
    // unchanged.
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));
    // With nothing filled, no file is rewritten.
    if (std::any_of(filled.begin(), filled.end(), [](int count) { return count > 0; })) {
        SaveSettings settings;
        settings.encoding = loaded.encoding;
        settings.encodingAsRead = true;
        settings.layout = SaveLayout::KeepLayout;
        saveTable(table, parser, settings, *loaded.codePage);
    }
    return ExitOk;
}
