// The mouse cursor sheet: frames of 2 x 2 animation cells, each with its frame record (period, ping-pong flag,
// height in texels). The scene's own sheet and the interface schemes' cursor texture are the same picture, so
// the cursor looks alike whichever of them is current.
#include "datakit.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_file_writer.h"

namespace {

constexpr uint32_t kCursorFrames = 36;

// The pointer's outline, its tip first, in twentieths of the reach: the tip is where the pointer clicks (the
// drawn cell starts at the pointer position), so it stands in the cell's top-left corner with a tail below it.
constexpr float kCursorArrow[][2] = {{0, 0}, {0, 16}, {4, 12}, {6, 16}, {8, 15}, {6, 11}, {11, 11}};

bool CursorArrowHolds(float x, float y)
{
    constexpr size_t n = sizeof(kCursorArrow) / sizeof(kCursorArrow[0]);
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = kCursorArrow[i][0], yi = kCursorArrow[i][1], xj = kCursorArrow[j][0], yj = kCursorArrow[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Cursor frame n: an arrow in every cell, growing from cell to cell so the animation shows. Odd frames run
// ping-pong at period 4, even ones loop at period 8; frame 5 is 24 texels high.
TextureFileImage CursorFrame(uint32_t n)
{
    TextureFileImage image;
    image.width = image.height = 64;
    image.texels.assign(64 * 64, 0);
    image.flags |= kTexHasExtra0 | kTexHasExtra0 << 1 | kTexHasExtra0 << 2 | 0x10;
    image.extra[0] = n % 2 ? 4 : 8;
    image.extra[1] = n % 2;
    image.extra[2] = n == 5 ? 24 : 32;
    const uint32_t tint = 0xFF000000u | ((n * 53) % 128 + 127) << 16 | ((n * 97) % 128 + 127) << 8 | 0xFF;
    // The arrow keeps off each cell's first row and column: a filtered draw of the cell before it samples them.
    for (uint32_t cell = 0; cell < 4; ++cell) {
        const uint32_t ox = (cell % 2) * 32 + 1, oy = (cell / 2) * 32 + 1;
        const float unit = (20.0f + 3.0f * float(cell)) / 20.0f;
        auto holds = [unit](int x, int y) {
            return (x == 0 && y == 0) || CursorArrowHolds((float(x) + 0.5f) / unit, (float(y) + 0.5f) / unit);
        };
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 31; ++x)
                if (holds(x, y)) {
                    const bool rim = !holds(x - 1, y) || !holds(x + 1, y) || !holds(x, y - 1) || !holds(x, y + 1);
                    image.texels[(oy + uint32_t(y)) * 64 + ox + uint32_t(x)] = rim ? 0xFF000000u : tint;
                }
    }
    return image;
}

} // namespace

namespace datakit {

std::vector<uint8_t> CursorSheetBytes()
{
    std::vector<TextureFileImage> frames;
    for (uint32_t n = 0; n < kCursorFrames; ++n)
        frames.push_back(CursorFrame(n));
    const uint32_t counts[3] = {kCursorFrames, 1, 1};
    return WriteTextureFileBytes(frames, counts);
}

} // namespace datakit
