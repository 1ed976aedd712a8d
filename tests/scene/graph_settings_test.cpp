// The "Graph." and "Stats." console entries: all of them in their order, a taken name stopping the rest, the
// colour key commands, the range checks the console applies and the commands with side effects.
#include "fixtures/fake_game_clock.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "scene/graph_settings.h"
#include "scene/light_keys.h"
#include "scene/mesh.h"
#include "scene/session_scene_services.h"
#include "scene/status_meshes.h"
#include "sound/video_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Console lines are run and their effect is read from the global settings, light keys and counters
// they change. The expected list of names is built here and compared with a fresh console, while
// most other checks go through the program's own console, which already holds the entries. There
// is no fixture, so the tests put back by hand much of what they change. Several checks count on
// values still being those of the program's start, so a test that leaves a setting changed can
// break a later one.
std::vector<std::string> ExpectedOrder()
{
    std::vector<std::string> names = {"Graph.Logo", "Graph.SpeedyClock", "Graph.ObjectShadows"};
    // Adds six names, one for each key from 0 to 5. A whole family is added before the next
    // begins, so Diffuse5 comes before Ambient0.
    auto family = [&](const std::string& stem) {
        for (int k = 0; k < 6; ++k)
            names.push_back(stem + std::to_string(k));
    };
    for (const char* stem : {"Graph.Diffuse", "Graph.Ambient", "Graph.RainDrop.Color", "Graph.RainDrop.EndColor",
                             "Graph.Snowflake.Color", "Graph.Snowflake.EndColor"})
        family(stem);
    for (const char* name :
         {"Graph.SunLightAngle", "Graph.Selection.Show.HP", "Graph.Selection.Show.Shield",
          "Graph.Selection.Show.Electronics", "Graph.Selection.Show.Ammo", "Graph.Selection.Show.Experience",
          "Graph.Selection.Show.Temperature", "Graph.Selection", "Graph.Video.Show", "Graph.Video.SetRect",
          "Graph.Video.Play", "Graph.Video.Seek", "Graph.OldMap", "Graph.Extra.Reload", "Graph.Extra.Pinwel"})
        names.push_back(name);
    for (const char* stem : {"Graph.Fog.Color", "Graph.Fog.A", "Graph.Fog.B", "Graph.Fog.C"})
        family(stem);
    for (const char* name :
         {"Stats.Clear", "Stats.On", "Stats.Off", "Stats.mem", "Stats.Auto", "Graph.Selection.Leader", "Graph.Mesh",
          "Graph.Bed.Bright", "Graph.Mouse.Pointer", "Graph.Mesh.Perspective", "Graph.Zoomin", "Graph.Shadow.Ship",
          "Graph.Mesh.Spots", "Graph.Cursor.Force", "Graph.View.Covers", "Graph.Mesh.Cache.Clear", "Graph.Angle",
          "Graph.Outro", "Graph.Freeze", "Graph.StrangeShadow", "Graph.Banners", "Graph.PlacementTest",
          "Graph.ShowSidecolor", "Graph.Cursor.Size", "Graph.Texture.Show"})
        names.push_back(name);
    return names;
}

TEST(GraphSettings, All103EntriesRegisterInOrderAndATakenNameStopsTheRest)
{
    const std::vector<std::string> order = ExpectedOrder();
    // The blocks add up as 3 single names, 6 families of 6, 15 names, 4 families of 6 and 25
    // names: 3 + 36 + 15 + 24 + 25 = 103.
    ASSERT_EQ(order.size(), 103u);
    CConsole console;
    ASSERT_EQ(RegisterGraphConsoleEntries(console), 103);
    ASSERT_EQ(console.EntryCount(), 103u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(console.Entry(i).name(), order[i]) << i;
    for (const std::string& name : order)
        EXPECT_GE(TheConsole().FindEntry(name.c_str()), 0) << name << " in the program's console";

    CConsole clash;
    int32_t taken = 0;
    // The name is taken in lower case, so the clash also shows that names are compared without
    // regard to case. Registration stops at Graph.Ambient0, after 3 single names and 6 Diffuse
    // keys, which gives 9. Those nine stay registered.
    ASSERT_TRUE(clash.Register(CConsoleEntry::InitIntVar("graph.ambient0", &taken)));
    EXPECT_EQ(RegisterGraphConsoleEntries(clash), 9) << "the entries before the Ambient keys";
    EXPECT_GE(clash.FindEntry("Graph.Diffuse5"), 0);
    EXPECT_LT(clash.FindEntry("Graph.Ambient1"), 0);
    EXPECT_LT(clash.FindEntry("Graph.Texture.Show"), 0);
}

TEST(GraphSettings, ColourKeysTakeThreeOrFourNumbers)
{
    const LightKeyTables kept = LightKeys;
    struct Case
    {
        const char* line;
        const float* key;
        std::vector<float> want; // empty: the key stays
    };
    // The key pointers lead into the live tables, so they show the values after each command. Two
    // numbers are too few and change nothing, not even the first two components. When a key with
    // four components gets only three numbers, its fourth is expected to be 1, as for
    // RainDrop.Color1.
    const Case cases[] = {
        {"Graph.Diffuse2 0.5,0.5", LightKeys.diffuse[2], {}},
        {"Graph.Diffuse2 0.5,0.25,0.125", LightKeys.diffuse[2], {0.5f, 0.25f, 0.125f}},
        {"Graph.Ambient5 1,0,0.5", LightKeys.ambient[5], {1, 0, 0.5f}},
        {"Graph.Fog.Color0 0.2,0.3,0.4", LightKeys.fogColour[0], {0.2f, 0.3f, 0.4f}},
        {"Graph.RainDrop.Color1 1,1,1", LightKeys.rainDrop[1], {1, 1, 1, 1.0f}},
        {"Graph.RainDrop.EndColor3 0.1,0.2,0.3,40", LightKeys.rainDropEnd[3], {0.1f, 0.2f, 0.3f, 40}},
        {"Graph.Snowflake.Color4 1,1", LightKeys.snowflake[4], {}},
        {"Graph.Snowflake.EndColor5 0.5,0.5,0.5,7", LightKeys.snowflakeEnd[5], {0.5f, 0.5f, 0.5f, 7}},
    };
    for (const Case& c : cases) {
        // A refused line is compared on three components, the number that both the colour and the
        // colour-with-fourth-value keys have.
        const size_t n = c.want.empty() ? 3 : c.want.size();
        std::vector<float> before(c.key, c.key + n);
        TheConsole().Execute(c.line);
        for (size_t i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(c.key[i], c.want.empty() ? before[i] : c.want[i]) << c.line << " [" << i << "]";
    }
    LightKeys = kept;

    EXPECT_FLOAT_EQ(kLightKeyStartValues.snowflake[3][3], 255);
    EXPECT_FLOAT_EQ(kLightKeyStartValues.rainDropEnd[3][0], 1);
    // The live fog parameter is 0 although the table of start values has 4. This holds only while
    // nothing has loaded the start values into LightKeys, so other suites must restore the keys
    // they reset.
    EXPECT_FLOAT_EQ(LightKeys.fogA[2], 0) << "the fog parameters start at 0";
    EXPECT_FLOAT_EQ(kLightKeyStartValues.fogA[2], 4);
}

TEST(GraphSettings, TheConsoleChecksRangesAndTheCommandsAct)
{
    GraphSettingValues& g = GraphSettings;
    // A value out of range is refused, not clamped: 70 leaves the angle at 43 instead of making it
    // 64. The limit itself is accepted. The checks on Cursor.Force and Mesh.Perspective likewise
    // expect the old values, -1 and 4, to survive.
    TheConsole().Execute("Graph.SunLightAngle 70");
    EXPECT_EQ(g.sunLightAngle, 43) << "above 64";
    TheConsole().Execute("Graph.SunLightAngle 64");
    EXPECT_EQ(g.sunLightAngle, 64);
    g.sunLightAngle = 43;
    TheConsole().Execute("Graph.Cursor.Force -2");
    EXPECT_EQ(g.cursorForce, -1);
    TheConsole().Execute("Graph.Mesh.Perspective 0.001");
    EXPECT_FLOAT_EQ(g.meshPerspective, 4.0f);

    TheConsole().Execute("Graph.Logo");
    EXPECT_EQ(LogoCounter, 255);
    LogoCounter = 0;
    // Stands in for the game's time, so the start time that Stats.On stores can be compared
    // exactly. Stats.Off sets it back to 0.
    FakeGameClock clock;
    TheConsole().Execute("Stats.On");
    EXPECT_EQ(StatisticsStartTime, clock.now);
    TheConsole().Execute("Stats.Off");
    EXPECT_EQ(StatisticsStartTime, 0u);

    TheConsole().Execute("Graph.Outro Thanks for playing");
    EXPECT_EQ(std::string(GetOutroText().c_str()), "Thanks for playing");
    SetOutroText(nullptr);
    EXPECT_EQ(std::string(GetOutroText().c_str()), "");
    TheConsole().Execute("Graph.Texture.Show Textures\\Select.tex");
    EXPECT_EQ(std::string(ShownTextureName().c_str()), "Textures\\Select.tex");
    // The function returns a reference to the stored name, so assigning to it clears the name for
    // later tests.
    ShownTextureName() = "";

    // The zero results below are those of an overlay with nothing open, so this is made sure of
    // first. The command functions are called directly because their return values are what is
    // checked.
    ASSERT_EQ(VideoOverlay().IsOpen(), 0);
    EXPECT_EQ(VideoPlayCommand("1"), 0) << "no video open";
    EXPECT_EQ(VideoPlayCommand("0"), 0);
    EXPECT_EQ(VideoSeekCommand("0.5"), 0);
    EXPECT_EQ(VideoSetRectCommand("1,2,3"), 0);
    EXPECT_EQ(VideoShowCommand("Video\\missing.wd1"), 0);
}

TEST(GraphSettings, ClearingTheMeshCacheGetsTheStatusMeshesAgain)
{
    // Static because the loader is a lambda without captures, and set to 0 again so that a
    // repeated run of the test counts afresh.
    static int loads = 0;
    loads = 0;
    CMesh::SetLoader([](const char* name) -> CMesh* {
        ++loads;
        return new CMesh(name);
    });
    ReloadStatusMeshes();
    ASSERT_NE(StatusMeshes[1], nullptr);
    EXPECT_EQ(StatusMeshes[1]->Name(), "Scream");
    // The count runs for the whole program, so only its rise by one is checked.
    const int32_t clears = MeshCacheClearCount();
    TheConsole().Execute("Graph.Mesh.Cache.Clear");
    EXPECT_EQ(MeshCacheClearCount(), clears + 1);
    // The six loads are two equal rounds of three, one from ReloadStatusMeshes and one from
    // clearing the cache. Meshes kept through the clearing would not have reached the loader
    // again.
    EXPECT_EQ(loads, 6) << "released, so loaded again";
    ReleaseStatusMeshes();
    EXPECT_EQ(StatusMeshes[0], nullptr);
    // The loader is shared by the whole program; left in place, the test's one would hand later
    // tests meshes made from a name alone.
    CMesh::SetLoader(&CMesh::LoadMeshFile);
}

} // namespace
