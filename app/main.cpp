/*
 * Answers text-only options in the terminal, or opens the main window with the files named on the
 * command line. The arguments are parsed twice on the way to a window: first from the raw argv, so
 * that loading can begin before QApplication is made, and then from QCoreApplication::arguments(),
 * whose result decides what the window is given. The load begun early passes from startEarlyLoad
 * through main to the form's openFiles. Encoding, code page and checks are set on the form before
 * any file is opened, because loading uses them.
 */
#include "app_icon.h"
#include "command_line.h"
#include "design_font.h"
#include "dialogs.h"
#include "early_load.h"
#include "main_window.h"

#include <window_project.h>

#include <reference_setting.h>

#include <QApplication>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

enum ExitStatus { ExitOk = 0, ExitUsage = 2 };

void print(std::FILE *stream, const QString &text)
{
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer holds for the whole call.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// --help and --version answer without a display, as in a terminal without one.
bool asksOnlyForText(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "--help-all"
            || argument == "--version" || argument == "-v")
            return true;
    }
    return false;
}

void describeApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Verbatrix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VERBATRIX_VERSION));
}

// Returns the exit status when the command line ends the program before the window opens.
std::optional<int> answerCommandLine(StartupCommandLine &commandLine)
{
    // Errors are tested first: a wrong command line that also holds --help ends with ExitUsage and
    // the message on stderr.
    if (!commandLine.parse(QCoreApplication::arguments())) {
        print(stderr,
            QStringLiteral("verbatrix: %1\nTry 'verbatrix --help'.\n")
                .arg(commandLine.errorText()));
        return ExitUsage;
    }
    if (commandLine.isHelpRequested()) {
        print(stdout, commandLine.helpText());
        return ExitOk;
    }
    if (commandLine.isVersionRequested()) {
        print(stdout, QStringLiteral("verbatrix %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitOk;
    }
    return std::nullopt;
}

// Starts Load of the files the command line names, before the application is made; none when
// the command line names none, opens a project or is wrong (the application's own options,
// which it takes out of the arguments, make it wrong here).
std::unique_ptr<EarlyLoad> startEarlyLoad(int argc, char *argv[])
{
    QStringList arguments;
    // The program name at index 0 is kept, as QCoreApplication::arguments() has it too.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    StartupCommandLine commandLine;
    if (!commandLine.parse(arguments))
        return nullptr;
    const QStringList files = commandLine.files();
    // A single project file goes to openProject in main, which takes no early load.
    if (files.isEmpty() || (files.size() == 1 && WindowProject::isProjectFile(files.first())))
        return nullptr;
    return TVerbatrixForm::startLoad(files,
        commandLine.encoding().value_or(TVerbatrixForm::DefaultEncoding), commandLine.codePageName());
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        describeApplication();
        StartupCommandLine commandLine;
        return answerCommandLine(commandLine).value_or(ExitOk);
    }
    // This has to come before QApplication, so that files are read while the application starts.
    std::unique_ptr<EarlyLoad> early = startEarlyLoad(argc, argv);
    QApplication app(argc, argv);
    describeApplication();
    StartupCommandLine commandLine;
    if (const std::optional<int> status = answerCommandLine(commandLine))
        return *status;

    QApplication::setFont(designFont());
    QApplication::setWindowIcon(applicationIcon());
    // The form keeps a reference to the dialogs, so they are declared first and destroyed after
    // it.
    ModalDialogs dialogs;
    TVerbatrixForm form(dialogs);
    if (commandLine.encoding())
        form.setEncoding(*commandLine.encoding());
    form.setCodePage(commandLine.codePageName());
    CheckSet checks = form.reference()->checks();
    for (const QRegularExpression &pattern : commandLine.placeholderPatterns())
        checks.addPlaceholderPattern(pattern);
    form.reference()->setChecks(checks);
    form.show();
    const QStringList files = commandLine.files();
    if (files.size() == 1 && WindowProject::isProjectFile(files.first())) {
        // Only choices really given on the command line are filled in; for the others the
        // project's own values hold.
        TVerbatrixForm::GivenChoices given;
        given.encoding = commandLine.encoding();
        if (commandLine.isCodePageGiven())
            given.codePage = commandLine.codePageName();
        if (commandLine.arePlaceholdersGiven())
            given.placeholderPatterns = commandLine.placeholderPatterns();
        form.openProject(files.first(), given);
    } else if (!files.isEmpty()) {
        form.openFiles(files, std::move(early));
    }
    return app.exec();
}
