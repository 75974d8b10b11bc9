/*
 * Lets a project file stand in for what the command line leaves out. commandLineProject reads the
 * file named by --project and keeps it, and the other functions go through it for the file list,
 * the layout and the check rules. What is given on the command line takes precedence over the
 * project. ProjectCheckRules applies the project's disabled checks, placeholder patterns and
 * accepted cells, and without a project it changes nothing.
 */
#include "project_options.h"

#include <translation_table.h>
#include <verbatrix_error.h>

#include <QDir>

#include <map>

QCommandLineOption projectOption()
{
    return QCommandLineOption(QStringLiteral("project"),
        QStringLiteral("Take the files, encoding, code page and Save's layout, and for check "
                       "and stats the checks switched off, placeholder patterns, dictionaries "
                       "and cells accepted as they are, from the project FILE (NAME.vbxproj, "
                       "see 'verbatrix-cli init'); files and options on the command line win."),
        QStringLiteral("FILE"));
}

CommandLine withProjectOption(CommandLine commandLine)
{
    // A command with a --project of its own keeps it: for init the option names the file to write,
    // not one to read.
    for (const QCommandLineOption &option : commandLine.options) {
        if (option.names().contains(QStringLiteral("project")))
            return commandLine;
    }
    commandLine.options.append(projectOption());
    return commandLine;
}

const Project *commandLineProject(const QCommandLineParser &parser)
{
    if (!parser.isSet(QStringLiteral("project")))
        return nullptr;
    // One command reads one project, but asks for it in several places.
    static std::map<QString, Project> read;
    const QString path = parser.value(QStringLiteral("project"));
    auto it = read.find(path);
    // The project is stored only once readProject has returned, so a read that throws leaves no
    // entry behind.
    if (it == read.end())
        it = read.emplace(path, readProject(path)).first;
    // Entries of a std::map do not move when others are added, and this one is static, so callers
    // may keep the pointer while the command runs.
    return &it->second;
}

QStringList projectFileNames(const Project &project)
{
    const QDir current = QDir::current();
    QStringList names;
    // Paths are given relative to the current folder: from /work, /work/lang/German.lng becomes
    // lang/German.lng.
    for (const QString &path : project.filesReferenceFirst())
        names << current.relativeFilePath(path);
    return names;
}

QStringList filesOrProject(const QCommandLineParser &parser, const QStringList &given)
{
    // Files on the command line replace the project's list as a whole. With neither, the empty
    // list goes back and the caller decides what that means.
    if (!given.isEmpty())
        return given;
    const Project *project = commandLineProject(parser);
    if (!project)
        return given;
    if (project->files.isEmpty())
        throw Error(QStringLiteral("Project file \"%1\" lists no language files")
                        .arg(parser.value(QStringLiteral("project"))));
    return projectFileNames(*project);
}

SaveLayout layoutValue(const QCommandLineParser &parser, SaveLayout fallback)
{
    // Not every command has both options: ask what was given rather than isSet(), which
    // warns of options a command lacks.
    const QStringList given = parser.optionNames();
    // Asked first, so --sorted wins if both options are given; the project's layout comes next and
    // the fallback last.
    if (given.contains(QStringLiteral("sorted")))
        return SaveLayout::Sorted;
    if (given.contains(QStringLiteral("keep-layout")))
        return SaveLayout::KeepLayout;
    const Project *project = commandLineProject(parser);
    return project ? project->layout : fallback;
}

ProjectCheckRules::ProjectCheckRules(const QCommandLineParser &parser)
    : m_project(commandLineProject(parser))
{
    if (!m_project)
        return;
    m_accepted = AcceptedCells(m_project->exceptions);
    // Patterns given with --placeholder replace the project's, they do not add to them.
    if (!parser.optionNames().contains(QStringLiteral("placeholder"))) {
        // The project file was read whole: every pattern in it is valid.
        for (const QString &pattern : m_project->placeholderPatterns)
            m_placeholderPatterns.append(QRegularExpression(pattern));
    }
    // These names are gathered only for the warning below. Joining the general list with those of
    // single files and dropping repeats means that an unknown name is warned about once.
    QStringList names = m_project->disabledChecks;
    for (const QStringList &list : m_project->disabledChecksByFile)
        names += list;
    names.removeDuplicates();
    // A newer version may know checks this one does not.
    for (const QString &name : names) {
        if (!checkFromName(name))
            writeErr(QStringLiteral("warning: %1: no check is named \"%2\"; it stays on")
                         .arg(parser.value(QStringLiteral("project")), name));
    }
}

CheckSet ProjectCheckRules::checksFor(const CheckSet &given, const QString &path) const
{
    // Starts from the caller's set and only ever switches checks off, so a check that is already
    // off stays off.
    CheckSet checks = given;
    if (!m_project)
        return checks;
    for (const QRegularExpression &pattern : m_placeholderPatterns)
        checks.addPlaceholderPattern(pattern);
    for (const QString &name : m_project->disabledChecksFor(path)) {
        // Names this version does not know are passed over; the constructor has warned about them.
        if (const std::optional<Check> check = checkFromName(name))
            checks.setEnabled(*check, false);
    }
    return checks;
}

bool ProjectCheckRules::isAccepted(
    const QString &path, const RowNames &row, CellView reference, CellView text) const
{
    // Without a project no cell counts as accepted.
    return m_project && m_accepted.isAccepted(path, row.section, row.key, reference, text);
}

QList<LanguageProgress> ProjectCheckRules::progress(
    const TranslationTable &table, const QStringList &paths, int first, int end) const
{
    // One set per path, since a project can disable checks for single files. The paths have to be
    // in the order of the table's columns, reference included, because the language number indexes
    // them below.
    QList<CheckSet> checks;
    for (const QString &path : paths)
        checks.append(checksFor(CheckSet(), path));
    // No project means no accepted cells, so the rows are counted without asking about each one.
    if (!m_project)
        return progressOfRows(table, 0, checks, first, end);
    return progressOfRows(table, 0, checks, first, end,
        [&](int row, int language, CellView reference, CellView text) {
            return isAccepted(paths[language], table.row(row), reference, text);
        });
}
