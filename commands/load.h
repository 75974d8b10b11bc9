#pragma once

#include "language_file.h"

#include <encoding.h>

#include <QStringList>

class TranslationTable;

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

// Closes the table and gives it one language column per name (the template column takes the
// first); throws Error "Duplicate field name '%s'" as loadLanguageFiles does.
void setLanguageFields(TranslationTable &table, const QStringList &names);
