#pragma once

#include "cli_support.h"

#include <accepted_cells.h>
#include <checks.h>
#include <language_progress.h>
#include <project_file.h>

#include <QCommandLineParser>

// --project FILE, which every subcommand takes in place of its file list and the options the
// project holds; what is given on the command line wins.
QCommandLineOption projectOption();
// The command's options with --project added, for the parser, --help and the man page;
// unchanged when the command has a --project of its own (init).
CommandLine withProjectOption(CommandLine commandLine);

// The project --project names, read when first asked for; nullptr without --project. Throws
// Error when the project file cannot be read.
const Project *commandLineProject(const QCommandLineParser &parser);
// The project's files, reference first, named as the command line names them: relative to the
// current folder.
QStringList projectFileNames(const Project &project);
// The files given on the command line; without any, the project's.
QStringList filesOrProject(const QCommandLineParser &parser, const QStringList &given);
// --sorted or --keep-layout as given, else the layout of --project, else fallback.
SaveLayout layoutValue(const QCommandLineParser &parser, SaveLayout fallback);

// What a project adds to check: checks switched off per file, and cells accepted as they are.
// Without --project it changes nothing.
class ProjectCheckRules
{
public:
    explicit ProjectCheckRules(const QCommandLineParser &parser);

    // The given checks, less those the project switches off for all files and for this one
    // (path: the file's absolute path), with the project's placeholder patterns unless
    // --placeholder was given.
    CheckSet checksFor(const CheckSet &given, const QString &path) const;
    bool isAccepted(
        const QString &path, const RowNames &row, CellView reference, CellView text) const;
    // Whether isAccepted() can be true: without a project no cell is accepted.
    bool mayAccept() const { return m_project != nullptr; }
    // How far each language (paths: their files) is against the first over the rows
    // [first, end), as the window counts it (progressOfRows()): accepted cells are done, and
    // the project's checks switched off do not fail.
    QList<LanguageProgress> progress(
        const TranslationTable &table, const QStringList &paths, int first, int end) const;

private:
    const Project *m_project = nullptr;
    AcceptedCells m_accepted;
    QList<QRegularExpression> m_placeholderPatterns;
};
