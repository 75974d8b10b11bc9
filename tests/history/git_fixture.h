#pragma once

#include <git_handles.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A commit date of 2026 at 09:30 UTC.
inline QDateTime commitDate(int month, int day)
{
    return QDateTime(QDate(2026, month, day), QTime(9, 30), Qt::OffsetFromUTC, 0);
}

// A git repository in a fresh folder, its commits made through libgit2 with the dates given,
// so that ids and dates are the same in every run.
class GitFixture
{
public:
    GitFixture()
    {
        git_repository *repository = nullptr;
        if (git_repository_init(&repository, gitPath(m_dir.path()).constData(), 0) == 0)
            m_repository.reset(repository);
    }

    bool isValid() const { return m_repository != nullptr; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void remove(const QString &name) const { QFile::remove(path(name)); }

    // Commits the files named (as they are now in the folder; a file no longer there is
    // removed) on top of HEAD; returns the commit's id.
    QString commit(const QString &subject, const QStringList &names, const QDateTime &date)
    {
        git_index *indexPointer = nullptr;
        if (git_repository_index(&indexPointer, m_repository.get()) < 0)
            return fail();
        const std::unique_ptr<git_index, GitFree<git_index, git_index_free>> index(indexPointer);
        for (const QString &name : names) {
            const QByteArray file = name.toUtf8();
            const int status = QFile::exists(path(name))
                ? git_index_add_bypath(index.get(), file.constData())
                : git_index_remove_bypath(index.get(), file.constData());
            if (status < 0)
                return fail();
        }
        git_oid treeId;
        if (git_index_write(index.get()) < 0 || git_index_write_tree(&treeId, index.get()) < 0)
            return fail();
        git_tree *treePointer = nullptr;
        if (git_tree_lookup(&treePointer, m_repository.get(), &treeId) < 0)
            return fail();
        const GitTree tree(treePointer);
        git_signature *signaturePointer = nullptr;
        if (git_signature_new(&signaturePointer, "Ann Example", "ann@example.org",
                date.toSecsSinceEpoch(), date.offsetFromUtc() / 60)
            < 0)
            return fail();
        const std::unique_ptr<git_signature, GitFree<git_signature, git_signature_free>> signature(
            signaturePointer);
        git_commit *parentPointer = nullptr;
        git_oid headId;
        if (git_reference_name_to_id(&headId, m_repository.get(), "HEAD") == 0
            && git_commit_lookup(&parentPointer, m_repository.get(), &headId) < 0)
            return fail();
        const GitCommit parent(parentPointer);
        const git_commit *parents[] = { parent.get() };
        git_oid commitId;
        if (git_commit_create(&commitId, m_repository.get(), "HEAD", signature.get(),
                signature.get(), nullptr, subject.toUtf8().constData(), tree.get(), parent ? 1 : 0,
                parents)
            < 0)
            return fail();
        char id[GIT_OID_HEXSZ + 1];
        return QString::fromLatin1(git_oid_tostr(id, sizeof id, &commitId));
    }

    // Makes the repository look like a shallow clone that ends at this commit: its parent's
    // object is gone and .git/shallow names it, as a clone with --depth leaves them.
    bool cutHistoryBelow(const QString &commitId, const QString &parentId) const
    {
        QFile shallow(path(QStringLiteral(".git/shallow")));
        if (!shallow.open(QIODevice::WriteOnly))
            return false;
        shallow.write(commitId.toLatin1() + '\n');
        return QFile::remove(path(QStringLiteral(".git/objects/%1/%2")
                                      .arg(parentId.left(2), parentId.mid(2))));
    }

private:
    QString fail()
    {
        qWarning("libgit2: %s", qPrintable(gitErrorText()));
        return {};
    }

    GitLibrary m_library;
    QTemporaryDir m_dir;
    GitRepository m_repository;
};
