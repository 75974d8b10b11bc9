#include "text_column.h"

#include "verbatrix_error.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace {

// Below this the left-behind characters are not worth a rebuild.
constexpr qsizetype MinimumGarbage = 64 * 1024;
// Offsets and lengths are 32 bits; the largest length marks an absent cell.
constexpr qsizetype MaximumCharacters = std::numeric_limits<quint32>::max() - 1;

} // namespace

TextColumn::TextColumn(int rows)
    : m_slots(rows)
{
}

TextColumn::TextColumn(const TextColumn &other)
    : m_slots(other.m_slots)
    , m_garbage(other.m_garbage)
{
    setCapacity(other.m_size);
    if (other.m_size > 0)
        std::memcpy(m_chars.get(), other.m_chars.get(), size_t(other.m_size) * sizeof(char16_t));
    m_size = other.m_size;
}

TextColumn &TextColumn::operator=(const TextColumn &other)
{
    if (this != &other)
        *this = TextColumn(other);
    return *this;
}

TextColumn::TextColumn(TextColumn &&other) noexcept
    : m_slots(std::exchange(other.m_slots, {}))
    , m_chars(std::move(other.m_chars))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_garbage(std::exchange(other.m_garbage, 0))
{
}

TextColumn &TextColumn::operator=(TextColumn &&other) noexcept
{
    m_slots = std::exchange(other.m_slots, {});
    m_chars = std::move(other.m_chars);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_garbage = std::exchange(other.m_garbage, 0);
    return *this;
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
    const std::less<const char16_t *> before;
    const char16_t *begin = m_chars.get();
    if (!text.isEmpty() && !before(text.utf16(), begin) && before(text.utf16(), begin + m_size))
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

void TextColumn::reorder(const std::vector<int> &order, ReorderBuffer &buffer)
{
    Q_ASSERT(order.size() == m_slots.size());
    buffer.resize(order.size());
    for (size_t row = 0; row < order.size(); ++row)
        buffer[row] = m_slots[order[row]];
    // The buffer takes this column's old room, ready for the next column of the same size.
    m_slots.swap(buffer);
}

void TextColumn::reserve(qsizetype characters)
{
    if (characters > m_capacity)
        setCapacity(std::min(characters, MaximumCharacters));
}

void TextColumn::squeeze()
{
    m_slots.shrink_to_fit();
    setCapacity(m_size);
}

void TextColumn::append(Slot &slot, QStringView text)
{
    if (m_size > MaximumCharacters - text.size())
        throw Error(QStringLiteral("A language column cannot hold more than %1 characters")
                            .arg(MaximumCharacters));
    if (m_size + text.size() > m_capacity)
        setCapacity(std::min(MaximumCharacters,
                             std::max(m_size + text.size(), m_capacity + m_capacity / 2 + 64)));
    if (!text.isEmpty())
        std::memcpy(m_chars.get() + m_size, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    slot.offset = quint32(m_size);
    slot.length = quint32(text.size());
    m_size += text.size();
}

void TextColumn::leaveBehind(const Slot &slot)
{
    m_garbage += slotLength(slot);
}

void TextColumn::compactIfWasteful()
{
    if (m_garbage < MinimumGarbage || m_garbage * 2 < m_size)
        return;
    TextColumn compact;
    compact.setCapacity(m_size - m_garbage);
    compact.m_slots.resize(m_slots.size());
    for (int row = 0; row < size(); ++row) {
        if (const std::optional<QStringView> text = view(row))
            compact.append(compact.m_slots[row], *text);
    }
    *this = std::move(compact);
}

void TextColumn::setCapacity(qsizetype capacity)
{
    Q_ASSERT(capacity >= m_size);
    if (capacity == m_capacity)
        return;
    if (capacity == 0) {
        m_chars.reset();
        m_capacity = 0;
        return;
    }
    void *grown = std::realloc(m_chars.get(), size_t(capacity) * sizeof(char16_t));
    if (!grown)
        throw std::bad_alloc();
    m_chars.release();
    m_chars.reset(static_cast<char16_t *>(grown));
    m_capacity = capacity;
}
