/*
 * Filters picture rows for PNG with SSE2, sixteen bytes at a time. A caller fills Row() and calls
 * Filter(), which runs each block through all five filters without storing the results and adds up
 * a score per filter. A second pass with the cheapest filter then writes the output. Finally the
 * two row buffers trade places, so the caller must fetch Row() again and fill it completely before
 * the next call.
 */
#include "pngrowfilter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <emmintrin.h>

namespace {

// The order matches the filter type numbers of the PNG format, 0 to 4, because Filter writes the
// winner's value as the row's first byte.
enum Filter : int { NONE, SUB, UP, AVERAGE, PAETH, FILTERS };

// The sixteen bytes at pRow, of the row x, the pixel left of them a, the row above b and its
// left c, as the PNG filters name them.
struct Neighbours {
    __m128i x, a, b, c;
};

Neighbours At(const std::uint8_t* pCurrent, const std::uint8_t* pPrevious) {
    const auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    // Going back 3 bytes reaches the same channel of the pixel to the left. At the row's start
    // this reads the zero margin, and the loads need no alignment.
    return {load(pCurrent), load(pCurrent - 3), load(pPrevious), load(pPrevious - 3)};
}

// Each mask lane must be all ones or all zeros, as the compare instructions leave it.
__m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

__m128i Abs16(__m128i n) {
    return _mm_max_epi16(n, _mm_sub_epi16(_mm_setzero_si128(), n));
}

// Paeth's predictor on eight pixels' bytes widened to 16 bits.
__m128i PaethPredictor16(__m128i a, __m128i b, __m128i c) {
    // Differences reach 255 either way and their sum 510, hence the 16-bit lanes. For a=10, b=20,
    // c=12 the distances pa, pb, pc are 8, 2 and 6, so b is picked.
    const __m128i nUp = _mm_sub_epi16(b, c), nLeft = _mm_sub_epi16(a, c);
    const __m128i pa = Abs16(nUp), pb = Abs16(nLeft), pc = Abs16(_mm_add_epi16(nUp, nLeft));
    // The strict comparisons settle ties in the order a, b, c, which a PNG decoder relies on to
    // rebuild the row.
    const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    return Select(notLeft, Select(_mm_cmpgt_epi16(pb, pc), c, b), a);
}

template <int nFilter> __m128i Filtered(const Neighbours& n) {
    if constexpr (nFilter == SUB) {
        return _mm_sub_epi8(n.x, n.a);
    } else if constexpr (nFilter == UP) {
        return _mm_sub_epi8(n.x, n.b);
    } else if constexpr (nFilter == AVERAGE) {
        // The rounding-up average less the bit it rounded up by.
        const __m128i average = _mm_sub_epi8(
            _mm_avg_epu8(n.a, n.b), _mm_and_si128(_mm_xor_si128(n.a, n.b), _mm_set1_epi8(1)));
        return _mm_sub_epi8(n.x, average);
    } else if constexpr (nFilter == PAETH) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low =
            PaethPredictor16(_mm_unpacklo_epi8(n.a, zero), _mm_unpacklo_epi8(n.b, zero),
                             _mm_unpacklo_epi8(n.c, zero));
        const __m128i high =
            PaethPredictor16(_mm_unpackhi_epi8(n.a, zero), _mm_unpackhi_epi8(n.b, zero),
                             _mm_unpackhi_epi8(n.c, zero));
        // Each predictor is one of the input bytes, so the saturating pack changes no value.
        return _mm_sub_epi8(n.x, _mm_packus_epi16(low, high));
    } else {
        return n.x;
    }
}

// The row under one filter into pOut.
template <int nFilter>
void StoreFiltered(const std::uint8_t* pCurrent, const std::uint8_t* pPrevious, std::size_t n,
                   std::uint8_t* pOut) {
    // The last store may run up to 15 bytes past the row, into the margin at the end of
    // m_filtered.
    for (std::size_t i = 0; i < n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i),
                         Filtered<nFilter>(At(pCurrent + i, pPrevious + i)));
}

// The sum of the bytes' sizes taken as signed, in the two halves.
__m128i SignedSizes(__m128i bytes) {
    const __m128i zero = _mm_setzero_si128();
    // The smaller of a byte and its negation is its signed size: 0xFF counts as 1, 0x80 as 128.
    return _mm_sad_epu8(_mm_min_epu8(bytes, _mm_sub_epi8(zero, bytes)), zero);
}

} // namespace

CPngRowFilter::CPngRowFilter(std::size_t nRowBytes)
    : m_nRowBytes(nRowBytes), m_current(nRowBytes + 2 * nMargin),
      m_previous(nRowBytes + 2 * nMargin), m_filtered(nRowBytes + 1 + nMargin) {}

std::span<const std::uint8_t> CPngRowFilter::Filter() {
    const std::size_t n = m_nRowBytes;
    const std::uint8_t* pCurrent = Row();
    const std::uint8_t* pPrevious = PreviousRow();
    // The last sixteen bytes may lie partly past the row: only its own count.
    static const std::array<std::uint8_t, 32> ownBytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF};
    __m128i sums[FILTERS] = {};
    for (std::size_t i = 0; i < n; i += 16) {
        const Neighbours neighbours = At(pCurrent + i, pPrevious + i);
        // With 5 bytes left the load starts at offset 11, giving five 0xFF bytes and then zeros;
        // with 16 or more it starts at 0 and keeps the whole block.
        const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
            ownBytes.data() + 16 - std::min<std::size_t>(n - i, 16)));
        const auto add = [&](int nFilter, __m128i filtered) {
            sums[nFilter] = _mm_add_epi64(sums[nFilter], SignedSizes(_mm_and_si128(filtered, own)));
        };
        add(NONE, Filtered<NONE>(neighbours));
        add(SUB, Filtered<SUB>(neighbours));
        add(UP, Filtered<UP>(neighbours));
        add(AVERAGE, Filtered<AVERAGE>(neighbours));
        add(PAETH, Filtered<PAETH>(neighbours));
    }
    int nBest = NONE;
    long long nBestSum = 0;
    for (int nFilter = NONE; nFilter < FILTERS; ++nFilter) {
        const __m128i sum = sums[nFilter];
        const long long nSum =
            _mm_cvtsi128_si64(sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum));
        // NONE sets the starting score, and a later filter must be strictly smaller to replace it.
        if (nFilter == NONE || nSum < nBestSum) {
            nBest = nFilter;
            nBestSum = nSum;
        }
    }
    m_filtered[0] = std::uint8_t(nBest);
    std::uint8_t* pOut = m_filtered.data() + 1;
    // The filter is a template argument, so the run-time choice is made once per row and not once
    // per block.
    switch (nBest) {
    case NONE:
        StoreFiltered<NONE>(pCurrent, pPrevious, n, pOut);
        break;
    case SUB:
        StoreFiltered<SUB>(pCurrent, pPrevious, n, pOut);
        break;
    case UP:
        StoreFiltered<UP>(pCurrent, pPrevious, n, pOut);
        break;
    case AVERAGE:
        StoreFiltered<AVERAGE>(pCurrent, pPrevious, n, pOut);
        break;
    default:
        StoreFiltered<PAETH>(pCurrent, pPrevious, n, pOut);
        break;
    }
    // Row() now points at the older row's buffer, whose stale bytes the caller overwrites.
    m_current.swap(m_previous);
    return {m_filtered.data(), n + 1};
}
