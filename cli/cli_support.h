#pragma once

#include <encoding.h>
#include <language_file.h>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

class TranslationTable;

// What a subcommand accepts, in the words its --help and the man page show.
struct CommandLine
{
    struct Argument
    {
        QString name;
        QString description;
        QString syntax;
    };
    QString description;
    QList<QCommandLineOption> options;
    QList<Argument> arguments;
    // Printed after the options by --help; the man page has it in a section of its own.
    QString helpEpilog;
};

// Exit statuses of verbatrix-cli.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// A wrong command line: printed with the usage hint, exit status 2.
struct UsageError
{
    QString message;
};

// --encoding/--to/--from values and --codepage, shared by the subcommands.
QCommandLineOption encodingOption(const QString &name, const QString &description);
// --encoding: how the files are read.
QCommandLineOption readEncodingOption();
QCommandLineOption codePageOption();
CommandLine::Argument languageFilesArgument();
// Without the option, the encoding of --project, else fallback.
Encoding encodingValue(const QCommandLineParser &parser, const QString &name, Encoding fallback);
// The code page named by --codepage, else the one of --project, else the one for the user's
// locale.
std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser);

// Parses a subcommand's arguments (args[0] being the subcommand), --project included. Prints
// the help and returns false when --help was given.
bool parseSubcommand(
    QCommandLineParser &parser, const QStringList &args, const CommandLine &commandLine);
// The files given, else those of --project; a UsageError when there are none.
QStringList requiredFiles(const QCommandLineParser &parser);
// The value of --format; a UsageError unless it is one of the allowed names.
QString formatValue(const QCommandLineParser &parser, const QStringList &allowed);

// The files named on the command line, read with --encoding and --codepage into the table;
// Load's warnings go to standard error.
struct LoadedFiles
{
    QStringList names;
    QList<LanguageFile> files;
    Encoding encoding = Encoding::Unicode;
    std::unique_ptr<CodePage> codePage;
};
LoadedFiles loadCommandLineFiles(
    TranslationTable &table, const QCommandLineParser &parser, const QStringList &names);

// Command-line file names are taken relative to the current folder.
QList<LanguageFile> commandLineFiles(const QStringList &names);
// The file a name stands for: the one given with that text, else the one with that path; -1
// when there is none.
int indexOfFile(const QList<LanguageFile> &files, const QString &name);

// --allow-lossy, and Save of an open table as convert and import do it: characters the code
// page lacks fail the command unless --allow-lossy is given; each file written is reported.
QCommandLineOption allowLossyOption();
void saveTable(TranslationTable &table, const QCommandLineParser &parser, Encoding encoding,
    const CodePage &codePage);

void writeOut(const QByteArray &bytes);
// Flushes standard output; false when anything written to it was lost (a full disk, a closed
// pipe).
bool finishOut();
void writeErr(const QString &text);
void printWarnings(const QStringList &warnings);
// A warning for each file that does not exist: Load reads it as empty, which in a report is
// most often a mistyped name.
void warnAboutAbsentFiles(const QList<LanguageFile> &files);
