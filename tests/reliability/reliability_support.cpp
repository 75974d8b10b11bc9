/*
 * Prepares files for the reliability tests, runs the command-line program on them, and collects
 * what it left behind: bytes, folder entries, exit status and standard error.
 */
#include "reliability_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // An empty file can come back as a null array. It is made empty but not null, because null
    // stands for a file that could not be opened.
    return bytes.isNull() ? QByteArray("") : bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the fixture %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray utf16File(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        // Low byte first, as the mark FF FE announces. Each QChar is written by itself, so
        // unpaired surrogates pass unchanged.
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString cliPath()
{
    return QStringLiteral(VERBATRIX_CLI);
}

CliRun runCli(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(cliPath(), arguments);
    // Waits without a time limit; large inputs may take long.
    process.waitForFinished(-1);
    CliRun run;
    // A crash counts as -1, which no row expects.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorLines
        = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

QStringList CliRun::messages() const
{
    QStringList lines;
    for (const QString &line : errorLines) {
        const bool outcome = line.startsWith(QStringLiteral("wrote "))
            || line.startsWith(QStringLiteral("unchanged ")) || line.startsWith(QStringLiteral("created "));
        if (!outcome)
            lines << line;
    }
    return lines;
}
