#pragma once

#include <encoding.h>
#include <file_store.h>
#include <translation_table.h>

#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <map>
#include <utility>

// A fuzzer's input as bytes.
QByteArrayView fuzzBytes(const uint8_t *data, size_t size);

// The code pages the fuzzers read with, picked by one byte of the input: windows-1252 (with
// bytes it leaves undefined), windows-1251 and the double-byte ones of East Asia.
const CodePage &fuzzCodePage(uint8_t choice);
Encoding fuzzEncoding(uint8_t choice);

// What Load takes from a file: each section's keys with the first value given for each,
// sections without keys left out.
QList<FileSection> loadedContent(const FileStore &store);
bool sameContent(const QList<FileSection> &a, const QList<FileSection> &b);

// A table's rows that hold a value, by section and key; a name that occurs twice fails the
// check.
using TableContent = std::map<std::pair<QString, QString>, QList<Cell>>;
TableContent tableContent(const TranslationTable &table);

// Prints what failed and aborts, so that libFuzzer keeps the input as a crash.
void fuzzCheck(bool condition, const char *what);
