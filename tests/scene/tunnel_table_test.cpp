// The tunnels file: the gaps a file leaves, comments and blanks, reload over an earlier table, the file's end
// inside a piece, numbers outside the table, and the file read through the file system.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "platform/file.h"
#include "render/renderer_state.h"
#include "scene/terrain/tunnel_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tunnel_table_test {

// Parses short tunnels texts and checks the pieces that come out: what a block sets, how gaps are
// filled and when reading fails. Most tests hand ParseTunnels a Table of their own, zeroed at the
// start, so the global TunnelTable stays out of it. LoadTunnels takes no arguments and fills that
// global instead, scaling by RenderState.ColourMaximum, so its test works on shared state.
// ExpectPoint compares one point with a tolerance, Same a whole piece byte for byte.
struct Table
{
    TunnelPiece pieces[kTunnelPieces] = {};
};

// colourMax multiplies alpha and no other point value: at 1 an alpha of 0.5 stays 0.5, at 255 it
// becomes 127.5.
int32_t Parse(Table& t, const std::string& text, float colourMax = 1.0f)
{
    return ParseTunnels(text.data(), text.size(), t.pieces, colourMax);
}

void ExpectPoint(const ProfilePoint& p, float across, float height, float v, float brightness, float alpha)
{
    EXPECT_FLOAT_EQ(p.across, across);
    EXPECT_FLOAT_EQ(p.height, height);
    EXPECT_FLOAT_EQ(p.v, v);
    EXPECT_FLOAT_EQ(p.brightness, brightness);
    EXPECT_FLOAT_EQ(p.alpha, alpha);
}

bool Same(const TunnelPiece& a, const TunnelPiece& b)
{
    // A byte comparison counts padding as well as fields, which suits pieces that are repeated by
    // copying them whole.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TunnelTable, OnlyPointTwoFillsTheOthersFromIt)
{
    Table t;
    ASSERT_EQ(Parse(t, "Tunnels\n{\nTunnel0\n{\nPoint2,0.25,1.5,0.75,0.8,0.5\n}\n}\n", 255.0f), 1);
    const ProfilePoint* p = t.pieces[0].points;
    // The table was zeroed, so the brightness of 1 and the alpha of 127.5 are defaults the parser
    // wrote. Points before the first defined one get these defaults, while points 3 to 5 repeat
    // point 2.
    ExpectPoint(p[0], 0, 0, 0, 1, 0.5f * 255.0f);
    ExpectPoint(p[1], 0, 0, 0, 1, 0.5f * 255.0f);
    for (int i = 2; i < 6; ++i)
        ExpectPoint(p[i], 0.25f, 1.5f, 0.75f, 0.8f, 0.5f * 255.0f);
    EXPECT_EQ(t.pieces[0].light1.on, 0);
}

TEST(TunnelTable, UndefinedPiecesRepeatTheLastDefinedOne)
{
    // The text mixes the accepted spellings: CRLF line ends, indents, upper and lower case, a
    // blank or nothing before the number, and "=" in place of a blank after Light2.
    Table t;
    const std::string text = "tunnels\r\n{\r\n"
                             "  Tunnel 0\r\n{\r\nPoint0,0.1,0,0,1,1\r\nLight1 0,0,0.5,0.25,1\r\n}\r\n"
                             "// Tunnel 1 would be a comment\r\n"
                             "\tTUNNEL3\r\n{\r\nPoint 0,0.3,0,0,1,1\r\nLight2=1,2,0.1,0.2,0.3\r\n}\r\n"
                             "}\r\n";
    ASSERT_EQ(Parse(t, text), 1);
    EXPECT_FLOAT_EQ(t.pieces[0].points[5].across, 0.1f);
    EXPECT_EQ(t.pieces[0].light1.on, 1);
    // The colour is the last three of the five numbers: 0,0,0.5,0.25,1 gives red 0.5 and blue 1.
    EXPECT_FLOAT_EQ(t.pieces[0].light1.red, 0.5f);
    EXPECT_FLOAT_EQ(t.pieces[0].light1.blue, 1.0f);
    EXPECT_TRUE(Same(t.pieces[1], t.pieces[0]));
    EXPECT_TRUE(Same(t.pieces[2], t.pieces[0]));
    EXPECT_FLOAT_EQ(t.pieces[3].points[0].across, 0.3f);
    // Piece 0 has light1 on, yet piece 3 has it off: a piece with its own block starts from the
    // defaults, and only pieces without a block repeat an earlier one.
    EXPECT_EQ(t.pieces[3].light1.on, 0);
    EXPECT_EQ(t.pieces[3].light2.on, 1);
    EXPECT_FLOAT_EQ(t.pieces[3].light2.green, 0.2f);
    for (int k = 4; k < kTunnelPieces; ++k)
        EXPECT_TRUE(Same(t.pieces[k], t.pieces[3])) << k;
}

TEST(TunnelTable, ReloadKeepsPieceZeroWhenTheNewFileLeavesItOut)
{
    Table t;
    ASSERT_EQ(Parse(t, "Tunnels\n{\nTunnel0\n{\nPoint0,0.5,0,0,1,1\n}\n}\n"), 1);
    // The first load left 0.5 in all 64 pieces. The second defines only piece 2, so piece 1
    // repeats the old piece 0 and pieces 3 to 63 change to 0.7.
    ASSERT_EQ(Parse(t, "Tunnels\n{\nTunnel2\n{\nPoint0,0.7,0,0,1,1\n}\n}\n"), 1);
    EXPECT_FLOAT_EQ(t.pieces[0].points[0].across, 0.5f);
    EXPECT_FLOAT_EQ(t.pieces[1].points[0].across, 0.5f);
    EXPECT_FLOAT_EQ(t.pieces[2].points[0].across, 0.7f);
    EXPECT_FLOAT_EQ(t.pieces[63].points[0].across, 0.7f);
}

TEST(TunnelTable, BrokenFilesFailAndKeepWhatWasRead)
{
    struct Case
    {
        const char* text;
        float piece0Across; // after the failed read; the table starts with 9
        // Stays 9 in every case, even where piece 0 was read, because the gaps are filled only
        // when the whole file has been read successfully.
        float piece1Across;
    };
    const Case cases[] = {
        {"", 9, 9},
        {"Tunnel\n{\n}\n", 9, 9},                                        // wrong first line
        {"Tunnels\nTunnel0\n", 9, 9},                                    // no "{"
        {"Tunnels\n{\nTunnel0\n{\nPoint0,0.5,0,0,1,1\n}\n", 0.5f, 9},    // missing closing "}"
        {"Tunnels\n{\nTunnel0\n{\nPoint0,0.5,0,0,1,1\n", 0.5f, 9},       // ends inside a piece
        {"Tunnels\n{\nTunnel0\nPoint0,0.5,0,0,1,1\n}\n}\n", 9, 9},       // a piece without "{"
    };
    for (const Case& c : cases) {
        Table t;
        // 9 differs from the default across of 0 as well as from the 0.5 in the texts, so it shows
        // a piece that was not touched at all.
        for (TunnelPiece& p : t.pieces)
            p.points[0].across = 9;
        EXPECT_EQ(Parse(t, c.text), 0) << c.text;
        EXPECT_FLOAT_EQ(t.pieces[0].points[0].across, c.piece0Across) << c.text;
        EXPECT_FLOAT_EQ(t.pieces[1].points[0].across, c.piece1Across) << c.text;
    }
}

TEST(TunnelTable, NumbersOutsideTheTableAreReadThroughAndDropped)
{
    Table t;
    // The values that must be dropped are 5 to 8, all above the limit of 1 checked below, so one
    // landing in any piece would show. Tunnel1 comes last: its point 3 proves that reading went on
    // past the three dropped blocks. "Point1,0.5" is dropped for having too few numbers.
    const std::string text = "Tunnels\n{\n"
                             "Tunnel64\n{\nPoint0,5,0,0,1,1\n}\n"
                             "Tunnel-1\n{\nPoint0,6,0,0,1,1\n}\n"
                             "Tunnel99999999999\n{\nPoint0,7,0,0,1,1\n}\n"
                             "Tunnel1\n{\nPoint9,8,0,0,1,1\nPoint-1,8,0,0,1,1\nPoint1,0.5\nPoint3,0.25,0,0,1,1\n}\n"
                             "}\n";
    ASSERT_EQ(Parse(t, text), 1);
    for (const TunnelPiece& p : t.pieces)
        for (const ProfilePoint& q : p.points)
            EXPECT_LT(q.across, 1.0f);
    // Bad point lines leave piece 1's points 0 to 2 at the default.
    ExpectPoint(t.pieces[1].points[2], 0, 0, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(t.pieces[1].points[3].across, 0.25f);
    // TunnelPieceOf looks in the global table, not in t. 63 is the last valid number and 64 the
    // first to give null.
    EXPECT_EQ(TunnelPieceOf(63), &TunnelTable[63]);
    EXPECT_EQ(TunnelPieceOf(64), nullptr);
    EXPECT_EQ(TunnelPieceOf(65), nullptr);
    EXPECT_EQ(TunnelPieceOf(255), nullptr);
}

TEST(TunnelTable, LoadsTheFileThroughTheFileSystem)
{
    const std::string text = "Tunnels\n{\nTunnel5\n{\nPoint1,0.5,1,0.5,0.9,0.5\n}\n}\n";
    MountTestFile("Terrains\\Tunnels.atd", std::vector<uint8_t>(text.begin(), text.end()));
    const TunnelPiece saved = TunnelTable[5];
    const float colourMax = RenderState.ColourMaximum;
    // The load takes its alpha scale from here, so 0.5 in the file has to arrive as 127.5. The old
    // value is put back afterwards because other code reads the same setting.
    RenderState.ColourMaximum = 255.0f;
    EXPECT_EQ(LoadTunnels(), 1);
    ExpectPoint(TunnelTable[5].points[1], 0.5f, 1, 0.5f, 0.9f, 0.5f * 255.0f);
    RenderState.ColourMaximum = colourMax;
    TunnelTable[5] = saved;
}

#ifdef VANTREL_DATAKIT
TEST(TunnelTable, TheSampleFileDefinesThePiecesTheSampleLevelsDig)
{
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::string folder = testing::TempDir() + "vantrel_datakit_tunnels_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "tunnels", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Terrains/Tunnels.atd", bytes));
    for (const char* texture : {"TunnelFloor", "TunnelWall", "TunnelAllowed", "TunnelForbidden"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/Textures/" + texture + ".tex")) << texture;
    // The table file is already in bytes and the textures have been checked, so the folder can go
    // before parsing.
    std::filesystem::remove_all(folder);
    std::filesystem::remove(folder + ".log");
    Table t;
    ASSERT_EQ(Parse(t, std::string(bytes.begin(), bytes.end())), 1);
    EXPECT_EQ(t.pieces[0].light1.on, 1);
    EXPECT_FLOAT_EQ(t.pieces[0].points[5].height, 2.0f);
    // Equal pieces here fit the gap rule: 15 repeats piece 0, and 63 repeats 18 to the table's
    // end.
    EXPECT_TRUE(Same(t.pieces[15], t.pieces[0]));
    EXPECT_EQ(t.pieces[17].light2.on, 1);
    EXPECT_TRUE(Same(t.pieces[63], t.pieces[18]));
}
#endif

} // namespace tunnel_table_test
