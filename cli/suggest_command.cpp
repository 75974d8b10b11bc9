/*
 * Finds translations for the cells that still need one and prints the best as text lines or JSON.
 * runSuggest() loads the files and the memory, builds the memory's index, lists the open cells and
 * groups them by row, so that a row's reference text is looked up once for all its open languages.
 * The lookups run in parallel and their results are stored by cell index; SuggestionPrinter then
 * writes them in the order openCells() gave. The index is built once the memory is filled and
 * before the first lookup.
 */
#include "cli_support.h"
#include "json_object.h"
#include "memory_support.h"
#include "subcommands.h"

#include <memory_files.h>
#include <parallel_in_order.h>
#include <table_json.h>
#include <translation_memory.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QHash>

namespace {

// As many as the window's row panel lists.
constexpr int SuggestionsPerCell = 5;
// The help text of --min-score states this number too, so the two have to change together.
constexpr int DefaultMinScore = 70;
// Rows looked up together on one worker thread.
constexpr int RowsPerTask = 64;

// The option is declared without a default value, so isSet() tells when DefaultMinScore applies.
// Both ends of the range are allowed: 0 shuts out no score, and 100 leaves only suggestions for
// the same reference text.
int minScoreValue(const QCommandLineParser &parser)
{
    if (!parser.isSet(QStringLiteral("min-score")))
        return DefaultMinScore;
    bool ok = false;
    // toInt() gives 0 for text that is no number, and 0 is within the range, so only ok tells "7o"
    // from a real 0.
    const int score = parser.value(QStringLiteral("min-score")).toInt(&ok);
    if (!ok || score < 0 || score > 100)
        throw UsageError { QStringLiteral("--min-score takes a number from 0 to 100, not \"%1\"")
                               .arg(parser.value(QStringLiteral("min-score"))) };
    return score;
}

// Writes the output piece by piece: the constructor opens the JSON object, print() adds a cell and
// finish() closes it, so finish() must come last and just once. The table and the names are held
// by reference and have to outlive the printer.
class SuggestionPrinter
{
public:
    // JSON output begins here already, so nothing else may go to standard output until finish().
    // names must hold at least the reference.
    SuggestionPrinter(const TranslationTable &table, const QStringList &names, bool json)
        : m_table(table), m_names(names), m_json(json)
    {
        if (m_json) {
            writeOut("{\"reference\": ");
            QByteArray name;
            appendJsonString(name, names[0]);
            writeOut(name + ", \"cells\": [");
        }
    }

    // A cell without suggestions is left out in both formats and does not count in m_cells, so the
    // separators stay right.
    void print(const OpenCell &cell, const QList<Suggestion> &suggestions)
    {
        if (suggestions.isEmpty())
            return;
        const RowNames &row = m_table.row(cell.row);
        const QString &file = m_names[cell.language];
        if (!m_json) {
            QString text;
            for (const Suggestion &suggestion : suggestions) {
                // One arg() call fills all the places in a single pass, so a %1 inside a key or a
                // translation stays as it is; chained calls would replace it.
                text += QStringLiteral("%1: [%2] %3: %4: %5 (%6")
                            .arg(file, row.section, row.key, QString::number(suggestion.score),
                                suggestion.target, suggestion.origin);
                // At 100 the suggestion's source is the reference text itself, so only a lower
                // score needs it shown.
                if (suggestion.score < 100)
                    text += QStringLiteral(", for \"%1\"").arg(suggestion.source);
                text += QStringLiteral(")\n");
            }
            writeOut(text.toUtf8());
            return;
        }
        QByteArray list = "[";
        for (const Suggestion &suggestion : suggestions) {
            // The list starts as a lone bracket, so a size above 1 means that an object is already
            // in it and a comma is due.
            list += (list.size() > 1 ? ", " : "")
                + JsonObject()
                      .add("score", suggestion.score)
                      .add("target", suggestion.target)
                      .add("source", suggestion.source)
                      .add("origin", suggestion.origin)
                      .text();
        }
        list += ']';
        // The old count is compared: the first cell printed sees 0 and gets no comma, the next
        // sees 1 and gets one.
        writeOut((m_cells++ > 0 ? ",\n  " : "\n  ")
            + JsonObject()
                  .add("file", file)
                  .add("section", row.section)
                  .add("key", row.key)
                  .add("source", m_table.value(cell.row, 0).value_or(QString()))
                  .addJson("suggestions", list)
                  .text());
    }

    // With no cell printed the bracket closes right behind the opening one, giving an empty array.
    // Text output has nothing to close.
    void finish()
    {
        if (m_json)
            writeOut(m_cells > 0 ? "\n]}\n" : "]}\n");
    }

private:
    const TranslationTable &m_table;
    const QStringList &m_names;
    bool m_json;
    int m_cells = 0;
};

} // namespace

// The "at most 5" in the description is SuggestionsPerCell, and the line's form is the one print()
// builds; a change there has to be made here as well.
CommandLine suggestCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Prints for every text of a later file that needs a translation (absent, empty or "
        "still the reference's) the best translations of the same or a similar reference text "
        "(at most 5), taken from the files themselves and from the --memory files, one line "
        "each:\n"
        "  FILE: [SECTION] KEY: SCORE: TRANSLATION (ORIGIN, for \"SIMILAR TEXT\")\n"
        "SCORE is 100 for the same reference text; otherwise the share of the longer text "
        "left when the characters to change are taken off, placeholders, accelerators, case "
        "and runs of spaces not counting (at most 99). Texts without a suggestion print "
        "nothing.");
    commandLine.options = {
        readEncodingOption(),
        codePageOption(),
        memoryOption(),
        QCommandLineOption(QStringLiteral("min-score"),
            QStringLiteral("The lowest score a suggestion may have, 0 to 100 (default 70)."),
            QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("format"),
            QStringLiteral("text (default) or json: {\"reference\": FILE, \"cells\": "
                           "[{\"file\", \"section\", \"key\", \"source\", \"suggestions\": "
                           "[{\"score\", \"target\", \"source\", \"origin\"}, ...]}, ...]}."),
            QStringLiteral("FORMAT"), QStringLiteral("text")),
        quietOption(),
    };
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

// Finding no suggestion at all is no failure: the result is still ExitOk.
int runSuggest(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, suggestCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser, { QStringLiteral("text"), QStringLiteral("json") });
    const int minScore = minScoreValue(parser);
    const QStringList names = requiredFiles(parser);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    TranslationMemory memory;
    const LoadedFiles loaded = loadFilesAndMemory(table, memory, parser, names);
    memory.buildIndex();

    QStringList languages;
    for (const QString &name : names)
        languages << languageOfFile(name);
    const QList<OpenCell> cells = openCells(table, true);
    // The cells of a row share their reference text: similar sources are looked for once per
    // row, for all the row's languages that need work, on worker threads.
    QList<QList<qsizetype>> cellsOfRows;
    {
        // Maps a row to its place in cellsOfRows, so a row's cells come together even where the
        // list does not have them side by side. Cells of rows 4, 9 and 4 give the lists {0, 2} and
        // {1}.
        QHash<int, qsizetype> rowIndex;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const auto at = rowIndex.constFind(cells[i].row);
            if (at != rowIndex.constEnd()) {
                cellsOfRows[*at].append(i);
            } else {
                // The size is taken before the append below and so is the index of the list about
                // to be added; the other way round it would point one too far.
                rowIndex.insert(cells[i].row, cellsOfRows.size());
                cellsOfRows.append(QList<qsizetype> { i });
            }
        }
    }
    std::vector<QList<Suggestion>> found(size_t(cells.size()));
    // Tasks are cut from the rows with open cells, not from all the table's rows: 130 of them make
    // (130 + 63) / 64 = 3 tasks, the last with 2 rows.
    parallelInOrder(
        (cellsOfRows.size() + RowsPerTask - 1) / RowsPerTask, OnePerThread,
        [&](qsizetype task) {
            // Each task keeps its results to itself, with the cell index beside them, so the
            // worker threads write to nothing shared.
            std::vector<std::pair<qsizetype, QList<Suggestion>>> results;
            const qsizetype end = std::min(cellsOfRows.size(), (task + 1) * RowsPerTask);
            for (qsizetype r = task * RowsPerTask; r < end; ++r) {
                const QList<qsizetype> &rowCells = cellsOfRows[r];
                // Keeps the order of rowCells, because the answers are matched to the cells by
                // position below.
                QStringList wanted;
                for (const qsizetype cell : rowCells)
                    wanted << languages[cells[cell].language];
                // All cells of the list are in one row, so the first one gives it. The dereference
                // relies on an open cell's row having a reference text.
                const QList<QList<Suggestion>> perLanguage = memory.suggestions(
                    *table.valueView(cells[rowCells[0]].row, 0), wanted, minScore, SuggestionsPerCell);
                for (qsizetype i = 0; i < rowCells.size(); ++i)
                    results.emplace_back(rowCells[i], perLanguage[i]);
            }
            return results;
        },
        [&](qsizetype, std::vector<std::pair<qsizetype, QList<Suggestion>>> results) {
            // The vector is taken by value so that its lists can be moved into found. A cell
            // stands in one row's list only, so each slot is filled once.
            for (auto &[cell, suggestions] : results)
                found[size_t(cell)] = std::move(suggestions);
        });
    // Created only after the lookups, so an error in them leaves no half-written JSON behind.
    SuggestionPrinter printer(table, names, format == u"json");
    for (qsizetype i = 0; i < cells.size(); ++i)
        printer.print(cells[i], found[size_t(i)]);
    printer.finish();
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));
    return ExitOk;
}
