#include "cli_support.h"

#include <QDir>
#include <QLocale>

#include <cstdio>

QCommandLineOption encodingOption(const QString &name, const QString &description)
{
    return QCommandLineOption(name, description, QStringLiteral("ENC"));
}

QCommandLineOption codePageOption()
{
    return QCommandLineOption(
            QStringLiteral("codepage"),
            QStringLiteral("The ANSI code page (default: the one Windows uses for the locale's "
                           "language, %1 here).")
                    .arg(CodePage::defaultNameFor(QLocale::system())),
            QStringLiteral("NAME"));
}

Encoding encodingValue(const QCommandLineParser &parser, const QString &name, Encoding fallback)
{
    if (!parser.isSet(name))
        return fallback;
    const std::optional<Encoding> encoding = encodingFromName(parser.value(name));
    if (!encoding)
        throw UsageError { QStringLiteral("--%1 takes ansi, unicode or utf-8, not \"%2\"")
                                   .arg(name, parser.value(name)) };
    return *encoding;
}

std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser)
{
    const QString name = parser.isSet(QStringLiteral("codepage"))
            ? parser.value(QStringLiteral("codepage"))
            : CodePage::defaultNameFor(QLocale::system());
    auto codePage = std::make_unique<CodePage>(name);
    if (!codePage->isValid())
        throw UsageError { QStringLiteral("Unknown code page \"%1\"").arg(name) };
    return codePage;
}

bool parseSubcommand(QCommandLineParser &parser, const QStringList &args, const QString &usage)
{
    parser.setApplicationDescription(usage);
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(args))
        throw UsageError { parser.errorText() };
    if (parser.isSet(help)) {
        // The parser names the program; the usage line names the subcommand too.
        QString help = parser.helpText();
        const qsizetype options = help.indexOf(QStringLiteral(" [options]"));
        if (help.startsWith(QStringLiteral("Usage: ")) && options > 0)
            help.replace(7, options - 7, QStringLiteral("verbatrix-cli ") + args.value(0));
        writeOut(help.toUtf8());
        return false;
    }
    return true;
}

QStringList requiredFiles(const QCommandLineParser &parser)
{
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        throw UsageError { QStringLiteral("No language files given") };
    return files;
}

QList<LanguageFile> commandLineFiles(const QStringList &names)
{
    return languageFiles(names, QDir::currentPath());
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
