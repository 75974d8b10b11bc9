#pragma once

#include <QList>
#include <QString>

// One item of the file list: the text as the list holds it (which names its language column)
// and the file it stands for.
struct LanguageFile
{
    QString name;
    QString path;
};

// A backslash in a list item is a folder separator, so ".\English.lng" names English.lng in
// baseFolder; relative names resolve against baseFolder, absolute ones stand as they are.
QString resolveListItem(const QString &item, const QString &baseFolder);
QList<LanguageFile> languageFiles(const QStringList &items, const QString &baseFolder);

// What tells whether two paths name the same file: its device and inode where the system has
// them (so hard links are one file), else the path with links resolved when the file exists,
// else the cleaned absolute path.
QString fileIdentity(const QString &path);
