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

// Writes the code units at the start of units (size of them) that are plain ASCII
// (isPlainAscii()) to out, one byte each, and returns how many. Most text of a language file is
// ASCII, so they go eight at a time where the processor has SSE2; out needs room for one byte
// per unit of units (bytes after the returned count may be overwritten within that room).
template <char16_t Lowest, char16_t... Special>
qsizetype writePlainAscii(char *out, const char16_t *units, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        // Signed comparisons: units from 0x8000 up are negative, below Lowest either way.
        __m128i plain = _mm_and_si128(_mm_cmpgt_epi16(chunk, _mm_set1_epi16(short(Lowest) - 1)),
                                      _mm_cmplt_epi16(chunk, _mm_set1_epi16(0x80)));
        ((plain = _mm_andnot_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(short(Special))), plain)), ...);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(chunk, chunk));
        const quint32 mask = quint32(_mm_movemask_epi8(plain));
        if (mask != 0xFFFF)
            return i + qCountTrailingZeroBits(~mask) / 2;
    }
#endif
    for (; i < size && isPlainAscii<Lowest, Special...>(units[i]); ++i)
        out[i] = char(units[i]);
    return i;
}
