#pragma once

#include "cli_support.h"

#include <QList>

class TranslationMemory;
class TranslationTable;

// --memory FILE, which suggest and pretranslate take any number of times.
QCommandLineOption memoryOption();

// The files named on the command line loaded into the table, and the memory filled with their
// own translations and those of every --memory file, read with --encoding and --codepage;
// warnings go to standard error.
LoadedFiles loadFilesAndMemory(TranslationTable &table, TranslationMemory &memory,
    const QCommandLineParser &parser, const QStringList &names);

// A later-language cell that needs a translation: its reference has a text, and the cell is
// absent or empty (or, when asked for, still the reference's text).
struct OpenCell
{
    int row;
    int language;
};
QList<OpenCell> openCells(const TranslationTable &table, bool unchangedToo);
