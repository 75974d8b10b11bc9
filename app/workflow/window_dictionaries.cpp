#include "window_dictionaries.h"

#include <language_code.h>
#include <verbatrix_error.h>

#include <QMetaObject>

WindowDictionaries::WindowDictionaries(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_folders(folders)
{
    m_pool.setMaxThreadCount(1);
}

WindowDictionaries::~WindowDictionaries()
{
    m_pool.waitForDone();
}

std::shared_ptr<const SpellDictionary> WindowDictionaries::dictionaryFor(const QString &fileName)
{
    auto known = m_affPaths.constFind(fileName);
    if (known == m_affPaths.cend())
        known = m_affPaths.insert(
            fileName, findDictionary(languageCodeForFileName(fileName), m_folders));
    const QString &affPath = *known;
    if (affPath.isEmpty())
        return nullptr;
    const Entry &entry = m_dictionaries[affPath];
    if (!entry.loading && !entry.dictionary)
        loadInBackground(affPath);
    return entry.dictionary;
}

void WindowDictionaries::loadInBackground(const QString &affPath)
{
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
    if (!m_readError.isEmpty())
        throw Error(m_readError);
    UserWords words = m_userWords;
    if (!words.add(word))
        return;
    words.write(m_userWordsPath);
    m_userWords = std::move(words);
    emit userWordsChanged();
}
