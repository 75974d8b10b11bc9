#include "git_history.h"

#include "git_handles.h"
#include "own_threads.h"

#include <file_store.h>
#include <verbatrix_error.h>
#include <worker_code_page.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <memory>
#include <mutex>
#include <numeric>

namespace {

// Commits walked before the versions they bring are parsed; the walk stops between batches once
// every text is settled. Each batch is twice the one before, up to the last size, so that a long
// walk keeps every core parsing and pauses for the next commits only a few times.
constexpr int FirstCommitsPerBatch = 64;
constexpr int MostCommitsPerBatch = 512;
// Parsed versions kept for a file whose blob comes back (a change undone, a branch merged).
constexpr int CachedVersions = 8;

// One version of a file: the text of each key the file holds now, or nullopt where the version
// lacks the key.
using VersionTexts = std::shared_ptr<const std::vector<Cell>>;

// The keys a file holds now, found again in its older versions.
class CellIndex
{
public:
    // False for a key added before, which keeps its first text as in Load.
    bool add(QStringView section, QStringView key)
    {
        if (m_lastSection != section)
            m_lastSection = section.toString();
        CellName name { m_lastSection, key.toString() };
        if (m_index.contains(name))
            return false;
        m_index.insert(name, int(m_index.size()));
        m_names.push_back(std::move(name));
        return true;
    }

    int count() const { return int(m_names.size()); }
    const CellName &name(int cell) const { return m_names[size_t(cell)]; }

    // The cell of these names, or -1. Older versions list their keys mostly in today's order,
    // so the cell after the one found last is tried before the index.
    int find(QStringView section, QStringView key, int guess) const
    {
        if (guess >= 0 && guess < count() && m_names[guess].second == key
            && m_names[guess].first == section)
            return guess;
        return m_index.value(CellName { section.toString(), key.toString() }, -1);
    }

    QHash<CellName, int> takeIndex() { return std::move(m_index); }

private:
    std::vector<CellName> m_names;
    QHash<CellName, int> m_index;
    QString m_lastSection;
};

// A file as it stands now.
struct CurrentFile
{
    CellIndex cells;
    std::vector<QString> texts; // by cell
    std::optional<git_oid> blob; // the blob id of the working tree's bytes, if they were read
    bool exists = false;
};

CurrentFile currentFile(const HistoryFile &file, Encoding encoding, const CodePage &codePage)
{
    CurrentFile current;
    const auto add = [&](QStringView section, QStringView key, QString &&text) {
        if (current.cells.add(section, key))
            current.texts.push_back(std::move(text));
    };
    if (file.current) {
        current.exists = true;
        for (const auto &[name, text] : *file.current)
            add(name.first, name.second, QString(text));
        return current;
    }
    QFile device(file.path);
    if (!QFileInfo(file.path).isFile() || !device.open(QIODevice::ReadOnly))
        return current;
    const QByteArray bytes = device.readAll();
    current.exists = true;
    git_oid blob;
    if (git_odb_hash(&blob, bytes.constData(), size_t(bytes.size()), GIT_OBJECT_BLOB) == 0)
        current.blob = blob;
    const WorkerCodePage worker(codePage);
    FileStore::parse(bytes, encoding, worker.codePage(),
        [&](QStringView section, QStringView key, QString &&value, int) {
            add(section, key, std::move(value));
        });
    return current;
}

HistoryVersion versionOf(const git_commit *commit)
{
    HistoryVersion version;
    char id[GIT_OID_HEXSZ + 1];
    version.id = QString::fromLatin1(git_oid_tostr(id, sizeof id, git_commit_id(commit)));
    const git_signature *author = git_commit_author(commit);
    version.date = QDateTime::fromSecsSinceEpoch(
        qint64(author->when.time), Qt::OffsetFromUTC, author->when.offset * 60);
    const char *summary = git_commit_summary(const_cast<git_commit *>(commit));
    version.subject = summary ? QString::fromUtf8(summary) : QString();
    return version;
}

// The path of a file inside the working tree, '/'-separated; empty when it lies outside.
QByteArray pathInWorkTree(const QString &path, const QString &workTree)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) { // a file still to be created
        const QString folder = info.absoluteDir().canonicalPath();
        if (folder.isEmpty())
            return {};
        canonical = folder + u'/' + info.fileName();
    }
    const QString relative = QDir(workTree).relativeFilePath(canonical);
    if (relative.isEmpty() || relative.startsWith(QLatin1String("../")) || relative == u".."
        || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String(".git/")))
        return {};
    return relative.toUtf8();
}

} // namespace

// The walk over the history of one request; file 0 is the reference.
class HistoryWalk
{
public:
    HistoryWalk(const HistoryRequest &request, TextHistory &result)
        : m_request(request), m_result(result)
    {
    }

    void run()
    {
        if (m_request.files.isEmpty() || !openRepository())
            return;
        m_result.available = true;
        m_result.versions.append(HistoryVersion {});
        readCurrentFiles();
        walkCommits();
        finish();
    }

private:
    struct TrackedFile
    {
        QByteArray path; // in the repository; empty when the file lies outside
        CurrentFile current;
        std::vector<int> referenceCell; // of a translation's cells: the reference's, or -1
        std::vector<CellHistory> cells;
        std::vector<int> unsettled; // the cells whose text no version has changed yet
        // The blob of the version read last: nullopt when that version lacked the file,
        // unknown (lastKnown false) for texts given by the caller.
        std::optional<git_oid> last;
        bool lastKnown = false;
    };

    // A version of one file to compare with the one before (newer) it.
    struct Item
    {
        int file;
        int version;
        std::optional<git_oid> blob; // nullopt: the version lacks the file
        VersionTexts cached;
    };

    bool openRepository()
    {
        const QString folder = QFileInfo(m_request.files[0].path).absolutePath();
        git_repository *repository = nullptr;
        const int status = git_repository_open_ext(
            &repository, gitPath(folder).constData(), 0, nullptr);
        m_repository.reset(repository);
        if (status == GIT_ENOTFOUND)
            return false;
        if (status < 0)
            throw Error(QStringLiteral("Cannot read the git history in %1: %2")
                            .arg(QDir::toNativeSeparators(folder), gitErrorText()));
        const char *workTree = git_repository_workdir(m_repository.get());
        if (!workTree)
            return false;
        m_result.workTree = QDir(fromGitPath(workTree)).canonicalPath();
        m_gitFolder = git_repository_path(m_repository.get());
        return true;
    }

    void readCurrentFiles()
    {
        const qsizetype count = m_request.files.size();
        m_files.resize(count);
        inOrderOnOwnThreads(
            count,
            [&](qsizetype i) {
                return cancelled()
                    ? CurrentFile {}
                    : currentFile(m_request.files[i], m_request.encoding, *m_request.codePage);
            },
            [&](qsizetype i, CurrentFile &&current) {
                TrackedFile &file = m_files[i];
                file.path = pathInWorkTree(m_request.files[i].path, m_result.workTree);
                file.current = std::move(current);
                if (file.path.isEmpty())
                    file.current = CurrentFile {};
                file.cells.resize(file.current.texts.size());
                file.unsettled.resize(file.cells.size());
                std::iota(file.unsettled.begin(), file.unsettled.end(), 0);
                file.last = file.current.blob;
                file.lastKnown = !m_request.files[i].current;
            });
        const CurrentFile &reference = m_files[0].current;
        for (qsizetype i = 1; i < count; ++i) {
            TrackedFile &file = m_files[i];
            file.referenceCell.resize(file.cells.size());
            for (int cell = 0; cell < int(file.cells.size()); ++cell) {
                const CellName &name = file.current.cells.name(cell);
                file.referenceCell[cell] = reference.cells.find(name.first, name.second, cell);
            }
        }
        m_referenceState = std::make_shared<std::vector<Cell>>(
            reference.texts.begin(), reference.texts.end());
        m_referenceFirstCame = m_referenceState;
    }

    bool translationsUnsettled() const
    {
        for (size_t i = 1; i < m_files.size(); ++i) {
            if (!m_files[i].unsettled.empty())
                return true;
        }
        return false;
    }

    // Whether later versions of the file are still of use: the reference's serve every
    // translation that is not settled.
    bool needed(int file) const
    {
        return !m_files[file].unsettled.empty() || (file == 0 && translationsUnsettled());
    }

    bool cancelled() const { return m_request.cancelled && m_request.cancelled->load(); }

    void walkCommits()
    {
        GitCommit commit = headCommit();
        m_reachedRoot = !commit; // without commits, the working tree made every text
        int batch = FirstCommitsPerBatch;
        while (commit && m_result.commitsRead() < m_request.depth && !cancelled()
            && (needed(0) || translationsUnsettled())) {
            QList<Item> items;
            const int batchEnd = std::min(m_result.commitsRead() + batch, m_request.depth);
            batch = std::min(2 * batch, MostCommitsPerBatch);
            while (commit && m_result.commitsRead() < batchEnd) {
                addItems(commit.get(), items);
                commit = parentOf(commit.get());
            }
            compare(items);
        }
    }

    GitCommit headCommit()
    {
        git_oid head;
        const int status = git_reference_name_to_id(&head, m_repository.get(), "HEAD");
        if (status == GIT_ENOTFOUND || status == GIT_EUNBORNBRANCH)
            return nullptr;
        git_commit *commit = nullptr;
        if (status < 0 || git_commit_lookup(&commit, m_repository.get(), &head) < 0)
            fail();
        return GitCommit(commit);
    }

    // The first parent, or nullptr where the history ends: at a commit without parents, or
    // where a shallow clone lacks the parent.
    GitCommit parentOf(const git_commit *commit)
    {
        if (git_commit_parentcount(commit) == 0) {
            m_reachedRoot = true;
            return nullptr;
        }
        git_commit *parent = nullptr;
        const int status = git_commit_parent(&parent, commit, 0);
        if (status == GIT_ENOTFOUND)
            return nullptr;
        if (status < 0)
            fail();
        return GitCommit(parent);
    }

    // Records the commit as the next version and the files it changed as items, the
    // translations before the reference: those compare with the reference as it was in the
    // newer version.
    void addItems(const git_commit *commit, QList<Item> &items)
    {
        const int version = int(m_result.versions.size());
        m_result.versions.append(versionOf(commit));
        git_tree *treePointer = nullptr;
        if (git_commit_tree(&treePointer, commit) < 0)
            fail();
        const GitTree tree(treePointer);
        for (size_t i = 1; i <= m_files.size(); ++i) {
            const int file = int(i % m_files.size());
            if (!needed(file))
                continue;
            TrackedFile &tracked = m_files[file];
            const std::optional<git_oid> blob = blobAt(tree.get(), tracked.path);
            const bool same = tracked.lastKnown && tracked.last.has_value() == blob.has_value()
                && (!blob || git_oid_equal(&*tracked.last, &*blob));
            tracked.last = blob;
            tracked.lastKnown = true;
            if (!same)
                items.append(Item { file, version, blob, blob ? cached(file, *blob) : nullptr });
        }
    }

    std::optional<git_oid> blobAt(const git_tree *tree, const QByteArray &path)
    {
        git_tree_entry *entryPointer = nullptr;
        const int status = git_tree_entry_bypath(&entryPointer, tree, path.constData());
        if (status == GIT_ENOTFOUND)
            return std::nullopt;
        if (status < 0)
            fail();
        const GitTreeEntry entry(entryPointer);
        if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB)
            return std::nullopt;
        return *git_tree_entry_id(entry.get());
    }

    static QByteArray cacheKey(int file, const git_oid &blob)
    {
        return QByteArray::number(file) + ':'
            + QByteArray(reinterpret_cast<const char *>(blob.id), GIT_OID_RAWSZ);
    }

    VersionTexts cached(int file, const git_oid &blob) const
    {
        return m_cache.value(cacheKey(file, blob));
    }

    // Returns the version that dropped out of the cache, if any.
    VersionTexts remember(int file, const git_oid &blob, const VersionTexts &texts)
    {
        const QByteArray key = cacheKey(file, blob);
        if (m_cache.contains(key))
            return nullptr;
        m_cache.insert(key, texts);
        m_cacheOrder.push_back(key);
        if (m_cacheOrder.size() <= CachedVersions)
            return nullptr;
        VersionTexts dropped = m_cache.take(m_cacheOrder.front());
        m_cacheOrder.pop_front();
        return dropped;
    }

    // Parses the items' versions on worker threads and compares them in order. A version of
    // tens of thousands of texts takes as long to free as to compare, so the versions the
    // cache lets go are freed by the workers, before they parse their next item.
    void compare(const QList<Item> &items)
    {
        std::mutex droppedMutex;
        std::vector<VersionTexts> dropped;
        const auto takeDropped = [&] {
            const std::lock_guard lock(droppedMutex);
            std::vector<VersionTexts> taken;
            taken.swap(dropped);
            return taken;
        };
        inOrderOnOwnThreads(
            items.size(),
            [&](qsizetype i) -> VersionTexts {
                takeDropped(); // freed here, on this worker
                const Item &item = items[i];
                if (!item.blob || item.cached || cancelled())
                    return item.cached;
                return parseBlob(m_files[item.file].current.cells, *item.blob);
            },
            [&](qsizetype i, VersionTexts &&texts) {
                const Item &item = items[i];
                if (cancelled())
                    return;
                VersionTexts old = item.blob ? remember(item.file, *item.blob, texts) : nullptr;
                settle(item, texts);
                if (old) {
                    const std::lock_guard lock(droppedMutex);
                    dropped.push_back(std::move(old));
                }
            });
    }

    // Runs on the walk's worker threads, each with a repository of its own, opened on its
    // first blob and kept until the thread ends: libgit2's objects are not to be shared
    // between threads.
    git_repository &workerRepository() const
    {
        thread_local struct
        {
            QByteArray folder;
            GitRepository repository;
        } worker;
        if (!worker.repository || worker.folder != m_gitFolder) {
            worker.repository.reset();
            git_repository *repository = nullptr;
            if (git_repository_open(&repository, m_gitFolder.constData()) < 0)
                fail();
            worker.repository.reset(repository);
            worker.folder = m_gitFolder;
        }
        return *worker.repository;
    }

    VersionTexts parseBlob(const CellIndex &cells, const git_oid &id) const
    {
        git_blob *blobPointer = nullptr;
        if (git_blob_lookup(&blobPointer, &workerRepository(), &id) < 0)
            fail();
        const GitBlob blob(blobPointer);
        auto texts = std::make_shared<std::vector<Cell>>(size_t(cells.count()));
        int guess = -1;
        const WorkerCodePage worker(*m_request.codePage);
        FileStore::parse(QByteArrayView(static_cast<const char *>(git_blob_rawcontent(blob.get())),
                             qsizetype(git_blob_rawsize(blob.get()))),
            m_request.encoding, worker.codePage(),
            [&](QStringView section, QStringView key, QString &&value, int) {
                const int cell = cells.find(section, key, guess + 1);
                if (cell < 0)
                    return;
                guess = cell;
                Cell &text = (*texts)[size_t(cell)];
                if (!text)
                    text = std::move(value);
            });
        return texts;
    }

    // The file's text of a key changed between item.version - 1 and item.version (older) where
    // the texts differ: version item.version - 1 made it what it is now.
    void settle(const Item &item, const VersionTexts &texts)
    {
        TrackedFile &file = m_files[item.file];
        size_t kept = 0;
        for (const int cell : file.unsettled) {
            const Cell *old = texts ? &(*texts)[size_t(cell)] : nullptr;
            if (old && *old && **old == file.current.texts[size_t(cell)]) {
                file.unsettled[kept++] = cell;
                continue;
            }
            file.cells[size_t(cell)].text.version = item.version - 1;
            if (item.file > 0)
                noteReferenceThen(file, size_t(cell));
        }
        file.unsettled.resize(kept);
        if (item.file == 0) {
            m_referenceState = texts;
            if (texts)
                m_referenceFirstCame = texts;
        }
    }

    // The reference's text of a translation's key in the version compared last. Where that
    // version lacks the reference file (not committed yet, or under another name), nothing is
    // known of it before: the text it had when it first came is taken.
    void noteReferenceThen(TrackedFile &file, size_t cell) const
    {
        const int reference = file.referenceCell[cell];
        const VersionTexts &state = m_referenceState ? m_referenceState : m_referenceFirstCame;
        if (reference >= 0 && state)
            file.cells[cell].referenceThen = (*state)[size_t(reference)];
    }

    // Texts still unchanged where the walk ended became what they are in its oldest version,
    // or before it when the history goes on.
    void finish()
    {
        const int oldest = m_result.commitsRead();
        m_result.files.resize(m_request.files.size());
        const TrackedFile &reference = m_files[0];
        for (size_t i = 0; i < m_files.size(); ++i) {
            TrackedFile &file = m_files[i];
            for (size_t cell = 0; cell < file.cells.size(); ++cell) {
                CellHistory &history = file.cells[cell];
                if (history.text.version < 0) {
                    history.text = TextChange { oldest, !m_reachedRoot };
                    if (i > 0)
                        noteReferenceThen(file, cell);
                }
            }
        }
        for (size_t i = 1; i < m_files.size(); ++i) {
            TrackedFile &file = m_files[i];
            for (size_t cell = 0; cell < file.cells.size(); ++cell) {
                CellHistory &history = file.cells[cell];
                const int r = file.referenceCell[cell];
                if (r < 0)
                    continue;
                history.reference = reference.cells[size_t(r)].text;
                const QString &referenceNow = reference.current.texts[size_t(r)];
                history.outdated = !file.current.texts[cell].isEmpty()
                    && history.referenceThen != referenceNow;
            }
        }
        for (size_t i = 0; i < m_files.size(); ++i) {
            FileHistory &out = m_result.files[qsizetype(i)];
            out.m_index = m_files[i].current.cells.takeIndex();
            out.m_cells = std::move(m_files[i].cells);
        }
    }

    [[noreturn]] void fail() const
    {
        throw Error(QStringLiteral("Cannot read the git history in %1: %2")
                        .arg(QDir::toNativeSeparators(m_result.workTree), gitErrorText()));
    }

    const HistoryRequest &m_request;
    TextHistory &m_result;
    GitRepository m_repository;
    QByteArray m_gitFolder;
    std::vector<TrackedFile> m_files;
    bool m_reachedRoot = false;
    // The reference's texts in the version compared last; nullptr when it lacked the file.
    VersionTexts m_referenceState;
    // Those of the oldest version compared that has the reference file.
    VersionTexts m_referenceFirstCame;
    QHash<QByteArray, VersionTexts> m_cache;
    std::deque<QByteArray> m_cacheOrder;
};

TextHistory readRepositoryHistory(const HistoryRequest &request)
{
    const GitLibrary library;
    // Every object read would be hashed again to check it, which costs as much as reading it.
    // Texts are only compared here, and a damaged object still fails to inflate.
    git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0);
    TextHistory result;
    HistoryWalk(request, result).run();
    return result;
}
