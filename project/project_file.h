#pragma once

#include <encoding.h>
#include <save.h>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A cell accepted as it is ("same on purpose", a finding accepted with a reason). It holds
// only while the reference's text and the cell's text are the ones it was accepted for;
// nullopt stands for an absent cell.
struct CellException
{
    QString file; // absolute path of the language file
    QString section;
    QString key;
    std::optional<QString> reference;
    std::optional<QString> text;
    QString reason;
    // Members of the exception's object this version does not know, kept on rewrite.
    QJsonObject unknown;

    bool operator==(const CellException &other) const;
    bool operator!=(const CellException &other) const { return !(*this == other); }
};

// A team's setup of one set of language files, kept in a NAME.vbxproj file. Paths are
// absolute in memory and relative to the project file's folder on disk, so a project moved
// together with its files still finds them.
struct Project
{
    QStringList files; // absolute paths, in column order
    QString reference; // absolute path of one of the files; empty: the first
    Encoding encoding = Encoding::Unicode;
    QString codePage; // empty: the one for the user's locale
    SaveLayout layout = SaveLayout::Sorted;
    QStringList placeholderPatterns; // regular expressions of extra placeholders
    QStringList disabledChecks; // check names switched off for every file
    QMap<QString, QStringList> disabledChecksByFile; // absolute path -> check names
    QMap<QString, QString> dictionaries; // absolute path -> spelling dictionary name
    QStringList memoryFiles; // absolute paths; a memory of language files joins them by commas
    QList<CellException> exceptions;
    // Top-level members this version does not know (a newer version's settings), kept on
    // rewrite.
    QJsonObject unknown;

    // The reference's path: reference when set, else the first file; empty without files.
    QString referenceFile() const;
    // The files with the reference first and the others in their order, as the command line
    // takes them.
    QStringList filesReferenceFirst() const;
    // Check names switched off for one file: those for all files and its own.
    QStringList disabledChecksFor(const QString &file) const;

    bool operator==(const Project &other) const;
    bool operator!=(const Project &other) const { return !(*this == other); }
};

// The extension of project files, without the dot.
inline constexpr char ProjectSuffix[] = "vbxproj";

// Reads a project file. Throws Error naming the file when it cannot be read, is not JSON or
// holds a known setting of the wrong type or value.
Project readProject(const QString &path);
// Parses the bytes of a project file that stands at path (for the relative paths and the
// messages).
Project parseProject(const QByteArray &bytes, const QString &path);
// Writes the project to path atomically, its paths relative to path's folder. Throws Error
// "Unable to write to %1: %2" when that fails; the file is then left as it was.
void writeProject(const Project &project, const QString &path);
QByteArray projectBytes(const Project &project, const QString &path);
