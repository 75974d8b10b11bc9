// The TMX reader of the translation memory: any bytes either fail with an Error or give a
// document that writeTmx() writes back as one that reads the same; a memory of its units finds
// through its index exactly what scoring every source finds.

#include "fuzz_support.h"

#include <tmx.h>
#include <translation_memory.h>
#include <verbatrix_error.h>

#include <QBuffer>

namespace {

TmxDocument read(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTmx(buffer, QStringLiteral("fuzz.tmx"));
}

QString describe(const TmxDocument &document)
{
    QString text = document.sourceLanguage;
    for (const TmxUnit &unit : document.units) {
        text += u'\n' + unit.id + u'\n' + unit.sourceLanguage;
        for (const TmxUnit::Variant &variant : unit.variants)
            text += u'\n' + variant.language + u'\n' + variant.text;
    }
    return text;
}

QStringList described(const QList<Suggestion> &suggestions)
{
    QStringList texts;
    for (const Suggestion &suggestion : suggestions)
        texts << QString::number(suggestion.score) + u' ' + suggestion.target;
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TmxDocument document;
    try {
        document = read(fuzzBytes(data, size).toByteArray());
    } catch (const Error &) {
        return 0;
    }

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    bool writable = true;
    try {
        writeTmx(buffer, document, QStringLiteral("0"));
    } catch (const Error &) {
        writable = false; // a text XML cannot carry, as a character reference
    }
    if (writable) {
        TmxDocument again;
        try {
            again = read(written);
        } catch (const Error &) {
            fuzzCheck(false, "the reader rejects what the writer wrote");
        }
        // The writer names each unit's source language in the header only.
        for (TmxUnit &unit : document.units)
            unit.sourceLanguage = document.sourceLanguage;
        fuzzCheck(describe(again) == describe(document), "a document changes on the way through the writer");
    }

    TranslationMemory memory;
    QStringList texts;
    for (const TmxUnit &unit : document.units) {
        for (const TmxUnit::Variant &variant : unit.variants) {
            texts << variant.text;
            if (!unit.variants.isEmpty())
                memory.add(unit.variants.front().text, variant.text, variant.language, u"fuzz.tmx");
        }
    }
    for (qsizetype i = 0; i < texts.size() && i < 8; ++i) {
        for (const int minScore : { 0, 40, 80 }) {
            fuzzCheck(described(memory.suggestions(texts[i], u"de", minScore, 1000))
                    == described(memory.suggestionsByScan(texts[i], u"de", minScore, 1000)),
                "the index and the scan differ");
        }
    }
    return 0;
}
