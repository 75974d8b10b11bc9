/*
 * Hands out a language column's cell texts as UTF-16 views, by one of two paths that the
 * constructor picks once from the column's storage. Blocks of rows and single cells decode into
 * separate buffers, so reading one cell leaves the block's views intact.
 */
#include "cell_texts.h"

#include <encoding.h>

#include <algorithm>

CellTexts::CellTexts(const TranslationTable &table, int language)
    : m_table(table), m_language(language), m_utf8(table.valueStorage(language) == TextStorage::Utf8)
{ }

void CellTexts::readRows(int first, int end)
{
    // An end before first gives no cells rather than a huge size.
    m_views.resize(size_t(std::max(0, end - first)));
    if (!m_utf8) {
        for (int row = first; row < end; ++row)
            m_views[size_t(row - first)] = m_table.valueView(row, m_language);
        return;
    }
    // Room for all the texts is made first, so that the views stay where they are while the
    // buffer fills.
    size_t units = 0;
    for (int row = first; row < end; ++row) {
        if (const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(row, m_language))
            units += size_t(utf8->size()); // no more code units than bytes
    }
    if (m_buffer.size() < units)
        m_buffer.resize(units);
    char16_t *out = m_buffer.data();
    for (int row = first; row < end; ++row) {
        const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(row, m_language);
        // Each decode moves out along, so texts lie end to end: "é" takes two bytes but one unit,
        // and the next text starts at unit 1.
        m_views[size_t(row - first)] = utf8 ? std::optional(decode(*utf8, out)) : std::nullopt;
    }
}

std::optional<QStringView> CellTexts::readOne(int row)
{
    if (!m_utf8)
        return m_table.valueView(row, m_language);
    const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(row, m_language);
    if (!utf8)
        return std::nullopt;
    const size_t units = size_t(utf8->size());
    // Growing or refilling this buffer invalidates the view the previous UTF-8 readOne() returned.
    if (m_oneBuffer.size() < units)
        m_oneBuffer.resize(units);
    char16_t *out = m_oneBuffer.data();
    return decode(*utf8, out);
}

QStringView CellTexts::decode(QByteArrayView utf8, char16_t *&out)
{
    char16_t *const start = out;
    // The column's bytes are well-formed UTF-8.
    const qsizetype size = decodeUtf8(utf8, out);
    Q_ASSERT(size >= 0);
    // With asserts off, a negative size yields an empty view.
    out += std::max<qsizetype>(size, 0);
    return QStringView(start, out - start);
}
