#pragma once

#include <dictionary_folders.h>
#include <spell_dictionary.h>
#include <user_words.h>

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <memory>

// The spelling dictionaries of the window's language columns, by the column's file name, and
// the project's word list. A dictionary is loaded on a worker thread the first time a column
// asks for it (a large one takes a noticeable fraction of a second), so asking never waits.
class WindowDictionaries : public QObject
{
    Q_OBJECT

public:
    explicit WindowDictionaries(
        const QStringList &folders = dictionaryFolders(), QObject *parent = nullptr);
    // Waits for the loads still running.
    ~WindowDictionaries() override;

    // The dictionary of the language a file's name tells; null while it loads (dictionaryLoaded
    // follows) and when no dictionary of that language is installed or it fails to load.
    std::shared_ptr<const SpellDictionary> dictionaryFor(const QString &fileName);

    const UserWords &userWords() const { return m_userWords; }
    // Reads the word list beside the reference file (UserWords); an unreadable list reads as
    // empty.
    void setReferenceFile(const QString &path);
    // Adds a word to the list and writes the list; throws Error when it cannot be written, or
    // when the list could not be read (writing it would lose its words).
    void addUserWord(const QString &word);

signals:
    void dictionaryLoaded();
    void userWordsChanged();

private:
    struct Entry
    {
        bool loading = false;
        std::shared_ptr<const SpellDictionary> dictionary;
    };

    void loadInBackground(const QString &affPath);

    QStringList m_folders;
    QHash<QString, QString> m_affPaths; // file name -> .aff path, empty for none
    QHash<QString, Entry> m_dictionaries; // by .aff path
    QString m_userWordsPath;
    UserWords m_userWords;
    QString m_readError;
    QThreadPool m_pool;
};
