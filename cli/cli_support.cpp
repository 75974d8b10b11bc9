#include "cli_support.h"
#include "project_options.h"

#include <load.h>
#include <save.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

QCommandLineOption encodingOption(const QString &name, const QString &description)
{
    return QCommandLineOption(name, description, QStringLiteral("ENC"));
}

QCommandLineOption readEncodingOption()
{
    return encodingOption(QStringLiteral("encoding"),
        QStringLiteral("How the files are read: ansi, unicode (default) or "
                       "utf-8."));
}

CommandLine::Argument languageFilesArgument()
{
    return { QStringLiteral("FILE"), QStringLiteral("Language files; the first is the reference."),
        QStringLiteral("FILE...") };
}

QCommandLineOption codePageOption()
{
    return QCommandLineOption(QStringLiteral("codepage"),
        QStringLiteral("The ANSI code page (default: the one Windows uses for the locale's "
                       "language, %1 here).")
            .arg(CodePage::defaultNameFor(QLocale::system())),
        QStringLiteral("NAME"));
}

Encoding encodingValue(const QCommandLineParser &parser, const QString &name, Encoding fallback)
{
    if (!parser.isSet(name)) {
        const Project *project = commandLineProject(parser);
        return project ? project->encoding : fallback;
    }
    const std::optional<Encoding> encoding = encodingFromName(parser.value(name));
    if (!encoding)
        throw UsageError { QStringLiteral("--%1 takes ansi, unicode or utf-8, not \"%2\"")
                               .arg(name, parser.value(name)) };
    return *encoding;
}

std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser)
{
    const Project *project = commandLineProject(parser);
    const QString name = parser.isSet(QStringLiteral("codepage"))
        ? parser.value(QStringLiteral("codepage"))
        : project && !project->codePage.isEmpty() ? project->codePage
                                                  : CodePage::defaultNameFor(QLocale::system());
    auto codePage = std::make_unique<CodePage>(name);
    if (!codePage->isValid())
        throw UsageError { QStringLiteral("Unknown code page \"%1\"").arg(name) };
    return codePage;
}

namespace {

// Wraps each line of a text at 79 columns; lines that begin with a blank stand as they are.
QString wrapped(const QString &text)
{
    constexpr qsizetype Width = 79;
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(u' ') || line.size() <= Width) {
            lines << line;
            continue;
        }
        QString current;
        for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
            if (!current.isEmpty() && current.size() + 1 + word.size() > Width) {
                lines << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << current;
    }
    return lines.join(u'\n');
}

} // namespace

bool parseSubcommand(
    QCommandLineParser &parser, const QStringList &args, const CommandLine &given)
{
    const CommandLine commandLine = withProjectOption(given);
    parser.setApplicationDescription(wrapped(commandLine.description));
    parser.addOptions(commandLine.options);
    for (const CommandLine::Argument &argument : commandLine.arguments)
        parser.addPositionalArgument(argument.name, argument.description, argument.syntax);
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(args))
        throw UsageError { parser.errorText() };
    if (parser.isSet(help)) {
        // The parser names the program; the usage line names the subcommand too.
        QString help = parser.helpText();
        const qsizetype options = help.indexOf(QStringLiteral(" [options]"));
        if (help.startsWith(QStringLiteral("Usage: ")) && options > 0)
            help.replace(7, options - 7, QStringLiteral("verbatrix-cli ") + args.value(0));
        if (!commandLine.helpEpilog.isEmpty())
            help += u'\n' + commandLine.helpEpilog + u'\n';
        writeOut(help.toUtf8());
        return false;
    }
    return true;
}

QStringList requiredFiles(const QCommandLineParser &parser)
{
    const QStringList files = filesOrProject(parser, parser.positionalArguments());
    if (files.isEmpty())
        throw UsageError { QStringLiteral("No language files given") };
    return files;
}

QString formatValue(const QCommandLineParser &parser, const QStringList &allowed)
{
    const QString name = parser.value(QStringLiteral("format"));
    if (allowed.contains(name))
        return name;
    const QString choices = allowed.first(allowed.size() - 1).join(QStringLiteral(", "))
        + QStringLiteral(" or ") + allowed.back();
    throw UsageError { QStringLiteral("--format takes %1, not \"%2\"").arg(choices, name) };
}

LoadedFiles loadCommandLineFiles(
    TranslationTable &table, const QCommandLineParser &parser, const QStringList &names)
{
    LoadedFiles loaded;
    loaded.names = names;
    loaded.encoding = encodingValue(parser, QStringLiteral("encoding"), Encoding::Unicode);
    loaded.codePage = codePageValue(parser);
    loaded.files = commandLineFiles(names);
    printWarnings(loadLanguageFiles(table, loaded.files, loaded.encoding, *loaded.codePage));
    return loaded;
}

QList<LanguageFile> commandLineFiles(const QStringList &names)
{
    return languageFiles(names, QDir::currentPath());
}

int indexOfFile(const QList<LanguageFile> &files, const QString &name)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].name == name)
            return int(i);
    }
    const QString path = resolveListItem(name, QDir::currentPath());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].path == path)
            return int(i);
    }
    return -1;
}

QCommandLineOption allowLossyOption()
{
    return QCommandLineOption(QStringLiteral("allow-lossy"),
        QStringLiteral("Write characters the code page lacks as '?' "
                       "instead of failing."));
}

void saveTable(TranslationTable &table, const QCommandLineParser &parser, Encoding encoding,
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

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

bool finishOut()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void writeErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        writeErr(QStringLiteral("warning: ") + warning);
}

void warnAboutAbsentFiles(const QList<LanguageFile> &files)
{
    for (const LanguageFile &file : files) {
        if (!QFileInfo::exists(file.path))
            writeErr(QStringLiteral("warning: %1 does not exist").arg(file.name));
    }
}
