#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A Hunspell dictionary of a dozen English words and a few German ones, written into a folder
// of its own as NAME.aff and NAME.dic. "file" and "Datei" take their plural suffix, so "files"
// and "Dateien" are words too.
inline const char TinyAff[] = "SET UTF-8\n"
                              "TRY esianrtolcdugmphbyfvkwz'\n"
                              "WORDCHARS '\n"
                              "SFX S Y 1\n"
                              "SFX S 0 s .\n"
                              "SFX N Y 1\n"
                              "SFX N 0 en .\n";
inline const char TinyDic[] = "16\n"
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
                              "in\n"
                              "Datei/N\n"
                              "öffnen\n"
                              "speichern\n"
                              "alle\n";

class TinyDictionary
{
public:
    explicit TinyDictionary(const QString &name = QStringLiteral("xx_YY")) { addCopy(name); }

    // The same dictionary under another name (de_DE, en_US) in the same folder.
    void addCopy(const QString &name) const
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
