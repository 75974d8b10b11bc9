#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The texts of one language column, one cell per row, each absent or a text (possibly empty).
// All texts lie in one buffer: a big list holds a million of them, and a heap string of its own
// for each cost twice their characters in headers, allocations and cache misses.
//
// A changed or removed text leaves its characters behind until they make up half the buffer;
// the buffer is then rebuilt. Views of texts are valid until the column next changes.
//
// A column may keep its texts as UTF-8 instead (TextStorage::Utf8), for a table whose texts come
// from UTF-8 files and go out as UTF-8 again (an export): no text is decoded on the way in or
// encoded on the way out, and the buffer is about half the size. Such a column gives the same
// cells and views as the other: its texts are decoded once, when view() is first called (from
// any number of threads at once), and kept until the column next changes.
enum class TextStorage { Utf16, Utf8 };

class TextColumn
{
    struct Slot;

public:
    // Room reorder() works in; one serves any number of columns in turn.
    using ReorderBuffer = std::vector<Slot>;

    TextColumn() = default;
    // That many rows, all absent.
    explicit TextColumn(int rows, TextStorage storage = TextStorage::Utf16);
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
        if (m_storage == TextStorage::Utf8)
            return decoded().view(row);
        const Slot &slot = m_slots[row];
        if (slot.length == Absent)
            return std::nullopt;
        return QStringView(chars() + slot.offset, qsizetype(slot.length));
    }
    std::optional<QString> cell(int row) const;

    TextStorage storage() const { return m_storage; }
    // Bytes beyond the end of any text that may be read: the buffer keeps this many after its
    // room, so that a reader taking sixteen bytes at a time needs no copy of a text's last
    // bytes. What they hold (a neighbour's bytes, room not yet used) is no part of the text.
    static constexpr qsizetype ReadAhead = 16;
    // Of a column kept as UTF-8: the text's bytes, nullopt when absent; ReadAhead bytes after
    // them may be read. Valid until the column next changes.
    std::optional<QByteArrayView> utf8View(int row) const
    {
        Q_ASSERT(m_storage == TextStorage::Utf8);
        const Slot &slot = m_slots[row];
        if (slot.length == Absent)
            return std::nullopt;
        return QByteArrayView(bytes() + slot.offset, qsizetype(slot.length));
    }

    // A column's texts follow each other in its buffer row after row, but a reader of rows
    // goes through as many buffers as there are columns: more runs than the processor follows
    // by itself. Asks it for what rows some way after `row` hold (a request only: it reads
    // nothing and may point past the end). Of a column kept as UTF-8.
    void prefetchAfter(int row) const
    {
#if defined(__SSE2__)
        Q_ASSERT(m_storage == TextStorage::Utf8);
        const Slot &slot = m_slots[row];
        _mm_prefetch(reinterpret_cast<const char *>(quintptr(&slot) + PrefetchDistance), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(quintptr(bytes() + slot.offset) + PrefetchDistance),
                     _MM_HINT_T0);
#else
        Q_UNUSED(row);
#endif
    }

    void set(int row, const std::optional<QString> &text);
    // A column kept as UTF-8 turns to UTF-16 for a text that UTF-8 cannot hold (a lone
    // surrogate).
    void setText(int row, QStringView text);
    // The text whose UTF-8 these bytes are; they must be well-formed UTF-8 (no surrogates).
    void setUtf8Text(int row, QByteArrayView utf8);
    // Row `row` becomes what row fromRow of `from` is, without decoding or encoding a text
    // where both keep their texts alike.
    void setFrom(int row, const TextColumn &from, int fromRow);
    void setAbsent(int row);
    // Adds other's rows after these, with their texts: all of other's buffer in one copy
    // where both keep their texts alike, else one text at a time.
    void appendColumn(const TextColumn &other);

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

    // Characters (UTF-16 code units, or bytes of UTF-8) held, those left behind by changes
    // included (for tests).
    qsizetype bufferSize() const { return m_size; }

private:
    static constexpr quint32 Absent = 0xFFFFFFFF;
    // How far ahead prefetchAfter() asks, in bytes: some rows of short texts.
    static constexpr quintptr PrefetchDistance = 256;
    struct Slot
    {
        quint32 offset = 0;
        quint32 length = Absent;
    };

    // The buffer's units: char16_t for UTF-16, bytes for UTF-8.
    qsizetype unitSize() const { return m_storage == TextStorage::Utf8 ? 1 : 2; }
    const char16_t *chars() const { return reinterpret_cast<const char16_t *>(m_buffer.get()); }
    const char *bytes() const { return m_buffer.get(); }
    qsizetype slotLength(const Slot &slot) const { return slot.length == Absent ? 0 : slot.length; }
    // Room for size more units at the buffer's end.
    void growFor(qsizetype size);
    // Appends units (size of them, of this column's storage) to the buffer for the slot.
    void appendUnits(Slot &slot, const void *units, qsizetype size);
    void append(Slot &slot, QStringView text);
    // Zeroes the ReadAhead bytes after the last unit: what a reader may read beyond a text then
    // holds nothing left over from the heap.
    void clearReadAhead();
    // Whether the units lie in this column's own buffer, which moves when it grows.
    bool ownsUnits(const void *units) const;
    // A column kept as UTF-8, with every text decoded: built by the first view().
    const TextColumn &decoded() const;
    // The next change makes the decoded texts stale.
    void dropDecoded();
    void turnToUtf16();
    void leaveBehind(const Slot &slot);
    void compactIfWasteful();
    // The buffer is kept with malloc and realloc, so that it can shrink and often grow in
    // place: a copy to a buffer of the exact size would leave the old one's room to the heap.
    void setCapacity(qsizetype capacity);

    struct Free
    {
        void operator()(char *units) const { std::free(units); }
    };
    // The UTF-16 form of a column kept as UTF-8, made once by whichever reader comes first.
    struct Decoded
    {
        std::once_flag made;
        std::unique_ptr<TextColumn> column;
    };

    TextStorage m_storage = TextStorage::Utf16;
    std::vector<Slot> m_slots; // by row
    std::unique_ptr<char, Free> m_buffer; // units of m_storage
    qsizetype m_size = 0; // units in m_buffer
    qsizetype m_capacity = 0;
    qsizetype m_garbage = 0; // units no slot refers to
    // Of a column kept as UTF-8 (else null); made with the column, so that readers on several
    // threads find it there.
    mutable std::unique_ptr<Decoded> m_decoded;
};
