// The game program on the sample data, started as a child process on the test run's display: it opens on the
// front end's main menu, whose picture the program's own screenshot holds, and the buttons a player presses
// (Skirmish, a new player's name, Enter the game, then Start on the set-up screen) start a skirmish whose game
// ticks run until "Quit"; the screenshot taken on a tick shows the skirmish drawn.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace front_end_program_test {

constexpr int kWidth = 640, kHeight = 480, kReduce = 4;

// An element of the skirmish's picture: the share of the rectangle's pixels that look like it, at least.
struct PictureElement
{
    const char* name;
    int left, top, right, bottom;
    bool (*looksLike)(int r, int g, int b);
    double atLeast;
};

// The first view of the sample skirmish (640 by 480, the battlefield above the interface bar): the person's
// outpost in the middle of the level, by the contested resource field and a pond, the ground around it uncovered.
const PictureElement kSkirmishPicture[] = {
    {"the battlefield is lit", 0, 0, 640, 368, [](int r, int g, int b) { return r + g + b > 60; }, 0.25},
    {"grass terrain", 0, 0, 640, 368, [](int r, int g, int b) { return g > r + 15 && g > b + 15; }, 0.10},
    {"pond water", 0, 0, 640, 368, [](int r, int g, int b) { return b > r + 40 && b > g + 20; }, 0.003},
    // The person's vehicles and headquarters wear their side's colour, red, on their edges and roofs (below the
    // message line, which names a side in its colour); seen from as far as the camera may stand, they are small.
    {"vehicles and buildings in the side's colour", 0, 48, 640, 368,
     [](int r, int g, int b) { return r > 100 && g < r / 2 && b < r / 2; }, 0.0015},
    {"the mouse cursor", 316, 236, 352, 272, [](int r, int g, int b) { return b >= 200 && g >= 100 && r >= 100; },
     0.015},
    {"the interface bar's icon list", 0, 372, 500, 456, [](int r, int, int b) { return b > r + 15; }, 0.5},
    {"the uncovered ground on the minimap", 508, 326, 636, 456,
     [](int r, int g, int b) { return g > r + 15 && g > b + 15; }, 0.05},
};

// Each element of the picture in turn, so that a failure names what is missing.
void ExpectSkirmishPicture(const std::vector<uint8_t>& bmp)
{
    const size_t rowBytes = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    ASSERT_GE(bmp.size(), 54 + rowBytes * kHeight);
    ASSERT_TRUE(bmp[0] == 'B' && bmp[1] == 'M');
    for (const PictureElement& e : kSkirmishPicture) {
        size_t hits = 0;
        for (int y = e.top; y < e.bottom; ++y)
            for (int x = e.left; x < e.right; ++x) {
                const uint8_t* p = &bmp[54 + size_t(kHeight - 1 - y) * rowBytes + size_t(x) * 3];
                hits += e.looksLike(p[2], p[1], p[0]) ? 1 : 0;
            }
        const double share = double(hits) / double((e.right - e.left) * (e.bottom - e.top));
        EXPECT_GE(share, e.atLeast) << e.name;
    }
}

TEST(FrontEndProgram, OpensOnTheMainMenuAndStartsASkirmishFromIt)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    const std::filesystem::path& output = sample.output;
    // In the game the console answers in the message window: the screenshot taken on a tick shows the ticks ran.
    sample.WriteStartScript("GameRate 100\n199: Graph.ScreenShot\n200: Quit\n");

    ChildProcess game;
    ASSERT_EQ(sample.Run("!Graph.ScreenShot,161,1241=Tester,163,265", game), 0) << game.Output();
    EXPECT_TRUE(std::filesystem::is_regular_file(output / "SShot001.bmp"))
        << "the skirmish's ticks ran the scheduled screenshot\n"
        << game.Output();
    EXPECT_TRUE(std::filesystem::is_directory(output / "Players" / "Tester.Skirmish")) << "the new player";

    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot000.bmp").string(), bmp)) << game.Output();
    const std::vector<uint8_t> rgb = SampleProgramHome::ReducedScreenshot(bmp);
    ASSERT_FALSE(rgb.empty());
    golden::ExpectMatchesGolden("front_end_main_menu", kWidth / kReduce, kHeight / kReduce, rgb,
                                "tests/shell_gui/golden");

    std::vector<uint8_t> skirmish;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot001.bmp").string(), skirmish)) << game.Output();
    ExpectSkirmishPicture(skirmish);
}

} // namespace front_end_program_test
