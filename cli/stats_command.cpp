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

struct LanguageRow
{
    QString file;
    bool reference = false;
    LanguageProgress progress;
    std::optional<int> outdated; // with a history only
    Encoding encoding = Encoding::Unicode; // the one the file was read in
};

QString percentText(const LanguageProgress &progress)
{
    return QString::number(progress.percentDone(), 'f', 1) + u'%';
}

// One line of cells: the first left-aligned, the others right-aligned, two spaces apart.
QByteArray alignedLine(const QStringList &cells, const QList<qsizetype> &widths)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i == 0)
            line += cells[i].leftJustified(widths[i]);
        else
            line += QStringLiteral("  ") + cells[i].rightJustified(widths[i]);
    }
    return line.toUtf8() + '\n';
}

void printText(const QList<LanguageRow> &rows)
{
    QList<QStringList> lines { { QStringLiteral("file"), QStringLiteral("keys"),
        QStringLiteral("translated"), QStringLiteral("missing"), QStringLiteral("empty"),
        QStringLiteral("unchanged"), QStringLiteral("failing"), QStringLiteral("done") } };
    if (rows.front().outdated)
        lines.front().insert(7, QStringLiteral("outdated"));
    for (const LanguageRow &row : rows) {
        const LanguageProgress &p = row.progress;
        const QString file = terminalText(row.reference ? row.file + QStringLiteral(" (reference)") : row.file);
        lines.append({ file, QString::number(p.keys), QString::number(p.translated),
            QString::number(p.missing), QString::number(p.empty), QString::number(p.unchanged),
            QString::number(p.failing), percentText(p) });
        if (row.outdated)
            lines.back().insert(7, QString::number(*row.outdated));
    }
    QList<qsizetype> widths(lines.front().size(), 0);
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = qMax(widths[i], line[i].size());
    }
    QByteArray out;
    for (const QStringList &line : lines)
        out += alignedLine(line, widths);
    writeOut(out);
}

void printJson(const QList<LanguageRow> &rows)
{
    QByteArray out = "{\"reference\": ";
    appendJsonString(out, rows.front().file);
    out += ", \"languages\": [";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LanguageProgress &p = rows[i].progress;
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
    parallelInOrder((rowCount + RowsPerBlock - 1) / RowsPerBlock, OnePerThread,
        [&](qsizetype block) {
            const int first = int(block) * RowsPerBlock;
            return project.progress(table, paths, first, std::min(rowCount, first + RowsPerBlock));
        },
        [&](qsizetype, const QList<LanguageProgress> &counts) {
            for (qsizetype language = 0; language < totals.size(); ++language)
                totals[language] += counts[language];
        });
    return totals;
}

} // namespace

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

int runStats(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, statsCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser, { QStringLiteral("text"), QStringLiteral("json") });
    validateHistoryOptions(parser);
    const QStringList names = requiredFiles(parser);

    TranslationTable table;
    const LoadedFiles loaded
        = loadCommandLineFiles(table, parser, names, FileRequirement::AllReadable);
    const std::optional<TextHistory> history = commandLineHistory(parser, loaded);
    const ProjectCheckRules project(parser);
    const QList<LanguageProgress> progress = progressOfLanguages(table, project, loaded);
    QList<LanguageRow> rows;
    for (int language = 0; language < table.languageCount(); ++language) {
        rows.append({ names[language], language == 0, progress[language], {},
            encodingReadIn(table, language) });
        if (history)
            rows.back().outdated = history->files[language].outdatedCount();
    }
    if (format == u"json")
        printJson(rows);
    else
        printText(rows);
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));
    return ExitOk;
}
