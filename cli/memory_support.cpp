/*
 * Prepares the data for commands that look up translations. loadFilesAndMemory fills the caller's
 * table from the language files, then the memory from that table and from the memory files.
 * openCells afterwards goes through the loaded table and lists the cells still to be translated.
 */
#include "memory_support.h"

#include "project_options.h"

#include <memory_files.h>
#include <translation_memory.h>
#include <translation_table.h>

#include <QDir>

QCommandLineOption memoryOption()
{
    return QCommandLineOption(QStringLiteral("memory"),
        QStringLiteral("A translation memory to take translations from besides the files' own: "
                       "a TMX 1.4 document (.tmx), an XLIFF 1.2 document (.xlf) or language "
                       "files joined by commas, the reference first "
                       "(old/English.lng,old/German.lng). May be given more than once."),
        QStringLiteral("FILE"));
}

LoadedFiles loadFilesAndMemory(TranslationTable &table, TranslationMemory &memory,
    const QCommandLineParser &parser, const QStringList &names)
{
    LoadedFiles loaded = loadCommandLineFiles(table, parser, names, FileRequirement::ReadableReference);
    // Added ahead of the memory files, so the files' own rows come first; column 0 is the source
    // text.
    addTable(memory, table, 0);
    MemoryFileOptions options;
    options.encoding = loaded.encoding;
    options.codePage = loaded.codePage.get();
    options.baseFolder = QDir::currentPath();
    options.sourceLanguage = languageOfFile(loaded.names[0]);
    QStringList files = parser.values(QStringLiteral("memory"));
    // The project's memory files stand in only when no --memory was given; the two lists are not
    // merged.
    if (const Project *project = commandLineProject(parser); project && files.isEmpty())
        files = project->memoryFiles;
    for (const QString &file : files)
        printWarnings(addMemoryFile(memory, file, options));
    return loaded;
}

QList<OpenCell> openCells(const TranslationTable &table, bool unchangedToo)
{
    QList<OpenCell> cells;
    // Column 0 is the reference and is skipped. The cells come out file by file, in row order.
    for (int language = 1; language < table.languageCount(); ++language) {
        for (int row = 0; row < table.rowCount(); ++row) {
            const std::optional<QStringView> reference = table.valueView(row, 0);
            const std::optional<QStringView> text = table.valueView(row, language);
            if (!reference || reference->isEmpty())
                continue;
            // A cell reading OK under the reference OK counts as open only with unchangedToo.
            if (!text || text->isEmpty() || (unchangedToo && *text == *reference))
                cells.append({ row, language });
        }
    }
    return cells;
}
