#include "cli_support.h"
#include "man_page.h"
#include "project_options.h"
#include "subcommands.h"

#include <verbatrix_error.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>

#include <new>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct Subcommand
{
    const char *name;
    int (*run)(const QStringList &args);
    CommandLine (*commandLine)();
    const char *summary;
    // The exit status when the command fails: check keeps 1 for its findings, so that a gate
    // tells a failed check from a failing translation.
    int failureStatus = ExitFailure;
};

const Subcommand subcommands[] = {
    { "export", runExport, exportCommandLine,
      "print the merged table of language files as JSON or CSV, one language as XLIFF, or a TMX memory" },
    { "convert", runConvert, convertCommandLine,
      "load language files and save them in another encoding" },
    { "import", runImport, importCommandLine,
      "write language files from a table that export printed, or from an XLIFF document" },
    { "stats", runStats, statsCommandLine, "print how complete each language is" },
    { "check", runCheck, checkCommandLine,
      "check the languages against the reference: placeholders, accelerators, punctuation...",
      ExitUsage },
    { "suggest", runSuggest, suggestCommandLine,
      "print translations from the files and translation memories for texts that need one" },
    { "pretranslate", runPretranslate, pretranslateCommandLine,
      "fill absent and empty texts with translations of the same reference text" },
    { "init", runInit, initCommandLine,
      "write a project file for a list of language files, for --project" },
};

// The subcommand the command line names, or none.
const Subcommand *subcommandOf(const QStringList &args)
{
    for (const Subcommand &command : subcommands) {
        if (args.value(1) == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString usageText()
{
    QString text = QStringLiteral("Usage: verbatrix-cli COMMAND [OPTIONS] FILE...\n\nCommands:\n");
    for (const Subcommand &command : subcommands)
        text += QStringLiteral("  %1  %2\n")
                        .arg(QLatin1String(command.name), -12)
                        .arg(QLatin1String(command.summary));
    text += QStringLiteral("\n'verbatrix-cli COMMAND --help' describes a command.\n");
    return text;
}

// The hidden --man [OUT] prints the man page, or writes it to OUT (the build does).
int writeManPage(const QStringList &args)
{
    QList<ManPageCommand> commands;
    for (const Subcommand &command : subcommands)
        commands.append({ QLatin1String(command.name), QLatin1String(command.summary),
                          withProjectOption(command.commandLine()) });
    const QByteArray page = manPage(commands, QCoreApplication::applicationVersion()).toUtf8();
    if (args.size() < 3) {
        writeOut(page);
        return finishOut() ? ExitOk : ExitFailure;
    }
    QSaveFile file(args[2]);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(args[2], file.errorString()));
    return ExitOk;
}

int dispatch(const QStringList &args)
{
    if (args.size() < 2)
        throw UsageError { QStringLiteral("No command given") };
    const QString name = args[1];
    if (name == u"--help" || name == u"-h") {
        writeOut(usageText().toUtf8());
        return ExitOk;
    }
    if (name == u"--man")
        return writeManPage(args);
    if (name == u"--version") {
        writeOut(QStringLiteral("verbatrix-cli %1\n").arg(QCoreApplication::applicationVersion()).toUtf8());
        return ExitOk;
    }
    if (const Subcommand *command = subcommandOf(args))
        return command->run(args.mid(1));
    throw UsageError { QStringLiteral("Unknown command \"%1\"").arg(name) };
}

// Where a wrong command line is explained: the subcommand's help, or the list of commands.
QString usageHint(const QStringList &args)
{
    if (const Subcommand *command = subcommandOf(args))
        return QStringLiteral("Try 'verbatrix-cli %1 --help'.").arg(QLatin1String(command->name));
    return QStringLiteral("Try 'verbatrix-cli --help'.");
}

// An argument the locale's encoding cannot decode exactly would name another file than the one
// given.
void checkArgumentsAreExact(int argc, char *argv[])
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != argc)
        return;
    for (int i = 1; i < argc; ++i) {
        if (QFile::encodeName(arguments[i]) != QByteArray(argv[i]))
            throw Error(QStringLiteral("The argument \"%1\" holds bytes that are not valid in "
                                       "the locale's encoding, so it cannot be taken exactly")
                                .arg(QString::fromLatin1(QByteArray(argv[i]).toPercentEncoding("/.-_ "))));
    }
}

} // namespace

// Each worker thread holds a file descriptor for its event dispatcher and one for the file it
// reads; under a low limit on open files (ulimit -n) the workers are fewer, so that the files
// still open instead of the program aborting.
void fitThreadsToOpenFileLimit()
{
#ifdef Q_OS_UNIX
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    constexpr rlim_t Reserved = 10; // standard streams, the main thread, a file being written
    const rlim_t room = limit.rlim_cur > Reserved ? (limit.rlim_cur - Reserved) / 2 : 1;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(int(qBound<rlim_t>(1, room, rlim_t(pool->maxThreadCount()))));
#endif
}

namespace {

// The command's exit status; its errors are written to standard error.
int runCommandLine(int argc, char *argv[])
{
    try {
        checkArgumentsAreExact(argc, argv);
        return dispatch(QCoreApplication::arguments());
    } catch (const UsageError &error) {
        writeErr(QStringLiteral("verbatrix-cli: ") + error.message);
        writeErr(usageHint(QCoreApplication::arguments()));
        return ExitUsage;
    } catch (const UncheckableInput &) {
        return ExitUsage;
    } catch (const Error &error) {
        writeErr(QStringLiteral("verbatrix-cli: ") + error.message());
        const Subcommand *command = subcommandOf(QCoreApplication::arguments());
        return command ? command->failureStatus : ExitFailure;
    } catch (const std::bad_alloc &) {
        writeErr(QStringLiteral("verbatrix-cli: out of memory"));
        return ExitFailure;
    }
}

} // namespace

// glibc gives each thread that allocates a pool of memory of its own, up to eight per core, and
// each pool keeps what was freed in it: with a worker thread per core check held 6 to 13 MB more
// at 40 x 25,000 keys, export and convert of UTF-16 files 14 MB more. Eight pools cost these
// commands no time to measure (bench/README.md); MALLOC_ARENA_MAX, where set, is left as it is.
// Set before any worker thread allocates.
void boundAllocatorPools()
{
#ifdef __GLIBC__
    const Subcommand *command = subcommandOf(QCoreApplication::arguments());
    if (!command || qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return;
    const QLatin1String name(command->name);
    if (name == "check" || name == "export" || name == "convert")
        mallopt(M_ARENA_MAX, 8);
#endif
}

int main(int argc, char *argv[])
{
    // A one-shot program needs no GLib event loop, whose set-up aborts when no file descriptor
    // is left.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    fitThreadsToOpenFileLimit();
    boundAllocatorPools();
    QCoreApplication::setApplicationName(QStringLiteral("verbatrix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VERBATRIX_VERSION));
    return endProcess(runCommandLine(argc, argv));
}
