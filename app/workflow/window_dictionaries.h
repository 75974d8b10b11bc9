#pragma once

#include <dictionary_folders.h>
#include <spell_dictionary.h>
#include <words.h>
#include <user_words.h>

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

class ReferenceSetting;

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

    // Installed dictionaries, as installedDictionaries() lists them.
    QStringList installed() const { return installedDictionaries(m_folders); }
    // The dictionary (.aff) a file's column is checked with as the user chose it, "off" for
    // none, in place of the one its name tells; dictionaryLoaded follows.
    void chooseDictionary(const QString &fileName, const QString &affPath);
    // The name of the dictionary a file is checked with ("de_DE"), or "off".
    QString dictionaryName(const QString &fileName);

    // The misspelt words of `text` in the cell at `index` (of a grid over a table model):
    // against the dictionary of the column's file, the words of the row's reference text
    // passing unless the cell is the reference's. None while the dictionary loads, and where
    // the spelling check is off for the column.
    QList<Word> misspellings(
        const QModelIndex &index, const QString &text, const ReferenceSetting &reference);

    // The suggestions of the dictionary of the cell's column for a word; none while it loads.
    QStringList suggestions(const QModelIndex &index, const QString &word, int limit);

    // Whether a dictionary is still loading (its dictionaryLoaded is still to come).
    bool isLoading() const;

    const UserWords &userWords() const { return m_userWords; }
    // Reads the word list beside the reference file (UserWords); an unreadable list reads as
    // empty.
    void setReferenceFile(const QString &path);
    // Where a failure to write the word list is shown.
    void setErrorHandler(std::function<void(const QString &)> showError)
    {
        m_showError = std::move(showError);
    }
    // Adds a word to the list and writes the list. Shows the error and leaves the list as it
    // was when it cannot be written, or when it could not be read (writing it would lose its
    // words).
    void addUserWord(const QString &word);

signals:
    void dictionaryLoaded();
    void userWordsChanged();

private:
    std::shared_ptr<const SpellDictionary> columnDictionary(const QModelIndex &index);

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
    std::function<void(const QString &)> m_showError;
    QThreadPool m_pool;
};
