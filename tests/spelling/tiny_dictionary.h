#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A Hunspell dictionary of a dozen English words, written into a folder of its own as
// NAME.aff and NAME.dic. "file" takes the plural suffix, so "files" is a word too.
inline const char TinyAff[] = "SET UTF-8\n"
                              "TRY esianrtolcdugmphbyfvkwz'\n"
                              "WORDCHARS '\n"
                              "SFX S Y 1\n"
                              "SFX S 0 s .\n";
inline const char TinyDic[] = "12\n"
                              "open\n"
                              "file/S\n"
                              "save\n"
                              "print\n"
                              "window\n"
                              "don't\n"
                              "mail\n"
                              "address\n"
                              "the\n"
                              "of\n"
                              "name\n"
                              "in\n";

class TinyDictionary
{
public:
    explicit TinyDictionary(const QString &name = QStringLiteral("xx_YY"))
    {
        writeFile(name + QStringLiteral(".aff"), TinyAff);
        writeFile(name + QStringLiteral(".dic"), TinyDic);
    }

    QString folder() const { return m_dir.path(); }
    QString affPath(const QString &name = QStringLiteral("xx_YY")) const
    {
        return m_dir.filePath(name + QStringLiteral(".aff"));
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};
