// Height maps from 8-bit bitmaps: the checks of the file against its size, the import into a world's heights,
// the console command that loads them and the editor's console entries.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "foundation/console.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace height_bitmap_test {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Lowest byte first, as the format wants, whatever the byte order of the machine: 1078 is
    // stored as 36 04 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bottom-up 8-bit bitmap whose pixel (x, row) is pixel(x, row), row 0 stored first; 1024 palette bytes.
template <typename Pixel>
std::vector<uint8_t> Bitmap(int width, int height, Pixel pixel, int bits = 8, int compression = 0)
{
    // Rows are padded to a multiple of four bytes, so a width of 10 takes 12. The padding stays
    // zero from the vector's fill.
    const int rowBytes = (width + 3) & ~3;
    const size_t offset = 54 + 1024;
    std::vector<uint8_t> b(offset + size_t(rowBytes) * size_t(height), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, uint32_t(offset));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    b[26] = 1;
    // The bit depth and compression change just these header fields. The pixels are still laid out
    // as plain 8-bit rows, so a refused file differs from a good one in nothing but the header.
    b[28] = uint8_t(bits);
    Put32(b, 30, uint32_t(compression));
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x)
            b[offset + size_t(r) * size_t(rowBytes) + size_t(x)] = uint8_t(pixel(x, r));
    return b;
}

// The steps along x and along the rows differ, so swapped axes or flipped rows would give other
// heights. A 10 by 6 ramp runs from 20 to 44.
std::vector<uint8_t> Ramp(int width, int height)
{
    return Bitmap(width, height, [](int x, int r) { return 20 + x + 3 * r; });
}

TEST(HeightBitmap, HeaderIsCheckedAgainstTheData)
{
    const std::vector<uint8_t> good = Ramp(10, 6);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool ok;
    };
    // Each case overwrites one field of a good 1150-byte file. Seven rows of 12 bytes would need
    // 1162, 0xFFFFFFFA is -6 as a signed height, and rounding the huge width up to four would
    // overflow a 32-bit int.
    const Case cases[] = {
        {"as made", 0, 0x4D42, true},
        {"signature", 0, 0x4D43, false},
        {"24 bits", 28, 24, false},
        {"run-length", 30, 1, false},
        {"offset past the end", 10, 0x7FFFFFFF, false},
        {"rows past the end", 22, 7, false},
        {"negative height", 22, 0xFFFFFFFA, false},
        {"no width", 18, 0, false},
        {"huge width", 18, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        // Signature and bit depth are 16-bit fields; a 32-bit write there would also change the
        // file size or the compression beside them.
        if (c.at == 0 || c.at == 28) {
            b[c.at] = uint8_t(c.value);
            b[c.at + 1] = uint8_t(c.value >> 8);
        } else {
            Put32(b, c.at, c.value);
        }
        HeightBitmap bitmap;
        EXPECT_EQ(ReadHeightBitmap(b.data(), b.size(), bitmap), c.ok) << c.what;
    }
    HeightBitmap bitmap;
    // 33 bytes end inside the compression field, which takes bytes 30 to 33.
    EXPECT_FALSE(ReadHeightBitmap(good.data(), 33, bitmap)) << "shorter than the header";
    // The missing byte is padding, since each row has two bytes after its ten pixels; the padded
    // row must be there in full.
    EXPECT_FALSE(ReadHeightBitmap(good.data(), good.size() - 1, bitmap)) << "the last row cut short";
}

class HeightBitmapImport : public testing::Test
{
protected:
    void SetUp() override { world.reset(MakeCurrentWorld(16, 16, 48, 48)); }
    // Declared before world, so it is destroyed after it and the map space outlives the world that
    // uses it.
    ScopedMapSpace map{3000};
    std::unique_ptr<CWorld> world;
};

TEST_F(HeightBitmapImport, SmallImageRepeatsItsLastColumnAndRow)
{
    const std::vector<uint8_t> b = Ramp(10, 6);
    HeightBitmap bitmap;
    ASSERT_TRUE(ReadHeightBitmap(b.data(), b.size(), bitmap));
    ImportHeightBitmap(*world, bitmap, 16);
    // Stored row 0 lands on y = 21 (yEnd - 1), its pixel 0 on x = 17; the darkest used pixel is 20.
    EXPECT_EQ(HeightGrid.Get(16, 21), 2048) << "the first column keeps the base";
    EXPECT_EQ(HeightGrid.Get(17, 21), 2048) << "the darkest pixel";
    // Pixel 8 of stored row 0 is 28, which is 8 above the darkest 20, and each grey step is worth
    // 16, giving 2176. This is the last column the image writes.
    EXPECT_EQ(HeightGrid.Get(25, 21), 2048 + 8 * 16);
    EXPECT_EQ(HeightGrid.Get(17, 16), 2048 + 5 * 3 * 16) << "stored row 5 at the top";
    EXPECT_EQ(HeightGrid.Get(47, 21), HeightGrid.Get(25, 21)) << "the last written height repeats to the right";
    EXPECT_EQ(HeightGrid.Get(20, 40), HeightGrid.Get(20, 21)) << "rows past the image repeat its last row";
    EXPECT_EQ(FloorGrid.Get(0, 25, 21), HeightGrid.Get(25, 21)) << "the surface follows";
}

class LoadBmp : public HeightBitmapImport
{
protected:
    // The base set-up makes the world the command loads into. The working directory then moves to
    // a private folder because the tests pass bare file names.
    void SetUp() override
    {
        HeightBitmapImport::SetUp();
        folder = std::filesystem::path(testing::TempDir()) / "load_bmp";
        std::filesystem::create_directories(folder);
        saved = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        // The directory is restored before the folder is deleted, so that the process is not left
        // standing in a folder that is gone.
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(folder);
    }
    void Write(const char* name, const std::vector<uint8_t>& b)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test asks the editor to read the file.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::filesystem::path folder, saved;
};

TEST_F(LoadBmp, NameScaleAndRefusals)
{
    // Column 3 lands on x = 17 + 3 = 20 and is 10 brighter than the rest, so the probe shows the
    // scale directly: 2208 at the default 16, 2128 at 8. The bare name also shows that the
    // extension is added.
    Write("hills.bmp", Bitmap(8, 8, [](int x, int) { return x == 3 ? 15 : 5; }));
    EXPECT_EQ(EditorLoadBmp("hills"), 1);
    EXPECT_EQ(HeightGrid.Get(20, 20), 2048 + 10 * 16);
    EXPECT_EQ(EditorLoadBmp("hills.bmp 8"), 1);
    EXPECT_EQ(HeightGrid.Get(20, 20), 2048 + 10 * 8);

    Write("deep.bmp", Bitmap(
                          8, 8, [](int, int) { return 1; }, 24));
    Write("packed.bmp", Bitmap(
                            8, 8, [](int, int) { return 1; }, 8, 1));
    // The content is well formed, so the refusal expected below turns on the name.
    Write("a_name_of_16_chars.bmp", Bitmap(8, 8, [](int, int) { return 1; }));
    for (const char* refused : {"deep", "packed", "missing", "", "a_name_of_16_chars"}) {
        EXPECT_EQ(EditorLoadBmp(refused), 0) << refused;
        // The height from the last good load must survive, so a refusal may not reset or partly
        // write the field.
        EXPECT_EQ(HeightGrid.Get(20, 20), 2048 + 10 * 8) << refused << " left the heights";
    }
}

TEST(EditorConsole, EntriesAreRegisteredAndTheVariableKeepsItsRange)
{
    CConsole& console = TheConsole();
    for (const char* name : {"Editor.LoadBmp", "Editor.Singleplayer", "Editor.Update", "Editor.ClearTunnels",
                             "Editor.RepairBuildings", "Editor.CreateMargins"})
        EXPECT_GE(console.FindEntry(name), 0) << name;
    // The variable is global, so it is set to a known value here and put back to 0 at the end for
    // the tests that follow.
    EditorSingleplayer = 0;
    // A value out of range is refused outright, not clamped to 1, which the unchanged 0 below
    // confirms.
    EXPECT_FALSE(console.Execute("Editor.Singleplayer 2"));
    EXPECT_EQ(EditorSingleplayer, 0);
    console.Execute("Editor.Singleplayer 1");
    EXPECT_EQ(EditorSingleplayer, 1);
    EditorSingleplayer = 0;
}

} // namespace height_bitmap_test
