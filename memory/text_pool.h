#pragma once

#include <QStringView>

#include <vector>

// Texts kept one after another in one buffer, each named by its number in the order added.
// With interning, a text added again gives the number it already has. A big memory holds a
// million texts; a heap string each would cost more than the texts themselves.
class TextPool
{
public:
    explicit TextPool(bool interned) : m_interned(interned) { }

    int size() const { return int(m_offsets.size()) - 1; }
    QStringView text(int id) const
    {
        const quint32 from = m_offsets[size_t(id)];
        return QStringView(m_chars.data() + from, qsizetype(m_offsets[size_t(id) + 1] - from));
    }
    int add(QStringView text);
    // -1 when an interned pool lacks the text.
    int find(QStringView text) const;

    // Bytes held, for the memory figures.
    size_t bytes() const;
    void squeeze();

private:
    size_t slotOf(QStringView text) const;
    void growSlots();

    bool m_interned;
    std::vector<char16_t> m_chars;
    std::vector<quint32> m_offsets { 0 };
    // Open addressing over the ids (plus one; 0 is a free slot), for interning.
    std::vector<quint32> m_slots;
};
