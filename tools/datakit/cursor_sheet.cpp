// The mouse cursor sheet: frames of 2 x 2 animation cells, each with its frame record (period, ping-pong flag,
// height in texels). The scene's own sheet and the interface schemes' cursor texture are the same picture, so
// the cursor looks alike whichever of them is current.
#include "datakit.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_file_writer.h"

namespace {

constexpr uint32_t kCursorFrames = 36;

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
        const uint32_t ox = (cell % 2) * 32 + 1, oy = (cell / 2) * 32 + 1, reach = 20 + 3 * cell;
        for (uint32_t y = 0; y < 31; ++y)
            for (uint32_t x = 0; x < 31; ++x)
                if (x <= y && x + y < reach)
                    image.texels[(oy + y) * 64 + ox + x] = (x == y || x + y + 1 == reach) ? 0xFF000000u : tint;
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
