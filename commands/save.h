#pragma once

#include "file_replace.h"

#include <encoding.h>

#include <QStringList>

#include <functional>
#include <optional>

class QCollator;
class TranslationTable;

// How Save writes each file: anew, sorted by section and key (the design's rewrite), or from the
// bytes Load read, changing only what the table changed.
enum class SaveLayout { Sorted, KeepLayout };

struct SaveOptions
{
    Encoding encoding = Encoding::Unicode;
    // Writes each file in the encoding Load read it in (a UTF-16 file in UNICODE) instead.
    bool encodingAsRead = false;
    const CodePage *codePage = nullptr;
    SaveLayout layout = SaveLayout::Sorted;
    // The file list as it is now; items that have no language column (added since the last
    // Load) are reported, not written. Leave empty to skip that report.
    QStringList listItems;
    // Asked, with a text naming the files and what they lose, when the sorted rewrite would
    // drop comment lines, lines outside any section or without a key name, later copies of
    // keys or a UTF-8 byte-order mark. The answer picks the layout; nullopt cancels Save with
    // nothing written. Without it Save rewrites sorted and SaveResult::dropped names the losses.
    std::function<std::optional<SaveLayout>(const QString &question)> chooseLayout;
    // Asked, with a text naming the files and how many texts are affected, before characters
    // the code page lacks are written as '?'. Returning false cancels Save with nothing
    // written. Without it such a loss fails Save with that text.
    std::function<bool(const QString &question)> confirmLoss;
    // Asked, with a text naming the files, when files were changed, created or removed on disk
    // since the Load the table came from, so that saving would overwrite what another program
    // wrote; asked again when a file changes while Save runs. Returning false cancels Save with
    // nothing written. Without it such a change fails Save with that text.
    std::function<bool(const QString &question)> confirmOverwrite;
    // Asked, with a text naming the files, when a file has hard links that are not in the list:
    // the new file takes the place of one name only. Returning false cancels Save with nothing
    // written. Without it such a file fails Save.
    std::function<bool(const QString &question)> confirmBreakLinks;
    // Fault injection for tests, unset in the program: wraps the temporary file each language
    // file's new bytes are written to (a device that fails after N bytes stands for a full
    // disk). Save opens the wrapper instead of the file, so the wrapper opens the file (or
    // fails, standing for a file that cannot be created).
    DeviceWrapper wrapDevice;
    // For tests, unset in the program: called with each file's path right before Save compares
    // it with what Load read, the last step before the files are replaced.
    std::function<void(const QString &path)> beforeLastCheck;
};

struct SavedFile
{
    enum Outcome { Unchanged, Written, Created };
    QString name; // the column's name
    QString path;
    Outcome outcome = Unchanged;
    Encoding encoding = Encoding::Unicode;
};

struct SaveResult
{
    bool cancelled = false;
    SaveLayout layout = SaveLayout::Sorted; // how the files were written
    QStringList written; // the files written, in order
    QList<SavedFile> files; // every file Save looked at, in list order
    // The sorted rewrite's losses by file (name, what it lost), when no one was asked.
    QList<std::pair<QString, QString>> dropped;
    QStringList warnings;
};

// Writes every language column of an open table that Load read from a file back to that
// file, in the chosen encoding, sorted (the table is then left sorted) or keeping each file's
// layout. Does nothing when the table is not open. A file whose bytes would not change is not
// written; a file is never removed.
//
// All or nothing: every name and value is checked and every target's folder and file judged
// before anything is written; then each file's new bytes go to a temporary file beside it, and
// only when all are written are the files replaced, after each is compared once more with what
// Load read (see confirmOverwrite). A failure before the replacing throws Error naming the file
// and the system's reason, and leaves every file as it was.
SaveResult saveLanguageFiles(TranslationTable &table, const SaveOptions &options,
                             const QCollator &collator);

// What the sorted rewrite drops of a file as Load found it ("96 comment lines and the UTF-8
// byte-order mark"); empty when nothing.
QString droppedBySortedRewrite(const TranslationTable &table, int language);
