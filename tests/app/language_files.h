#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Two small files: the second lacks Menu/Exit.
inline const QString englishLines = QStringLiteral("[Menu]\nOpen=Open\nExit=Exit\n");
inline const QString germanLines = QStringLiteral("[Menu]\nOpen=Öffnen\n");

// Language files for the window's tests, written in UTF-16LE with a byte-order mark the way
// Save writes them: lines "[Section]" and "key=value" given with "\n", written with CRLF.
inline QString writeLanguageFile(const QString &path, const QString &lines)
{
    QString text = lines;
    text.replace(u'\n', QStringLiteral("\r\n"));
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The lines of a UTF-16LE file with byte-order mark; a null list when it is not one.
inline QStringList readLanguageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xFF\xFE"))
        return {};
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
