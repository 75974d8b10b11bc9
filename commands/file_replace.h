#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

// What the file system says about a file Save is to replace.
struct TargetFile
{
    bool exists = false;
    bool regular = false;
    bool writable = false;
    bool folderWritable = false;
    qint64 links = 1; // names the file has (hard links), where the system counts them
    qsizetype nameLimit = 255; // the longest file name the folder takes, in bytes
};
TargetFile targetFile(const QString &path);

// The file a path names, symbolic links resolved (the path itself when it does not exist), so
// that a link stays a link when its file is replaced.
QString resolvedTarget(const QString &path);

// Stands between Save and a new file's device (tests wrap it in one that fails).
using DeviceWrapper = std::function<std::unique_ptr<QIODevice>(QFile &file)>;

// A file's new bytes, written to a temporary file in its folder and, once synced, ready to take
// the file's place; the temporary file is removed unless replace() succeeded. The new file gets
// the old one's mode, owner and group (where the process may set them) and extended attributes
// (ACLs among them).
class PendingFile
{
public:
    // Throws Error "Cannot create file "%s". %s" or "Unable to write to %s: %s", naming the
    // target by name (path in the first message).
    PendingFile(const QString &name, const QString &path, const QByteArray &bytes,
                const DeviceWrapper &wrap);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Flushes the bytes to the device, so that the rename never shows a file whose bytes are
    // not there yet; throws Error "Unable to write to %s: %s". It may run on another thread
    // than the one that wrote the file (the sync mostly waits for the device). The file is
    // closed between the two, so that many pending files hold no open file each.
    void sync();

    // Renames the synced temporary file over the target in one step; throws Error on failure.
    // Other hard links of the old file named here are made links of the new one, each in one
    // step. The renames reach the device once the folder is synced (syncFolder).
    void replace(const QStringList &otherLinks = {});

private:
    void write(const QByteArray &bytes, const DeviceWrapper &wrap);

    QString m_name;
    QString m_path;
    QString m_temporary; // empty once replaced
    bool m_synced = false;
};

// Syncs a folder's entries (the renames into it) to the device, where the system can.
void syncFolder(const QString &folder);

// A file as it is on disk now.
struct CurrentFile
{
    bool exists = false;
    QString readError; // set when it exists but cannot be read as a regular file
    QByteArray bytes;
};
CurrentFile currentFile(const QString &path);

// currentFile() with the bytes read into room, of which they are the first `size`: room keeps
// its memory from file to file, so that reading many files takes no fresh memory for each.
struct CurrentFileIn
{
    bool exists = false;
    QString readError;
    qsizetype size = 0;
};
CurrentFileIn currentFileIn(const QString &path, QByteArray &room);
