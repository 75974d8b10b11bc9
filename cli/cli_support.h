#pragma once

#include <encoding.h>
#include <language_file.h>
#include <load.h>

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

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

// Input files that cannot be checked, each already reported: exit status 2.
struct UncheckableInput
{
};

// --encoding/--to/--from values and --codepage, shared by the subcommands.
QCommandLineOption encodingOption(const QString &name, const QString &description);
// --encoding: how the files are read.
QCommandLineOption readEncodingOption();
QCommandLineOption codePageOption();
CommandLine::Argument languageFilesArgument();
// Without the option, the encoding of --project, else fallback. "auto" (Encoding::Auto) only
// where readsFiles: it picks the encoding of each file read.
Encoding encodingValue(const QCommandLineParser &parser, const QString &name, Encoding fallback,
    bool readsFiles = false);
// The code page named by --codepage, else the one of --project, else the one for the user's
// locale.
std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser);

// -q, --quiet: no per-file progress (warnings and errors are still written).
QCommandLineOption quietOption();

// Parses a subcommand's arguments (args[0] being the subcommand), --project included. Prints
// the help or the version and returns false when --help, --help-all or --version was given.
bool parseSubcommand(
    QCommandLineParser &parser, const QStringList &args, const CommandLine &commandLine);
// The files given, else those of --project; a UsageError when there are none.
QStringList requiredFiles(const QCommandLineParser &parser);
// The value of --format; a UsageError unless it is one of the allowed names.
QString formatValue(const QCommandLineParser &parser, const QStringList &allowed);

// What the files named on the command line must be for the command to go on.
enum class FileRequirement {
    None, // anything: a file that cannot be read gives an empty column
    // The reference is a readable language file, else the command fails (exit status 1);
    // a later file that does not exist is warned of and gives an absent column.
    ReadableReference,
    // Every file is a readable language file, else each one that is not is reported and the
    // command ends with UncheckableInput.
    AllReadable,
};

// The files named on the command line, read with --encoding (or the option named
// encodingOption) and --codepage into the table; Load's warnings go to standard error once the
// files meet the requirement.
struct LoadedFiles
{
    QStringList names;
    QList<LanguageFile> files;
    Encoding encoding = Encoding::Unicode;
    std::unique_ptr<CodePage> codePage;
    QStringList warnings; // Load's
    // Where each file's keys stand; only loadFilesWithKeyLines() fills it.
    std::vector<FileKeyLines> keyLines;
};
LoadedFiles loadCommandLineFiles(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement = FileRequirement::None,
    const QString &encodingOption = QStringLiteral("encoding"));
// loadCommandLineFiles() for a command that never saves the table: no digests for Save.
// LoadPurpose::ReadingAsUtf8 for one that writes the texts out as UTF-8.
LoadedFiles loadFilesForReading(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement,
    LoadPurpose purpose = LoadPurpose::ReadingOnly);
// loadCommandLineFiles() without writing the warnings, for a command that writes them itself.
LoadedFiles loadFilesUnwarned(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement,
    const QString &encodingOption = QStringLiteral("encoding"));
// loadFilesUnwarned() that keeps where each file's keys stand, in loaded.keyLines, for a table
// that is only read (no digests for Save) a block of rows at a time: LoadPurpose::LaterAsUtf8.
LoadedFiles loadFilesWithKeyLines(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement);

// The encoding a loaded file was read in: UNICODE for one beginning with a UTF-16 byte-order
// mark, UTF-8 for one beginning with the UTF-8 mark, whatever the choice; else the one chosen,
// ANSI where that is UNICODE, and with --encoding auto the one picked for the file.
Encoding encodingReadIn(const TranslationTable &table, int language);

// Command-line file names are taken relative to the current folder.
QList<LanguageFile> commandLineFiles(const QStringList &names);
// The file a name stands for: the one given with that text, else the one with that path; -1
// when there is none.
int indexOfFile(const QList<LanguageFile> &files, const QString &name);

// -o, --output OUT: where a command's output goes; "-" or no option is standard output.
QCommandLineOption outputOption(const QString &description);

// The command's output: standard output, or the file -o names, which is replaced whole when
// commit() succeeds and left as it was otherwise; a device or named pipe of that name (-o
// /dev/null) is written to directly. writeOut() writes to it while it lives.
class Output
{
public:
    explicit Output(const QCommandLineParser &parser);
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    // Throws Error when anything written was lost (a full disk, a closed pipe).
    void commit();

private:
    struct File;
    std::unique_ptr<File> m_file;
};

// The bytes of a document a command reads; "-" is standard input. Throws Error "Cannot read".
QByteArray readInput(const QString &path);
// How messages name that document: "standard input" for "-".
QString inputName(const QString &path);

// Text for a terminal: control characters (C0, DEL, C1), which could move the cursor or
// change what the reader sees, as \xNN (\u0085 for C1).
QString terminalText(QStringView text);

void writeOut(const QByteArray &bytes);
// Flushes standard output; false when anything written to it was lost (a full disk, a closed
// pipe).
bool finishOut();
void writeErr(const QString &text);
// A line of per-file progress ("wrote ..."), left out with --quiet.
void writeProgress(const QString &text);
// Each as "warning: message"; most messages begin with "FILE: ".
void printWarnings(const QStringList &warnings);

// What a command is done with at its end, the table above all, kept until the process ends so
// that endProcess() can leave freeing it to the system. Only for data in memory: whatever
// holds a file, a lock or a temporary file is closed by its owner before the command returns.
void keepUntilEnd(std::shared_ptr<void> kept);
// A T made and kept until the process ends.
template <typename T, typename... Args>
T &keptUntilEnd(Args &&...args)
{
    auto kept = std::make_shared<T>(std::forward<Args>(args)...);
    T &object = *kept;
    keepUntilEnd(std::move(kept));
    return object;
}
// The exit status for main() to return, after the end of a command. Where standard output and
// error are flushed without a write error, the process ends here with that status without
// freeing what the commands kept, the thread pool or the application: the system takes the
// whole address space back at once. Otherwise, and in the build with the leak checker, all is
// freed as at any end of main().
int endProcess(int status);
