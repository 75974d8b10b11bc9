/*
 * Runs loadLanguageFiles() on a thread of its own, into a Loaded object that no other thread sees
 * until it is finished. The result comes back only through the future m_loaded, so no lock is
 * needed. isFor() tells whether an untaken result matches the request, and takeInto() then
 * consumes it, once. scriptSample() can run meanwhile because it opens the files itself and reads
 * only members that stay unchanged after construction.
 */
#include "early_load.h"
#include "encoding_choice.h"

#include <load.h>
#include <verbatrix_error.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

namespace {

// Enough of a file for the rows of a first screen.
constexpr qint64 SampleBytes = 4096;

QString startOf(const QString &path, Encoding encoding, const CodePage &codePage)
{
    // As Load, it reads no named pipe or device: one would hang it, or take bytes from Load.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A full sample that starts with the UTF-16 mark yields 2047 code units: 4096 bytes less 2,
    // halved. The division also drops an odd last byte.
    const QByteArray bytes = file.read(SampleBytes);
    if (bytes.startsWith("\xFF\xFE")) {
        return QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }
    // The byte order mark wins over the chosen encoding. A UTF-8 character cut off at the sample's
    // end decodes to U+FFFD, whose script is Common, so scriptSample() skips it.
    if (encoding == Encoding::Utf8 || bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return codePage.decode(bytes);
}

bool sameFiles(const QList<LanguageFile> &a, const QList<LanguageFile> &b)
{
    // The four-iterator form returns false for lists of different length. Order counts too: the
    // same files in another order do not match.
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
    // The lambda captures copies and not this, so the thread never touches the object's members.
    m_loaded = std::async(std::launch::async, [files, encoding, codePageName] {
        auto loaded = std::make_unique<Loaded>();
        try {
            loaded->warnings
                = loadLanguageFiles(loaded->table, files, encoding, CodePage(codePageName),
                                    encodingChoiceInWindow);
        } catch (const Error &) {
            // Only Error becomes this flag. Another exception is stored in the future and thrown
            // again by get() in takeInto().
            loaded->failed = true;
        }
        return loaded;
    });
}

EarlyLoad::~EarlyLoad()
{
    // The future is no longer valid once takeInto() has emptied it, and waiting on it then would
    // be undefined.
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

QString EarlyLoad::scriptSample(const std::function<bool()> &stop) const
{
    const CodePage codePage(m_codePageName);
    // Starting with these scripts marked as seen keeps Latin letters, digits, punctuation and
    // combining marks out of the sample.
    QList<QChar::Script> seen { QChar::Script_Common, QChar::Script_Inherited,
        QChar::Script_Latin, QChar::Script_Unknown };
    QString sample;
    for (const LanguageFile &file : m_files) {
        if (stop && stop())
            break;
        for (const char32_t character : startOf(file.path, m_encoding, codePage).toUcs4()) {
            const QChar::Script script = QChar::script(character);
            if (seen.contains(script))
                continue;
            seen.append(script);
            // fromUcs4() yields two code units for a character beyond U+FFFF, so the sample holds
            // whole surrogate pairs.
            sample += QStringView(QChar::fromUcs4(character));
        }
    }
    return sample;
}

std::optional<QStringList> EarlyLoad::takeInto(TranslationTable &table)
{
    // get() waits and leaves the future invalid, even after a failed load, so isFor() is false
    // from then on. Calling this a second time is not allowed.
    const std::unique_ptr<Loaded> loaded = m_loaded.get();
    if (loaded->failed)
        return std::nullopt;
    table = std::move(loaded->table);
    return std::move(loaded->warnings);
}
