#include "text_column.h"

#include "verbatrix_error.h"

#include <algorithm>
#include <limits>

namespace {

// Below this the left-behind characters are not worth a rebuild.
constexpr qsizetype MinimumGarbage = 64 * 1024;

} // namespace

TextColumn::TextColumn(int rows)
    : m_slots(rows)
{
}

std::optional<QStringView> TextColumn::view(int row) const
{
    const Slot &slot = m_slots[row];
    if (slot.length == Absent)
        return std::nullopt;
    return QStringView(m_chars.data() + slot.offset, qsizetype(slot.length));
}

std::optional<QString> TextColumn::cell(int row) const
{
    const std::optional<QStringView> text = view(row);
    return text ? std::optional<QString>(text->toString()) : std::nullopt;
}

void TextColumn::set(int row, const std::optional<QString> &text)
{
    if (text)
        setText(row, *text);
    else
        setAbsent(row);
}

void TextColumn::setText(int row, QStringView text)
{
    // A view into this column's own buffer would move when the buffer grows.
    const char16_t *begin = m_chars.data();
    if (!text.isEmpty() && text.utf16() >= begin && text.utf16() < begin + m_chars.size())
        return set(row, std::optional<QString>(text.toString()));
    Slot &slot = m_slots[row];
    leaveBehind(slot);
    append(slot, text);
    compactIfWasteful();
}

void TextColumn::setAbsent(int row)
{
    Slot &slot = m_slots[row];
    leaveBehind(slot);
    slot = Slot();
    compactIfWasteful();
}

void TextColumn::insert(int at)
{
    m_slots.insert(m_slots.begin() + at, Slot());
}

void TextColumn::remove(int at)
{
    leaveBehind(m_slots[at]);
    m_slots.erase(m_slots.begin() + at);
    compactIfWasteful();
}

void TextColumn::resize(int rows)
{
    for (int row = rows; row < size(); ++row)
        leaveBehind(m_slots[row]);
    m_slots.resize(rows);
    compactIfWasteful();
}

void TextColumn::reorder(const std::vector<int> &order)
{
    Q_ASSERT(order.size() == m_slots.size());
    std::vector<Slot> reordered;
    reordered.reserve(order.size());
    for (const int row : order)
        reordered.push_back(m_slots[row]);
    m_slots = std::move(reordered);
}

void TextColumn::reserve(qsizetype characters)
{
    m_chars.reserve(size_t(std::max<qsizetype>(characters, 0)));
}

void TextColumn::squeeze()
{
    m_slots.shrink_to_fit();
    m_chars.shrink_to_fit();
}

void TextColumn::append(Slot &slot, QStringView text)
{
    constexpr qsizetype Limit = std::numeric_limits<quint32>::max() - 1;
    if (qsizetype(m_chars.size()) > Limit - text.size())
        throw Error(QStringLiteral("A language column cannot hold more than %1 characters")
                            .arg(Limit));
    slot.offset = quint32(m_chars.size());
    slot.length = quint32(text.size());
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
}

void TextColumn::leaveBehind(const Slot &slot)
{
    m_garbage += slotLength(slot);
}

void TextColumn::compactIfWasteful()
{
    if (m_garbage < MinimumGarbage || m_garbage * 2 < qsizetype(m_chars.size()))
        return;
    std::vector<char16_t> chars;
    chars.reserve(m_chars.size() - m_garbage);
    for (Slot &slot : m_slots) {
        if (slot.length == Absent)
            continue;
        const auto begin = m_chars.begin() + slot.offset;
        slot.offset = quint32(chars.size());
        chars.insert(chars.end(), begin, begin + slot.length);
    }
    m_chars = std::move(chars);
    m_garbage = 0;
}
