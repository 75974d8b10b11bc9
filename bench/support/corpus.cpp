/*
 * Reads a corpus folder's corpus.json into a Corpus and loads the files it names into a
 * translation table. readCorpus comes first, since the paths, encoding and code page that loading
 * needs come from its result. loadedCorpus keeps one table for the whole process and loads again
 * when the folder differs from the last.
 */
#include "corpus.h"

#include <load.h>
#include <translation_table.h>
#include <verbatrix_error.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

Encoding corpusEncoding(const QString &name)
{
    const std::optional<Encoding> encoding = encodingFromName(name);
    if (!encoding)
        throw Error(QStringLiteral("corpus.json: unknown encoding \"%1\"").arg(name));
    return *encoding;
}

} // namespace

QList<LanguageFile> Corpus::files() const
{
    return languageFiles(fileNames, folder);
}

QString Corpus::label() const
{
    return QStringLiteral("%1x%2").arg(fileNames.size()).arg(keys);
}

Corpus readCorpus(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("corpus.json")));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1 is no corpus of make-corpus: %2").arg(folder, file.errorString()));
    // Malformed JSON gives an empty object here, so it surfaces only through the checks on the
    // members below.
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    Corpus corpus;
    corpus.folder = QDir(folder).absolutePath();
    for (const QJsonValue &name : description.value(u"files").toArray())
        corpus.fileNames << name.toString();
    corpus.encoding = corpusEncoding(description.value(u"encoding").toString());
    corpus.codePageName = description.value(u"codepage").toString();
    corpus.keys = description.value(u"keys").toInt();
    // Read as a double because toInt gives 0 for a number above 2147483647, which a large corpus
    // can exceed.
    corpus.bytes = qint64(description.value(u"bytes").toDouble());
    if (corpus.fileNames.isEmpty())
        throw Error(QStringLiteral("%1/corpus.json names no file").arg(folder));
    return corpus;
}

void loadCorpus(const Corpus &corpus, const CodePage &codePage, TranslationTable &table)
{
    loadLanguageFiles(table, corpus.files(), corpus.encoding, codePage);
}

const TranslationTable &loadedCorpus(const Corpus &corpus)
{
    static QString folder;
    static TranslationTable table;
    if (folder != corpus.folder) {
        const CodePage codePage(corpus.codePageName);
        loadCorpus(corpus, codePage, table);
        // Set only after the load, so that a load that throws is tried again on the next call.
        folder = corpus.folder;
    }
    return table;
}
