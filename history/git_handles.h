#pragma once

#include <git2.h>

#include <QFile>
#include <QString>

#include <memory>

// libgit2 is usable between git_libgit2_init() and git_libgit2_shutdown(); the calls count, so
// every user holds one of these for as long as it works with the library.
class GitLibrary
{
public:
    GitLibrary() { git_libgit2_init(); }
    ~GitLibrary() { git_libgit2_shutdown(); }
    GitLibrary(const GitLibrary &) = delete;
    GitLibrary &operator=(const GitLibrary &) = delete;
};

template <typename T, void (*Free)(T *)>
struct GitFree
{
    void operator()(T *object) const { Free(object); }
};

using GitRepository = std::unique_ptr<git_repository, GitFree<git_repository, git_repository_free>>;
using GitCommit = std::unique_ptr<git_commit, GitFree<git_commit, git_commit_free>>;
using GitTree = std::unique_ptr<git_tree, GitFree<git_tree, git_tree_free>>;
using GitTreeEntry = std::unique_ptr<git_tree_entry, GitFree<git_tree_entry, git_tree_entry_free>>;
using GitBlob = std::unique_ptr<git_blob, GitFree<git_blob, git_blob_free>>;
using GitReference = std::unique_ptr<git_reference, GitFree<git_reference, git_reference_free>>;

// File names as libgit2 takes and gives them: UTF-8 on Windows, the local encoding elsewhere.
inline QByteArray gitPath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

inline QString fromGitPath(const char *path)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(path);
#else
    return QFile::decodeName(path);
#endif
}

// The message of the last libgit2 error on this thread.
inline QString gitErrorText()
{
    const git_error *error = git_error_last();
    return error && error->message ? QString::fromUtf8(error->message)
                                   : QStringLiteral("unknown error");
}
