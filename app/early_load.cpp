#include "early_load.h"

#include <load.h>
#include <verbatrix_error.h>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

namespace {

bool sameFiles(const QList<LanguageFile> &a, const QList<LanguageFile> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const LanguageFile &x, const LanguageFile &y) { return x.name == y.name && x.path == y.path; });
}

} // namespace

EarlyLoad::EarlyLoad(const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName)
    : m_files(files)
    , m_encoding(encoding)
    , m_codePageName(codePageName)
{
    // Qt takes the first thread that asks for its thread data as the main thread, and Load's
    // workers come from the global pool: both are made here, before Load's thread starts.
    QThread::currentThread();
    QThreadPool::globalInstance();
    m_loaded = std::async(std::launch::async, [files, encoding, codePageName] {
        auto loaded = std::make_unique<Loaded>();
        try {
            loaded->warnings
                = loadLanguageFiles(loaded->table, files, encoding, CodePage(codePageName));
        } catch (const Error &) {
            loaded->failed = true;
        }
        return loaded;
    });
}

EarlyLoad::~EarlyLoad()
{
    if (m_loaded.valid())
        m_loaded.wait();
}

bool EarlyLoad::isFor(
    const QList<LanguageFile> &files, Encoding encoding, const QString &codePageName) const
{
    return m_loaded.valid() && encoding == m_encoding && codePageName == m_codePageName
        && sameFiles(files, m_files);
}

bool EarlyLoad::isFinished() const
{
    return m_loaded.valid()
        && m_loaded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<QStringList> EarlyLoad::takeInto(TranslationTable &table)
{
    const std::unique_ptr<Loaded> loaded = m_loaded.get();
    if (loaded->failed)
        return std::nullopt;
    table = std::move(loaded->table);
    return std::move(loaded->warnings);
}
