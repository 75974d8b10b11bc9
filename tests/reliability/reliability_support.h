#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Fixtures and checks shared by the reliability tests.

// The bytes of a file; a null array when there is no file (or it cannot be read).
QByteArray fileBytes(const QString &path);
// Creates or replaces the file; fails the process loudly when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);
// A UNICODE language file: FF FE, then the text in UTF-16LE.
QByteArray utf16File(const QString &text);
// The names in a folder, sorted, to notice files left behind.
QStringList folderEntries(const QString &folder);

struct CliRun
{
    int exitCode = -1;
    QStringList errorLines; // standard error, line by line

    // Standard error without the lines that say what became of each file (wrote, unchanged,
    // created).
    QStringList messages() const;
};

// Runs verbatrix-cli in the folder with the arguments, the locale's code page fixed to
// windows-1252 so that messages do not depend on the machine.
CliRun runCli(const QString &folder, const QStringList &arguments);
QString cliPath();
