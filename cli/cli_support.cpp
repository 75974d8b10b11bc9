/*
 * Gives the commands of a command-line tool their common ground: parsing options, loading language
 * files into a TranslationTable, writing results and ending the process. A command goes on only
 * when parseSubcommand() returns true; the value helpers and loaders then read the same parser.
 * For encoding and code page, a command-line option wins over the project, and the project over a
 * default. Results pass through writeOut(), whose target an Output sets and clears in the shared
 * outputFile; a failed write shows up in Output::commit(), not in writeOut(). Bad usage and
 * unusable input leave as exceptions. endProcess() comes last, since it may not return.
 */
#include "cli_support.h"
#include "project_options.h"

#include <file_store.h>
#include <load.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Set anew by each parse in parseSubcommand() and read by writeProgress(); warnings and errors do
// not look at it.
bool quiet = false;
// Where writeOut() writes: standard output unless an Output names a file.
QIODevice *outputFile = nullptr;

// What keepUntilEnd() was given, in that order.
std::vector<std::shared_ptr<void>> &keptObjects()
{
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

// Freed last kept first, as the commands' own variables were.
void releaseKeptObjects()
{
    std::vector<std::shared_ptr<void>> &kept = keptObjects();
    // Taken off one at a time because a vector does not promise in which order it destroys its
    // elements.
    while (!kept.empty())
        kept.pop_back();
}

} // namespace

QCommandLineOption encodingOption(const QString &name, const QString &description)
{
    // The value name is what makes the parser expect a value after the option; without one it
    // would be a plain switch.
    return QCommandLineOption(name, description, QStringLiteral("ENC"));
}

QCommandLineOption readEncodingOption()
{
    return encodingOption(QStringLiteral("encoding"),
        QStringLiteral("How the files are read: ansi, unicode (default), utf-8 or auto (each "
                       "file by its bytes: a byte-order mark, else UTF-8 when they are valid "
                       "UTF-8 beyond ASCII, else ANSI). A file with a byte-order mark of "
                       "UTF-16 or UTF-8 is read in that whatever the choice."));
}

CommandLine::Argument languageFilesArgument()
{
    return { QStringLiteral("FILE"), QStringLiteral("Language files; the first is the reference."),
        QStringLiteral("FILE...") };
}

QCommandLineOption codePageOption()
{
    return QCommandLineOption(QStringLiteral("codepage"),
        QStringLiteral("The ANSI code page (default: the one Windows uses for the language "
                       "of the locale, LC_ALL, LC_CTYPE or LANG: windows-1250 for Central "
                       "European languages, windows-1251 for Cyrillic, windows-1253 Greek, "
                       "windows-1254 Turkish, windows-1255 Hebrew, windows-1256 Arabic and "
                       "Persian, windows-1257 Baltic, windows-1258 Vietnamese, windows-874 "
                       "Thai, windows-932 Japanese, windows-936 and windows-950 simplified "
                       "and traditional Chinese, windows-949 Korean, windows-1252 for the "
                       "others and the C locale)."),
        QStringLiteral("NAME"));
}

Encoding encodingValue(
    const QCommandLineParser &parser, const QString &name, Encoding fallback, bool readsFiles)
{
    if (!parser.isSet(name)) {
        // A project's encoding is returned as it stands; the fallback counts only when there is no
        // project.
        const Project *project = commandLineProject(parser);
        return project ? project->encoding : fallback;
    }
    // "auto" is decided by the bytes of an existing file, so it is matched here only for options
    // that say how files are read.
    if (readsFiles && parser.value(name).compare(u"auto", Qt::CaseInsensitive) == 0)
        return Encoding::Auto;
    const std::optional<Encoding> encoding = encodingFromName(parser.value(name));
    // The three values go into one arg() call, so a "%1" typed by the user is not itself replaced.
    // For an option that reads files the text is "--encoding takes ansi, unicode, auto or utf-8,
    // not ...".
    if (!encoding)
        throw UsageError { QStringLiteral("--%1 takes ansi, unicode%2 or utf-8, not \"%3\"")
                               .arg(name, readsFiles ? QStringLiteral(", auto") : QString(),
                                   parser.value(name)) };
    return *encoding;
}

std::unique_ptr<CodePage> codePageValue(const QCommandLineParser &parser)
{
    const Project *project = commandLineProject(parser);
    // A project without a code page counts as no choice, so the system locale decides. An empty
    // name given on the command line is not skipped that way: it goes to CodePage and its validity
    // check.
    const QString name = parser.isSet(QStringLiteral("codepage"))
        ? parser.value(QStringLiteral("codepage"))
        : project && !project->codePage.isEmpty() ? project->codePage
                                                  : CodePage::defaultNameFor(QLocale::system());
    auto codePage = std::make_unique<CodePage>(name);
    // Checked before the object is handed over, so a caller that gets a code page can use it
    // without asking isValid() again.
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
        // Indented lines keep their layout, such as examples or tables; so do lines that already
        // fit, with their runs of blanks.
        if (line.startsWith(u' ') || line.size() <= Width) {
            lines << line;
            continue;
        }
        QString current;
        for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
            // The 1 is the blank before the word. With 70 characters in the line, a word of 8
            // still fits (79) and a word of 9 starts a new line (80). The test for an empty line
            // lets a word longer than the width stand uncut on a line of its own.
            if (!current.isEmpty() && current.size() + 1 + word.size() > Width) {
                lines << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // The last words are still in hand when the loop ends. There is at least one, as the line
        // is longer than the width and does not begin with a blank.
        lines << current;
    }
    return lines.join(u'\n');
}

} // namespace

QCommandLineOption quietOption()
{
    return QCommandLineOption({ QStringLiteral("q"), QStringLiteral("quiet") },
        QStringLiteral("Write no per-file progress; warnings and errors are still written."));
}

// Returns true when the command should run, and false when the version or help text has been
// written and nothing is left to do. The first entry of args is taken as the subcommand's name:
// the parser skips it as the program name, and the usage line shows it.
bool parseSubcommand(
    QCommandLineParser &parser, const QStringList &args, const CommandLine &given)
{
    const CommandLine commandLine = withProjectOption(given);
    parser.setApplicationDescription(wrapped(commandLine.description));
    parser.addOptions(commandLine.options);
    for (const CommandLine::Argument &argument : commandLine.arguments)
        parser.addPositionalArgument(argument.name, argument.description, argument.syntax);
    const QCommandLineOption help = parser.addHelpOption();
    // Declared by hand, the option has its long name only; addVersionOption() would take -v as
    // well.
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Displays version information."));
    parser.addOption(version);
    // parse() only reports a failure, where process() would print a message and end the program
    // itself. This way the error reaches the caller as a UsageError.
    if (!parser.parse(args))
        throw UsageError { parser.errorText() };
    // Not every command takes -q; asking the parser about an option it lacks makes it complain.
    const bool takesQuiet = std::any_of(commandLine.options.cbegin(), commandLine.options.cend(),
        [](const QCommandLineOption &option) { return option.names().contains(QStringLiteral("quiet")); });
    quiet = takesQuiet && parser.isSet(QStringLiteral("quiet"));
    // Asked before help, so a line with both options prints the version alone.
    if (parser.isSet(version)) {
        writeOut(QStringLiteral("verbatrix-cli %1\n")
                     .arg(QCoreApplication::applicationVersion())
                     .toUtf8());
        return false;
    }
    // A command-line tool has no Qt options of its own: --help-all shows what --help does.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // The parser names the program; the usage line names the subcommand too.
        QString help = parser.helpText();
        // The program's name stands between "Usage: " (7 characters) and " [options]". In "Usage:
        // vt [options] FILE..." the latter begins at 9, so the 2 characters from 7 on are replaced
        // by "verbatrix-cli " and the subcommand. A help text of another shape is left alone.
        const qsizetype options = help.indexOf(QStringLiteral(" [options]"));
        if (help.startsWith(QStringLiteral("Usage: ")) && options > 0)
            help.replace(7, options - 7, QStringLiteral("verbatrix-cli ") + args.value(0));
        if (!commandLine.helpEpilog.isEmpty())
            help += u'\n' + commandLine.helpEpilog + u'\n';
        const bool takesCodePage = std::any_of(commandLine.options.begin(),
            commandLine.options.end(), [](const QCommandLineOption &option) {
                return option.names().contains(QStringLiteral("codepage"));
            });
        // The option's description gives the rule; this line gives its outcome for the locale of
        // this system. A project's code page is not considered.
        if (takesCodePage)
            help += QStringLiteral("\nThe default code page here is %1.\n")
                        .arg(CodePage::defaultNameFor(QLocale::system()));
        writeOut(help.toUtf8());
        return false;
    }
    return true;
}

QStringList requiredFiles(const QCommandLineParser &parser)
{
    const QStringList files = filesOrProject(parser, parser.positionalArguments());
    // Callers may rely on at least one entry and so take the first as the reference.
    if (files.isEmpty())
        throw UsageError { QStringLiteral("No language files given") };
    return files;
}

QString formatValue(const QCommandLineParser &parser, const QStringList &allowed)
{
    const QString name = parser.value(QStringLiteral("format"));
    // The comparison is exact, so a name in other letter case is refused.
    if (allowed.contains(name))
        return name;
    // Turns a, b, c into "a, b or c". The list must not be empty, and it takes two entries for the
    // text to read as a choice.
    const QString choices = allowed.first(allowed.size() - 1).join(QStringLiteral(", "))
        + QStringLiteral(" or ") + allowed.back();
    throw UsageError { QStringLiteral("--format takes %1, not \"%2\"").arg(choices, name) };
}

namespace {

// Why a loaded file is no readable language file; empty when it is one.
QString whyNotReadable(const TranslationTable &table, const LoadedFiles &loaded, int language)
{
    // The tests run from the plainest cause to the least certain one, and the first that applies
    // is the answer. They need the table already loaded and the code page in loaded already set.
    const QFileInfo info(loaded.files[language].path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("is a folder, not a language file");
    if (table.isLanguageFileReadable(language))
        return {};
    // The table only says yes or no, so the file is read a second time to find the cause. Only
    // files that failed pay for this.
    const FileStore store = FileStore::read(info.filePath(), loaded.encoding, *loaded.codePage);
    if (!store.readError().isEmpty())
        return QStringLiteral("cannot be read: %1").arg(store.readError());
    if (store.holdsNul())
        return QStringLiteral("is not a language file (it holds NUL bytes)");
    return QStringLiteral("holds no key; is it a language file?");
}

void requireReadableFiles(const TranslationTable &table, const LoadedFiles &loaded)
{
    // The loop goes on after the first bad file so that one run names them all. The exception
    // carries no text because the messages are already written.
    bool unreadable = false;
    for (int language = 0; language < loaded.files.size(); ++language) {
        const QString why = whyNotReadable(table, loaded, language);
        // Files and names share one index, so both lists must stay in the same order and of the
        // same length.
        if (!why.isEmpty())
            writeErr(QStringLiteral("verbatrix-cli: %1: %2").arg(loaded.names[language], why));
        unreadable = unreadable || !why.isEmpty();
    }
    if (unreadable)
        throw UncheckableInput {};
}

QStringList absentLaterFiles(const LoadedFiles &loaded)
{
    QStringList warnings;
    // Starts at 1 because the reference at 0 has already passed whyNotReadable(). A later file
    // that exists but cannot be used gets no warning here.
    for (qsizetype i = 1; i < loaded.files.size(); ++i) {
        if (!QFileInfo::exists(loaded.files[i].path))
            warnings << QStringLiteral("%1: no such file; its column starts empty")
                            .arg(loaded.names[i]);
    }
    return warnings;
}

} // namespace

namespace {

LoadedFiles loadFiles(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement, const QString &encodingOption,
    bool keepKeyLines, LoadPurpose purpose = LoadPurpose::Saving)
{
    LoadedFiles loaded;
    loaded.names = names;
    // Encoding and code page come first because loading needs both; a bad value for either throws
    // before a file is read.
    loaded.encoding = encodingValue(parser, encodingOption, Encoding::Unicode, true);
    loaded.codePage = codePageValue(parser);
    loaded.files = commandLineFiles(names);
    // Key lines are filled in only on request; otherwise loaded.keyLines stays as constructed.
    loaded.warnings = keepKeyLines
        ? loadLanguageFiles(table, loaded.files, loaded.encoding, *loaded.codePage, purpose, loaded.keyLines)
        : loadLanguageFiles(table, loaded.files, loaded.encoding, *loaded.codePage, purpose);
    // The checks must follow the loading, as they ask the table what it made of each file.
    if (requirement == FileRequirement::AllReadable)
        requireReadableFiles(table, loaded);
    if (requirement == FileRequirement::ReadableReference && !loaded.files.isEmpty()) {
        const QString why = whyNotReadable(table, loaded, 0);
        // A bad reference stops the command, while later files may be missing and only add
        // warnings after the loader's own.
        if (!why.isEmpty())
            throw Error(QStringLiteral("%1: %2").arg(names[0], why));
        loaded.warnings += absentLaterFiles(loaded);
    }
    return loaded;
}

} // namespace

LoadedFiles loadFilesUnwarned(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement, const QString &encodingOption)
{
    // The warnings stay in the result, unprinted, for the caller to deal with.
    return loadFiles(table, parser, names, requirement, encodingOption, false);
}

LoadedFiles loadFilesWithKeyLines(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement)
{
    return loadFiles(table, parser, names, requirement, QStringLiteral("encoding"), true,
                     LoadPurpose::LaterAsUtf8);
}

LoadedFiles loadCommandLineFiles(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement, const QString &encodingOption)
{
    LoadedFiles loaded = loadFilesUnwarned(table, parser, names, requirement, encodingOption);
    // Reached only when the files met the requirement: if loading throws, the warnings collected
    // so far are not printed.
    printWarnings(loaded.warnings);
    return loaded;
}

LoadedFiles loadFilesForReading(TranslationTable &table, const QCommandLineParser &parser,
    const QStringList &names, FileRequirement requirement, LoadPurpose purpose)
{
    LoadedFiles loaded = loadFiles(table, parser, names, requirement, QStringLiteral("encoding"),
                                   false, purpose);
    printWarnings(loaded.warnings);
    return loaded;
}

Encoding encodingReadIn(const TranslationTable &table, int language)
{
    const LanguageFileForm form = table.languageFileForm(language);
    if (form.utf16)
        return Encoding::Unicode;
    // Without a byte-order mark the choice UNICODE reads a file as ANSI.
    const auto encoding = Encoding(form.encoding);
    return encoding == Encoding::Unicode ? Encoding::Ansi : encoding;
}

QList<LanguageFile> commandLineFiles(const QStringList &names)
{
    // Without it, relative names would resolve against the root folder.
    const QString current = QDir::currentPath();
    // Tested before the names are looked at, so a list of absolute names is refused as well.
    if (current.isEmpty())
        throw Error(QStringLiteral("The current folder cannot be read (is its path longer than "
                                   "the system allows?); no file name is taken relative to it"));
    return languageFiles(names, current);
}

int indexOfFile(const QList<LanguageFile> &files, const QString &name)
{
    // All names are tried before any path, so the spelling the user typed wins. With "a.ini" and
    // "./a.ini" both listed, "./a.ini" gives 1, although its path already matches at 0. Among
    // equals the first is returned, and -1 means no match.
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

QCommandLineOption outputOption(const QString &description)
{
    return QCommandLineOption(
        { QStringLiteral("o"), QStringLiteral("output") }, description, QStringLiteral("OUT"));
}

// A regular file (or a new one) is replaced whole on commit. Anything else that already has the
// name, a device such as /dev/null or a named pipe, is written to as it is: replacing it would
// put a regular file in its place.
struct Output::File
{
    explicit File(const QString &path)
    {
        const QFileInfo info(path);
        // A folder also takes this branch and is then refused by open().
        if (info.exists() && !info.isFile())
            device = std::make_unique<QFile>(path);
        else
            device = std::make_unique<QSaveFile>(path);
    }
    bool open() { return device->open(QIODevice::WriteOnly); }
    bool commit()
    {
        // A QSaveFile has to leave here: Qt treats close() on one as a fatal error, and only
        // commit() moves the new content to the final name.
        if (auto *saveFile = qobject_cast<QSaveFile *>(device.get()))
            return saveFile->commit();
        // The flush is judged before close(), which does not report a flush that failed. The error
        // is asked for again afterwards to catch a failure of the closing itself.
        const bool flushed = device->flush() && device->error() == QFileDevice::NoError;
        device->close();
        return flushed && device->error() == QFileDevice::NoError;
    }
    // Destroying a QSaveFile without a commit drops the new content and leaves the old file
    // untouched, so a command that throws midway does not damage it.
    std::unique_ptr<QFileDevice> device;
};

Output::Output(const QCommandLineParser &parser)
{
    const QString path = parser.value(QStringLiteral("output"));
    // Without a file m_file stays null, which is how the destructor and commit() recognise
    // standard output.
    if (path.isEmpty() || path == u"-")
        return;
    m_file = std::make_unique<File>(path);
    if (!m_file->open())
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(path, m_file->device->errorString()));
    // Set only after a successful open. The pointer is borrowed, and there is one for the whole
    // process, so only one Output with a file should be alive at a time.
    outputFile = m_file->device.get();
}

Output::~Output()
{
    // Cleared before the member is destroyed, or writeOut() would be left with a dangling pointer.
    // An Output to standard output did not set it and leaves it alone.
    if (m_file)
        outputFile = nullptr;
}

void Output::commit()
{
    if (!m_file) {
        if (!finishOut())
            throw Error(QStringLiteral("Unable to write to standard output"));
        return;
    }
    // Cleared before the device is finished, so later output goes to standard output instead of a
    // closed device.
    outputFile = nullptr;
    if (!m_file->commit())
        throw Error(QStringLiteral("Unable to write to %1: %2")
                        .arg(m_file->device->fileName(), m_file->device->errorString()));
}

QByteArray readInput(const QString &path)
{
    QFile input(path);
    const bool opened = path == u"-" ? input.open(stdin, QIODevice::ReadOnly)
                                     : input.open(QIODevice::ReadOnly);
    if (!opened)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(inputName(path), input.errorString()));
    QByteArray bytes = input.readAll();
    // readAll() returns what it got even when reading broke off, so only the error state tells a
    // short read from a complete one.
    if (input.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(inputName(path), input.errorString()));
    return bytes;
}

QString inputName(const QString &path)
{
    return path == u"-" ? QStringLiteral("standard input") : path;
}

QString terminalText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == 0x7F)
            shown += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (unit >= 0x80 && unit <= 0x9F)
            shown += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void writeOut(const QByteArray &bytes)
{
    // The results of both writes are dropped on purpose of a later check: the device and the
    // stream each remember an error, which File::commit() and finishOut() ask for.
    if (outputFile)
        outputFile->write(bytes);
    else
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

bool finishOut()
{
    // The flush alone is not enough: an earlier write may have failed while the last flush
    // succeeds, and the stream's error mark still shows that.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void writeErr(const QString &text)
{
    // The line end is joined on first, so message and newline leave in one write.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void writeProgress(const QString &text)
{
    // Progress goes to standard error, which keeps it out of results sent through a pipe.
    if (!quiet)
        writeErr(text);
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        writeErr(QStringLiteral("warning: ") + warning);
}

// A leak checker reports what is still allocated when the process ends, so under one every
// block is freed before the end (VERBATRIX_FULL_TEARDOWN, set by the sanitizer build, or the
// compiler's own mark of AddressSanitizer): it then still sees each one that leaked.
#if defined(VERBATRIX_FULL_TEARDOWN) || defined(__SANITIZE_ADDRESS__)
#define VERBATRIX_FREES_ALL_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
// Clang answers through __has_feature. The question needs an #if of its own, because a
// preprocessor without that feature could not parse the call even after a false defined().
#define VERBATRIX_FREES_ALL_AT_END 1
#endif
#endif

// A shared_ptr<void> still frees its object by the right type. When endProcess() leaves the quick
// way the destructor does not run at all, so nothing that must still be written or closed may
// depend on it.
void keepUntilEnd(std::shared_ptr<void> kept)
{
    keptObjects().push_back(std::move(kept));
}

// Must be the last call of the program: on the quick way it does not return, and neither static
// destructors nor atexit() handlers run. Otherwise it returns the status unchanged for the caller
// to end with.
int endProcess(int status)
{
#ifndef VERBATRIX_FREES_ALL_AT_END
    // Freeing a table of 40 files of 25,000 keys block by block, the worker threads and the
    // application took 4 to 20 ms after the last line was written, work the system does at
    // once when it takes the address space back. By now every file a command wrote is
    // committed or removed and every history and dictionary is closed (their owners are gone
    // with the command's own variables); what is left is memory. std::_Exit() flushes no
    // stream, so both are flushed here; where that fails, the usual end below reports it as
    // it always did.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::fflush(stderr) == 0)
        std::_Exit(status);
#endif
    // Reached when everything is to be freed or when a flush failed.
    releaseKeptObjects();
    return status;
}
