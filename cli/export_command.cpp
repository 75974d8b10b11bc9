#include "cli_support.h"
#include "subcommands.h"
#include "table_output.h"

#include <load.h>
#include <verbatrix_error.h>
#include <translation_table.h>

int runExport(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption encoding = encodingOption(
            QStringLiteral("encoding"),
            QStringLiteral("How the files are read: ansi, unicode (default) or utf-8."));
    const QCommandLineOption format(
            QStringLiteral("format"),
            QStringLiteral("json (default) or csv. CSV cannot tell an absent cell from an empty "
                           "text: both print as an empty field."),
            QStringLiteral("FORMAT"), QStringLiteral("json"));
    parser.addOptions({ encoding, codePageOption(), format });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Language files; the first is the reference."),
                                 QStringLiteral("FILE..."));
    if (!parseSubcommand(parser, args,
                         QStringLiteral("Loads the language files into one table and prints it.")))
        return ExitOk;

    const QString formatName = parser.value(format);
    if (formatName != u"json" && formatName != u"csv")
        throw UsageError { QStringLiteral("--format takes json or csv, not \"%1\"").arg(formatName) };
    const QStringList names = requiredFiles(parser);
    const Encoding chosen = encodingValue(parser, QStringLiteral("encoding"), Encoding::Unicode);
    const auto codePage = codePageValue(parser);

    TranslationTable table;
    printWarnings(loadLanguageFiles(table, commandLineFiles(names), chosen, *codePage));
    if (formatName == u"csv")
        printTableCsv(table, names);
    else
        printTableJson(table, names);
    if (!finishOut())
        throw Error(QStringLiteral("Unable to write to standard output"));
    return ExitOk;
}
