// The game look set's pictures for the briefing: the page buttons carry arrows that point their way, the goal box
// shows open, achieved and failed apart, and the pop-up page that holds them tiles its centre without seams.
#include "fixtures/interface_fixture.h"
#include "scene/texture/texture_file.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace briefing_looks_test {

class BriefingLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "vantrel_briefing_looks_" + std::to_string(::getpid());
        ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder), "");
        ASSERT_EQ(LoadInterfaceData("Interface\\Game.dat"), 1);
        int32_t counts[3];
        ASSERT_EQ(LoadTextureFile(frames, "Interface\\Frames.tex", counts), 1);
        ASSERT_FALSE(frames.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    uint32_t Texel(int32_t x, int32_t y) const
    {
        const CTextureImage& image = *frames[0];
        return image.Texels()[size_t(y) * size_t(image.width) + size_t(x)];
    }
    // The centre picture of a look's state, on the frames texture (texture 0).
    UiRect Picture(const CScheme& look, int32_t key) const
    {
        EXPECT_EQ(look.GetPartTexture(key, 0), GetInterfaceTexture(0)) << "key " << key;
        return look.GetPartRect(key, 0);
    }

    InterfaceFixture fixture;
    std::string folder;
    TextureImageArray frames;
};

// An arrow is the texels unlike the picture's corner (its ground); per column its height shrinks towards the tip.
TEST_F(BriefingLooks, ThePageButtonsShowArrowsThatPointTheirWay)
{
    struct Case
    {
        int32_t look;
        bool pointsRight;
    };
    for (const Case c : {Case{53, true}, Case{55, false}}) {
        const CScheme* look = GetInterfaceScheme(c.look);
        ASSERT_NE(look, nullptr) << c.look;
        // The briefing's row unit e is the height; the button is e by e and its picture fills the inside.
        ASSERT_EQ(look->height, 24) << c.look;
        for (int32_t key : {0, 2}) { // normal, highlighted
            SCOPED_TRACE(testing::Message() << "look " << c.look << " key " << key);
            const UiRect r = Picture(*look, key);
            ASSERT_EQ(r.Width(), 16);
            ASSERT_EQ(r.Height(), 16);
            const uint32_t ground = Texel(r.left, r.top);
            auto columnHeight = [&](int32_t x) {
                int32_t n = 0;
                for (int32_t y = r.top; y < r.bottom; ++y)
                    n += Texel(x, y) != ground ? 1 : 0;
                return n;
            };
            int32_t base = -1, tip = -1, widest = 0;
            for (int32_t i = 0; i < 16; ++i) {
                const int32_t x = c.pointsRight ? r.left + i : r.right - 1 - i;
                const int32_t h = columnHeight(x);
                if (h > 0 && base < 0)
                    base = i;
                if (h > 0)
                    tip = i;
                if (base >= 0 && h > 0) {
                    EXPECT_LE(h, base == i ? 16 : widest) << "column " << i << " grows again";
                    widest = h;
                }
            }
            ASSERT_GE(base, 0) << "the picture is empty";
            EXPECT_GE(columnHeight(c.pointsRight ? r.left + base : r.right - 1 - base), 8) << "a broad base";
            EXPECT_LE(columnHeight(c.pointsRight ? r.left + tip : r.right - 1 - tip), 2) << "a narrow tip";
            EXPECT_GE(tip - base, 4);
        }
    }
}

// The box takes look state 0x100 when its goal is achieved and 0x200 when it failed; each is a square of the
// look's size (the goals page's row unit), drawn, and unlike the others.
TEST_F(BriefingLooks, TheGoalBoxShowsOpenAchievedAndFailedApart)
{
    const CScheme* look = GetInterfaceScheme(60);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->width, 16);
    EXPECT_EQ(look->height, 16);
    std::set<std::string> pictures;
    for (int32_t key : {0, 0x100, 0x200}) {
        SCOPED_TRACE(key);
        ASSERT_NE(look->GetState(key), nullptr) << "the state has its own look";
        const UiRect r = Picture(*look, key);
        ASSERT_EQ(r.Width(), 16);
        ASSERT_EQ(r.Height(), 16);
        std::string texels;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                ASSERT_EQ(Texel(x, y) >> 24, 255u) << "an opaque box, at " << x << "," << y;
                texels += std::to_string(Texel(x, y)) + ",";
            }
        pictures.insert(texels);
    }
    EXPECT_EQ(pictures.size(), 3u) << "the three states look alike";
}

// Pop-up pages are larger than their tile, so the centre repeats. The tile, and the texels a filtered edge reads
// just beyond it, must hold only the window look's own pattern: a band or a bevel in it draws a grid.
TEST_F(BriefingLooks, ThePopUpPageTilesItsCentreWithoutSeams)
{
    const CScheme* window = GetInterfaceScheme(0);
    const CScheme* popup = GetInterfaceScheme(21);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(popup, nullptr);
    const UiRect pattern = window->GetPartRect(0, 0);
    std::set<uint32_t> patternColours;
    for (int32_t y = pattern.top; y < pattern.bottom; ++y)
        for (int32_t x = pattern.left; x < pattern.right; ++x)
            patternColours.insert(Texel(x, y));
    const UiRect tile = Picture(*popup, 0);
    ASSERT_GT(tile.Width(), 0);
    ASSERT_GT(tile.Height(), 0);
    for (int32_t y = tile.top - 1; y <= tile.bottom; ++y)
        for (int32_t x = tile.left - 1; x <= tile.right; ++x)
            ASSERT_EQ(patternColours.count(Texel(x, y)), 1u) << "a texel of the frame at " << x << "," << y;
    // And the tile repeats the pattern: the texels past one end are those at the other.
    for (int32_t y = tile.top; y < tile.bottom; ++y)
        EXPECT_EQ(Texel(tile.right, y), Texel(tile.left, y)) << y;
    for (int32_t x = tile.left; x < tile.right; ++x)
        EXPECT_EQ(Texel(x, tile.bottom), Texel(x, tile.top)) << x;
}

} // namespace briefing_looks_test
