// The map editor as a player reaches it: the game program on the sample data, started as a child process on the
// test run's display, its main menu's "Map editor" button pressed. The editor's ticks run the start-up script's
// scheduled lines (the front end runs none), and the screenshot taken on a tick shows the map drawn.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"
#include "ui_gui/golden_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace editor_program_test {

constexpr int kWidth = 640, kHeight = 480;
// The main menu's button that starts the editor.
constexpr int kMapEditorButton = 263;

// The share of 8 by 8 blocks of the rectangle whose mean colour is not black, from a 24-bit bottom-up screenshot;
// -1 when it is not one.
double LitShare(const std::vector<uint8_t>& bmp, int x0, int y0, int x1, int y1)
{
    const size_t rowBytes = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    if (bmp.size() < 54 + rowBytes * kHeight || bmp[0] != 'B' || bmp[1] != 'M')
        return -1;
    int lit = 0, blocks = 0;
    for (int by = y0; by + 8 <= y1; by += 8)
        for (int bx = x0; bx + 8 <= x1; bx += 8) {
            uint32_t sum = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum += bmp[54 + size_t(kHeight - 1 - y) * rowBytes + size_t(x) * 3 + size_t(c)];
            lit += sum / (8 * 8 * 3) > 8 ? 1 : 0;
            ++blocks;
        }
    return blocks ? double(lit) / blocks : 0;
}

TEST(EditorProgram, TheMainMenusMapEditorButtonStartsTheEditorOnADrawnMap)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    const std::filesystem::path& output = sample.output;
    // Only game ticks run these lines: a program left on the front end would never quit by itself.
    sample.WriteStartScript("GameRate 100\n99: Graph.ScreenShot\n100: Quit\n");

    ChildProcess game;
    ASSERT_EQ(sample.Run(std::to_string(kMapEditorButton), game), 0) << game.Output();
    EXPECT_TRUE(std::filesystem::is_directory(output / "Players" / "Editor")) << "the editor's own profile";

    std::vector<uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile((output / "SShot000.bmp").string(), bmp))
        << "the editor's ticks ran the scheduled screenshot\n"
        << game.Output();
    // The map view above the interface bar and left of the minimap: the flat sample map fills it.
    EXPECT_GT(LitShare(bmp, 0, 80, 496, 360), 0.9) << "the edited map is drawn";
}

// The summed colour difference of two reduced screenshots over a rectangle of pixels.
int64_t Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1)
{
    constexpr int kBlocksWide = kWidth / 4;
    int64_t sum = 0;
    for (int by = y0 / 4; by < y1 / 4; ++by)
        for (int bx = x0 / 4; bx < x1 / 4; ++bx)
            for (int c = 0; c < 3; ++c) {
                const size_t at = (size_t(by) * kBlocksWide + size_t(bx)) * 3 + size_t(c);
                sum += std::abs(int(a[at]) - int(b[at]));
            }
    return sum;
}

TEST(EditorProgram, AHeightMapLoadsAndTheHeldLeftButtonPaintsTheMap)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    // Datakit's height map through a drive of its own: the command takes names of at most 20 characters.
    ASSERT_EQ(setenv("VANTREL_DRIVE_M", sample.data.c_str(), 1), 0);
    // The camera has long settled on the loaded heights when the first screenshot is taken; the second one
    // follows the stroke.
    sample.WriteStartScript("GameRate 100\n5: Editor.LoadBmp M:\\hills\n200: Graph.ScreenShot\n"
                            "400: Graph.ScreenShot\n401: Quit\n");
    ChildProcess game;
    const int exit = sample.Run(std::to_string(kMapEditorButton), game, "220:drag 140 220 300 220");
    unsetenv("VANTREL_DRIVE_M");
    ASSERT_EQ(exit, 0) << game.Output();

    std::vector<uint8_t> before, after;
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot000.bmp").string(), before)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot001.bmp").string(), after)) << game.Output();
    const std::vector<uint8_t> a = SampleProgramHome::ReducedScreenshot(before);
    const std::vector<uint8_t> b = SampleProgramHome::ReducedScreenshot(after);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_GT(LitShare(before, 0, 80, 496, 360), 0.9) << "the loaded map is drawn";
    EXPECT_EQ(Difference(a, b, 520, 100, 600, 300), 0) << "far from the stroke nothing moved";
    EXPECT_GT(Difference(a, b, 120, 200, 164, 240), 0) << "the map under the pressed button changed";
}

// The rectangle of a 24-bit bottom-up screenshot in 2 by 2 means, top row first; empty when it is none.
std::vector<uint8_t> HalvedRegion(const std::vector<uint8_t>& bmp, int x0, int y0, int x1, int y1)
{
    const size_t rowBytes = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    if (bmp.size() < 54 + rowBytes * kHeight || bmp[0] != 'B' || bmp[1] != 'M')
        return {};
    std::vector<uint8_t> rgb;
    for (int y = y0; y + 2 <= y1; y += 2)
        for (int x = x0; x + 2 <= x1; x += 2)
            for (int c = 2; c >= 0; --c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += bmp[54 + size_t(kHeight - 1 - (y + dy)) * rowBytes + size_t(x + dx) * 3 + size_t(c)];
                rgb.push_back(uint8_t(sum / 4));
            }
    return rgb;
}

TEST(EditorProgram, TheToolPanelTakesTheSidePanel)
{
    SampleProgramHome sample;
    ASSERT_TRUE(sample.Prepare());
    sample.WriteStartScript("GameRate 100\n60: Graph.ScreenShot\n141: Quit\n");
    ChildProcess game;
    // Clicks on the textures page's forward arrow (the upper one at the page's right end), on the heights tab (the
    // second) and then on the objects tab (the third) bring those pages.
    ASSERT_EQ(sample.Run(std::to_string(kMapEditorButton), game,
                         "66:left 485 393;90:shot;94:left 113 350;110:shot;114:left 186 350;130:shot"),
              0)
        << game.Output();
    std::vector<uint8_t> bmp, texturesMore, heights, objects;
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot000.bmp").string(), bmp)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot001.bmp").string(), texturesMore)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot002.bmp").string(), heights)) << game.Output();
    ASSERT_TRUE(plat::ReadWholeFile((sample.output / "SShot003.bmp").string(), objects)) << game.Output();
    // The seven tabs and the textures page as the panel opens, its texture class checked, then its next sub-page
    // with the hold buttons.
    const std::vector<uint8_t> panel = HalvedRegion(bmp, 0, 336, 504, 456);
    ASSERT_FALSE(panel.empty());
    golden::ExpectMatchesGolden("editor_tool_panel", 252, 60, panel, "tests/shell_gui/golden");
    const std::vector<uint8_t> texturesMorePanel = HalvedRegion(texturesMore, 0, 336, 504, 456);
    golden::ExpectMatchesGolden("editor_textures_more", 252, 60, texturesMorePanel, "tests/shell_gui/golden");
    // The heights page with its tool buttons and no control over the tab row.
    const std::vector<uint8_t> heightsPanel = HalvedRegion(heights, 0, 336, 504, 456);
    golden::ExpectMatchesGolden("editor_heights_page", 252, 60, heightsPanel, "tests/shell_gui/golden");
    // The page under the tabs changed to the objects page.
    const std::vector<uint8_t> after = HalvedRegion(objects, 0, 360, 504, 456);
    const std::vector<uint8_t> before = HalvedRegion(bmp, 0, 360, 504, 456);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        changed += std::abs(int(after[i]) - int(before[i])) > 48;
    EXPECT_GT(changed, int(after.size() / 20)) << "the objects tab shows its page";
    // The objects page with its kind and race boxes showing their chosen entries.
    golden::ExpectMatchesGolden("editor_objects_page", 252, 48, after, "tests/shell_gui/golden");
}

} // namespace editor_program_test
