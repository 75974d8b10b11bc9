/*
 * Stores the cells of one column in a single buffer, as UTF-16 or UTF-8 units, with a slot of
 * offset and length for each row. Writing a cell appends its units and repoints the slot; the old
 * units stay as garbage until compactIfWasteful() rebuilds the buffer. A UTF-8 column also holds a
 * UTF-16 copy that decoded() makes on demand and that changes have to drop. Text that UTF-8 cannot
 * hold turns the whole column to UTF-16.
 */
#include "text_column.h"

#include "verbatrix_error.h"

#include <QStringDecoder>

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

// Well-formed UTF-8 as its text, a leading U+FEFF included (QString::fromUtf8() drops it as a
// byte-order mark, but here it is a character of the text).
class Utf8Decoder
{
public:
    QString operator()(QByteArrayView utf8) { return m_decoder.decode(utf8); }

private:
    QStringDecoder m_decoder { QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom };
};

bool holdsLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!QChar::isSurrogate(unit))
            continue;
        if (!QChar::isHighSurrogate(unit) || i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
            return true;
        ++i;
    }
    return false;
}

} // namespace

TextColumn::TextColumn(int rows, TextStorage storage)
    : m_storage(storage)
    , m_slots(rows)
{
    if (storage == TextStorage::Utf8)
        m_decoded = std::make_unique<Decoded>();
}

TextColumn::TextColumn(const TextColumn &other)
    : m_storage(other.m_storage)
    , m_slots(other.m_slots)
    , m_garbage(other.m_garbage)
{
    // The buffer is copied with its garbage, so the slots' offsets hold as they are; only spare
    // capacity is left out.
    setCapacity(other.m_size);
    if (other.m_size > 0)
        std::memcpy(m_buffer.get(), other.m_buffer.get(), size_t(other.m_size * unitSize()));
    m_size = other.m_size;
    clearReadAhead();
    if (m_storage == TextStorage::Utf8)
        m_decoded = std::make_unique<Decoded>();
}

TextColumn &TextColumn::operator=(const TextColumn &other)
{
    if (this != &other)
        *this = TextColumn(other);
    return *this;
}

// The source is left as an empty UTF-16 column, the storage that needs no Decoded, since its own
// has moved away.
TextColumn::TextColumn(TextColumn &&other) noexcept
    : m_storage(std::exchange(other.m_storage, TextStorage::Utf16))
    , m_slots(std::exchange(other.m_slots, {}))
    , m_buffer(std::move(other.m_buffer))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_garbage(std::exchange(other.m_garbage, 0))
    , m_decoded(std::move(other.m_decoded))
{
}

TextColumn &TextColumn::operator=(TextColumn &&other) noexcept
{
    m_storage = std::exchange(other.m_storage, TextStorage::Utf16);
    m_slots = std::exchange(other.m_slots, {});
    m_buffer = std::move(other.m_buffer);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_garbage = std::exchange(other.m_garbage, 0);
    m_decoded = std::move(other.m_decoded);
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
    if (m_storage == TextStorage::Utf8) {
        // toUtf8() would replace a lone surrogate, so one such cell moves the whole column to
        // UTF-16 to keep the text exact.
        if (holdsLoneSurrogate(text)) {
            // The text may be a view of the decoded texts, which the turn replaces.
            const QString copy = text.toString();
            turnToUtf16();
            return setText(row, copy);
        } else {
            // A view of the decoded texts stays valid until the bytes are written.
            const QByteArray utf8 = text.toUtf8();
            return setUtf8Text(row, utf8);
        }
    }
    // A view into this column's own buffer would move when the buffer grows.
    if (!text.isEmpty() && ownsUnits(text.utf16()))
        return set(row, std::optional<QString>(text.toString()));
    Slot &slot = m_slots[row];
    leaveBehind(slot);
    append(slot, text);
    // Comes last because a rebuild replaces m_slots and leaves the slot reference dangling.
    compactIfWasteful();
}

void TextColumn::setUtf8Text(int row, QByteArrayView utf8)
{
    if (m_storage == TextStorage::Utf16)
        return setText(row, Utf8Decoder()(utf8));
    if (!utf8.isEmpty() && ownsUnits(utf8.data()))
        return setUtf8Text(row, utf8.toByteArray());
    dropDecoded();
    Slot &slot = m_slots[row];
    leaveBehind(slot);
    appendUnits(slot, utf8.data(), utf8.size());
    compactIfWasteful();
}

void TextColumn::setFrom(int row, const TextColumn &from, int fromRow)
{
    if (!from.has(fromRow))
        return setAbsent(row);
    if (from.m_storage == TextStorage::Utf8)
        return setUtf8Text(row, *from.utf8View(fromRow));
    setText(row, *from.view(fromRow));
}

void TextColumn::setAbsent(int row)
{
    dropDecoded();
    Slot &slot = m_slots[row];
    leaveBehind(slot);
    // The slot is cleared before the compaction, which would otherwise copy the units just counted
    // as garbage.
    slot = Slot();
    compactIfWasteful();
}

void TextColumn::insert(int at)
{
    dropDecoded();
    m_slots.insert(m_slots.begin() + at, Slot());
}

void TextColumn::remove(int at)
{
    dropDecoded();
    leaveBehind(m_slots[at]);
    m_slots.erase(m_slots.begin() + at);
    compactIfWasteful();
}

void TextColumn::resize(int rows)
{
    if (rows == size())
        return;
    dropDecoded();
    for (int row = rows; row < size(); ++row)
        leaveBehind(m_slots[row]);
    m_slots.resize(rows);
    compactIfWasteful();
}

// order[row] is the old index of the row that goes to `row`, so { 2, 0, 1 } brings the third row
// to the front. Only slots move, not characters. Each index must occur once: a repeated one would
// let two rows share units that the garbage count takes for one row's.
void TextColumn::reorder(const std::vector<int> &order, ReorderBuffer &buffer)
{
    Q_ASSERT(order.size() == m_slots.size());
    dropDecoded();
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

void TextColumn::appendColumn(const TextColumn &other)
{
    const int first = size();
    // Units of different kinds cannot be copied as a block, so each cell is converted; one with a
    // lone surrogate may turn this column to UTF-16 on the way.
    if (other.m_storage != m_storage) {
        resize(first + other.size());
        for (int row = 0; row < other.size(); ++row)
            setFrom(first + row, other, row);
        return;
    }
    dropDecoded();
    growFor(other.m_size);
    if (other.m_size > 0)
        std::memcpy(m_buffer.get() + m_size * unitSize(), other.m_buffer.get(), size_t(other.m_size * unitSize()));
    m_slots.reserve(m_slots.size() + other.m_slots.size());
    // Offsets shift by the units already here: with m_size 100, offset 5 becomes 105. So m_size
    // must not advance before the loop ends.
    for (const Slot &slot : other.m_slots)
        m_slots.push_back(slot.length == Absent ? slot : Slot { quint32(slot.offset + m_size), slot.length });
    m_size += other.m_size;
    m_garbage += other.m_garbage;
    clearReadAhead();
}

void TextColumn::growFor(qsizetype size)
{
    if (m_size > MaximumCharacters - size)
        throw Error(QStringLiteral("A language column cannot hold more than %1 characters")
                            .arg(MaximumCharacters));
    // Growing by half plus 64 keeps repeated appends cheap: a full capacity of 64 becomes 160, or
    // more if the text needs it.
    if (m_size + size > m_capacity)
        setCapacity(std::min(MaximumCharacters, std::max(m_size + size, m_capacity + m_capacity / 2 + 64)));
}

void TextColumn::appendUnits(Slot &slot, const void *units, qsizetype size)
{
    growFor(size);
    if (size > 0)
        std::memcpy(m_buffer.get() + m_size * unitSize(), units, size_t(size * unitSize()));
    slot.offset = quint32(m_size);
    slot.length = quint32(size);
    m_size += size;
    clearReadAhead();
}

void TextColumn::clearReadAhead()
{
    // The zeros follow directly after the last unit, so they have to be written anew whenever
    // m_size moves.
    if (m_buffer)
        std::memset(m_buffer.get() + m_size * unitSize(), 0, ReadAhead);
}

void TextColumn::append(Slot &slot, QStringView text)
{
    appendUnits(slot, text.utf16(), text.size());
}

bool TextColumn::ownsUnits(const void *units) const
{
    // std::less orders pointers into unrelated blocks too, where a plain < has no specified
    // result.
    const std::less<const char *> before;
    const char *at = static_cast<const char *>(units);
    const char *begin = m_buffer.get();
    return !before(at, begin) && before(at, begin + m_size * unitSize());
}

void TextColumn::leaveBehind(const Slot &slot)
{
    m_garbage += slotLength(slot);
}

void TextColumn::compactIfWasteful()
{
    // Rebuilds once garbage is at least half of the buffer: of 200000 units, 100000 left behind
    // are enough and 90000 are not. This spreads the cost of copying over many changes.
    if (m_garbage < MinimumGarbage || m_garbage * 2 < m_size)
        return;
    TextColumn compact;
    compact.m_storage = m_storage;
    compact.setCapacity(m_size - m_garbage);
    compact.m_slots.resize(m_slots.size());
    for (int row = 0; row < size(); ++row) {
        const Slot &slot = m_slots[row];
        if (slot.length != Absent)
            compact.appendUnits(compact.m_slots[row], m_buffer.get() + slot.offset * unitSize(), slot.length);
    }
    // The move below takes over compact's members, so the Decoded is handed to it first; a UTF-8
    // column would otherwise end up without its own.
    compact.m_decoded = std::move(m_decoded);
    *this = std::move(compact);
}

const TextColumn &TextColumn::decoded() const
{
    // Threads that read at the same time may meet here: one builds the copy while the others wait.
    // If building throws, the next call tries again.
    std::call_once(m_decoded->made, [this] {
        auto column = std::make_unique<TextColumn>(size());
        // A UTF-8 byte gives at most one UTF-16 unit ("é" is two bytes, one unit), so the live
        // byte count is room enough.
        column->reserve(m_size - m_garbage);
        Utf8Decoder decode;
        for (int row = 0; row < size(); ++row) {
            if (const std::optional<QByteArrayView> utf8 = utf8View(row))
                column->setText(row, decode(*utf8));
        }
        m_decoded->column = std::move(column);
    });
    return *m_decoded->column;
}

void TextColumn::dropDecoded()
{
    // A fresh flag only where a reader made the texts: changes come one at a time, reads of
    // several threads only between them.
    if (m_decoded && m_decoded->column)
        m_decoded = std::make_unique<Decoded>();
}

void TextColumn::turnToUtf16()
{
    // A copy, because the assignment destroys the Decoded that owns the original.
    TextColumn utf16 = decoded();
    *this = std::move(utf16);
}

void TextColumn::setCapacity(qsizetype capacity)
{
    Q_ASSERT(capacity >= m_size);
    if (capacity == m_capacity)
        return;
    if (capacity == 0) {
        m_buffer.reset();
        m_capacity = 0;
        return;
    }
    // ReadAhead bytes come on top of the capacity, so the zeros fit even behind a full buffer.
    void *grown = std::realloc(m_buffer.get(), size_t(capacity * unitSize() + ReadAhead));
    if (!grown)
        throw std::bad_alloc();
    // realloc() has already dealt with the old block, so it is let go without being freed again.
    // Had it failed, m_buffer would still own that block.
    m_buffer.release();
    m_buffer.reset(static_cast<char *>(grown));
    m_capacity = capacity;
}
