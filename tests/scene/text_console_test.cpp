// The text console: the cursor's moves (line feeds, tabs, long rows), scrolling at the last row the screen
// shows, fixed-place writes and their refusals, and the glyph quads drawn on the recording back end.
#include "foundation/console.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/text_console.h"

#include <gtest/gtest.h>

#include <string>

namespace text_console_test {

class TextConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRender = RenderState;
        RecordingBackEnd::Open({}); // 640 x 480
        StartTextConsole();
    }
    void TearDown() override
    {
        StartTextConsole(); // leaves an empty grid behind for other suites
        StopTextConsole();
        RecordingBackEnd::Close();
        RenderState = savedRender;
    }
    decltype(RenderState) savedRender;
};

TEST_F(TextConsoleTest, CursorMovesByLineFeedTabAndCharacter)
{
    struct Case
    {
        const char* text;
        int32_t cursor;
    };
    const Case cases[] = {
        {"abc\n", 256},
        {"abcde\t", 8},     // column 5 to 8
        {"abcdefgh\t", 16}, // column 8 to 16
        {"\t\t", 16},
        {"", 0},
    };
    for (const Case& c : cases) {
        StartTextConsole();
        EXPECT_EQ(DisplayPrintf("%s", c.text), c.cursor) << c.text;
    }
    StartTextConsole();
    const std::string longRow(300, 'x');
    DisplayPrintf("%s", longRow.c_str()); // 255 of them fit the formatter
    EXPECT_EQ(TextConsoleCursor(), 255);
    DisplayPrintf("yz");
    EXPECT_EQ(TextConsoleCell(0, 255), 'y');
    EXPECT_EQ(TextConsoleCell(1, 0), 'z'); // a row of more than 256 goes on in the next
}

TEST_F(TextConsoleTest, PrintingScrollsAfterTheLastRowTheScreenShows)
{
    ASSERT_EQ(RenderState.ScreenHeight, 480);
    for (int i = 0; i < 29; ++i)
        DisplayPrintf("line %d\n", i);
    EXPECT_EQ(TextConsoleCursor(), 29 * 256);
    EXPECT_EQ(GetTextConsoleLines()[0], "line 0");
    DisplayPrintf("last");
    EXPECT_EQ(GetTextConsoleLines()[29], "last");
    DisplayPrintf("\n"); // leaves row 29: everything moves up one row
    EXPECT_EQ(TextConsoleCursor(), 29 * 256);
    EXPECT_EQ(GetTextConsoleLines()[0], "line 1");
    EXPECT_EQ(GetTextConsoleLines()[28], "last");
    // A screen that became smaller scrolls the cursor back into view before anything is stored.
    RenderState.ScreenHeight = 240;
    DisplayPrintf("after");
    EXPECT_EQ(TextConsoleCursor() / 256, 14);
    // Without a screen all 192 rows take part.
    StartTextConsole();
    RenderState.ScreenHeight = 0;
    for (int i = 0; i < 100; ++i)
        DisplayPrintf("\n");
    EXPECT_EQ(TextConsoleCursor(), 100 * 256);
    // A line printed after a scroll stands alone on its row, however long the line that stood there was.
    for (int i = 0; i < 200; ++i)
        DisplayPrintf("\na rather long line of the console, number %d", i);
    DisplayPrintf("\nshort");
    EXPECT_EQ(GetTextConsoleLines().back(), "short");
    RenderState.ScreenHeight = 480;
    for (int i = 0; i < 40; ++i)
        DisplayPrintf("\nanother rather long line, number %d", i);
    DisplayPrintf("\nshort");
    EXPECT_EQ(GetTextConsoleLines()[29], "short");
}

TEST_F(TextConsoleTest, FixedPlaceWritesStayInTheGrid)
{
    EXPECT_EQ(DisplayPrintAt(3, 8, "X,Y=%d,%d", 4, 5), 7);
    EXPECT_EQ(GetTextConsoleLines()[8], "   X,Y=4,5");
    EXPECT_EQ(TextConsoleCursor(), 0);
    EXPECT_EQ(DisplayPrintAt(-1, 2, "no"), 0);
    EXPECT_EQ(DisplayPrintAt(2, -1, "no"), 0);
    EXPECT_EQ(DisplayPrintAt(0, 192, "no"), 0);
    // Near the grid's end the text is cut to what fits before its last cell.
    EXPECT_EQ(DisplayPrintAt(240, 191, "%s", "abcd"), 4);
    EXPECT_EQ(DisplayPrintAt(250, 191, "%s", "abcd"), 1); // 49151 - 49146 - 4
    EXPECT_EQ(DisplayPrintAt(254, 191, "%s", "abcd"), 0);
    const std::string wide(400, 'w');
    EXPECT_EQ(DisplayPrintAt(0, 0, "%s", wide.c_str()), 255);
    DisplayPrintf("ab");
    TheConsole().Execute("Display.Clear");
    EXPECT_EQ(GetTextConsoleLines()[0], "");
    EXPECT_EQ(TextConsoleCursor(), 2);
}

TEST_F(TextConsoleTest, DrawsEveryCodeButZeroFromItsTexture)
{
    DisplayPrintAt(0, 0, "A");
    DisplayPrintAt(2, 1, "\x80");
    DisplayPrintAt(0, 100, "hidden below the screen");
    RecordingBackEnd::ClearLog();
    DrawTextConsole();
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 0); // hidden
    TextConsoleShow = 1;
    DrawTextConsole();
    ASSERT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 2);
    std::vector<std::vector<double>> quads;
    for (const RecordedCall& call : RecordingBackEnd::Calls())
        if (call.slot == RendererSlot::DrawQuad2D)
            quads.push_back(call.args);
    // 'A' = 65: column 1, row 4 of the first texture.
    EXPECT_DOUBLE_EQ(quads[0][0], 0.0);
    EXPECT_DOUBLE_EQ(quads[0][1], 8.0);
    EXPECT_DOUBLE_EQ(quads[0][4], 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(quads[0][6], 0.5);
    // 128: the second texture's first glyph, at column 2 of row 1.
    EXPECT_DOUBLE_EQ(quads[1][0], 16.0);
    EXPECT_DOUBLE_EQ(quads[1][2], 16.0);
    EXPECT_DOUBLE_EQ(quads[1][4], 0.0);
    EXPECT_DOUBLE_EQ(quads[1][6], 0.0);
    TextConsoleShow = 0;
}

// A reader that polls the console each tick skips the grid when the count has not moved: every kind of change
// must move it, and reading must not.
TEST_F(TextConsoleTest, EveryChangeOfTheCellsMovesTheWriteCount)
{
    uint32_t seen = TextConsoleWrites();
    auto changed = [&seen] {
        const uint32_t now = TextConsoleWrites();
        const bool moved = now != seen;
        seen = now;
        return moved;
    };
    GetTextConsoleLines();
    TextConsoleCell(0, 0);
    EXPECT_FALSE(changed()) << "reading";
    DisplayPrintf("line\n");
    EXPECT_TRUE(changed()) << "printing";
    DisplayPrintAt(4, 3, "at");
    EXPECT_TRUE(changed()) << "printing at a place";
    DisplayPrintAt(-1, 3, "refused");
    EXPECT_FALSE(changed()) << "a refused write";
    ClearTextConsole();
    EXPECT_TRUE(changed()) << "clearing";
}

} // namespace text_console_test
