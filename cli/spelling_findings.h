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
// --dictionary is given, and for files whose checks (by file index) have spelling off. A file
// without a dictionary is not spell-checked: `warnings` gets one line for it. The files are
// checked in parallel, a share of rows at a time, and their misspelt words searched for
// suggestions on every thread.
QList<QList<SpellingFinding>> spellingFindings(const QCommandLineParser &parser,
    const TranslationTable &table, const LoadedFiles &loaded, const QList<CheckSet> &checks,
    QStringList &warnings);
