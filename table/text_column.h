#pragma once

#include <QString>
#include <QStringView>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// The texts of one language column, one cell per row, each absent or a text (possibly empty).
// All texts lie in one buffer: a big list holds a million of them, and a heap string of its own
// for each cost twice their characters in headers, allocations and cache misses.
//
// A changed or removed text leaves its characters behind until they make up half the buffer;
// the buffer is then rebuilt. Views of texts are valid until the column next changes.
class TextColumn
{
    struct Slot;

public:
    // Room reorder() works in; one serves any number of columns in turn.
    using ReorderBuffer = std::vector<Slot>;

    TextColumn() = default;
    // That many rows, all absent.
    explicit TextColumn(int rows);
    TextColumn(const TextColumn &other);
    TextColumn &operator=(const TextColumn &other);
    // The moved-from column is empty.
    TextColumn(TextColumn &&other) noexcept;
    TextColumn &operator=(TextColumn &&other) noexcept;

    int size() const { return int(m_slots.size()); }
    bool has(int row) const { return m_slots[row].length != Absent; }
    // nullopt when absent.
    std::optional<QStringView> view(int row) const
    {
        const Slot &slot = m_slots[row];
        if (slot.length == Absent)
            return std::nullopt;
        return QStringView(m_chars.get() + slot.offset, qsizetype(slot.length));
    }
    std::optional<QString> cell(int row) const;

    void set(int row, const std::optional<QString> &text);
    void setText(int row, QStringView text);
    void setAbsent(int row);

    // Rows come and go with absent cells; resize() adds or drops them at the end.
    void insert(int at);
    void remove(int at);
    void resize(int rows);
    // Row i becomes what row order[i] was; order holds every row once.
    void reorder(const std::vector<int> &order, ReorderBuffer &buffer);
    // Room for this many characters in all, so that filling the column needs no reallocation.
    void reserve(qsizetype characters);
    // Gives back the room the buffer keeps for growing; the buffer shrinks where it lies.
    void squeeze();

    // Characters held, those left behind by changes included (for tests).
    qsizetype bufferSize() const { return m_size; }

private:
    static constexpr quint32 Absent = 0xFFFFFFFF;
    struct Slot
    {
        quint32 offset = 0;
        quint32 length = Absent;
    };

    qsizetype slotLength(const Slot &slot) const { return slot.length == Absent ? 0 : slot.length; }
    void append(Slot &slot, QStringView text);
    void leaveBehind(const Slot &slot);
    void compactIfWasteful();
    // The buffer is kept with malloc and realloc, so that it can shrink and often grow in
    // place: a copy to a buffer of the exact size would leave the old one's room to the heap.
    void setCapacity(qsizetype capacity);

    struct Free
    {
        void operator()(char16_t *chars) const { std::free(chars); }
    };

    std::vector<Slot> m_slots; // by row
    std::unique_ptr<char16_t, Free> m_chars;
    qsizetype m_size = 0; // characters in m_chars
    qsizetype m_capacity = 0;
    qsizetype m_garbage = 0; // characters no slot refers to
};
