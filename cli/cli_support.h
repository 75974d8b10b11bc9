#pragma once

#include <encoding.h>
#include <language_file.h>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

class TranslationTable;

// Exit statuses of verbatrix-cli.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// A wrong command line: printed with the usage hint, exit status 2.
struct UsageError
{
    QString message;
};

// --encoding/--to/--from values and --codepage, shared by the subcommands.
QCommandLineOption encodingOption(const QString &name, const QString &description);
QCommandLineOption codePageOption();
Encoding encodingValue(const QCommandLineParser &parser, const QString &name, Encoding fallback);
// The code page named by --codepage, else the one for the user's locale.
std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser);

// Parses a subcommand's arguments (args[0] being the subcommand). Prints the help and returns
// false when --help was given.
bool parseSubcommand(QCommandLineParser &parser, const QStringList &args, const QString &usage);
QStringList requiredFiles(const QCommandLineParser &parser);

// Command-line file names are taken relative to the current folder.
QList<LanguageFile> commandLineFiles(const QStringList &names);

void writeOut(const QByteArray &bytes);
// Flushes standard output; false when anything written to it was lost (a full disk, a closed
// pipe).
bool finishOut();
void writeErr(const QString &text);
void printWarnings(const QStringList &warnings);
