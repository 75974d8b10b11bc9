#include "cli_support.h"
#include "subcommands.h"
#include "xliff_import.h"

#include <load.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QFile>

namespace {

QByteArray readDocument(const QString &path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, input.errorString()));
    return input.readAll();
}

void importJson(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        throw UsageError { QStringLiteral("import takes one TABLE.json") };
    if (parser.isSet(QStringLiteral("encoding")))
        throw UsageError { QStringLiteral("--encoding is only for --format xliff") };
    const Encoding to = encodingValue(parser, QStringLiteral("to"), Encoding::Unicode);
    const auto codePage = codePageValue(parser);

    const QByteArray json = readDocument(positional[0]);
    TranslationTable table;
    const QStringList names = readTableJson(json, table);
    const QList<LanguageFile> files = commandLineFiles(names);
    for (qsizetype i = 0; i < files.size(); ++i)
        table.setLanguageFile(int(i), files[i].path);
    saveTable(table, parser, to, *codePage);
}

} // namespace

CommandLine convertCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral("Loads the language files and saves them again, "
                                             "sorted, in the encoding given with --to.");
    commandLine.options = {
        encodingOption(QStringLiteral("from"),
            QStringLiteral("How the files are read: ansi, unicode (default) or utf-8.")),
        encodingOption(QStringLiteral("to"),
            QStringLiteral("How the files are written: ansi, unicode or utf-8.")),
        codePageOption(),
        allowLossyOption(),
        quietOption(),
    };
    commandLine.arguments = { languageFilesArgument() };
    return commandLine;
}

int runConvert(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parseSubcommand(parser, args, convertCommandLine()))
        return ExitOk;
    if (!parser.isSet(QStringLiteral("to")))
        throw UsageError { QStringLiteral("--to is required") };
    const QStringList names = requiredFiles(parser);
    const Encoding from = encodingValue(parser, QStringLiteral("from"), Encoding::Unicode);
    const Encoding to = encodingValue(parser, QStringLiteral("to"), Encoding::Unicode);
    const auto codePage = codePageValue(parser);

    TranslationTable table;
    printWarnings(loadLanguageFiles(table, commandLineFiles(names), from, *codePage));
    saveTable(table, parser, to, *codePage);
    return ExitOk;
}

CommandLine importCommandLine()
{
    CommandLine commandLine;
    commandLine.description = QStringLiteral(
        "json: writes every file named in the table from its column, as Save does (null "
        "cells are left out). xliff: loads FILE... as export does, takes the translated "
        "targets of DOC.xlf into the column of the document's file (its original) and "
        "writes that file as Save does; a document that is not well-formed XLIFF 1.2 or "
        "names a key the reference lacks is reported with its line, and nothing is "
        "written.");
    commandLine.options = {
        QCommandLineOption(QStringLiteral("format"), QStringLiteral("json (default) or xliff."),
            QStringLiteral("FORMAT"), QStringLiteral("json")),
        encodingOption(QStringLiteral("encoding"),
            QStringLiteral("xliff: how FILE... are read: ansi, unicode (default) or "
                           "utf-8.")),
        encodingOption(QStringLiteral("to"),
            QStringLiteral("How the files are written: ansi, unicode or utf-8 "
                           "(default: unicode for json, the --encoding for xliff).")),
        codePageOption(),
        allowLossyOption(),
        quietOption(),
    };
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
    if (format == u"xliff")
        importXliff(parser, positional);
    else
        importJson(parser, positional);
    return ExitOk;
}
