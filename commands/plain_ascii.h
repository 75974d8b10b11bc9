#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether a writer of UTF-8 takes the code unit as one byte of the same value: ASCII from
// Lowest up, none of the Special characters (which it escapes or quotes).
template <char16_t Lowest, char16_t... Special>
constexpr bool isPlainAscii(char16_t unit)
{
    return unit >= Lowest && unit < 0x80 && ((unit != Special) && ...);
}

#if defined(__SSE2__)
// 0xFFFF in each 16-bit lane whose unit is plain ASCII (isPlainAscii()), else 0.
template <char16_t Lowest, char16_t... Special>
__m128i plainAsciiLanes(__m128i chunk)
{
    // Signed comparisons: units from 0x8000 up are negative, below Lowest either way.
    __m128i plain = _mm_and_si128(_mm_cmpgt_epi16(chunk, _mm_set1_epi16(short(Lowest) - 1)),
                                  _mm_cmplt_epi16(chunk, _mm_set1_epi16(0x80)));
    ((plain = _mm_andnot_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(short(Special))), plain)), ...);
    return plain;
}
#endif

// Writes the code units at the start of units (size of them) that are plain ASCII
// (isPlainAscii()) to out, one byte each, and returns how many. Most text of a language file is
// ASCII, so they go sixteen or eight at a time where the processor has SSE2; out needs room for
// one byte per unit of units (bytes after the returned count may be overwritten within that
// room).
template <char16_t Lowest, char16_t... Special>
qsizetype writePlainAscii(char *out, const char16_t *units, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
        // One byte per unit: 0xFF where it is plain.
        const __m128i plain = _mm_packs_epi16(plainAsciiLanes<Lowest, Special...>(low),
                                              plainAsciiLanes<Lowest, Special...>(high));
        const quint32 mask = quint32(_mm_movemask_epi8(plain));
        if (mask != 0xFFFF)
            return i + qCountTrailingZeroBits(~mask);
    }
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(chunk, chunk));
        const quint32 mask = quint32(_mm_movemask_epi8(plainAsciiLanes<Lowest, Special...>(chunk)));
        if (mask != 0xFFFF)
            return i + qCountTrailingZeroBits(~mask) / 2;
    }
#endif
    for (; i < size && isPlainAscii<Lowest, Special...>(units[i]); ++i)
        out[i] = char(units[i]);
    return i;
}

#if defined(__SSE2__)
// A bit for each byte of block that is ASCII but not plain (isPlainAscii()).
template <char16_t Lowest, char16_t... Special>
int unplainBytes(__m128i block)
{
    __m128i unplain = _mm_setzero_si128();
    if constexpr (Lowest > 0) {
        // Signed comparisons: bytes beyond ASCII are negative.
        unplain = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-1)),
                                _mm_cmplt_epi8(block, _mm_set1_epi8(char(Lowest))));
    }
    ((unplain = _mm_or_si128(unplain, _mm_cmpeq_epi8(block, _mm_set1_epi8(char(Special))))), ...);
    return _mm_movemask_epi8(unplain);
}
#endif

// Copies UTF-8 text to out and returns the end: plain ASCII (isPlainAscii()) and bytes beyond
// ASCII as they are, each other byte through write(out, byte), which returns where to go on,
// or nullptr to stop (nullptr is then returned). Sixteen bytes at a time where the processor
// has SSE2: out needs room for sixteen bytes beyond what is written, and text must be followed
// by fifteen bytes that may be read (a TextColumn's texts are: TextColumn::ReadAhead), so that
// its last bytes are read as one block too; what they hold is not used.
template <char16_t Lowest, char16_t... Special, typename Write>
char *copyPlainUtf8(char *out, QByteArrayView text, const Write &write)
{
    const char *in = text.data();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    while (i < size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
        const int unplain = unplainBytes<Lowest, Special...>(block);
        const qsizetype plain = std::min<qsizetype>(unplain ? qCountTrailingZeroBits(quint32(unplain)) : 16, size - i);
        i += plain;
        out += plain;
        if (i < size && plain < 16) {
            out = write(out, uchar(in[i++]));
            if (!out)
                return nullptr;
        }
    }
#else
    for (; i < size; ++i) {
        const uchar byte = uchar(in[i]);
        if (byte >= 0x80 || isPlainAscii<Lowest, Special...>(byte))
            *out++ = char(byte);
        else if (!(out = write(out, byte)))
            return nullptr;
    }
#endif
    return out;
}
