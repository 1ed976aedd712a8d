// The sample data's terrains: the default one (every playable map's) and the editor's eight surface types. Each
// terrain file names a texture set of its own with an image for every tile pattern, and has a pattern for every
// pair of types; the grounds look like the surface's name; the climate byte follows the surface.
#include "fixtures/child_process.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_image.h"
#include "world/terrain_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_surfaces_test {

struct Surface
{
    TerrainSet set;
    TextureImageArray images;
};

struct Rgb
{
    int r, g, b;
};

class DatakitSurfaces : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new TempFolder;
        const std::string folder = *scratch / "data";
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels,scene globals", folder}, {}, *scratch / "log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        for (int n = 1; n <= 8; ++n)
            ASSERT_NO_FATAL_FAILURE(Read(folder, "teren" + std::to_string(n), surfaces[size_t(n - 1)]));
        ASSERT_NO_FATAL_FAILURE(Read(folder, "Zezoz1", zezoz));
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    static void Read(const std::string& folder, const std::string& name, Surface& out)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Terrains/" + name + ".dat", bytes)) << name;
        DataFileHeader header;
        int32_t offset = 0;
        ASSERT_EQ(ProbeDataFileHeader(bytes.data(), bytes.size(), header, offset), HeaderProbe::Found) << name;
        void* body = bytes.data() + offset;
        int32_t bodySize = int32_t(bytes.size()) - offset;
        CMemoryStream in(&body, &bodySize, kStreamRead);
        ASSERT_TRUE(ReadTerrainBody(in, header.tag, ("Terrains\\" + name + ".dat").c_str(), out.set)) << name;

        const std::string textures = std::string(out.set.textureSet.c_str());
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Terrains/" + textures + ".tex", bytes)) << textures;
        void* block = bytes.data();
        int32_t size = int32_t(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        int32_t counts[3] = {1, 1, 1};
        ASSERT_TRUE(ReadTextureStream(out.images, stream, counts)) << textures;
        EXPECT_TRUE(plat::FileExists(folder + "/Terrains/" + textures + ".lgh")) << "the set is lit as the default";
    }

    // The mean colour of the image a cell of one terrain type shows (the flat pattern's).
    static Rgb Flat(const Surface& surface, int type)
    {
        const uint16_t code = uint16_t(type << 9 | type << 6 | type << 3 | type);
        for (size_t p = 0; p < surface.set.codes.size(); ++p)
            if (surface.set.codes[p] == code && p < surface.images.size()) {
                const CTextureImage& image = *surface.images[p];
                const size_t count = size_t(image.width) * size_t(image.height);
                long sum[3] = {};
                for (size_t i = 0; i < count; ++i)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += long(image.Texels()[i] >> (16 - 8 * c) & 0xFF);
                return {int(sum[0] / long(count)), int(sum[1] / long(count)), int(sum[2] / long(count))};
            }
        ADD_FAILURE() << "no flat pattern of type " << type;
        return {};
    }

    static inline TempFolder* scratch = nullptr;
    static inline std::array<Surface, 8> surfaces;
    static inline Surface zezoz;
};

TEST_F(DatakitSurfaces, EachSurfaceHasItsOwnTexturesWithAnImageForEveryTilePattern)
{
    for (int n = 1; n <= 8; ++n) {
        const Surface& surface = surfaces[size_t(n - 1)];
        EXPECT_EQ(std::string(surface.set.textureSet.c_str()), "teren" + std::to_string(n));
        ASSERT_GE(surface.set.codes.size(), zezoz.set.codes.size()) << n;
        EXPECT_TRUE(std::equal(zezoz.set.codes.begin(), zezoz.set.codes.end(), surface.set.codes.begin()))
            << "the default terrain's patterns keep their numbers";
        EXPECT_EQ(surface.images.size(), surface.set.codes.size()) << n;
        EXPECT_EQ(surface.set.climate, n - 1) << "the climates run from winter to the moon as the surfaces do";
    }
    // No two surfaces show the same soil, the ground a new map and the sample maps are made of.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b) {
            const Rgb x = Flat(surfaces[size_t(a)], 3), y = Flat(surfaces[size_t(b)], 3);
            EXPECT_GT(std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b), 30) << a + 1 << " " << b + 1;
        }
    // The default terrain keeps its own set.
    EXPECT_EQ(std::string(zezoz.set.textureSet.c_str()), "Zezoz1");
}

// The default terrain: a cell shows its pattern's own image (with fewer images it showed another type's ground),
// the patterns the sample maps were made with keep their numbers, and the flat grounds keep their colours.
TEST_F(DatakitSurfaces, TheDefaultTerrainHasAnImageForEveryPatternAndKeepsItsMapsPatterns)
{
    EXPECT_EQ(zezoz.images.size(), zezoz.set.codes.size());
    // The types up to two apart (what a height map makes) and the flat ones: first, and all 60 of them.
    size_t near = 0;
    for (uint16_t code : zezoz.set.codes) {
        const int a[4] = {code >> 9 & 7, code >> 6 & 7, code >> 3 & 7, code & 7};
        if (*std::max_element(a, a + 4) - *std::min_element(a, a + 4) > 2)
            break;
        ++near;
    }
    EXPECT_EQ(near, 60u);
    EXPECT_EQ(zezoz.set.codes[0], 0);
    // Each flat ground is its minimap colour, a little shaded.
    for (int type = 0; type < 8; ++type) {
        const Rgb c = Flat(zezoz, type);
        const uint32_t want = zezoz.set.colours[size_t(type)];
        const int got[3] = {c.r, c.g, c.b};
        bool close = true;
        for (int k = 0; k < 3; ++k) {
            const int w = int(want >> (16 - 8 * k) & 0xFF);
            close = close && got[k] >= w * 3 / 4 && got[k] <= w + 8;
        }
        EXPECT_TRUE(close) << "type " << type << ": " << c.r << "," << c.g << "," << c.b;
    }
}

// The editor's brush lets any two types meet: every arrangement of two types on a cell's corners has a pattern
// (where one lacked, the brush's repair spread type 0 over the map), on every surface and the default terrain (0).
TEST_F(DatakitSurfaces, EveryTwoTypesHaveAPatternForEveryArrangementOfCorners)
{
    for (int n = 0; n <= 8; ++n) {
        InstallTerrain(plat::Guid{}, TerrainSet(n == 0 ? zezoz.set : surfaces[size_t(n - 1)].set));
        std::vector<uint16_t> list;
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b)
                for (int mask = 0; mask < 16; ++mask) {
                    int c[4];
                    for (int i = 0; i < 4; ++i)
                        c[i] = (mask >> i & 1) ? b : a;
                    EXPECT_GT(FindTilePattern(c[0], c[1], c[2], c[3], false, list, 0), 0)
                        << "surface " << n << ": " << c[0] << c[1] << c[2] << c[3];
                }
    }
    ForgetTerrain();
}

// Each surface's ground looks like its name, by the flat images' mean colour.
TEST_F(DatakitSurfaces, TheGroundsLookLikeTheSurfacesNames)
{
    struct Case
    {
        const char* what;
        int surface, type;
        bool (*looks)(Rgb);
    } const cases[] = {
        {"winter soil is snow", 1, 3, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 210; }},
        {"winter sand is bluish ice", 1, 5, [](Rgb c) { return c.b > c.r + 20; }},
        {"early spring soil is brown mud", 2, 3, [](Rgb c) { return c.r > c.b + 20 && c.r < 160; }},
        {"spring soil is a green meadow", 3, 3, [](Rgb c) { return c.g > c.r + 15 && c.g > c.b + 30; }},
        {"spring grass is green", 3, 4, [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }},
        {"summer soil is a dry meadow", 4, 3, [](Rgb c) { return c.g >= c.r - 10 && c.g > c.b + 40; }},
        {"summer grass is green", 4, 4, [](Rgb c) { return c.g > c.r + 15 && c.g > c.b + 30; }},
        {"desert soil is light sand", 5, 3, [](Rgb c) { return c.r > 180 && c.r > c.b + 60 && c.g > c.b + 30; }},
        {"desert grass is no lawn", 5, 4, [](Rgb c) { return c.r >= c.g - 10; }},
        {"volcanic soil is dark ash", 6, 3, [](Rgb c) { return c.r < 110 && c.g < 110 && c.b < 110; }},
        {"lava pits are dark and red", 7, 3, [](Rgb c) { return c.r < 120 && c.r > c.b + 15; }},
        {"the moon is grey", 8, 3, [](Rgb c) { return std::abs(c.r - c.b) < 8 && std::abs(c.r - c.g) < 8; }},
        {"moon rock is grey", 8, 1, [](Rgb c) { return std::abs(c.r - c.b) < 8; }},
    };
    for (const Case& k : cases) {
        const Rgb c = Flat(surfaces[size_t(k.surface - 1)], k.type);
        EXPECT_TRUE(k.looks(c)) << k.what << ": " << c.r << "," << c.g << "," << c.b;
    }
}

// Where two types meet, the pattern's image holds both grounds, each in its own corners.
TEST_F(DatakitSurfaces, AMixedPatternShowsEachCornersGround)
{
    struct Case
    {
        const char* what;
        int surface; // 0: the default terrain
        int top, bottom;
    } const cases[] = {
        {"desert sand over scrub", 5, 3, 4},
        {"grass over earth, round the sample maps' bases", 0, 2, 4},
        {"sand over dark grass, types the height maps never set side by side", 0, 0, 3},
        {"sand over ice, the farthest pair", 0, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Surface& surface = k.surface == 0 ? zezoz : surfaces[size_t(k.surface - 1)];
        uint16_t wanted = uint16_t(k.top << 9 | k.top << 6 | k.bottom << 3 | k.bottom);
        CanonicalTileCode(wanted);
        size_t p = 0;
        for (; p < surface.set.codes.size(); ++p) {
            uint16_t canonical = surface.set.codes[p];
            CanonicalTileCode(canonical);
            if (canonical == wanted)
                break;
        }
        ASSERT_LT(p, surface.images.size()) << "no pattern of the pair or no image for it";
        const uint16_t stored = surface.set.codes[p];
        const CTextureImage& image = *surface.images[p];
        const int w = image.width, h = image.height;
        // The image's corners (0, 0), (w, 0), (w, h), (0, h) carry the stored code's corners 1 to 4: a few
        // texels in each, averaged over the grain.
        const int at[4][2] = {{0, 0}, {w - 4, 0}, {w - 4, h - 4}, {0, h - 4}};
        const Rgb top = Flat(surface, k.top), bottom = Flat(surface, k.bottom);
        for (int c = 0; c < 4; ++c) {
            int r = 0, g = 0, b = 0;
            for (int y = at[c][1]; y < at[c][1] + 4; ++y)
                for (int x = at[c][0]; x < at[c][0] + 4; ++x) {
                    const uint32_t texel = image.Texels()[size_t(y * w + x)];
                    r += int(texel >> 16 & 0xFF) / 16;
                    g += int(texel >> 8 & 0xFF) / 16;
                    b += int(texel & 0xFF) / 16;
                }
            const int type = stored >> (9 - 3 * c) & 7;
            const Rgb near = type == k.top ? top : bottom, far = type == k.top ? bottom : top;
            auto distance = [&](Rgb o) { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); };
            EXPECT_LT(distance(near) + 10, distance(far)) << "corner " << c;
        }
    }
}

} // namespace datakit_surfaces_test

#endif
