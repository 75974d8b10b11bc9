#include "cli_support.h"
#include "subcommands.h"

#include <load.h>
#include <save.h>
#include <table_json.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QFile>

namespace {

QCommandLineOption allowLossyOption()
{
    return QCommandLineOption(QStringLiteral("allow-lossy"),
                              QStringLiteral("Write characters the code page lacks as '?' "
                                             "instead of failing."));
}

void save(TranslationTable &table, const QCommandLineParser &parser, Encoding encoding,
          const CodePage &codePage)
{
    SaveOptions options;
    options.encoding = encoding;
    options.codePage = &codePage;
    const bool allowLossy = parser.isSet(QStringLiteral("allow-lossy"));
    options.confirmLoss = [allowLossy](const QString &question) -> bool {
        if (!allowLossy)
            throw Error(question + QStringLiteral("\nGive --allow-lossy to write them anyway."));
        return true;
    };
    const SaveResult result = saveLanguageFiles(table, options, QCollator());
    printWarnings(result.warnings);
    for (const QString &path : result.written)
        writeErr(QStringLiteral("wrote %1 (%2)").arg(path, encodingName(encoding)));
}

} // namespace

int runConvert(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOptions({ encodingOption(QStringLiteral("from"),
                                       QStringLiteral("How the files are read: ansi, unicode "
                                                      "(default) or utf-8.")),
                        encodingOption(QStringLiteral("to"),
                                       QStringLiteral("How the files are written: ansi, unicode "
                                                      "or utf-8.")),
                        codePageOption(), allowLossyOption() });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Language files; the first is the reference."),
                                 QStringLiteral("FILE..."));
    if (!parseSubcommand(parser, args,
                         QStringLiteral("Loads the language files and saves them again, sorted, "
                                        "in the encoding given with --to.")))
        return ExitOk;
    if (!parser.isSet(QStringLiteral("to")))
        throw UsageError { QStringLiteral("--to is required") };
    const QStringList names = requiredFiles(parser);
    const Encoding from = encodingValue(parser, QStringLiteral("from"), Encoding::Unicode);
    const Encoding to = encodingValue(parser, QStringLiteral("to"), Encoding::Unicode);
    const auto codePage = codePageValue(parser);

    TranslationTable table;
    printWarnings(loadLanguageFiles(table, commandLineFiles(names), from, *codePage));
    save(table, parser, to, *codePage);
    return ExitOk;
}

int runImport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOptions({ encodingOption(QStringLiteral("to"),
                                       QStringLiteral("How the files are written: ansi, unicode "
                                                      "(default) or utf-8.")),
                        codePageOption(), allowLossyOption() });
    parser.addPositionalArgument(QStringLiteral("TABLE.json"),
                                 QStringLiteral("A table as 'verbatrix-cli export' prints it."));
    if (!parseSubcommand(parser, args,
                         QStringLiteral("Writes every file named in the table from its column, "
                                        "as Save does (null cells are left out).")))
        return ExitOk;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        throw UsageError { QStringLiteral("import takes one TABLE.json") };
    const Encoding to = encodingValue(parser, QStringLiteral("to"), Encoding::Unicode);
    const auto codePage = codePageValue(parser);

    QFile input(positional[0]);
    if (!input.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(positional[0], input.errorString()));
    TranslationTable table;
    const QStringList names = readTableJson(input.readAll(), table);
    const QList<LanguageFile> files = commandLineFiles(names);
    for (qsizetype i = 0; i < files.size(); ++i)
        table.setLanguageFile(int(i), files[i].path);
    save(table, parser, to, *codePage);
    return ExitOk;
}
