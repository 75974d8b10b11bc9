/*
 * Keeps a project's accepted words in a plain text file and answers whether a word is among them.
 * A case-folded set decides membership, while a list beside it keeps the spelling first added,
 * which is what words() sorts and write() saves.
 */
#include "user_words.h"

#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString UserWords::pathFor(const QString &referencePath)
{
    return QFileInfo(referencePath).absoluteDir().filePath(FileName);
}

UserWords UserWords::read(const QString &path)
{
    UserWords words;
    QFile file(path);
    if (!file.exists())
        return words;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the word list %1: %2").arg(path, file.errorString()));
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Trimming also takes off the '\r' of a file with Windows line ends.
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words.add(word);
    }
    return words;
}

void UserWords::write(const QString &path) const
{
    QSaveFile file(path);
    QByteArray text;
    for (const QString &word : words())
        text += word.toUtf8() + '\n';
    // Only commit() replaces the old file, so a failed open or a short write leaves it untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write the word list %1: %2").arg(path, file.errorString()));
}

bool UserWords::contains(QStringView word) const
{
    return !m_words.isEmpty() && m_words.contains(word.toString().toCaseFolded());
}

bool UserWords::add(const QString &word)
{
    const QString folded = word.toCaseFolded();
    if (m_words.contains(folded))
        return false;
    m_words.insert(folded);
    m_asAdded << word;
    return true;
}

QStringList UserWords::words() const
{
    QStringList sorted = m_asAdded;
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}
