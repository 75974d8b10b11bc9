#pragma once

#include <encoding.h>
#include <language_file.h>

#include <QString>
#include <QStringList>

class TranslationTable;

// A corpus that make-corpus wrote: its folder and what its corpus.json says.
struct Corpus
{
    QString folder;
    QStringList fileNames; // in list order; the first is the reference
    Encoding encoding = Encoding::Utf8;
    QString codePageName;
    int keys = 0;
    qint64 bytes = 0; // all files together, on disk

    QList<LanguageFile> files() const;
    // "40x25000": files x keys, as benchmark names show it.
    QString label() const;
};

// Throws Error when the folder holds no corpus.json of make-corpus.
Corpus readCorpus(const QString &folder);

// Loads the whole corpus into the table, as the Load command does.
void loadCorpus(const Corpus &corpus, const CodePage &codePage, TranslationTable &table);

// The corpus loaded once and kept for the benchmarks that start from a loaded table (one corpus
// at a time: asking for another drops the one before). Copy it to change it.
const TranslationTable &loadedCorpus(const Corpus &corpus);
