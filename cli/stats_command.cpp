/*
 * Counts how complete each language file is against the first one and prints the result as an
 * aligned table or as JSON. runStats() reads the options and loads the files into one table,
 * progressOfLanguages() sums the counts of blocks of rows taken on worker threads, and each
 * language then becomes a LanguageRow for printText() or printJson(). Index 0 is the reference
 * throughout, and the names, the progress list, the history's files and the rows share that index.
 * Each printer builds its whole output before writing it.
 */
#include "cli_support.h"
#include "history_findings.h"
#include "json_object.h"
#include "project_options.h"
#include "subcommands.h"

#include <language_progress.h>
#include <parallel_in_order.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

namespace {

// One language's entry in either output. The rows stand in the table's language order, so the
// first is the reference, which both printers rely on. outdated is set in all rows or in none, as
// runStats() fills it from one history.
struct LanguageRow
{
    QString file;
    bool reference = false;
    LanguageProgress progress;
    std::optional<int> outdated; // with a history only
    Encoding encoding = Encoding::Unicode; // the one the file was read in
};

// Gives one decimal, so 50 becomes 50.0%. The 'f' format rounds to the nearest, so any rounding
// down has to be done in percentDone() already.
QByteArray percentText(const LanguageProgress &progress)
{
    return QByteArray::number(progress.percentDone(), 'f', 1) + '%';
}

// A line of the text table: the file, left-aligned, then the other cells (headers, counts and
// percentages, all ASCII), right-aligned two spaces apart.
struct TextLine
{
    QString file;
    QList<QByteArray> cells;
};

// Builds all lines first and pads them afterwards, since a column's width is known only once its
// last cell is. rows must not be empty: the first one decides whether there is an outdated column.
void printText(const QList<LanguageRow> &rows)
{
    QList<TextLine> lines { { QStringLiteral("file"),
        { "keys", "translated", "missing", "empty", "unchanged", "failing", "done" } } };
    // Index 6 is the place of "done", so the new cell lands between it and "failing". The rows
    // below insert at the same index, which keeps the counts under their headers.
    if (rows.front().outdated)
        lines.front().cells.insert(6, "outdated");
    lines.reserve(rows.size() + 1);
    for (const LanguageRow &row : rows) {
        const LanguageProgress &p = row.progress;
        // The mark is part of the cell, so the column is made wide enough for it too.
        const QString file = terminalText(row.reference ? row.file + QStringLiteral(" (reference)") : row.file);
        lines.append({ file,
            { QByteArray::number(p.keys), QByteArray::number(p.translated),
                QByteArray::number(p.missing), QByteArray::number(p.empty),
                QByteArray::number(p.unchanged), QByteArray::number(p.failing), percentText(p) } });
        if (row.outdated)
            lines.back().cells.insert(6, QByteArray::number(*row.outdated));
    }
    // Widths count UTF-16 units of the file names, as QString's justification does.
    qsizetype fileWidth = 0;
    // Sized from the header, so no line may have more cells than it has. That holds while header
    // and rows get the outdated cell on the same condition.
    QList<qsizetype> widths(lines.front().cells.size(), 0);
    for (const TextLine &line : lines) {
        fileWidth = qMax(fileWidth, line.file.size());
        for (qsizetype i = 0; i < line.cells.size(); ++i)
            widths[i] = qMax(widths[i], line.cells[i].size());
    }
    QByteArray out;
    for (const TextLine &line : lines) {
        out += line.file.toUtf8();
        // Padding is counted from the QString, not from the UTF-8 just appended: an é is two bytes
        // there but one unit here, and counting bytes would shift the cells after it.
        out.append(fileWidth - line.file.size(), ' ');
        for (qsizetype i = 0; i < line.cells.size(); ++i) {
            // In the "translated" column, at least 10 wide, the count 42 gets 2 + 10 - 2 = 10
            // spaces before it.
            out.append(2 + widths[i] - line.cells[i].size(), ' ');
            out += line.cells[i];
        }
        out += '\n';
    }
    writeOut(out);
}

// Takes the reference's name from the first row, so rows must not be empty here either.
void printJson(const QList<LanguageRow> &rows)
{
    QByteArray out = "{\"reference\": ";
    appendJsonString(out, rows.front().file);
    out += ", \"languages\": [";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LanguageProgress &p = rows[i].progress;
        // The separator goes before each object, so that no comma follows the last one.
        out += i > 0 ? ",\n  " : "\n  ";
        JsonObject object;
        object.add("file", rows[i].file)
            .add("reference", rows[i].reference)
            .add("keys", p.keys)
            .add("translated", p.translated)
            .add("missing", p.missing)
            .add("empty", p.empty)
            .add("unchanged", p.unchanged)
            .add("failing", p.failing);
        // Without a history the key is left out rather than written as 0, which would read as
        // nothing being outdated.
        if (rows[i].outdated)
            object.add("outdated", *rows[i].outdated);
        out += object.addTenths("percentDone", p.percentDone())
                   .add("encoding", encodingName(rows[i].encoding))
                   .text();
    }
    out += "\n]}\n";
    writeOut(out);
}

// Every language's progress, the reference (language 0) counted as itself. The rows are counted
// in blocks on worker threads, every language of a block in one task; the counts are sums, so
// they come out as a count of all rows at once would.
QList<LanguageProgress> progressOfLanguages(
    const TranslationTable &table, const ProjectCheckRules &project, const LoadedFiles &loaded)
{
    constexpr int RowsPerBlock = 1024;
    const int rowCount = table.rowCount();
    QStringList paths;
    for (const LanguageFile &file : loaded.files)
        paths.append(file.path);
    QList<LanguageProgress> totals(table.languageCount());
    // The division rounds up: 2500 rows make (2500 + 1023) / 1024 = 3 blocks, the last covering
    // rows 2048 to 2499. An empty table makes no block and leaves the totals as they were created.
    parallelInOrder((rowCount + RowsPerBlock - 1) / RowsPerBlock, OnePerThread,
        [&](qsizetype block) {
            const int first = int(block) * RowsPerBlock;
            return project.progress(table, paths, first, std::min(rowCount, first + RowsPerBlock));
        },
        [&](qsizetype, const QList<LanguageProgress> &counts) {
            // totals is changed without a lock, so it must stay out of the counting function
            // above, which runs on several threads.
            for (qsizetype language = 0; language < totals.size(); ++language)
                totals[language] += counts[language];
        });
    return totals;
}

} // namespace

// runStats() parses with this same description, so an option it reads has to be listed here.
CommandLine statsCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Prints how complete each language is against the reference (the first file): its "
        "keys; of the reference's keys those translated, missing (absent), empty and "
        "unchanged (the reference's text); the texts failing a check other than blank, "
        "unchanged and missing (keys the reference lacks included); and the percentage "
        "done (translated of the reference's keys, rounded down). Where the files lie in a "
        "git working tree, an outdated column counts the translations whose reference text "
        "changed after they were last changed. Exit status 2 when a file is missing, "
        "unreadable, a folder or no language file (each is reported).");
    commandLine.options = {
        readEncodingOption(),
        codePageOption(),
        QCommandLineOption(QStringLiteral("format"),
            QStringLiteral("text (default), an aligned table, or json: "
                           "{\"reference\": FILE, \"languages\": [{\"file\", "
                           "\"reference\", \"keys\", \"translated\", \"missing\", "
                           "\"empty\", \"unchanged\", \"failing\", "
                           "\"percentDone\", \"encoding\"}, ...]}, encoding being "
                           "the one the file was read in; \"outdated\" follows "
                           "\"failing\" where there is a history."),
            QStringLiteral("FORMAT"), QStringLiteral("text")),
        quietOption(),
    };
    commandLine.options += historyOptions();
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

// The options and names are read before any file is loaded, so a mistake in them shows before the
// slow part.
int runStats(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, statsCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser, { QStringLiteral("text"), QStringLiteral("json") });
    validateHistoryOptions(parser);
    const QStringList names = requiredFiles(parser);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    const LoadedFiles loaded
        = loadFilesForReading(table, parser, names, FileRequirement::AllReadable);
    const std::optional<TextHistory> history = commandLineHistory(parser, loaded);
    const ProjectCheckRules project(parser);
    const QList<LanguageProgress> progress = progressOfLanguages(table, project, loaded);
    QList<LanguageRow> rows;
    for (int language = 0; language < table.languageCount(); ++language) {
        // outdated starts unset and is filled below only with a history; without one it stays
        // unset and the printers drop the column.
        rows.append({ names[language], language == 0, progress[language], {},
            encodingReadIn(table, language) });
        if (history)
            rows.back().outdated = history->files[language].outdatedCount();
    }
    if (format == u"json")
        printJson(rows);
    else
        printText(rows);
    // A failed write, as on a full disk, has to surface here; otherwise a cut-off table would end
    // with ExitOk.
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));
    return ExitOk;
}
