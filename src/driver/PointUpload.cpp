/*
 * Packs a run of path points into the raw upload block of 16-bit per-axis steps and computes its
 * XOR check word. Both functions take the block as a plain byte vector, so the check is computed
 * over exactly the bytes that BuildPointBlock produced.
 */
#include "PointUpload.h"

#include <cstddef>

ByteVector BuildPointBlock(const std::vector<AxisPoint>& points, int32_t first, int32_t end)
{
    ByteVector block;
    // Caller must keep 0 <= first <= end <= points.size(); indices are not checked.
    block.reserve(static_cast<size_t>(end - first) * 4);
    for (int32_t i = first; i < end; ++i) {
        const AxisPoint& p = points[static_cast<size_t>(i)];
        const AxisPoint& before = points[static_cast<size_t>(i > 0 ? i - 1 : i)];
        // Two's-complement differences: a step outside 16 bits keeps only its low bits.
        const uint32_t step0 = static_cast<uint32_t>(p.axis0) - static_cast<uint32_t>(before.axis0);
        // Example: axis 0 going from 100 to 98 gives 0xFFFFFFFE, written as FE FF.
        const uint32_t step1 = static_cast<uint32_t>(p.axis1) - static_cast<uint32_t>(before.axis1);
        for (uint32_t step : {step0, step1}) {
            block.push_back(static_cast<char>(step & 0xFF));
            block.push_back(static_cast<char>((step >> 8) & 0xFF));
        }
    }
    return block;
}

uint32_t PointBlockCheck(const ByteVector& block)
{
    uint32_t check = 0;
    // Only whole 4-byte words count; trailing bytes of a partial word are ignored.
    for (size_t i = 0; i + 4 <= block.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(block[i + k])) << (8 * k);
        check ^= word;
    }
    return check;
}
