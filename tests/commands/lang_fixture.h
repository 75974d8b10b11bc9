/*
 * Gives tests a temporary folder of language files and a fixed windows-1252 code page, so that
 * results do not hang on the machine's own. A test writes bytes, loads the files by bare name into
 * a table and compares the text from describeRows; the folder is removed with the fixture.
 */
#pragma once

#include <load.h>
#include <translation_table.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Language files in a fresh folder, written and read back byte for byte.
class LangFixture
{
public:
    LangFixture() : m_page(QStringLiteral("windows-1252")) { }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    const CodePage &codePage() const { return m_page; }

    void write(const QString &name, const QByteArray &bytes) const
    {
        // When the file cannot be opened, QVERIFY marks the test as failed but returns from write
        // alone; the caller's body runs on.
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QList<LanguageFile> files(const QStringList &names) const
    {
        return languageFiles(names, m_dir.path());
    }

    QStringList load(TranslationTable &table, const QStringList &names,
                     Encoding encoding = Encoding::Unicode) const
    {
        return loadLanguageFiles(table, files(names), encoding, m_page);
    }

    static QByteArray utf16(const QString &text)
    {
        // The little-endian byte-order mark, then every code unit low byte first: Ö (U+00D6)
        // becomes D6 00. Going by units lets a lone surrogate through unchanged.
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        return bytes;
    }

private:
    QTemporaryDir m_dir;
    CodePage m_page;
};

// Each row as "section/key: v1 | v2 | ...", absent cells as "-".
inline QStringList describeRows(const TranslationTable &table)
{
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList values;
        for (const Cell &value : table.values(row))
            values << (value ? u'"' + *value + u'"' : QStringLiteral("-"));
        rows << table.row(row).section + u'/' + table.row(row).key + QStringLiteral(": ") + values.join(QStringLiteral(" | "));
    }
    return rows;
}
