#pragma once

#include <translation_table.h>

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QMimeData;

// A rectangle of cells as copied from the grid or a spreadsheet, row by row. Rows may differ in
// length when the text came from elsewhere.
using CellBlock = QList<QList<Cell>>;

// Tab-separated text as spreadsheets put on the clipboard: fields separated by tabs, rows by line
// breaks (\n or \r\n), a field holding a tab, a line break or a leading quote written in quotes
// with its quotes doubled. Every field is a text; one line break at the end ends the last row;
// an empty text is no block at all.
QString toTabSeparated(const CellBlock &block); // absent cells become empty fields
CellBlock fromTabSeparated(QStringView text);

// The block as the grid puts it on the clipboard: tab-separated text for other programs, and a
// format of its own that keeps absent cells absent when pasted back into the grid.
QString cellBlockMimeType();
QMimeData *mimeDataFromCellBlock(const CellBlock &block);
// From the grid's own format when present, else from the text; nullopt when there is neither.
std::optional<CellBlock> cellBlockFromMimeData(const QMimeData *data);
