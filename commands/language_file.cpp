#include "language_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString resolveListItem(const QString &item, const QString &baseFolder)
{
    QString path = item;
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
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
