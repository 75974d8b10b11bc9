#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The words a user accepted for the files of one project ("Add to dictionary"), whatever
// their language: product names, terms of the trade. Kept beside the reference file in
// FileName, one word per line in UTF-8; a word matches whatever its case.
class UserWords
{
public:
    static inline const QString FileName = QStringLiteral("verbatrix-words.txt");

    // The word list of the project whose reference file is referencePath.
    static QString pathFor(const QString &referencePath);
    // The words of a list file; none when the file does not exist. Throws Error when it exists
    // but cannot be read.
    static UserWords read(const QString &path);
    // Writes the list, sorted, replacing the file atomically. Throws Error on failure.
    void write(const QString &path) const;

    bool contains(QStringView word) const;
    // False when the word was there already.
    bool add(const QString &word);
    QStringList words() const;
    bool isEmpty() const { return m_words.isEmpty(); }

private:
    QSet<QString> m_words; // case-folded
    QStringList m_asAdded;
};
