#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The rows of a PNG picture filtered one after another: each row with the filter whose bytes,
// taken as signed, sum to the least in size (the usual heuristic; the first such of None,
// Sub, Up, Average and Paeth), its filter byte in front. The sums are taken sixteen bytes
// at a time and only the winning row is written out.
class CPngRowFilter {
public:
    // Rows of nRowBytes bytes of three-byte pixels; the row above the first is all zero.
    explicit CPngRowFilter(std::size_t nRowBytes);

    // Where the next row's bytes go.
    std::uint8_t* Row() { return m_current.data() + nMargin; }
    // Where the bytes of the row above the next go, when it is not the first row.
    std::uint8_t* PreviousRow() { return m_previous.data() + nMargin; }
    // The row filtered against the one before it: its filter byte and nRowBytes bytes. The
    // row becomes the one before the next; the bytes stay valid until the next call.
    std::span<const std::uint8_t> Filter();

private:
    // Zero bytes before and after each row, so that the pixel left of the first one reads
    // as zero and every row is read sixteen bytes at a time.
    static constexpr std::size_t nMargin = 16;

    std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_current, m_previous, m_filtered;
};
