/*
 * Stores texts back to back in m_chars, with m_offsets marking where each ends, and finds interned
 * ones through a hash table of ids. add() keeps that table at most half full, which the probing in
 * slotOf() relies on to end.
 */
#include "text_pool.h"

#include <verbatrix_error.h>

#include <QHashFunctions>

namespace {

size_t hashOf(QStringView text)
{
    return qHash(text, 0);
}

} // namespace

// Gives the slot holding the text, or the free one where it belongs. The table must not be empty,
// and its size must be a power of two for the mask to work.
size_t TextPool::slotOf(QStringView text) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = hashOf(text) & mask;
    while (m_slots[slot] != 0 && this->text(int(m_slots[slot] - 1)) != text)
        slot = (slot + 1) & mask;
    return slot;
}

void TextPool::growSlots()
{
    std::vector<quint32> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const size_t mask = m_slots.size() - 1;
    for (const quint32 id : old) {
        if (id == 0)
            continue;
        size_t slot = hashOf(text(int(id - 1))) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = id;
    }
}

int TextPool::find(QStringView text) const
{
    if (m_slots.empty())
        return -1;
    const quint32 id = m_slots[slotOf(text)];
    return int(id) - 1;
}

int TextPool::add(QStringView text)
{
    if (m_interned) {
        // Growing comes first because it moves the slots: the 513th text turns 1024 slots into
        // 2048.
        if (2 * (size_t(size()) + 1) > m_slots.size())
            growSlots();
        const size_t slot = slotOf(text);
        if (m_slots[slot] != 0)
            return int(m_slots[slot] - 1);
        m_slots[slot] = quint32(size() + 1);
    }
    if (m_chars.size() + size_t(text.size()) > 0xFFFFFFFFu)
        throw Error(QStringLiteral("The translation memory holds more text than it can keep"));
    // This may move the buffer, so views from text() do not outlast an add().
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    m_offsets.push_back(quint32(m_chars.size()));
    return size() - 1;
}

size_t TextPool::bytes() const
{
    return m_chars.capacity() * sizeof(char16_t) + m_offsets.capacity() * sizeof(quint32)
        + m_slots.capacity() * sizeof(quint32);
}

void TextPool::squeeze()
{
    m_chars.shrink_to_fit();
    m_offsets.shrink_to_fit();
}
