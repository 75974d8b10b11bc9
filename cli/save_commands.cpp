/*
 * Runs the convert and import subcommands. Both gather the language files into a TranslationTable,
 * settle encoding and layout in a SaveSettings, and leave the writing to saveTable(). Convert
 * takes its table from the files it loads. A json import takes the texts from the JSON table,
 * checks where the named files lie, then loads those files separately for the stamp and form that
 * Save needs. An xliff import is handed on to importXliff(). Arguments and targets are checked
 * ahead of saveTable(), so that a refused command has not yet written a file.
 */
#include "cli_support.h"
#include "project_options.h"
#include "save_support.h"
#include "subcommands.h"
#include "xliff_import.h"

#include <load.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {


// The path with '..' and symbolic links resolved, for a file that need not exist yet: its
// nearest existing folder is resolved and the rest appended.
QString resolvedPath(const QString &path)
{
    // Made absolute against the current folder and cleaned first, so that each fileName() taken in
    // the loop is a real name and not '..'.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList rest;
    // Climbs until something exists, keeping the names passed in order. With only /work existing,
    // /work/new/de.lng leaves info at /work and rest as new, de.lng. The root ends the climb in
    // any case.
    while (!info.exists() && !info.isRoot()) {
        rest.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    // canonicalFilePath() gives an empty string for a path that does not exist, which is why the
    // loop had to reach an existing one first.
    const QString base = info.canonicalFilePath();
    return rest.isEmpty() ? base : QDir(base).filePath(rest.join(u'/'));
}

// Expects resolved to come from resolvedPath() already; only the folder is resolved here. The
// folder itself does not count as inside.
bool isInside(const QString &resolved, const QString &folder)
{
    const QString base = resolvedPath(folder);
    // Compared with a closing slash, so that /workshop/de.lng is not taken to lie in /work. The
    // root folder already ends in one and gets no second.
    return resolved.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// A table names the files import writes; one that lies outside both the current folder and
// the table's folder is written only with --allow-outside.
void checkImportTargets(const QList<LanguageFile> &files, const QString &tablePath,
                        bool allowOutside)
{
    for (const LanguageFile &file : files) {
        // This test and the one for an empty name come before --allow-outside is looked at: that
        // option lifts the folder rule alone.
        if (file.name.contains(QChar(0)))
            throw Error(QStringLiteral("The table names a file with a NUL character in its name: "
                                       "\"%1\"")
                                .arg(QString(file.name).replace(QChar(0), QStringLiteral("\\0"))));
        if (file.name.isEmpty())
            throw Error(QStringLiteral("The table names a file without a name"));
        if (allowOutside)
            continue;
        // Judged by where the path really leads: if /work/de.lng is a link to /data/de.lng, the
        // target is /data/de.lng, which is outside /work.
        const QString resolved = resolvedPath(file.path);
        if (!isInside(resolved, QDir::currentPath())
            && !isInside(resolved, QFileInfo(tablePath).absolutePath()))
            throw Error(QStringLiteral("%1 lies outside the current folder and the table's folder "
                                       "(%2); give --allow-outside to write it")
                                .arg(file.name, resolved));
    }
}

// Every file the table names is read as Load reads it, so that Save knows what it replaces;
// one that cannot be read as a language file fails the import before anything is written.
void takeFilesAsLoaded(TranslationTable &table, const QList<LanguageFile> &files,
                       Encoding encoding, const CodePage &codePage)
{
    // A second table, so that loading does not overwrite the texts the JSON put into the first.
    // Path, stamp and form are carried over, by index: files must be in the order of the table's
    // languages.
    TranslationTable loaded;
    printWarnings(loadLanguageFiles(loaded, files, encoding, codePage));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int language = int(i);
        // Must stay ahead of the stamp, which is dereferenced below without a test of its own.
        if (!loaded.isLanguageFileReadable(language))
            throw Error(QStringLiteral("%1 cannot be written: it is no language file that could "
                                       "be read")
                                .arg(files[i].name));
        table.setLanguageFile(language, files[i].path);
        table.setLanguageFileStamp(language, *loaded.languageFileStamp(language));
        table.setLanguageFileForm(language, loaded.languageFileForm(language));
    }
}

void importJson(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        throw UsageError { QStringLiteral("import takes one TABLE.json") };
    // The options are evaluated before the input is read, so that a wrong one is reported first.
    const Encoding read = encodingValue(parser, QStringLiteral("encoding"), Encoding::Unicode);
    const SaveSettings settings = importSaveSettings(parser, read);
    const auto codePage = codePageValue(parser);

    const QByteArray json = readInput(positional[0]);
    TranslationTable &table = keptUntilEnd<TranslationTable>();
    const QStringList names = readTableJson(json, table);
    const QList<LanguageFile> files = commandLineFiles(names);
    // Has to come before takeFilesAsLoaded(), which opens the files: a target that is refused is
    // not loaded either.
    checkImportTargets(files, positional[0], parser.isSet(QStringLiteral("allow-outside")));
    takeFilesAsLoaded(table, files, read, *codePage);
    saveTable(table, parser, settings, *codePage);
}

} // namespace

// Without --to, encoding falls back to the one given for reading and encodingAsRead is set, so
// that each file keeps its own. With --to utf-8, encodingAsRead is false and the one encoding
// holds for the whole list.
SaveSettings importSaveSettings(const QCommandLineParser &parser, Encoding read)
{
    if (parser.isSet(QStringLiteral("keep-layout")) && parser.isSet(QStringLiteral("sorted")))
        throw UsageError { QStringLiteral("--keep-layout and --sorted exclude each other") };
    SaveSettings settings;
    settings.encoding = encodingValue(parser, QStringLiteral("to"), read);
    settings.encodingAsRead = !parser.isSet(QStringLiteral("to"));
    // KeepLayout is the last resort, after the command line and the project's layout; convert
    // passes Sorted in the same place.
    settings.layout = layoutValue(parser, SaveLayout::KeepLayout);
    return settings;
}

// runConvert() and saveTable() ask the parser for these options by name. QCommandLineParser warns
// about a name that was not declared and answers as if it had not been given, so a renamed option
// must change in both places.
CommandLine convertCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral("Loads the language files and saves them again, "
                                             "sorted, in the encoding given with --to; with "
                                             "--keep-layout each file keeps its lines and only "
                                             "what changes is written. A file whose bytes stay "
                                             "the same is not written. Standard error says for "
                                             "each file \"wrote FILE (ENC)\", \"unchanged FILE\" "
                                             "or \"created FILE\".");
    commandLine.options = {
        encodingOption(QStringLiteral("from"),
            QStringLiteral("How the files are read: ansi, unicode (default) or utf-8.")),
        encodingOption(QStringLiteral("to"),
            QStringLiteral("How the files are written: ansi, unicode or utf-8.")),
        codePageOption(),
        allowLossyOption(),
        keepLayoutOption(QStringLiteral("Keep each file's comments, blank lines, order of "
                                        "sections and keys, byte-order mark and line breaks, "
                                        "writing every line in the new encoding. Without it "
                                        "the files are rewritten sorted, and each file that "
                                        "loses lines is warned of.")),
        breakLinksOption(),
        quietOption(),
    };
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

// Loads the files into one table and saves that table straight away, with no edit in between; what
// changes on disk comes from the encoding and the layout.
int runConvert(const QStringList &args)
{
    QCommandLineParser parser;
    // False means that nothing is left to run, which counts as success; wrong usage is thrown as
    // UsageError further down.
    if (!parseSubcommand(parser, args, convertCommandLine()))
        return ExitOk;
    if (!parser.isSet(QStringLiteral("to")))
        throw UsageError { QStringLiteral("--to is required") };
    const QStringList names = requiredFiles(parser);
    // encodingAsRead keeps its default, false, so the files are written in the encoding of --to
    // and not each in its own.
    SaveSettings settings;
    settings.encoding = encodingValue(parser, QStringLiteral("to"), Encoding::Unicode);
    settings.layout = layoutValue(parser, SaveLayout::Sorted);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    const LoadedFiles loaded = loadCommandLineFiles(
        table, parser, names, FileRequirement::ReadableReference, QStringLiteral("from"));
    // The code page belongs to loaded and saveTable() keeps a pointer to it while saving, so
    // loaded has to live until the call returns.
    saveTable(table, parser, settings, *loaded.codePage);
    return ExitOk;
}

// One set of options serves both formats. Those that matter to one of them say so at the start of
// their help text, as --allow-outside does with "json:".
CommandLine importCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "json: reads every file named in the table (as --encoding says) and writes the ones "
        "whose texts the table changes (null cells are left out), keeping each file's layout "
        "and encoding. xliff: loads FILE... as export does, takes the translated "
        "targets of DOC.xlf into the column of the document's file (its original) and "
        "writes that file the same way; a document that is not well-formed XLIFF 1.2 or "
        "names a key the reference lacks is reported with its line, and nothing is "
        "written. Standard error says for each file \"wrote FILE (ENC)\", \"unchanged FILE\" "
        "or \"created FILE\".");
    commandLine.options = {
        QCommandLineOption(QStringLiteral("format"), QStringLiteral("json (default) or xliff."),
            QStringLiteral("FORMAT"), QStringLiteral("json")),
        encodingOption(QStringLiteral("encoding"),
            QStringLiteral("How the files are read: ansi, unicode (default) or utf-8.")),
        encodingOption(QStringLiteral("to"),
            QStringLiteral("How the files are written: ansi, unicode or utf-8 "
                           "(default: each in the encoding it was read in).")),
        codePageOption(),
        allowLossyOption(),
        keepLayoutOption(QStringLiteral("Keep each file's layout (the default).")),
        QCommandLineOption(QStringLiteral("sorted"),
            QStringLiteral("Rewrite the files sorted by section and key, as Save does, "
                           "instead of keeping their layout.")),
        breakLinksOption(),
        QCommandLineOption(QStringLiteral("allow-outside"),
            QStringLiteral("json: write files the table names outside both the current "
                           "folder and the table's folder.")),
        QCommandLineOption(QStringLiteral("include-unreviewed"),
            QStringLiteral("xliff: take the targets still to be reviewed too (approved=\"no\", "
                           "state needs-review-*), which are left out otherwise.")),
        quietOption(),
    };
    // FILE is optional here because json takes none; importJson() itself refuses more than one
    // positional argument.
    commandLine.arguments = {
        { QStringLiteral("DOCUMENT"),
            QStringLiteral("A table as 'verbatrix-cli export' prints it, or an XLIFF document."),
            QStringLiteral("TABLE.json|DOC.xlf") },
        { QStringLiteral("FILE"),
            QStringLiteral("xliff: the language files; the first is the reference."),
            QStringLiteral("[FILE...]") },
    };
    return commandLine;
}

int runImport(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, importCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser, { QStringLiteral("json"), QStringLiteral("xliff") });
    const QStringList positional = parser.positionalArguments();
    // Whatever is not xliff goes to importJson(), so a format added to the list above needs its
    // own branch here.
    if (format == u"xliff")
        importXliff(parser, positional);
    else
        importJson(parser, positional);
    return ExitOk;
}
