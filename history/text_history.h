#pragma once

#include <encoding.h>
#include <translation_table.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

// A version of the language files that the history read: version 0 is the working tree (or the
// texts as they stand now), versions 1, 2, ... the commits of the first-parent history of HEAD,
// newest first.
struct HistoryVersion
{
    QString id; // the commit's full id; empty for the working tree
    QDateTime date; // the author's date, in the author's time zone
    QString subject; // the first line of the commit message

    bool isWorkingTree() const { return id.isEmpty(); }
    QString shortId() const { return id.left(7); }
    // "abc1234 (2026-11-02)", or "the working tree".
    QString label() const;
};

// The version in which a text became what it is now.
struct TextChange
{
    int version = -1; // index into TextHistory::versions; -1: none (no such text)
    // The history read ends at that version with the text unchanged (the depth was reached,
    // or the clone is shallow): the change is that commit's or an older one's.
    bool orEarlier = false;
};

struct CellHistory
{
    TextChange text; // the cell's own last change
    // Of a translation's cell: the last change of the reference's text of its key (none when
    // the reference lacks the key), and the reference's text in the version the translation
    // last changed (nullopt when the reference lacked the key then).
    TextChange reference;
    Cell referenceThen;
    // The translation holds a text, the reference has the key, and the reference's text is no
    // longer the one it was when the translation last changed (where the reference file was
    // not there then, the one it had when it came).
    bool outdated = false;
};

using CellName = std::pair<QString, QString>; // section, key

// The history of the keys one language file holds now.
class FileHistory
{
public:
    // nullptr for a key the file does not hold (or when the file is outside the repository).
    const CellHistory *find(const QString &section, const QString &key) const;
    int outdatedCount() const;
    bool isEmpty() const { return m_cells.empty(); }

private:
    friend class HistoryWalk;
    QHash<CellName, int> m_index;
    std::vector<CellHistory> m_cells;
};

// One language file of a Load, the first being the reference.
struct HistoryFile
{
    QString path; // as Load reads it: absolute, or relative to the current folder
    // The texts as they stand now when they are not the file's (unsaved edits), a key given
    // twice keeping its first text; nullopt reads the file in the working tree.
    std::optional<QList<std::pair<CellName, QString>>> current;
};

struct HistoryRequest
{
    QList<HistoryFile> files;
    Encoding encoding = Encoding::Unicode;
    const CodePage *codePage = nullptr;
    int depth = 1000; // commits read at most
    // Set from another thread to end the walk early; the result is then incomplete.
    const std::atomic<bool> *cancelled = nullptr;
};

struct TextHistory
{
    // Whether the reference lies in a git working tree; when not, nothing else is filled in.
    bool available = false;
    QString workTree;
    QList<HistoryVersion> versions;
    // One per file of the request; empty for a file outside the reference's working tree.
    QList<FileHistory> files;
    int commitsRead() const { return int(versions.size()) - 1; }
};

// When each text of the files last changed, and which translations are outdated. Texts are
// compared per section and key as the file store reads them, so sorting, comments and layout
// never count as a change. The history is that of the path each file has now: a file renamed
// in a commit starts there, its texts all new. The walk goes newest first and stops once every
// text's last change is found, at the first commit without a parent, after `depth` commits,
// or where a shallow clone ends.
//
// Throws Error when the repository cannot be read.
TextHistory readTextHistory(const HistoryRequest &request);
