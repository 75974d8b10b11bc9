#include "cell_texts.h"

#include <algorithm>

CellTexts::CellTexts(const TranslationTable &table, int language)
    : m_table(table)
    , m_language(language)
    , m_utf8(table.valueStorage(language) == TextStorage::Utf8)
    // A leading U+FEFF is a character of the text, not a byte-order mark.
    , m_decoder(QStringConverter::Utf8,
          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{ }

void CellTexts::readRows(int first, int end)
{
    read(end - first, [first](int index) { return first + index; });
}

void CellTexts::readListed(const QList<int> &rows)
{
    read(int(rows.size()), [&rows](int index) { return rows[index]; });
}

template <typename RowOf>
void CellTexts::read(int count, const RowOf &rowOf)
{
    m_views.resize(size_t(std::max(0, count)));
    if (!m_utf8) {
        for (int index = 0; index < count; ++index)
            m_views[size_t(index)] = m_table.valueView(rowOf(index), m_language);
        return;
    }
    // Room for all the texts is made first, so that the views stay where they are while the
    // buffer fills.
    size_t units = 0;
    for (int index = 0; index < count; ++index) {
        if (const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(rowOf(index), m_language))
            units += size_t(m_decoder.requiredSpace(utf8->size()));
    }
    if (m_buffer.size() < units)
        m_buffer.resize(units);
    char16_t *out = m_buffer.data();
    for (int index = 0; index < count; ++index) {
        const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(rowOf(index), m_language);
        m_views[size_t(index)] = utf8 ? std::optional(decode(*utf8, out)) : std::nullopt;
    }
}

std::optional<QStringView> CellTexts::readOne(int row)
{
    if (!m_utf8)
        return m_table.valueView(row, m_language);
    const std::optional<QByteArrayView> utf8 = m_table.valueUtf8View(row, m_language);
    if (!utf8)
        return std::nullopt;
    const size_t units = size_t(m_decoder.requiredSpace(utf8->size()));
    if (m_oneBuffer.size() < units)
        m_oneBuffer.resize(units);
    char16_t *out = m_oneBuffer.data();
    return decode(*utf8, out);
}

QStringView CellTexts::decode(QByteArrayView utf8, char16_t *&out)
{
    char16_t *const start = out;
    out = reinterpret_cast<char16_t *>(m_decoder.appendToBuffer(reinterpret_cast<QChar *>(out), utf8));
    return QStringView(start, out - start);
}
