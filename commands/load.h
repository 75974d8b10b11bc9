#pragma once

#include "key_lines.h"
#include "language_file.h"

#include <encoding.h>

#include <QStringList>

#include <vector>

class TranslationTable;

// Where the keys of one file stand, as Load read them, for reports that name lines.
struct FileKeyLines
{
    // A key the file gives again: where the copy stands and where the first one, whose value
    // Load took.
    struct RepeatedKey
    {
        QString section;
        QString key;
        int line = 0;
        int firstLine = 0;
    };

    // The 1-based line of each row's key in the file (of its first one), 0 where it lacks it.
    KeyLines byRow;
    QList<RepeatedKey> repeated; // in file order
};

// Throws away what the table holds, gives it one language column per file (named after the
// list item) and merges the files' sections and keys into its rows: a cell is absent exactly
// when its file lacks the key. Returns the warnings to show the user (values that were not
// valid UTF-8, keys given twice, files that exist but cannot be read, files that are no
// language file: binary ones, and ones with text but no key). A file that cannot be read or is
// no language file gives an empty column, and Save leaves it as it is. Each column records
// what its file was, so that Save notices a file changed since.
//
// Throws Error "Duplicate field name '%s'" when two items differ at most in case or one is
// named "section" or "key"; the table then stays closed.
QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage);

// How a warning names the choice that reads the files in another encoding, in the words of the
// program that shows it: the command line's option, the window's choice box.
using EncodingChoiceName = QString (*)(Encoding encoding);
// The command line's option for the choice, "--encoding utf-8": the wording of every
// loadLanguageFiles() not given another.
QString encodingOption(Encoding encoding);
// loadLanguageFiles() whose hint of a file that looks like UTF-8 names the choice as
// choiceName does ("...; looks like UTF-8: --encoding utf-8").
QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage,
                              EncodingChoiceName choiceName);

// What a table is loaded for. One that is only read (printed, exported) takes no digests of its
// files and cells: only Save needs them, to tell a file changed since Load and a column edited
// since. Its columns then have no file stamp, as columns that did not come from Load.
// ReadingAsUtf8: read only, by a writer of UTF-8 (export): where the choice is UTF-8, the
// columns keep their texts as UTF-8 (TextStorage::Utf8), which the writer copies as they are.
// LaterAsUtf8: read only, by readers that go through the later columns a block of rows at a time
// (check): where the choice is UTF-8, the columns after the first keep their texts as UTF-8; the
// reference's, which they read all over, keeps them as UTF-16.
enum class LoadPurpose { Saving, ReadingOnly, ReadingAsUtf8, LaterAsUtf8 };
QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage, LoadPurpose purpose);
// loadLanguageFiles() that also gives, in `lines` (one per file), where each key stands; the
// plain Load keeps none of it.
QStringList loadLanguageFiles(TranslationTable &table, const QList<LanguageFile> &files,
                              Encoding encoding, const CodePage &codePage, LoadPurpose purpose,
                              std::vector<FileKeyLines> &lines);

// Closes the table and gives it one language column per name (the template column takes the
// first); throws Error "Duplicate field name '%s'" as loadLanguageFiles does.
void setLanguageFields(TranslationTable &table, const QStringList &names);
