#pragma once

#include <encoding.h>

#include <QStringList>

#include <functional>
#include <memory>

class QCollator;
class QIODevice;
class QSaveFile;
class TranslationTable;

struct SaveOptions
{
    Encoding encoding = Encoding::Unicode;
    const CodePage *codePage = nullptr;
    // The file list as it is now; items that have no language column (added since the last
    // Load) are reported, not written. Leave empty to skip that report.
    QStringList listItems;
    // Asked, with a text naming the files and how many texts are affected, before characters
    // the code page lacks are written as '?'. Returning false cancels Save with nothing
    // written. Without it such a loss fails Save with that text.
    std::function<bool(const QString &question)> confirmLoss;
    // Asked, with a text naming the files, when files were changed, created or removed on disk
    // since the Load the table came from, so that saving would overwrite what another program
    // wrote. Returning false cancels Save with nothing written. Without it such a change fails
    // Save with that text.
    std::function<bool(const QString &question)> confirmOverwrite;
    // Fault injection for tests, unset in the program: wraps the file each language file is
    // written to (a device that fails after N bytes stands for a full disk). Save opens the
    // wrapper instead of the file, so the wrapper opens the file (or fails, standing for a
    // file that cannot be created), and commits the file only when every write succeeded.
    std::function<std::unique_ptr<QIODevice>(QSaveFile &file)> wrapDevice;
};

struct SaveResult
{
    bool cancelled = false;
    QStringList written; // the files written (or removed, for an empty column), in order
    QStringList warnings;
};

// Writes every language column of an open table to the file it was loaded from, sorted by
// section and key, in the chosen encoding; the table is left sorted. Does nothing when the
// table is not open.
//
// Every name and value is checked before any file is touched; one the layout cannot hold
// throws Error naming the file, section and key. Every file is compared with what Load found
// first, too (see confirmOverwrite). Each file is replaced atomically: a failure
// throws "Cannot create file "%s". %s" or "Unable to write to %s" and leaves that file as it
// was (files before it stay written, files after it untouched).
SaveResult saveLanguageFiles(TranslationTable &table, const SaveOptions &options,
                             const QCollator &collator);
