#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QStringView>

// A digest of a column's cells (section, key and text of each present cell) that does not
// depend on the rows' order, so that Save can tell a column Load filled from one edited since,
// sorted or not, without reading its file again.
class CellsDigest
{
public:
    // The hashes of a cell's names, the same for the cells of a row in every column: taken
    // once per row where many columns are digested.
    struct NameHashes
    {
        size_t section;
        size_t key;
    };
    static NameHashes nameHashes(QStringView section, QStringView key)
    {
        return NameHashes { qHash(section), qHash(key) };
    }

    void add(QStringView section, QStringView key, QStringView text)
    {
        add(nameHashes(section, key), text);
    }

    void add(NameHashes names, QStringView text)
    {
        // Each part is hashed once; the two seeds differ only in how the parts are combined.
        // Every text of every column is hashed: Qt takes its fastest hash (AES instructions,
        // where the processor has them) only for a seed other than 0.
        const size_t parts[] = { names.section, names.key, qHash(text, TextSeed) };
        m_first += mixed(combined(0x9E3779B97F4A7C15ULL, parts));
        m_second += mixed(combined(0xC2B2AE3D27D4EB4FULL, parts));
        ++m_count;
    }

    // The cells of both, as if each of other's had been added here: the rows of a column can be
    // digested in pieces.
    void add(const CellsDigest &other)
    {
        m_first += other.m_first;
        m_second += other.m_second;
        m_count += other.m_count;
    }

    QByteArray value() const
    {
        const quint64 parts[] = { m_count, m_first, m_second };
        return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
    }

private:
    static constexpr size_t TextSeed = size_t(0x27D4EB2F165667C5ULL);

    // As qHashMulti combines its parts' hashes.
    static quint64 combined(quint64 seed, const size_t (&parts)[3])
    {
        for (const size_t part : parts)
            seed ^= part + 0x9E3779B9 + (seed << 6) + (seed >> 2);
        return seed;
    }

    // Spreads the bits, so that sums of similar hashes do not cancel out.
    static quint64 mixed(quint64 hash)
    {
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        return hash;
    }

    quint64 m_first = 0;
    quint64 m_second = 0;
    quint64 m_count = 0;
};
