/*
 * Turns an 8-bit bitmap into terrain heights. The console command parses its argument, reads the
 * file, lets ReadHeightBitmap check the header and row extent, and only then hands the view to
 * ImportHeightBitmap, so a refused file leaves the world untouched. The view borrows the file
 * buffer, which therefore has to outlive the import. Heights are written through SetCell, which
 * keeps the floor grid and the minimap in step.
 */
#include "editor/height_bitmap.h"

#include "platform/file.h"
#include "platform/log.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr int32_t kBaseHeight = 2048;

void SetCell(CWorld& world, int32_t x, int32_t y, int32_t height)
{
    // Taken before the height is overwritten and from the value as stored in 16 bits, so the floor
    // moves by exactly what the height grid does.
    const int32_t change = int32_t(uint16_t(height)) - HeightGrid.Get(x, y);
    HeightGrid.At(x, y) = uint16_t(height);
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(2, x, y, 0);
}

CWorld* CurrentWorld()
{
    SessionTables& session = GetSessionTables();
    // Still null when the first slot is empty as well, which is why the caller tests the result.
    return session.currentWorld ? session.currentWorld : session.worlds[0];
}

} // namespace

bool ReadHeightBitmap(const uint8_t* data, size_t size, HeightBitmap& out)
{
    // The last header field read is the four bytes at 30, so 34 bytes are the least that can be
    // parsed.
    if (!data || size < 34 || Read16(data) != 0x4D42)
        return false;
    const uint32_t offset = Read32(data + 10);
    const int32_t width = int32_t(Read32(data + 18));
    const int32_t height = int32_t(Read32(data + 22));
    if (Read16(data + 28) != 8 || Read32(data + 30) != 0)
        return false;
    // Rows stored top-down (a negative height) are not height maps of this form.
    if (width <= 0 || height <= 0 || width > 0x7FFFFFF8)
        return false;
    // Rounded up in 64 bits: a width of 5 takes 8 bytes per row. The width limit above keeps the
    // padded value within int32_t.
    const uint64_t rowBytes = (uint64_t(width) + 3) & ~uint64_t(3);
    // The offset is compared first, so size - offset cannot wrap below zero.
    if (uint64_t(offset) > size || rowBytes * uint64_t(height) > size - offset)
        return false;
    out.pixels = data + offset;
    out.width = width;
    out.height = height;
    out.rowBytes = int32_t(rowBytes);
    return true;
}

void ImportHeightBitmap(CWorld& world, const HeightBitmap& bitmap, int32_t scale)
{
    const int32_t left = world.left, top = world.top, right = world.right, bottom = world.bottom;
    // The flat start matters for the leftmost column, which the later loops skip and which
    // therefore stays at 2048.
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            HeightGrid.At(x, y) = kBaseHeight;
            FloorGrid.At(0, x, y) = kBaseHeight;
            if (GetWorldMapWorld() == &world)
                WorldMapUpdateArea(2, x, y, 0);
        }
    const int32_t xEnd = int32_t(std::min<int64_t>(int64_t(left) + bitmap.width, right));
    const int32_t yEnd = int32_t(std::min<int64_t>(int64_t(top) + bitmap.height, bottom));
    // Starts above any byte value and looks only at the samples that are placed below, so a darker
    // pixel cropped by the world's edge does not lift the relief.
    int32_t low = 1000;
    for (int32_t r = 0; r < yEnd - top; ++r) {
        const uint8_t* row = bitmap.pixels + size_t(r) * size_t(bitmap.rowBytes);
        for (int32_t k = 0; k < xEnd - left - 1; ++k)
            low = std::min<int32_t>(low, row[k]);
    }
    // The first stored row lands on the lowest line the image covers, and y falls as r rises. With
    // a darkest sample of 10 and scale 16, a sample of 12 gives 2048 + 2 * 16 = 2080.
    for (int32_t y = yEnd - 1, r = 0; y >= top; --y, ++r) {
        const uint8_t* row = bitmap.pixels + size_t(r) * size_t(bitmap.rowBytes);
        for (int32_t x = left + 1; x < xEnd; ++x)
            SetCell(world, x, y, kBaseHeight + (row[x - left - 1] - low) * scale);
        // Going left to right carries the last image column to the world's edge.
        for (int32_t x = std::max(xEnd, left + 1); x < right; ++x)
            SetCell(world, x, y, HeightGrid.Get(x - 1, y));
    }
    // Top to bottom for the same reason: each row copies the one just finished.
    for (int32_t y = std::max(yEnd, top + 1); y < bottom; ++y)
        for (int32_t x = left + 1; x < right; ++x)
            SetCell(world, x, y, HeightGrid.Get(x, y - 1));
}

int32_t EditorLoadBmp(const char* argument)
{
    if (!argument)
        return 0;
    char name[256] = {};
    int32_t scale = 16;
    // The name is bounded before it is read into: anything longer than the buffer is refused below.
    const int fields = std::sscanf(argument, "%255s %d", name, &scale);
    // Also catches the negative result sscanf gives for an empty argument.
    if (fields < 1)
        return 0;
    if (fields < 2)
        scale = 16;
    std::string file = name;
    // The extension is added before the length check, so "hill" counts as the 8 characters of
    // "hill.bmp".
    if (file.find(".bmp") == std::string::npos)
        file += ".bmp";
    if (file.size() > kBitmapNameChars || std::strlen(name) >= 255) {
        plat::Log("Editor.LoadBmp: the name \"%s\" is longer than %zu characters\n", name, kBitmapNameChars);
        return 0;
    }
    std::string path;
    std::vector<uint8_t> data;
    if (!plat::MapPath(file, path) || !plat::ReadWholeFile(path, data))
        return 0;
    HeightBitmap bitmap;
    if (!ReadHeightBitmap(data.data(), data.size(), bitmap))
        return 0;
    CWorld* world = CurrentWorld();
    if (!world)
        return 0;
    ImportHeightBitmap(*world, bitmap, scale);
    ForEachWorld(world, 0);
    return 1;
}
