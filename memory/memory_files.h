#pragma once

#include <encoding.h>
#include <load.h>

#include <QString>
#include <QStringList>

class TranslationMemory;
class TranslationTable;
struct TmxDocument;

// The language of a language file for the memory: the code its name tells (English.lng ->
// "en", pt_BR.lng -> "pt-BR"), else its base name, so that files of the same name in two
// sets still match.
QString languageOfFile(const QString &name);

// The translations (inconsistency.h) of every language column but the reference into the
// memory, each with the file and "[SECTION] KEY" as its origin.
void addTable(TranslationMemory &memory, const TranslationTable &table, int reference);

// The table as a TMX document: one unit per key the reference has a text for (tuid
// "SECTION/KEY"), with the reference's text and every translation of it.
TmxDocument tableAsTmx(const TranslationTable &table, int reference);

// How a memory file is read: language files joined by commas (the reference first, as in
// "old/en.lng,old/de.lng"), an XLIFF 1.2 document (.xlf, .xliff) or a TMX 1.4 document
// (.tmx).
struct MemoryFileOptions
{
    Encoding encoding = Encoding::Unicode;
    const CodePage *codePage = nullptr; // needed for language files
    QString baseFolder; // what relative names of language files are taken against
    // The reference's language: a TMX unit's text in it is the source, whatever the unit
    // names as its source language.
    QString sourceLanguage;
    // How the warnings of language files name the choice of another encoding.
    EncodingChoiceName encodingChoiceName = encodingOption;
};

// Adds the segments of a memory file; returns the warnings of loading a set of language files.
// Throws Error for a file that cannot be read or is none of the kinds above.
QStringList addMemoryFile(TranslationMemory &memory, const QString &file, const MemoryFileOptions &options);
