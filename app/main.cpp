#include "app_icon.h"
#include "command_line.h"
#include "design_font.h"
#include "dialogs.h"
#include "main_window.h"

#include <QApplication>

#include <cstdio>

namespace {

enum ExitStatus { ExitOk = 0, ExitUsage = 2 };

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbatrix"));
    QApplication::setApplicationVersion(QStringLiteral(VERBATRIX_VERSION));

    StartupCommandLine commandLine;
    if (!commandLine.parse(QApplication::arguments())) {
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
        print(stdout, QStringLiteral("verbatrix %1\n").arg(QApplication::applicationVersion()));
        return ExitOk;
    }

    QApplication::setFont(designFont());
    QApplication::setWindowIcon(applicationIcon());
    ModalDialogs dialogs;
    TVerbatrixForm form(dialogs);
    if (commandLine.encoding())
        form.setEncoding(*commandLine.encoding());
    form.setCodePage(commandLine.codePageName());
    form.show();
    if (!commandLine.files().isEmpty())
        form.openFiles(commandLine.files());
    return app.exec();
}
