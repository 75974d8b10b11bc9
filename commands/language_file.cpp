/*
 * Turns the items of a file list into absolute paths, and a path into a string that can be
 * compared to find items naming one file, as Load does for its warnings.
 */
#include "language_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString resolveListItem(const QString &item, const QString &baseFolder)
{
    QString path = item;
    // Replaced before the path is resolved, since outside Windows Qt takes a backslash as part of
    // a name.
    path.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(path));
}

QList<LanguageFile> languageFiles(const QStringList &items, const QString &baseFolder)
{
    QList<LanguageFile> files;
    files.reserve(items.size());
    for (const QString &item : items)
        files.append(LanguageFile { item, resolveListItem(item, baseFolder) });
    return files;
}

QString fileIdentity(const QString &path)
{
#ifdef Q_OS_UNIX
    // Hard links share the device and inode, whatever their names.
    struct stat status;
    // stat() follows symbolic links, so a link gets its target's identity; where it fails, the
    // path decides.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return QStringLiteral("inode:%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
#endif
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
