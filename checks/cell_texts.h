#pragma once

#include <translation_table.h>

#include <QStringView>

#include <optional>
#include <vector>

// The texts of some cells of one language column as UTF-16 views, for readers that go through a
// column a block of rows at a time. Of a column kept as UTF-8 (TextStorage::Utf8) the cells read
// are decoded into a buffer this keeps and reuses for the next cells read, so that no reader
// makes the column's whole UTF-16 form (TextColumn::view()); of a column kept as UTF-16 the views
// are the table's own.
class CellTexts
{
public:
    CellTexts(const TranslationTable &table, int language);

    // Reads rows [first, end); view() then gives their texts.
    void readRows(int first, int end);
    // The text of row first + index of the rows read (nullopt when absent); valid until the
    // next readRows() or until the table changes.
    std::optional<QStringView> view(int index) const { return m_views[size_t(index)]; }
    // The text of one row, read on its own (the cells read before stay valid).
    std::optional<QStringView> readOne(int row);

private:
    // Decodes well-formed UTF-8 at out (room for a code unit per byte), which moves past it.
    QStringView decode(QByteArrayView utf8, char16_t *&out);

    const TranslationTable &m_table;
    int m_language;
    bool m_utf8;
    std::vector<std::optional<QStringView>> m_views; // by row from the first read
    std::vector<char16_t> m_buffer; // the decoded texts of the cells read, and room left of earlier ones
    std::vector<char16_t> m_oneBuffer; // of readOne()
};
