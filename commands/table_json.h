#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

class TranslationTable;

using ByteSink = std::function<void(const QByteArray &)>;

// The table as one JSON object, in row order:
// {"files": [...], "rows": [{"section": ..., "key": ..., "values": [text or null, ...]}]}.
// Handed to the sink in pieces, so the whole text is never held at once.
void writeTableJson(const TranslationTable &table, const QStringList &files, const ByteSink &sink);

// Reads what writeTableJson writes: gives the table one language column per file, opens it
// and fills it. Returns the file names. Throws Error for a document of any other shape.
QStringList readTableJson(QByteArrayView json, TranslationTable &table);

// A JSON string literal; unpaired surrogates are written as \u escapes so they survive.
void appendJsonString(QByteArray &out, QStringView text);
