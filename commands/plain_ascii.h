#pragma once

#include <QtGlobal>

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
