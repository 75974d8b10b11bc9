#include "file_replace.h"

#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Flushes the file's bytes to the device, so that the rename never shows a file whose bytes are
// not there yet.
bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

#ifdef Q_OS_LINUX
// Extended attributes, ACLs among them (system.posix_acl_access), copied after the mode: a mode
// change would set the ACL mask from the group bits.
void copyAttributes(const QByteArray &from, int to)
{
    const ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (got <= 0)
        return;
    for (const QByteArray &name : names.left(got).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read >= 0)
            ::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0);
    }
}
#endif

// The old file's mode, owner, group and attributes for the new one; a new file gets the mode
// files are created with, not the temporary file's.
void copyFileFacts(const QString &target, QFile &temporary)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(target);
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return;
    const int fd = temporary.handle();
    // Only root may give a file away; a user keeps the group where it is one of theirs. Either
    // may fail, and the file is then the user's, as any file they write.
    if (::fchown(fd, status.st_uid, status.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), status.st_gid);
    ::fchmod(fd, status.st_mode & 07777);
#ifdef Q_OS_LINUX
    copyAttributes(path, fd);
#endif
#else
    Q_UNUSED(target);
    Q_UNUSED(temporary);
#endif
}

QString temporaryName(const QString &path)
{
    // Short, so that a target whose name is as long as the folder allows still gets one.
    return QDir(folderOf(path)).filePath(
            QStringLiteral(".vbx%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

} // namespace

QString resolvedTarget(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

TargetFile targetFile(const QString &path)
{
    TargetFile target;
    const QFileInfo info(path);
    target.exists = info.exists() || info.isSymLink();
    target.regular = info.isFile();
    target.writable = info.isWritable();
    const QFileInfo folder(folderOf(path));
    target.folderWritable = folder.isDir() && folder.isWritable();
#ifdef Q_OS_UNIX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        target.links = qint64(status.st_nlink);
    const long limit = ::pathconf(QFile::encodeName(folder.absoluteFilePath()).constData(), _PC_NAME_MAX);
    if (limit > 0)
        target.nameLimit = limit;
#endif
    return target;
}

CurrentFile currentFile(const QString &path)
{
    QByteArray bytes;
    const CurrentFileIn current = currentFileIn(path, bytes);
    bytes.truncate(current.size);
    return CurrentFile { current.exists, current.readError, std::move(bytes) };
}

CurrentFileIn currentFileIn(const QString &path, QByteArray &room)
{
    CurrentFileIn current;
    const QFileInfo info(path);
    current.exists = info.exists();
    if (!current.exists)
        return current;
    if (!info.isFile()) {
        current.readError = QStringLiteral("it is not a regular file");
        return current;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        current.readError = file.errorString();
        return current;
    }
    // Until the end, which may lie beyond the size the file had when it was opened.
    for (qsizetype wanted = file.size() + 1;; wanted = current.size * 2 + 4096) {
        if (room.size() < wanted)
            room.resize(wanted);
        const qint64 read = file.read(room.data() + current.size, room.size() - current.size);
        if (read < 0) {
            current.readError = file.errorString();
            return current;
        }
        current.size += read;
        if (current.size < room.size())
            return current;
    }
}

PendingFile::PendingFile(const QString &name, const QString &path, const QByteArray &bytes,
                         const DeviceWrapper &wrap)
    : m_name(name), m_path(path), m_temporary(temporaryName(path))
{
    try {
        write(bytes, wrap);
    } catch (...) {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
        throw;
    }
}

void PendingFile::write(const QByteArray &bytes, const DeviceWrapper &wrap)
{
    QFile file(m_temporary);
    const std::unique_ptr<QIODevice> wrapper = wrap ? wrap(file) : nullptr;
    QIODevice &device = wrapper ? *wrapper : file;
    if (!device.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString reason = device.errorString();
        m_temporary.clear();
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), reason));
    }
    copyFileFacts(m_path, file);
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + done, qMin(Piece, bytes.size() - done));
        if (written <= 0)
            throw Error(QStringLiteral("Unable to write to %1: %2").arg(m_name, device.errorString()));
        done += written;
    }
    if (!file.flush())
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(m_name, file.errorString()));
#ifdef Q_OS_LINUX
    // Sets the device writing the bytes now, without waiting: sync() may wait for a free thread
    // while other files are synced, and then waits only for what is still under way.
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void PendingFile::sync()
{
    QFile file(m_temporary);
    // Opened to append, which leaves the bytes as they are; syncing a file flushes what any
    // handle wrote to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || !syncFile(file))
        throw Error(QStringLiteral("Unable to write to %1: %2").arg(m_name, file.errorString()));
    m_synced = true;
}

PendingFile::~PendingFile()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

void PendingFile::replace(const QStringList &otherLinks)
{
    Q_ASSERT(m_synced);
    std::error_code error;
    std::filesystem::rename(nativePath(m_temporary), nativePath(m_path), error);
    if (error)
        throw Error(QStringLiteral("Unable to write to %1: %2")
                            .arg(m_name, QString::fromStdString(error.message())));
    m_temporary.clear();
    for (const QString &other : otherLinks) {
        const QString link = temporaryName(other);
        std::filesystem::create_hard_link(nativePath(m_path), nativePath(link), error);
        if (!error)
            std::filesystem::rename(nativePath(link), nativePath(other), error);
        if (error) {
            QFile::remove(link);
            throw Error(QStringLiteral("%1 was saved, but its other name %2 still names the old "
                                       "file: %3")
                                .arg(m_name, other, QString::fromStdString(error.message())));
        }
    }
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}
