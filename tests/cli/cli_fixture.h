#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// What one run of verbatrix-cli gave.
struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

// A UNICODE language file: FF FE, then the text in UTF-16LE.
inline QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// A copy of verbatrix-cli run in that folder, with input on its standard input.
inline Run runProgram(const QString &program, const QString &folder, const QStringList &args,
    const QByteArray &input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return Run { process.exitCode(), process.readAllStandardOutput(),
        QString::fromUtf8(process.readAllStandardError()) };
}

// verbatrix-cli (VERBATRIX_CLI, its path from CMake) run in that folder, with input on its
// standard input.
inline Run runCli(const QString &folder, const QStringList &args, const QByteArray &input = {})
{
    return runProgram(QStringLiteral(VERBATRIX_CLI), folder, args, input);
}

// verbatrix-cli run in a folder of small language files.
class CliFixture
{
public:
    Run run(const QStringList &args) const { return runCli(m_dir.path(), args); }
    Run runWithInput(const QStringList &args, const QByteArray &input) const
    {
        return runCli(m_dir.path(), args, input);
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeExamples() const
    {
        write("en.lng", utf16("[Menu]\r\nOpen=Open\r\nQuote=Say \"hi\", \\o/\r\nTab=a\tb\r\n"));
        write("de.lng", utf16("[Menu]\r\nOpen=Öffnen\r\nQuote=\r\n[Extra]\r\nOnly=de\r\n"));
    }

private:
    QTemporaryDir m_dir;
};
