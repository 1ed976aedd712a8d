// The map editor's sample height maps for its bitmap import: 8-bit bottom-up bitmaps whose pixel bytes are the
// height samples, a field of rolling hills and a ridge crossing a plain.
#include "datakit.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A grey-scale palette follows the 54 header bytes; readers of height maps skip it.
template <typename Sample> std::vector<uint8_t> EditorHeightMapBitmap(int size, Sample sample)
{
    const size_t rowBytes = (size_t(size) + 3) & ~size_t(3);
    const size_t offset = 54 + 256 * 4;
    std::vector<uint8_t> b(offset + rowBytes * size_t(size), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, uint32_t(offset));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(size));
    Put32(b, 22, uint32_t(size));
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 46, 256);
    for (uint32_t i = 0; i < 256; ++i)
        Put32(b, 54 + 4 * i, i * 0x010101u);
    for (int r = 0; r < size; ++r)
        for (int x = 0; x < size; ++x)
            b[offset + size_t(r) * rowBytes + size_t(x)] = uint8_t(sample(x, size - 1 - r));
    return b;
}

bool WriteEditorHeightMaps(const datakit::Context& ctx, std::string& error)
{
    const auto hills = EditorHeightMapBitmap(96, [](int x, int y) {
        return int(100 + 60 * std::sin(x * 0.19) * std::cos(y * 0.15) + 30 * std::sin((x + y) * 0.07));
    });
    const auto ridge = EditorHeightMapBitmap(96, [](int x, int y) {
        const double d = std::abs(x - y * 0.8 - 10) / 12.0;
        return int(40 + 180 * std::exp(-d * d));
    });
    return datakit::WriteDataFile(ctx, "hills.bmp", hills, error) &&
           datakit::WriteDataFile(ctx, "ridge.bmp", ridge, error);
}

} // namespace

DATAKIT_STEP("heightmaps", 27, WriteEditorHeightMaps);
