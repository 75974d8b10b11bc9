#pragma once

#include <QByteArray>
#include <QStringList>

class TranslationTable;

// The table as export prints it, in row order. JSON is one object
// {"files": [...], "rows": [{"section": ..., "key": ..., "values": [text or null, ...]}]};
// CSV (RFC 4180) has the header row section,key,<files> and prints absent cells as empty; a
// cell beginning with =, +, -, @, tab or CR, which a spreadsheet would run as a formula, is
// printed quoted with a leading ' unless the cells are raw.
// Output goes to standard output in pieces, so the whole text is never held at once.
void printTableJson(const TranslationTable &table, const QStringList &files);
enum class CsvCells { GuardFormulas, Raw };
void printTableCsv(const TranslationTable &table, const QStringList &files,
                   CsvCells cells = CsvCells::GuardFormulas);

