/*
 * Finds a dictionary in two steps, from file name to .aff path and from path to loaded dictionary,
 * so files with the same path share one copy. A request for a dictionary not yet loaded starts a
 * load on the pool and returns null; the worker touches neither map but sends its result back in a
 * queued call, and dictionaryLoaded tells listeners to ask again. The user's words are kept beside
 * this and go into each spelling check.
 */
#include "window_dictionaries.h"

#include "reference_setting.h"

#include <language_code.h>
#include <spell_checker.h>
#include <verbatrix_error.h>

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

WindowDictionaries::WindowDictionaries(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_folders(folders)
{
    // One thread, so loads run one after another.
    m_pool.setMaxThreadCount(1);
}

WindowDictionaries::~WindowDictionaries()
{
    // A load not yet started is not needed any more; one running cannot be stopped.
    m_pool.clear();
    // A running load still uses this object to post its result.
    m_pool.waitForDone();
}

std::shared_ptr<const SpellDictionary> WindowDictionaries::dictionaryFor(const QString &fileName)
{
    // An empty path is remembered too, so a language without a dictionary is searched for once per
    // file name. A path put here by chooseDictionary() is found first and wins over the file
    // name's language.
    auto known = m_affPaths.constFind(fileName);
    if (known == m_affPaths.cend())
        known = m_affPaths.insert(
            fileName, findDictionary(languageCodeForFileName(fileName), m_folders));
    const QString &affPath = *known;
    if (affPath.isEmpty())
        return nullptr;
    // A new path gets an empty entry, which counts as not loaded. A failed load leaves the same
    // state, so a later request tries again.
    const Entry &entry = m_dictionaries[affPath];
    if (!entry.loading && !entry.dictionary)
        loadInBackground(affPath);
    return entry.dictionary;
}

void WindowDictionaries::chooseDictionary(const QString &fileName, const QString &affPath)
{
    m_affPaths.insert(fileName, affPath == u"off" ? QString() : affPath);
    // Off, loaded, or loading (then the waves go until it is loaded): the texts look again.
    dictionaryFor(fileName);
    emit dictionaryLoaded();
}

QString WindowDictionaries::dictionaryName(const QString &fileName)
{
    // Called for what it leaves in m_affPaths, read on the next line; it may also start a load.
    dictionaryFor(fileName);
    const QString affPath = m_affPaths.value(fileName);
    return affPath.isEmpty() ? QStringLiteral("off") : QFileInfo(affPath).completeBaseName();
}

std::shared_ptr<const SpellDictionary> WindowDictionaries::columnDictionary(
    const QModelIndex &index)
{
    if (!index.isValid() || !isLanguageColumn(index.model(), index.column()))
        return nullptr;
    return dictionaryFor(index.model()->headerData(index.column(), Qt::Horizontal).toString());
}

QStringList WindowDictionaries::suggestions(const QModelIndex &index, const QString &word, int limit)
{
    const auto dictionary = columnDictionary(index);
    return dictionary ? dictionary->suggestions(word, limit) : QStringList();
}

QList<Word> WindowDictionaries::misspellings(
    const QModelIndex &index, const QString &text, const ReferenceSetting &reference)
{
    auto dictionary = columnDictionary(index);
    if (!dictionary
        || !reference.checksFor(index.model(), index.column()).isEnabled(Check::Spelling))
        return {};
    SpellChecker checker(std::move(dictionary), m_userWords);
    const bool isReference = index.column() == reference.referenceColumnIn(index.model());
    return checker.misspellings(
        text, isReference ? QString() : reference.referenceCell(index).value_or(QString()));
}

bool WindowDictionaries::isLoading() const
{
    return std::any_of(m_dictionaries.cbegin(), m_dictionaries.cend(),
        [](const Entry &entry) { return entry.loading; });
}

void WindowDictionaries::loadInBackground(const QString &affPath)
{
    // Set before the load is queued, so that further requests for this path do not queue it again.
    m_dictionaries[affPath].loading = true;
    // The queued call is dropped with this object; the destructor waits for the load itself.
    m_pool.start([this, affPath] {
        std::shared_ptr<const SpellDictionary> dictionary;
        try {
            dictionary = std::make_shared<const SpellDictionary>(SpellDictionary::load(affPath));
        } catch (const Error &) {
            // A broken dictionary checks nothing, as a missing one does.
        }
        QMetaObject::invokeMethod(
            this,
            [this, affPath, dictionary] {
                m_dictionaries[affPath] = Entry { false, dictionary };
                // A failure is not announced: listeners that ask again on the signal would start
                // the same load over and over.
                if (dictionary)
                    emit dictionaryLoaded();
            },
            Qt::QueuedConnection);
    });
}

void WindowDictionaries::setReferenceFile(const QString &path)
{
    m_userWordsPath = UserWords::pathFor(path);
    m_readError.clear();
    try {
        m_userWords = UserWords::read(m_userWordsPath);
    } catch (const Error &error) {
        m_userWords = {};
        m_readError = error.message();
    }
    emit userWordsChanged();
}

void WindowDictionaries::addUserWord(const QString &word)
{
    try {
        // Thrown here to reach the same handler as a failed write.
        if (!m_readError.isEmpty())
            throw Error(m_readError);
        // The word goes into a copy, which replaces the list only after the write succeeded. When
        // add() returns false, nothing is written or signalled.
        UserWords words = m_userWords;
        if (!words.add(word))
            return;
        words.write(m_userWordsPath);
        m_userWords = std::move(words);
        emit userWordsChanged();
    } catch (const Error &error) {
        if (m_showError)
            m_showError(error.message());
    }
}
