/*
 * Runs the export command: the language files are loaded into one table, which is written as JSON,
 * CSV, an XLIFF document or a TMX memory. runExport() parses and checks the options, then branches
 * by format; XLIFF and TMX have a function each, while JSON and CSV share the end of runExport().
 * Each path loads first, creates an Output next, writes while that object lives and ends with
 * commit(). Wrong command lines leave as UsageError and other failures as exceptions, so a normal
 * return means success.
 */
#include "cli_support.h"
#include "subcommands.h"
#include "table_output.h"

#include <memory_files.h>
#include <tmx.h>
#include <translation_table.h>
#include <verbatrix_error.h>
#include <xliff.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Options read by exportXliff() alone. One added there belongs here too, or the other formats
// would accept it and ignore it.
const QStringList XliffOnlyOptions { QStringLiteral("target"),
    QStringLiteral("source-language"), QStringLiteral("target-language") };

void requireNoXliffOptions(const QCommandLineParser &parser)
{
    for (const QString &name : XliffOnlyOptions) {
        if (parser.isSet(name))
            throw UsageError { QStringLiteral("--%1 is only for --format xliff").arg(name) };
    }
}

// The language of a file for the document: the option if given, else what its name tells.
QString languageOf(const QCommandLineParser &parser, const QString &option, const QString &file)
{
    // A given option wins without a look at the file name: --source-language de makes en_US.lng
    // count as "de".
    if (parser.isSet(option))
        return parser.value(option);
    const QString language = languageFromFileName(file);
    if (language.isEmpty())
        throw UsageError { QStringLiteral("Cannot tell the language of %1 from its name; give "
                                          "--%2 CODE")
                               .arg(file, option) };
    return language;
}

// The target's path relative to the document's folder, so that no absolute path leaks into a
// document sent out and import finds the file from wherever the document is.
QString originalName(const QCommandLineParser &parser, const QString &targetPath)
{
    const QString output = parser.value(QStringLiteral("output"));
    // With no OUT the document has no folder of its own, so the current one stands in. For
    // example, -o /work/out/de.xliff with the target /work/lang/German.lng gives
    // "../lang/German.lng".
    const QString folder = output.isEmpty() || output == u"-" ? QDir::currentPath()
                                                               : QFileInfo(output).absolutePath();
    return QDir(folder).relativeFilePath(targetPath);
}

void exportXliff(const QCommandLineParser &parser, const QStringList &names)
{
    if (!parser.isSet(QStringLiteral("target")))
        throw UsageError { QStringLiteral("--format xliff needs --target FILE") };
    // The index serves names, commandLineFiles(names) and the table's languages alike, so all
    // three must keep the order of the command line: of en.lng, de.lng and fr.lng, --target fr.lng
    // gives 2.
    const int target = indexOfFile(commandLineFiles(names), parser.value(QStringLiteral("target")));
    if (target < 0)
        throw UsageError { QStringLiteral("--target must be one of the files given") };
    // Index 0 is the reference, which already supplies the source texts.
    if (target == 0)
        throw UsageError { QStringLiteral("--target must be a later file, not the reference") };
    XliffFile file;
    file.original = originalName(parser, commandLineFiles(names)[target].path);
    // Both languages are settled before loading, so a missing code is reported without reading the
    // files' contents.
    file.sourceLanguage = languageOf(parser, QStringLiteral("source-language"), names[0]);
    file.targetLanguage = languageOf(parser, QStringLiteral("target-language"), names[target]);

    TranslationTable &table = keptUntilEnd<TranslationTable>();
    // The returned LoadedFiles can be dropped: the texts are in the table, and the loader has
    // already written its warnings.
    loadFilesForReading(table, parser, names, FileRequirement::ReadableReference);
    // The document is built whole in memory, so an exception from writeXliff() comes before any
    // output is set up.
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    writeXliff(buffer, table, 0, target, file);
    // Must exist before writeOut(), which writes to it only while it lives. Without commit() a
    // file named by -o would stay as it was.
    Output output(parser);
    writeOut(document);
    output.commit();
}

void exportTmx(const QCommandLineParser &parser, const QStringList &names)
{
    TranslationTable &table = keptUntilEnd<TranslationTable>();
    loadFilesForReading(table, parser, names, FileRequirement::ReadableReference);
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    // The 0 makes the reference, the first file given, the side that the translations are paired
    // with.
    writeTmx(buffer, tableAsTmx(table, 0), QCoreApplication::applicationVersion());
    Output output(parser);
    writeOut(document);
    output.commit();
}

} // namespace

CommandLine exportCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "Loads the language files into one table and prints it, or writes one XLIFF 1.2 "
        "document for the language of --target: source is the reference text, target the "
        "language's text, state \"needs-translation\" for absent or empty texts and "
        "\"translated\" otherwise, resname \"SECTION/KEY\". --format tmx writes the table "
        "as a TMX 1.4 translation memory: a <tu tuid=\"SECTION/KEY\"> per key the reference "
        "has a text for, with that text and every translation of it (texts that are absent, "
        "empty or still the reference's are left out); languages from the file names.");
    // The "json" default is what formatValue() gets when --format is absent. The format names in
    // the help text are repeated in the list runExport() allows; change both together.
    commandLine.options = {
        readEncodingOption(),
        codePageOption(),
        QCommandLineOption(QStringLiteral("format"),
            QStringLiteral("json (default), csv, xliff or tmx. CSV cannot tell an "
                           "absent cell from an empty text: both print as an "
                           "empty field."),
            QStringLiteral("FORMAT"), QStringLiteral("json")),
        QCommandLineOption(QStringLiteral("target"),
            QStringLiteral("xliff: the file (one of FILE..., not the first) whose "
                           "texts are the targets."),
            QStringLiteral("FILE")),
        outputOption(QStringLiteral("Write to OUT (replaced whole, and only when all "
                                    "is written) instead of standard output; - is "
                                    "standard output.")),
        QCommandLineOption(QStringLiteral("source-language"),
            QStringLiteral("xliff: the reference's language code (default: from "
                           "its file name, as in English.lng or en_US.lng)."),
            QStringLiteral("CODE")),
        QCommandLineOption(QStringLiteral("target-language"),
            QStringLiteral("xliff: the target's language code (default: from "
                           "its file name)."),
            QStringLiteral("CODE")),
        QCommandLineOption(QStringLiteral("csv-raw"),
            QStringLiteral("csv: print every cell as it is. Without it a cell that begins "
                           "with =, +, -, @, a tab or a carriage return, which a spreadsheet "
                           "would run as a formula, is printed with a leading ' (as OWASP "
                           "advises against CSV injection).")),
        quietOption(),
    };
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

namespace {

// -o naming one of the language files would write the export over its own input.
void requireOutputIsNoInput(const QCommandLineParser &parser, const QStringList &names)
{
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty() || output == u"-")
        return;
    // OUT is made absolute against the current folder, as the input names are, and both sides are
    // compared by fileIdentity() rather than as typed.
    const QString written = fileIdentity(QFileInfo(output).absoluteFilePath());
    for (const LanguageFile &file : commandLineFiles(names)) {
        if (fileIdentity(file.path) == written)
            throw UsageError { QStringLiteral("-o %1 names one of the language files; export does "
                                              "not write over its input")
                                   .arg(output) };
    }
}

} // namespace

int runExport(const QStringList &args)
{
    QCommandLineParser parser;
    // False means the help or version was printed, which counts as success.
    if (!parseSubcommand(parser, args, exportCommandLine()))
        return ExitOk;
    const QString format = formatValue(parser,
        { QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("xliff"),
            QStringLiteral("tmx") });
    const QStringList names = requiredFiles(parser);
    // Has to come before any Output is committed, since that replaces the file whole.
    requireOutputIsNoInput(parser, names);
    // Checked ahead of the branches so that it covers json, xliff and tmx alike.
    if (parser.isSet(QStringLiteral("csv-raw")) && format != u"csv")
        throw UsageError { QStringLiteral("--csv-raw is only for --format csv") };
    if (format == u"xliff") {
        exportXliff(parser, names);
        return ExitOk;
    }
    // XLIFF has returned by now, so this guards tmx, json and csv.
    requireNoXliffOptions(parser);
    if (format == u"tmx") {
        exportTmx(parser, names);
        return ExitOk;
    }
    TranslationTable &table = keptUntilEnd<TranslationTable>();
    // Both forms are UTF-8: a UTF-8 file's texts go out as they were read.
    loadFilesForReading(table, parser, names, FileRequirement::ReadableReference, LoadPurpose::ReadingAsUtf8);
    // The print functions are not handed this object; it has to be alive while they run for their
    // output to reach OUT.
    Output output(parser);
    // By default a cell =1+1 is printed as '=1+1; --csv-raw leaves it unchanged.
    if (format == u"csv")
        printTableCsv(table, names,
            parser.isSet(QStringLiteral("csv-raw")) ? CsvCells::Raw : CsvCells::GuardFormulas);
    else
        printTableJson(table, names);
    // Throws when anything written was lost, so ExitOk is not returned for a truncated export.
    output.commit();
    return ExitOk;
}
