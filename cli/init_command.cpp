/*
 * Turns the init command line into a Project and writes it to disk. runInit settles the project's
 * path first, because projectFromCommandLine needs it to look for language files beside the
 * project when none are named. The encoding, code page and check names are tested while the
 * Project is being built, so a wrong one ends the command before anything is written. The helpers
 * ask the parser for options by the names that initCommandLine gives them, so a renamed option has
 * to change in both places.
 */
#include "cli_support.h"
#include "subcommands.h"

#include <checks.h>
#include <project_file.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFileInfo>

namespace {

// A current folder called lang gives lang.vbxproj. The root folder has no name, so there the
// result is project.vbxproj.
QString defaultProjectName()
{
    const QString folder = QDir::current().dirName();
    return (folder.isEmpty() ? QStringLiteral("project") : folder) + u'.'
        + QLatin1String(ProjectSuffix);
}

// Without files given: the .lng files beside the project in name order, English.lng first (the
// window's reference when it starts).
QStringList folderFiles(const QString &projectPath)
{
    // The folder is taken from the project's path, not from the current folder: for
    // out/app.vbxproj the search runs in out. Only the path is used, so the project file need not
    // exist yet.
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QStringList paths;
    for (const QString &name :
        folder.entryList({ QStringLiteral("*.lng") }, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString path = folder.absoluteFilePath(name);
        // Matched in any letter case and moved to the front, while the others keep their sorted
        // order: Danish, English, French becomes English, Danish, French.
        if (name.compare(QLatin1String("English.lng"), Qt::CaseInsensitive) == 0)
            paths.prepend(path);
        else
            paths.append(path);
    }
    return paths;
}

QStringList disabledCheckNames(const QCommandLineParser &parser)
{
    QStringList names;
    for (const QString &value : parser.values(QStringLiteral("disable"))) {
        // The option may be repeated and each value may be a list. Empty items are dropped before
        // the lookup, so a trailing comma is no error.
        for (const QString &item : value.split(u',', Qt::SkipEmptyParts)) {
            const QString name = item.trimmed();
            if (!checkFromName(name))
                throw UsageError {
                    QStringLiteral("--disable takes check names, not \"%1\"").arg(name)
                };
            // A check named twice is kept once, where it was first given.
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

Project projectFromCommandLine(const QCommandLineParser &parser, const QString &path)
{
    Project project;
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty()) {
        project.files = folderFiles(path);
    } else {
        for (const LanguageFile &file : commandLineFiles(names))
            project.files << file.path;
    }
    // Tested after both ways of collecting files, so that no project with an empty list gets
    // written.
    if (project.files.isEmpty())
        throw UsageError {
            QStringLiteral("No language files given, and none (*.lng) beside %1").arg(path)
        };
    // Without the option the encoding stays as a new Project has it.
    if (parser.isSet(QStringLiteral("encoding"))) {
        const std::optional<Encoding> encoding
            = encodingFromName(parser.value(QStringLiteral("encoding")));
        if (!encoding)
            throw UsageError { QStringLiteral("--encoding takes ansi, unicode or utf-8, not \"%1\"")
                                   .arg(parser.value(QStringLiteral("encoding"))) };
        project.encoding = *encoding;
    }
    if (parser.isSet(QStringLiteral("codepage"))) {
        project.codePage = parser.value(QStringLiteral("codepage"));
        // The project stores the name as text; this CodePage exists only to find out whether the
        // name is known.
        if (!CodePage(project.codePage).isValid())
            throw UsageError { QStringLiteral("Unknown code page \"%1\"").arg(project.codePage) };
    }
    project.disabledChecks = disabledCheckNames(parser);
    return project;
}

} // namespace

CommandLine initCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Writes a project file for the language files (without FILE: the .lng files beside "
        "the project, English.lng first), for --project of the other commands and for the "
        "window. It keeps the file list relative to the project file, the encoding, the code "
        "page and the checks switched off; the window adds the cells accepted as they are.");
    commandLine.options = {
        QCommandLineOption(QStringLiteral("project"),
            QStringLiteral("The project file to write (default: the current folder's name "
                           "with .vbxproj)."),
            QStringLiteral("FILE")),
        encodingOption(QStringLiteral("encoding"),
            QStringLiteral("The files' encoding: ansi, unicode (default) or utf-8.")),
        codePageOption(),
        QCommandLineOption(QStringLiteral("disable"),
            QStringLiteral("Checks to switch off for every file, comma-separated."),
            QStringLiteral("CHECK,...")),
        QCommandLineOption(
            QStringLiteral("force"), QStringLiteral("Replace a project file that exists.")),
    };
    commandLine.arguments
        = { { QStringLiteral("FILE"), QStringLiteral("Language files; the first is the reference."),
            QStringLiteral("[FILE...]") } };
    return commandLine;
}

int runInit(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, initCommandLine()))
        return ExitOk;
    const QString path = parser.isSet(QStringLiteral("project"))
        ? parser.value(QStringLiteral("project"))
        : defaultProjectName();
    // Built before the test for an existing file, so a wrong command line is reported as a
    // UsageError even when the project file is there already.
    const Project project = projectFromCommandLine(parser, path);
    if (QFileInfo::exists(path) && !parser.isSet(QStringLiteral("force")))
        throw Error(QStringLiteral("%1 exists already; give --force to replace it").arg(path));
    writeProject(project, path);
    writeErr(QStringLiteral("wrote %1 (%2 language files)")
                 .arg(path, QString::number(project.files.size())));
    return ExitOk;
}
