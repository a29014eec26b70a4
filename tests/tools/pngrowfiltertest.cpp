/*
 * Checks a PNG row filter against a slow second implementation of the five filters. A row is put
 * into the buffer that Row() gives, Filter() returns the chosen filter's number followed by the
 * filtered bytes, and the tests recompute both. The filter object keeps the row above between
 * calls, so rows must go through it in order, and PreviousRow() sets that row by hand.
 */
#include "pngrowfilter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Row = std::vector<std::uint8_t>;

// The filters byte by byte as the PNG standard defines them, bpp 3.
Row Reference(int nFilter, const Row& x, const Row& b) {
    Row out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int a = i >= 3 ? x[i - 3] : 0, c = i >= 3 ? b[i - 3] : 0, up = b[i];
        int nPredicted = 0;
        switch (nFilter) {
        case 1:
            nPredicted = a;
            break;
        case 2:
            nPredicted = up;
            break;
        case 3:
            nPredicted = (a + up) / 2;
            break;
        case 4: {
            const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up),
                      pc = std::abs(p - c);
            // Paeth takes the neighbour nearest to p and on a tie prefers a, then up. With a 10,
            // up 20 and c 12, p is 18, the distances are 8, 2 and 6, and up is the prediction.
            nPredicted = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
            break;
        }
        }
        // The cast wraps modulo 256: 5 with a prediction of 10 gives 251, which SignedSizes reads
        // as -5 and counts as 5.
        out[i] = std::uint8_t(x[i] - nPredicted);
    }
    return out;
}

long SignedSizes(const Row& row) {
    long n = 0;
    for (const std::uint8_t v : row)
        n += std::abs(int(std::int8_t(v)));
    return n;
}

// Rows of many widths, random, smooth and flat, one after another: each comes out under the
// first filter of the least signed sum, with exactly that filter's bytes.
TEST(PngRowFilter, EachRowTakesTheFirstFilterOfTheLeastSignedSum) {
    std::mt19937 rng(99);
    std::vector<int> chosen(5, 0);
    for (const std::size_t nBytes : {3u, 6u, 15u, 16u, 18u, 45u, 48u, 51u, 99u, 3u * 700u}) {
        SCOPED_TRACE(nBytes);
        CPngRowFilter filter(nBytes);
        Row previous(nBytes, 0);
        for (int nRow = 0; nRow < 60; ++nRow) {
            Row row(nBytes);
            for (std::size_t i = 0; i < nBytes; ++i) {
                switch (nRow % 4) {
                case 0:
                    row[i] = std::uint8_t(rng());
                    break;
                case 1:
                    row[i] = std::uint8_t(i * 7 + nRow);
                    break;
                case 2:
                    row[i] = previous[i];
                    break;
                default:
                    // Close to the mean of the left and upper bytes, so that filter 3 leaves no
                    // more than -1 to 3 in each byte.
                    row[i] =
                        std::uint8_t(previous[i] / 2 + rng() % 4 + (i >= 3 ? row[i - 3] / 2 : 0));
                }
            }
            std::copy(row.begin(), row.end(), filter.Row());
            const std::span<const std::uint8_t> out = filter.Filter();
            ASSERT_EQ(out.size(), nBytes + 1);
            // The strict comparison keeps the lowest number on a tie, as in the very first row,
            // where the row above is zero and filters 0 and 2 give the same bytes.
            int nBest = 0;
            for (int nFilter = 1; nFilter < 5; ++nFilter)
                if (SignedSizes(Reference(nFilter, row, previous)) <
                    SignedSizes(Reference(nBest, row, previous)))
                    nBest = nFilter;
            ASSERT_EQ(out[0], nBest) << "row " << nRow;
            ASSERT_EQ(Row(out.begin() + 1, out.end()), Reference(nBest, row, previous))
                << "row " << nRow;
            ++chosen[std::size_t(nBest)];
            previous = row;
        }
    }
    // The rows are such that every filter wins some.
    for (int nFilter = 0; nFilter < 5; ++nFilter)
        EXPECT_GT(chosen[std::size_t(nFilter)], 0) << "filter " << nFilter;
}

// The row above a band's first row comes from the picture, not from zero.
TEST(PngRowFilter, ARowAboveSetAtTheStartIsFilteredAgainst) {
    CPngRowFilter filter(9);
    const Row above = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::copy(above.begin(), above.end(), filter.PreviousRow());
    std::copy(above.begin(), above.end(), filter.Row());
    const std::span<const std::uint8_t> out = filter.Filter();
    // Filters 2 and 4 both leave zeros here and 2 comes first; with zeros above, filter 1 would
    // win with a sum of 240.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(Row(out.begin() + 1, out.end()), Row(9, 0));
}

} // namespace
