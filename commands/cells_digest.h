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
    void add(QStringView section, QStringView key, QStringView text)
    {
        m_first += mixed(qHashMulti(size_t(0x9E3779B97F4A7C15), section, key, text));
        m_second += mixed(qHashMulti(size_t(0xC2B2AE3D27D4EB4F), section, key, text));
        ++m_count;
    }

    QByteArray value() const
    {
        const quint64 parts[] = { m_count, m_first, m_second };
        return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts);
    }

private:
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
