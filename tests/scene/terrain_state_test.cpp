// The terrain renderer's state: its console entries, the display switches, the lighting mode, the session's
// reset and release, and the passes doing nothing before a level's textures are loaded.
#include "foundation/console.h"
#include "render/recording_back_end.h"
#include "scene/level_lighting.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/scene_passes.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_scene_passes.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain_fixture.h"
#include "scene/texture/texture.h"
#include "world/placement_marks.h"

namespace terrain_state_test {

class TerrainStateTest : public TerrainTest
{
};

TEST_F(TerrainStateTest, TheConsoleEntriesAreTwentyFiveAndStopAtATakenName)
{
    CConsole console;
    EXPECT_EQ(RegisterTerrainConsoleEntries(console), 25);
    CConsole second;
    // The variable bound here is arbitrary; the clash of names alone stops the registration.
    ASSERT_TRUE(second.Register(CConsoleEntry::InitIntVar("Graph.Shadows", &TerrainState.web)));
    // "Graph.Shadows" is the twelfth entry: the eleven before it are registered, nothing after.
    EXPECT_EQ(RegisterTerrainConsoleEntries(second), 11);
}

TEST_F(TerrainStateTest, ConsoleLinesSetTheWaterColourAndKeepOutOfRangeValues)
{
    CConsole console;
    RegisterTerrainConsoleEntries(console);
    console.Execute("Graph.WaterColor 0.5,0.25,0.125");
    EXPECT_FLOAT_EQ(TerrainState.waterColour[0], 0.5f);
    EXPECT_FLOAT_EQ(TerrainState.waterColour[2], 0.125f);
    // Two components instead of three: the whole line is refused, so the first stays 0.5 rather
    // than becoming 0.1.
    console.Execute("Graph.WaterColor 0.1,0.2");
    EXPECT_FLOAT_EQ(TerrainState.waterColour[0], 0.5f);
    console.Execute("Graph.Fog.Smooth 11");
    EXPECT_EQ(TerrainState.fogSmoothPasses, 10);
    // Zero is a legal setting, whereas 11 above does not get past 10.
    console.Execute("Graph.Fog.Smooth 0");
    EXPECT_EQ(TerrainState.fogSmoothPasses, 0);
}

TEST_F(TerrainStateTest, DisplaySwitchesByIndex)
{
    struct Case
    {
        int32_t index;
        int32_t TerrainRenderState::*field;
    };
    // Pairs each index with the field it must drive. Index 13 is missing because it sets the
    // mipmap level, which has a test of its own; 3 and 4 are checked further down.
    const Case cases[] = {
        {0, &TerrainRenderState::rain},           {1, &TerrainRenderState::snow},
        {2, &TerrainRenderState::terrainOverlay}, {5, &TerrainRenderState::tunnels},
        {6, &TerrainRenderState::tunnelCeiling},  {7, &TerrainRenderState::tunnelWalls},
        {8, &TerrainRenderState::tunnelWallsTransparent}, {9, &TerrainRenderState::distanceFog},
        {10, &TerrainRenderState::sunShadows},    {11, &TerrainRenderState::web},
        {12, &TerrainRenderState::resources},
    };
    for (const Case& c : cases) {
        // Clearing first makes the later set a real change from 0 to 1, whatever the field's
        // default. Field and getter are both checked, so a setter and getter that agreed on the
        // wrong field would still fail.
        ClearTerrainDisplayFlag(c.index);
        EXPECT_EQ(TerrainState.*c.field, 0) << c.index;
        EXPECT_EQ(GetTerrainDisplayFlag(c.index), 0) << c.index;
        SetTerrainDisplayFlag(c.index);
        EXPECT_EQ(TerrainState.*c.field, 1) << c.index;
        EXPECT_EQ(GetTerrainDisplayFlag(c.index), 1) << c.index;
    }
    // Switch 1 carries the mesh snow with it.
    ClearTerrainDisplayFlag(1);
    EXPECT_EQ(MeshSnow, 0);
    SetTerrainDisplayFlag(1);
    EXPECT_EQ(MeshSnow, 1);
    // 3, 4 and indices out of the table change nothing and read 0.
    const TerrainRenderState before = TerrainState;
    // -1 and 14 lie just outside the valid range of 0 to 13.
    for (int32_t index : {3, 4, -1, 14}) {
        SetTerrainDisplayFlag(index);
        ClearTerrainDisplayFlag(index);
        // Ends on a set, so an index that did store something would read 1 below.
        SetTerrainDisplayFlag(index);
        EXPECT_EQ(GetTerrainDisplayFlag(index), 0);
    }
    // Compares only the bytes ahead of visMinX; the visible bounds and whatever follows them are
    // left out.
    EXPECT_EQ(0, std::memcmp(&before, &TerrainState, offsetof(TerrainRenderState, visMinX)));
}

TEST_F(TerrainStateTest, TheMipMapSwitchEvictsOnlyWhenTheLevelChanges)
{
    CTexture* texture = CTexture::Create(8, 8, 1, 0, "TerrainStateTest.tex");
    // Selecting uploads the image, which gives the switch something to evict.
    texture->Select(0, 4096);
    ASSERT_EQ(RecordingBackEnd::ResidentImages(), 1);
    ClearTerrainDisplayFlag(13); // already 0
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 1);
    SetTerrainDisplayFlag(13);
    EXPECT_EQ(TerrainState.mipMapLevel, 1u);
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 0);
    // Uploads again after the eviction, so the repeated set below would show up as a lost image.
    texture->Select(0, 4096);
    SetTerrainDisplayFlag(13); // already 1
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 1);
    // Counted since SetUp cleared the log: the one change from 0 to 1 freed the image, and the
    // repeated clear and set freed nothing.
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::FreeTexture), 1);
    ClearTerrainDisplayFlag(13);
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 0);
    EXPECT_EQ(GetTerrainDisplayFlag(13), 0);
    texture->Release();
}

TEST_F(TerrainStateTest, LightingModeFollowsTheRenderersFog)
{
    auto savedFog = Renderer.GetFogCapability;
    struct Case
    {
        int32_t fog, asked, mode;
    };
    // With fog support the asked mode is kept. Without it only mode 2 changes, falling back to 1;
    // 0 and 1 do not need the capability.
    const Case cases[] = {{1, 2, 2}, {1, 0, 0}, {1, 1, 1}, {0, 2, 1}, {0, 0, 0}, {0, 1, 1}};
    for (const Case& c : cases) {
        // The unary plus turns each captureless lambda into a plain function pointer, giving both
        // arms of the conditional the same type.
        Renderer.GetFogCapability = c.fog ? +[]() -> int32_t { return 1; } : +[]() -> int32_t { return 0; };
        SetTerrainLightingMode(c.asked);
        EXPECT_EQ(TerrainState.lightingMode, c.mode) << c.fog << " " << c.asked;
    }
    Renderer.GetFogCapability = savedFog;

    // Black fog and the tunnel view are tried one at a time, and each alone lowers mode 2 to 1.
    // The stored lightingMode stays 2 throughout, which is why the effective mode returns to 2
    // once the cause is gone.
    TerrainState.lightingMode = 2;
    EXPECT_EQ(GetEffectiveLightingMode(), 2);
    TerrainState.blackFog = 1;
    EXPECT_EQ(GetEffectiveLightingMode(), 1);
    TerrainState.blackFog = 0;
    CurrentCamera.tunnelView = 1;
    EXPECT_EQ(GetEffectiveLightingMode(), 1);
    CurrentCamera.tunnelView = 0;
    TerrainState.lightingMode = 0;
    EXPECT_EQ(GetEffectiveLightingMode(), 0);
}

// The frame routine's fog mode is the terrain's effective one, and a level whose lighting file says "FogType
// black" turns the coloured fog into a plain one from its next terrain pass on.
TEST_F(TerrainStateTest, TheLevelsBlackFogTypeReachesTheFrameRoutinesFogMode)
{
    const ScenePassHooks savedPasses = ScenePasses;
    InstallTerrainScenePasses();
    ASSERT_NE(ScenePasses.effectiveFogMode, nullptr);
    // Starts from mode 2, since that is where black fog makes a visible difference.
    TerrainState.lightingMode = 2;
    LevelFogType = 1;
    // The pass has to run before the query: it carries LevelFogType over into the terrain state
    // that effectiveFogMode reads.
    ScenePasses.renderTerrain();
    EXPECT_EQ(ScenePasses.effectiveFogMode(), 1);
    // Going back to 0 shows that the black fog of one level does not stick for the next.
    LevelFogType = 0;
    ScenePasses.renderTerrain();
    EXPECT_EQ(ScenePasses.effectiveFogMode(), 2);
    ScenePasses = savedPasses;
}

TEST_F(TerrainStateTest, SessionResetLoadAndRelease)
{
    // Values unlike the defaults, so that the checks below prove the reset wrote them.
    TerrainState.rainLength = 0;
    TerrainState.waterColour[0] = 0.2f;
    TerrainState.visMinX = 5;
    EXPECT_EQ(ResetTerrainSettings(), 1);
    EXPECT_FLOAT_EQ(TerrainState.rainLength, 4.0f);
    EXPECT_FLOAT_EQ(TerrainState.waterColour[0], 1.0f);
    // The fourth component follows the renderer's colour maximum rather than a fixed 1.
    EXPECT_FLOAT_EQ(TerrainState.waterColour[3], RenderState.ColourMaximum);
    EXPECT_FLOAT_EQ(TerrainState.tunnelAmbient[1], 0.3f);
    // Bounds of -1 mean that no area is visible.
    EXPECT_EQ(TerrainState.visMinX, -1);
    EXPECT_EQ(TerrainState.visMaxY, -1);

    // A stale mark, to show that loading a level also clears the mark frame table.
    MarkFrameTable[3] = 9;
    TerrainState.terrainReady = 0;
    // Loading reports success even for a name without files, and marks the terrain ready.
    EXPECT_EQ(LoadTerrainTextures("NoSuchTerrain"), 1);
    EXPECT_EQ(TerrainState.terrainReady, 1);
    EXPECT_EQ(MarkFrameTable[3], 0);
    // Files that cannot be read give the default texture; no slot of the eight is empty.
    for (int32_t slot = kTerrainTexture; slot <= kSymbolTexture; ++slot)
        EXPECT_NE(TerrainState.textures[slot], nullptr) << slot;
    // The arrows texture lies outside the eight slots filled by the load.
    EXPECT_EQ(TerrainState.textures[kArrowsTexture], nullptr);
    // Release also nulls the slots, so the second release in TearDown finds them empty.
    EXPECT_EQ(ReleaseTerrainTextures(), 1);
    for (CTexture* texture : TerrainState.textures)
        EXPECT_EQ(texture, nullptr);
}

TEST_F(TerrainStateTest, PickBeginAndEnd)
{
    // Each field starts with a value that BeginTerrainPick must replace.
    TerrainState.pick = CursorPickState{0, 3.0f, 4, 5, 1};
    BeginTerrainPick();
    EXPECT_EQ(TerrainState.pick.picking, 1);
    EXPECT_FLOAT_EQ(TerrainState.pick.bestDepthSum, 1000.0f);
    EXPECT_EQ(TerrainState.pick.cellX, -1);
    EXPECT_EQ(TerrainState.pick.cellY, -1);
    EXPECT_EQ(TerrainState.pick.layer, -1);
    EndTerrainPick();
    EXPECT_EQ(TerrainState.pick.picking, 0);
}

TEST_F(TerrainStateTest, TheTunnelTestPatternWritesThirtyTwoColumns)
{
    EXPECT_EQ(TunnelsTestPattern(), 1);
    int32_t count = 0;
    // Scans the whole grid, so cells written outside the pattern would spoil the count.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            count += TunnelGrid.Get(x, y) == 65;
    // Rows 2 to 127 make 126 cells a column, 4032 in all; the probes below check the edges of that
    // range.
    EXPECT_EQ(count, 32 * 126);
    EXPECT_EQ(TunnelGrid.Get(3, 2), 65);
    EXPECT_EQ(TunnelGrid.Get(127, 127), 65);
    EXPECT_NE(TunnelGrid.Get(3, 1), 65);
    EXPECT_NE(TunnelGrid.Get(4, 2), 65);
}

TEST_F(TerrainStateTest, BeforeTheFirstLevelEveryPassReturnsAtOnce)
{
    // The fixture sets this to 1, so the state before a first level has to be made by hand.
    TerrainState.terrainReady = 0;
    EXPECT_EQ(UpdateVisibleTerrain(), 0);
    DrawSurfaceGround();
    DrawWaterSurface();
    DrawLavaSurface();
    EXPECT_EQ(TerrainState.visMinX, -1);
    // SetUp left the log empty, so one renderer call from any of these passes would fail this.
    EXPECT_TRUE(RecordingBackEnd::Calls().empty());
}

} // namespace terrain_state_test
