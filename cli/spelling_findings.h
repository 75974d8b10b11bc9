#pragma once

#include "cli_support.h"

#include <checks.h>

#include <QCommandLineOption>
#include <QList>

class TranslationTable;

// check --spelling and --dictionary FILE=LANG.
QList<QCommandLineOption> spellingOptions();
// The help text's paragraph on them.
QString spellingHelp();

// A misspelt word of a row.
struct SpellingFinding
{
    int row = 0;
    Finding finding;
};

// The spelling findings of each file (indexed like loaded.files), every file against the
// dictionary its name tells or --dictionary names, by row; empty lists unless --spelling or
// --dictionary is given and the spelling check is on. A file without a dictionary is warned
// of on standard error and not spell-checked. The files are checked in parallel.
QList<QList<SpellingFinding>> spellingFindings(const QCommandLineParser &parser,
    const TranslationTable &table, const LoadedFiles &loaded, const CheckSet &checks);
