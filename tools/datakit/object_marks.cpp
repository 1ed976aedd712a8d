// The marks the scene draws over and beside the objects, and a level full of them: the three sides' banner
// pictures (32 x 32, one a side), the cursor sheet (frames of 2 x 2 animation cells, each with its frame record:
// period, ping-pong flag, height in texels), the selection sheet with the status bars' regions and the leader
// mark; and the mission "Parade" on the Valleys level, 200 units of three sides in blocks facing each other.
#include "datakit.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_file_writer.h"
#include "world/level_info.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TextureFileImage Picture(uint32_t size)
{
    TextureFileImage image;
    image.width = image.height = size;
    image.texels.assign(size_t(size) * size, 0);
    return image;
}

// A side's banner: its colours in a pattern of its own on a soft edge.
TextureFileImage ObjectMarkBanner(int side)
{
    static const uint32_t kColours[3][2] = {{0x2040C0, 0xE0E0F0}, {0xB02020, 0x303030}, {0x20A040, 0xF0D040}};
    TextureFileImage image = Picture(32);
    image.flags |= 0x10;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            bool second = side == 0   ? (x / 4) % 2 == 0
                          : side == 1 ? ((x + y) / 4) % 2 == 0
                                      : (x - 16) * (x - 16) + (y - 16) * (y - 16) < 100;
            image.texels[y * 32 + x] = 0xFF000000u | kColours[side][second ? 1 : 0];
        }
    return image;
}

void ObjectMarkFill(TextureFileImage& image, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t colour)
{
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            image.texels[y * image.width + x] = colour;
}

// The regions the bars read (64 x 64, v downward): experience pips in rows 0-15 and ammunition pips in rows
// 16-31, eight a row; hit points in rows 33-38, shield in rows 41-46; temperature (left) and electronics (right) in
// rows 48-55; the empty part at the right of rows 57-63.
TextureFileImage SelectionSheet()
{
    TextureFileImage image = Picture(64);
    image.flags |= 0x10;
    for (uint32_t pip = 0; pip < 8; ++pip) {
        ObjectMarkFill(image, pip * 8 + 1, pip * 8 + 7, 2, 14, 0xFFF0D040u);
        ObjectMarkFill(image, pip * 8 + 2, pip * 8 + 6, 18, 30, 0xFFE08020u);
    }
    ObjectMarkFill(image, 0, 64, 33, 39, 0xFF30E040u);
    ObjectMarkFill(image, 0, 64, 41, 47, 0xFF3070F0u);
    for (uint32_t x = 0; x < 32; ++x)
        ObjectMarkFill(image, x, x + 1, 48, 56, 0xFF000000u | (128 + 4 * x) << 16 | (96 - 3 * x) << 8);
    ObjectMarkFill(image, 33, 64, 49, 55, 0xFF40E0E0u);
    ObjectMarkFill(image, 33, 64, 57, 64, 0xC0303030u);
    return image;
}

// A star in the middle of a 16 x 16 picture (the part the mark reads).
TextureFileImage LeaderMark()
{
    TextureFileImage image = Picture(16);
    image.flags |= 0x10;
    for (uint32_t y = 4; y < 12; ++y)
        for (uint32_t x = 5; x < 11; ++x) {
            const int dx = std::abs(int(x * 2) - 15), dy = std::abs(int(y * 2) - 15);
            if (dx + dy < 10 || dx < 2 || dy < 2)
                image.texels[y * 16 + x] = 0xFFFFD020u;
        }
    return image;
}

// "Parade": three sides on the Valleys level (the levels step's 'L' 1), 200 units in blocks on the dry ground west of
// the lake.
bool WriteParade(const datakit::Context& ctx, std::string& error)
{
    struct Side
    {
        uint32_t race;
        int x, y;
        const char* unit;
    };
    const Side sides[3] = {
        {1, 34, 56, "AIBuilder # AICrane"}, {2, 50, 56, "KORUBU1"}, {3, 42, 70, "SELUOB1 # SELSOB1"}};
    CLevelInfo descriptor;
    descriptor.name = "Parade";
    descriptor.levelGuid = datakit::SampleGuid('L', 1);
    descriptor.width = descriptor.height = 128;
    descriptor.flags = 1;
    for (size_t i = 0; i < 3; ++i)
        descriptor.slots[i] = LevelSlot{1u | sides[i].race << 2, uint8_t(sides[i].x), uint8_t(sides[i].y)};
    std::vector<std::string> lines;
    for (int n = 0; n < 200; ++n) {
        const int slot = n % 3, k = n / 3;
        const Side& side = sides[slot];
        const int x = side.x + k % 9 - 4, y = side.y + k / 9 - 4;
        lines.push_back(std::to_string(x) + ", " + std::to_string(y) + ", 0, " + std::to_string((slot * 85) % 256) +
                        ", " + std::to_string(slot) + ", 100, 0, 0, -1 " + side.unit);
    }
    void* block = nullptr;
    int32_t bytes = 0;
    bool ok;
    {
        CMemoryStream out(&block, &bytes, kStreamWrite);
        const plat::Guid guid = datakit::SampleGuid('M', 3);
        WriteFileHeader(out, &guid, "Parade", kTagMission, false);
        descriptor.Write(out);
        out.WriteU16(0); // the level as it stands
        out.WriteU16(0); // no named points
        for (const std::string& line : lines)
            WriteString(out, CString(line.c_str()));
        WriteString(out, CString());
        ok = out.GetState() == kStreamOk && out.Close();
    }
    if (ok)
        ok = datakit::WriteDataFile(ctx, "Levels\\Parade.mis", block, size_t(bytes), error);
    else
        error = "could not write Levels\\Parade.mis";
    std::free(block);
    return ok;
}

bool WriteObjectMarks(const datakit::Context& ctx, std::string& error)
{
    const char* const banners[3] = {"Textures\\BannerAUR.tex", "Textures\\BannerKOR.tex", "Textures\\BannerSEL.tex"};
    for (int side = 0; side < 3; ++side)
        if (!datakit::WriteDataFile(ctx, banners[side], WriteTextureFileBytes(ObjectMarkBanner(side)), error))
            return false;
    return datakit::WriteDataFile(ctx, "Interface\\CursorsSEL.tex", datakit::CursorSheetBytes(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\Select.tex", WriteTextureFileBytes(SelectionSheet()), error) &&
           datakit::WriteDataFile(ctx, "Textures\\Leader.tex", WriteTextureFileBytes(LeaderMark()), error) &&
           WriteParade(ctx, error);
}

} // namespace

DATAKIT_STEP("marks", 26, WriteObjectMarks);
