// The map editor as a player reaches it: the game program on the sample data, started as a child process on the
// test run's display, its main menu's "Map editor" button pressed. The editor's ticks run the start-up script's
// scheduled lines (the front end runs none), and the screenshot taken on a tick shows the map drawn.
#include "fixtures/sample_program_fixture.h"
#include "platform/file.h"

#include <gtest/gtest.h>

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

} // namespace editor_program_test
