// The minimap: its zoom, its pixel buffers per mode and zoom, markers, fog, the info layer, the palettes and
// its saved block.
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "foundation/console.h"
#include "objects/map_object.h"
#include "players/player.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_file_writer.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace minimap_test {

// Stands in for the real window: it answers a size chosen by the test and records what the minimap
// asks of it. The texture pointer is only noted, not owned.
class FakeMapWindow : public CWorldMapWindow
{
public:
    void GetClientSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }
    void SetHorizontalScrollRange(int32_t range) override { horizontalRange = range; }
    void SetVerticalScrollRange(int32_t range) override { verticalRange = range; }
    void SetScrollPositions(int32_t x, int32_t y) override
    {
        scrollX = x;
        scrollY = y;
    }
    void SetTiles(CTexture* t, int32_t n) override
    {
        texture = t;
        tiles = n;
    }
    void Repaint() override { ++repaints; }

    int32_t width = 16, height = 16;
    // Starting at -1 tells a range or scroll position that was set to 0 from one that was never
    // set.
    int32_t horizontalRange = -1, verticalRange = -1, scrollX = -1, scrollY = -1;
    CTexture* texture = nullptr;
    int32_t tiles = 0, repaints = 0;
};

constexpr uint32_t kBackgroundColour = 0xFF100000u;

// '#' the background, else the low nibble of blue; '+' marks a brightened pixel.
std::string DumpTerrain(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::string out;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            // Reads image 0 only, at 32 pixels a row, so coordinates must stay below 32. The
            // background's low nibble is 0, which would look like legend entry 0 without its own
            // sign.
            const uint32_t pixel = WorldMapImagePixels(0)[y * 32 + x];
            out += pixel == kBackgroundColour ? '#' : "0123456789abcdef"[pixel & 0xF];
        }
        out += '\n';
    }
    return out;
}

class Minimap : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        // The low nibble of each legend colour is its index modulo 16, so a dump shows which entry
        // was used: cell kind 2 uses entry 898 and appears as '2'.
        for (int32_t i = 0; i < kLegendSize; ++i)
            WorldMapLegend[i] = 0xFF000000u | uint32_t(i & 0xF);
        WorldMapLegend[914] = kBackgroundColour;
        // Four shades for each side, with the side in bits 20 and up and the shade in bits 4 and
        // 5. Entry 13 is side 3, shade 1: 0xF0300010.
        for (int32_t i = 0; i < kSideColourSize; ++i)
            WorldMapSideColours[i] = 0xF0000000u | uint32_t(i / 4) << 20 | uint32_t(i % 4) << 4;
        world = std::make_unique<CWorld>();
        ASSERT_TRUE(world->CreateGrids(32, 32, 0, 0));
        world->border = 8; // inner cells 8..23
        world->worldFlags = kMapSurface | 1;
        player.sideMask = 1;
        // Cell kinds: 1 on the inner left half, 2 on the right, one 4 at (9, 9).
        for (int32_t y = 8; y < 24; ++y)
            for (int32_t x = 8; x < 24; ++x)
                CellGrid.Set(x, y, x < 16 ? 1 : 2);
        CellGrid.Set(9, 9, 4);
    }
    // The minimap is global and keeps pointers to the window, the player and the world, so these
    // are detached before the world is freed and the fixture's members go.
    void TearDown() override
    {
        WorldMapClear();
        WorldMapClearPlayer();
        WorldMapClearWorld();
        world.reset();
        ResetMapSpace();
    }
    // World and player are set before the window, so that attaching the window can draw at once. A
    // failed ASSERT only leaves this helper; the calling test goes on.
    void Attach()
    {
        WorldMapSetWorld(world.get());
        WorldMapSetPlayer(&player);
        ASSERT_EQ(WorldMapAttachWindow(&window), 1);
    }
    // Image 0 holds the terrain and image 1 the markers. Both helpers take pixels of the first
    // tile, which at zoom 1 are the cell minus 8.
    uint32_t Terrain(int32_t px, int32_t py) { return WorldMapImagePixels(0)[py * 32 + px]; }
    uint32_t Overlay(int32_t px, int32_t py) { return WorldMapImagePixels(1)[py * 32 + px]; }

    std::unique_ptr<CWorld> world;
    CPlayer player;
    FakeMapWindow window;
};

TEST_F(Minimap, AutomaticZoomFitsTheInnerWorldIntoTheWindow)
{
    ASSERT_TRUE(world->CreateGrids(160, 160, 0, 0));
    world->border = 16; // 128 by 128 inner cells
    struct Case
    {
        int32_t size, zoom;
    };
    // A positive zoom is pixels per cell and a negative one is cells per pixel. 300 / 128 gives 2;
    // at 20 pixels, 128 / 20 is 6, which goes down to the power of two 4.
    for (const Case c : {Case{160, 1}, Case{300, 2}, Case{64, -2}, Case{20, -4}}) {
        window.width = window.height = c.size;
        WorldMapClearWorld();
        world->minimapScale = 0; // a stored zoom would be applied again
        Attach();
        EXPECT_EQ(world->minimapScale, c.zoom) << c.size;
        // The tile count is rounded up: a window of 300 pixels needs 331 / 32 = 10 tiles.
        EXPECT_EQ(window.tiles, (c.size + 31) / 32);
    }
    // The last case left the zoom at -4, so asking for -4 again must succeed without a repaint.
    const int32_t repaints = window.repaints;
    EXPECT_EQ(WorldMapSetZoom(-4), 1);
    EXPECT_EQ(window.repaints, repaints) << "the zoom standing: nothing to do";
    // A stored zoom read from a saved game is bounded, and below 0 a power of two.
    world->minimapScale = 3000;
    WorldMapRebuild();
    EXPECT_EQ(world->minimapScale, 256);
    world->minimapScale = -3;
    WorldMapRebuild();
    EXPECT_EQ(world->minimapScale, -2);
}

TEST_F(Minimap, PixelsPerModeAndZoom)
{
    Attach();
    ASSERT_EQ(world->minimapScale, 1);
    // The 16 inner cells just fill the 16-pixel window at zoom 1, so there is nothing to scroll.
    EXPECT_EQ(window.horizontalRange, 0);
    EXPECT_EQ(window.scrollX, 0);
    EXPECT_EQ(window.texture, GetWorldMapTexture());
    // Cells 24..31 are the world's border band, beyond them the background.
    EXPECT_EQ(DumpTerrain(0, 0, 32, 2), "111111112222222200000000########\n"
                                        "141111112222222200000000########\n");

    ASSERT_EQ(WorldMapSetZoom(2), 1);
    // At zoom 2 the window shows 8 of the 16 inner cells, which leaves a range of 8, and the view
    // starts in its middle at 4. The first pixel is then cell 8 + 4 = 12, so four cells of each
    // kind are seen.
    EXPECT_EQ(window.horizontalRange, 8);
    EXPECT_EQ(window.scrollX, 4);
    EXPECT_EQ(DumpTerrain(0, 0, 16, 2), "1111111122222222\n1111111122222222\n");

    ASSERT_EQ(WorldMapSetZoom(-2), 1);
    EXPECT_EQ(window.horizontalRange, 0);
    // At zoom -2 the whole 32-cell world takes 16 pixels and the origin is cell 0, so the inner
    // cells 8 to 23 fall on rows 4 to 11. The block with (9, 9) holds kinds 1, 1, 1 and 4, an
    // average of 1.75.
    std::string golden;
    for (int32_t row = 0; row < 16; ++row)
        golden += row < 4 || row >= 12 ? "0000000000000000\n"
                  : row == 4           ? "0000211122220000\n" // (9, 9) of kind 4 rounds its block to 2
                                       : "0000111122220000\n";
    EXPECT_EQ(DumpTerrain(0, 0, 16, 16), golden);
    // At two cells a pixel, cells 8 and 9 both fall on pixel 4 and cell 10 falls on pixel 5.
    EXPECT_EQ(WorldMapCellsDiffer(8, 8, 9, 9), 0) << "one pixel";
    EXPECT_EQ(WorldMapCellsDiffer(9, 9, 10, 9), 1);
}

TEST_F(Minimap, EachModeColoursACell)
{
    Attach(); // zoom 1: cell (x, y) is pixel (x - 8, y - 8)
    TerrainSet terrain;
    terrain.colours = {0xFF000007u, 0xFF000006u, 0xFF000005u, 0xFF000004u,
                       0xFF000003u, 0xFF000002u, 0xFF000001u, 0xFF00000Eu};
    // The loaded terrain is global, so its identity and a copy of its set are kept here and
    // installed again at the end.
    const plat::Guid saved = LoadedTerrainGuid();
    TerrainSet keep = LoadedTerrain();
    InstallTerrain(plat::Guid{}, std::move(terrain));
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint16_t height, surface;
        uint8_t liquidKind, amount, terrainType;
        int32_t changes;
        char pixel; // '-': not drawn
    };
    // The low flag bits choose the mode and `changes` says what altered: 1 for the cell kind, 2
    // for heights, 4 for resources and 8 for terrain type. The expected sign is the entry modulo
    // 16; entry 778 is 48 * 16 + 10, so it shows as 'a'.
    const Case cases[] = {
        {"heights above water", 2, 2048 + 16 * 5, 0, 0, 0, 0, 2, '5'},
        {"heights below water", 2, 2048 - 16 * 3, 0, 0, 0, 0, 2, '3'}, // entry 131
        {"heights under a liquid", 2, 2048, 2100, 0, 0, 0, 2, '3'},    // entry 259
        {"lava", 2, 2048, 2100, 2, 0, 0, 2, '7'},                      // entry 1015
        {"second ramp", 3, 2048 + 16 * 5, 0, 0, 0, 0, 2, '5'},         // entry 389
        {"terrain type", 4, 2048, 0, 0, 0, 3, 8, '4'},
        {"terrain under water", 4, 2048, 2100, 0, 0, 3, 8, '5'}, // entry 1013
        {"resources", kMapResources, 2048, 0, 0, 20, 0, 4, 'a'}, // entry 778
        {"rich cell", 1 | kMapResources, 2048, 0, 0, 113, 0, 4, 'f'},
        {"no change of interest", 2, 2048 + 16 * 5, 0, 0, 0, 0, 1, '-'},
        {"terrain types outside mode 4", 1, 2048, 0, 0, 0, 3, 8, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->worldFlags = kMapSurface | c.flags;
        world->descriptor.liquidKind = c.liquidKind;
        HeightGrid.Set(12, 12, c.height);
        LiquidGrid.Set(12, 12, c.surface);
        DetailGrid.Set(12, 12, c.amount);
        TerrainGrid.Set(12, 12, c.terrainType);
        // Puts the background back at cell (12, 12) before each case, so that an update that draws
        // nothing is seen as '#' and not as the pixel of the case before.
        WorldMapImagePixels(0)[4 * 32 + 4] = kBackgroundColour;
        EXPECT_EQ(WorldMapUpdateCell(c.changes, 12, 12, 0), c.pixel == '-' ? 0 : 1);
        EXPECT_EQ(DumpTerrain(4, 4, 5, 5), std::string(1, c.pixel == '-' ? '#' : c.pixel) + "\n");
    }
    world->worldFlags = kMapSurface | 5;
    // In mode 5 the tunnel layer is drawn instead of the surface: the same cell and the same
    // change draw for layer 1 and do nothing for layer 0.
    CellGrid.Set(12, 12, kCellTunnelLevel);
    EXPECT_EQ(WorldMapUpdateCell(1, 12, 12, 1), 1);
    EXPECT_EQ(Terrain(4, 4), WorldMapLegend[912]);
    EXPECT_EQ(WorldMapUpdateCell(1, 12, 12, 0), 0) << "the surface is not drawn in mode 5";
    InstallTerrain(saved, std::move(keep));
}

TEST_F(Minimap, ACoveredSectorKeepsItsPixelsUnderFog)
{
    Attach();
    world->worldFlags |= kMapFog;
    // A sector is four cells wide and its entry is a mask of the sides it is covered for. The
    // player's mask is 1, so the value 1 hides the sector from this player and the value 2 below
    // does not.
    SectorCoverGrid.At(0, 2, 2) = 1; // cells 8..11
    CellGrid.Set(10, 10, 3);
    EXPECT_EQ(WorldMapUpdateCell(1, 10, 10, 0), 0);
    // Cell (10, 10) has become kind 3, but its pixel still shows kind 1, drawn before the cover
    // came down.
    EXPECT_EQ(DumpTerrain(2, 2, 3, 3), "1\n");
    SectorCoverGrid.At(0, 2, 2) = 2; // another side's cover
    EXPECT_EQ(WorldMapUpdateCell(1, 10, 10, 0), 1);
    EXPECT_EQ(DumpTerrain(2, 2, 3, 3), "3\n");
}

// Before a game's first sight scan its whole map lies under fog, and a first frame may put those tiles on the
// card. The first tick's whole redraw must reach the card at once: a briefing opened on that tick holds the ticks,
// and with them the marker pass.
TEST_F(Minimap, AWholeRedrawHandsItsTilesOverAtOnce)
{
    world->worldFlags |= kMapFog;
    // The cover is set before the window is attached, so the first drawing already leaves the
    // sector as background.
    SectorCoverGrid.At(0, 2, 2) = 1; // cells 8..11
    Attach();
    EXPECT_EQ(DumpTerrain(2, 2, 3, 3), "#\n");
    CTexture* texture = GetWorldMapTexture();
    ASSERT_NE(texture, nullptr);
    // Marks the tiles as fully uploaded, as if a frame had used them. Only then can the later
    // check for level 0 show that the redraw asked for a new upload.
    for (const auto& image : texture->images)
        image->residentLevel = kFullDetail; // drawn once

    SectorCoverGrid.At(0, 2, 2) = 0;
    // No marker pass is run here on purpose: the redraw alone must leave no image dirty.
    WorldMapRedraw(-1, -1, -1, -1, true);
    EXPECT_EQ(DumpTerrain(2, 2, 3, 3), "1\n");
    EXPECT_EQ(texture->images[0]->residentLevel, 0) << "the next draw uploads the uncovered map";
    for (int32_t k = 0; k < int32_t(texture->images.size()); ++k)
        EXPECT_FALSE(WorldMapImageDirty(k)) << k;
}

// An object that shows its marker at its cell.
class MarkedObject : public CMapObject
{
public:
    // Called while the marker pass rebuilds a cell. It passes the same owner and side values as
    // the direct calls in the test, so the rebuilt marker has the same colour.
    void ShowOnMinimap(int32_t present) override
    {
        WorldMapDrawObject(0x20, 1, 3, position.x >> 8, position.y >> 8, 0, present);
    }
};

TEST_F(Minimap, MarkersCountObjectsAndAreRebuiltByTheMarkerPass)
{
    Attach();
    // Side 3 in shade 1 is 0xF0300010, and the side number in bits 16 and up makes it 0xF0330010.
    // The low bits of the top byte count the objects: 0xF1330010 for one and 0xF2330010 for two.
    const uint32_t colour = WorldMapSideColours[3 * 4 + 1] | 3u << 16;
    EXPECT_EQ(WorldMapDrawObject(0x20, 1, 3, 10, 10, 0, 1), 1);
    EXPECT_EQ(Overlay(2, 2), colour | 1u << 24);
    EXPECT_EQ(WorldMapDrawObject(0x20, 1, 3, 10, 10, 0, 1), 1);
    EXPECT_EQ(Overlay(2, 2), colour | 2u << 24);
    EXPECT_EQ(WorldMapDrawObject(0x00, 0, 3, 11, 10, 0, 1), 0) << "no owner: not shown";
    world->worldFlags |= kMapNoOwner;
    EXPECT_EQ(WorldMapDrawObject(0x00, 0, 3, 11, 10, 0, 1), 1);
    EXPECT_EQ(WorldMapDrawObject(0x00, 0, 3, 11, 10, 1, 1), 0) << "the tunnel layer is not drawn";

    // One of the two leaves: the marker stays until the pass rebuilds it from the one left.
    auto* left = new MarkedObject;
    // 10 * 256 + 5 lies in cell 10, and 10 / 4 gives sector 2, the one the object is added to.
    left->position = CPoint3{10 * 256 + 5, 10 * 256 + 5, 0};
    left->flags |= kGameObjectInitialized;
    ASSERT_EQ(SectorGridAdd(left, 2, 2), 1);
    // With two objects counted, a leaving one does not lower the count at once; the cell is queued
    // for the marker pass instead.
    EXPECT_EQ(WorldMapDrawObject(0x20, 1, 3, 10, 10, 0, 0), 1);
    EXPECT_EQ(Overlay(2, 2), colour | 2u << 24);
    ASSERT_EQ(WorldMapPendingCells().size(), 1u);
    // The queue entry packs the cell and its sector into one word: x from bit 0, y from bit 8, the
    // sector's column from bit 16 and its row from bit 22, which gives 0x820A0A here.
    EXPECT_EQ(WorldMapPendingCells()[0], 10u | 10u << 8 | 2u << 16 | 2u << 22);
    WorldMapDrawMarkers();
    EXPECT_TRUE(WorldMapPendingCells().empty());
    EXPECT_EQ(Overlay(2, 2), colour | 1u << 24);
    EXPECT_EQ(Overlay(3, 2), 0u) << "the owner-less marker had no object behind it";
    EXPECT_FALSE(WorldMapImageDirty(1)) << "handed over";
    // When the count is one, the leaving object was the last, so the marker is cleared at once
    // without waiting for a pass.
    EXPECT_EQ(WorldMapDrawObject(0x20, 1, 3, 10, 10, 0, 0), 1);
    EXPECT_EQ(Overlay(2, 2), 0u);
    left->flags = 0;
    left->Release();
    ClearSectorGrid();
}

TEST_F(Minimap, TheViewHighlightBrightensAndRestores)
{
    Attach();
    WorldMapViewSource source;
    source.showsWorld = [](const CWorld*) { return true; };
    // The rectangle covers cells from (10, 10) to (12, 11), but only column 10 passes the finer
    // test in cellInView, so the neighbour at pixel (3, 2) must stay unmarked.
    source.viewCells = [](int32_t rect[4]) {
        rect[0] = 10, rect[1] = 10, rect[2] = 12, rect[3] = 11;
        return true;
    };
    source.cellInView = [](int32_t x, int32_t) { return x == 10; };
    SetWorldMapViewSource(source);
    const uint32_t plain = Terrain(2, 2);
    WorldMapDrawMarkers();
    // Bit 27 of the overlay pixel marks a highlighted cell and stands apart from the object count
    // below it.
    EXPECT_EQ(Overlay(2, 2), 0x08000000u);
    // Shifting left by one doubles each colour channel. The bit put in at 23 moves up into bit 24
    // and keeps the alpha whole: 0xFF000001 becomes 0xFF800001 and then 0xFF000002.
    EXPECT_EQ(Terrain(2, 2), (plain | 0x800000u) << 1);
    EXPECT_EQ(Overlay(3, 2), 0u);
    // The cell is recoloured while it is highlighted. The update has to brighten the new colour
    // too, and the later removal must bring back the plain new colour, not the one from before.
    CellGrid.Set(10, 10, 2);
    WorldMapUpdateCell(1, 10, 10, 0);
    EXPECT_EQ(Terrain(2, 2), (WorldMapLegend[898] | 0x800000u) << 1) << "a recoloured cell stays bright";
    source.viewCells = [](int32_t rect[4]) {
        rect[0] = 14, rect[1] = 14, rect[2] = 15, rect[3] = 15;
        return true;
    };
    SetWorldMapViewSource(source);
    WorldMapDrawMarkers();
    EXPECT_EQ(Overlay(2, 2), 0u) << "outside the new rectangle";
    EXPECT_EQ(Terrain(2, 2), WorldMapLegend[898]);
    // The view source is global and outlives the test, so an empty one is put back.
    SetWorldMapViewSource(WorldMapViewSource{});
}

TEST_F(Minimap, NothingIsDrawnWithoutAllAttachmentsOrWhileHeld)
{
    // Attaches the parts step by step: with only the world there is no drawing and no zoom, and
    // taking the player away again stops the drawing just the same.
    WorldMapSetWorld(world.get());
    EXPECT_EQ(WorldMapUpdateCell(1, 10, 10, 0), 0);
    EXPECT_EQ(WorldMapSetZoom(1), 0) << "no window";
    Attach();
    // Holding the map blocks terrain updates and markers alike, even with everything attached.
    world->worldFlags |= kMapHeld;
    EXPECT_EQ(WorldMapUpdateCell(1, 10, 10, 0), 0);
    EXPECT_EQ(WorldMapDrawObject(0x20, 1, 3, 10, 10, 0, 1), 0);
    world->worldFlags &= ~kMapHeld;
    WorldMapClearPlayer();
    EXPECT_EQ(WorldMapShownSides, 0);
    EXPECT_EQ(WorldMapUpdateCell(1, 10, 10, 0), 0);
}

TEST(MinimapWorld, AWorldThatGoesIsNoLongerTheShownOne)
{
    // Made without the fixture, so no TearDown detaches it: the world's own end has to clear the
    // minimap's pointer.
    auto world = std::make_unique<CWorld>();
    WorldMapSetWorld(world.get());
    ASSERT_EQ(WorldMapWorld, world.get());
    world.reset();
    EXPECT_EQ(WorldMapWorld, nullptr);
    // A player attached after it reaches no freed world.
    CPlayer player;
    WorldMapSetPlayer(&player);
    WorldMapClearPlayer();
}

TEST_F(Minimap, SideMasksFollowTheFlags)
{
    player.sideMask = 1;
    player.allies = 2;
    player.friends = 4;
    player.nonFriends = 8;
    // The own side gives 1 and the second further flag adds the non-friends' 8, which makes 9.
    // Below, allies 2 and friends 4 make 6.
    world->worldFlags = kMapSurface | kMapOwnSides | kMapFurther2;
    Attach();
    EXPECT_EQ(WorldMapPlayerMask, 1);
    EXPECT_EQ(WorldMapShownSides, 9);
    world->worldFlags = kMapAllies | kMapFurther1;
    // Changing the world's flags by hand does not alter the shown sides until the minimap is
    // refreshed.
    WorldMapRefresh();
    EXPECT_EQ(WorldMapShownSides, 6);
}

// "WorldMap.Flags" stored the word and left the minimap as it was: the minimap of the current world is drawn
// again with the new flags; -1 only answers the word, and a world the minimap does not show is only stored.
TEST_F(Minimap, TheConsoleFlagsRedrawTheMinimapOfTheCurrentWorld)
{
    player.sideMask = 1;
    player.allies = 2;
    world->worldFlags = kMapSurface | kMapOwnSides;
    Attach();
    ASSERT_EQ(WorldMapShownSides, 1);
    // The console command works on the session's current world, so that is switched to the test's
    // world here and put back at the end, before the other world is freed.
    CWorld* const savedWorld = GetSessionTables().currentWorld;
    GetSessionTables().currentWorld = world.get();
    // The counter only grows, so redraws are judged by comparing it before and after a command.
    const int32_t redraws = WorldMapFullRedrawCount();
    const uint32_t allies = kMapSurface | kMapAllies;
    TheConsole().Execute(("WorldMap.Flags " + std::to_string(allies)).c_str());
    EXPECT_EQ(world->worldFlags, allies);
    EXPECT_EQ(WorldMapShownSides, 2) << "the allies' markers now";
    EXPECT_GT(WorldMapFullRedrawCount(), redraws) << "drawn again";
    const int32_t after = WorldMapFullRedrawCount();
    TheConsole().Execute("WorldMap.Flags -1");
    EXPECT_EQ(world->worldFlags, allies);
    EXPECT_EQ(WorldMapFullRedrawCount(), after);

    auto other = std::make_unique<CWorld>();
    ASSERT_TRUE(other->CreateGrids(32, 32, 32, 0));
    GetSessionTables().currentWorld = other.get();
    TheConsole().Execute(("WorldMap.Flags " + std::to_string(kMapSurface | kMapOwnSides)).c_str());
    EXPECT_EQ(other->worldFlags, kMapSurface | kMapOwnSides);
    EXPECT_EQ(WorldMapShownSides, 2) << "not the minimap's world";
    GetSessionTables().currentWorld = savedWorld;
}

TEST_F(Minimap, WindowPixelsBecomeCells)
{
    Attach(); // zoom 1, origin 8
    const int32_t pixels[4] = {2, 3, 4, 5};
    int32_t cells[4];
    // With origin 8 at zoom 1, the pixels 2, 3, 4, 5 become the cells 10, 11, 12, 13.
    ASSERT_TRUE(WorldMapPixelToCells(pixels, cells));
    EXPECT_EQ(cells[0], 10);
    EXPECT_EQ(cells[3], 13);
    // Static storage lets the lambda below write the result without capturing anything.
    static int32_t ordered[4];
    WorldMapViewSource source;
    source.orderAt = [](int32_t x, int32_t y, int32_t z, int32_t button) {
        ordered[0] = x, ordered[1] = y, ordered[2] = z, ordered[3] = button;
    };
    SetWorldMapViewSource(source);
    EXPECT_TRUE(WorldMapOrderAt(pixels, 2));
    // The order goes to the middle of the rectangle: cells 10 and 12 average to 11, and 127 is the
    // middle of a cell of 256. For y, 11 and 13 give 12.
    EXPECT_EQ(ordered[0], 11 * 256 + 127);
    EXPECT_EQ(ordered[1], 12 * 256 + 127);
    EXPECT_EQ(ordered[3], 2);
    SetWorldMapViewSource(WorldMapViewSource{});
    ASSERT_EQ(WorldMapSetZoom(-2), 1); // origin 0
    const int32_t edge[4] = {0, 0, 1, 1};
    EXPECT_FALSE(WorldMapPixelToCells(edge, cells)) << "the world's outermost cells";
    const int32_t inner[4] = {1, 1, 2, 2};
    ASSERT_TRUE(WorldMapPixelToCells(inner, cells));
    // At two cells a pixel, pixel 1 starts at cell 2. The far corner is the last cell of its
    // pixel, so pixel 2, with cells 4 and 5, gives 5.
    EXPECT_EQ(cells[0], 2);
    EXPECT_EQ(cells[2], 5);
}

TEST_F(Minimap, TheInfoLayer)
{
    // The cell word holds several values side by side: kind 7 in the low bits, 3 from bit 12 and 2
    // from bit 15. Type 4 answers the 3 on layer 0 and the 2 on layer 1.
    CellGrid.Set(5, 6, 0x7 | 3u << 12 | kCellTunnelLevel | 2u << 15);
    RegionLabelGrid.At(0, 0, 5, 6) = 11;
    RegionLabelGrid.At(0, 1, 5, 6) = 12;
    RegionLabelGrid.At(1, 0, 5, 6) = 13;
    SectorByteGrid.Set(1, 1, 9);
    DistanceGrid.Set(5, 6, 0x123);
    AirMarkGrid.Set(5, 6, 0x8000 | 0x0B);
    struct Case
    {
        int32_t type, layer, value;
    };
    // The region labels 11, 12 and 13 differ, so reading the wrong table would show. Types outside
    // the known range, such as -1 and 99, must answer 0.
    const Case cases[] = {{0, 0, 7},  {0, 1, 0},  {1, 0, 11}, {2, 0, 12}, {3, 0, 13}, {4, 0, 3},
                          {4, 1, 2},  {5, 0, 1},  {6, 0, 3},  {7, 0, 11}, {8, 0, 0},  {9, 0, 0},
                          {10, 0, 3}, {11, 0, 0}, {-1, 0, 0}, {99, 0, 0}};
    for (const Case& c : cases) {
        WorldMapInfoType = c.type;
        EXPECT_EQ(WorldMapGetInfoColor(5, 6, c.layer), c.value) << c.type << " on layer " << c.layer;
    }
    WorldMapInfoType = 0;
}

TEST_F(Minimap, TheSavedBlockRoundTrips)
{
    Attach();
    WorldMapState.highlight[0] = 3;
    WorldMapState.highlight[3] = -7;
    WorldMapShownSides = 0x1234;
    MemoryArchive archive;
    // With no player or world: two null references.
    WorldMapClearPlayer();
    // Clearing the player resets the shown sides, so the value to be saved is set again after that
    // call. The player mask follows it for the same reason.
    WorldMapShownSides = 0x1234;
    WorldMapPlayerMask = 0x0010;
    WorldMapClearWorld();
    ASSERT_EQ(WorldMapSave(archive.Writer()), 1);
    const WorldMapView saved = WorldMapState;
    WorldMapState = WorldMapView{};
    WorldMapShownSides = 0;
    WorldMapPlayerMask = 0;
    // A world is attached before loading to prove that the saved null reference replaces it,
    // rather than leaving the old pointer standing.
    WorldMapSetWorld(world.get());
    CArchive& reader = archive.Reader();
    ASSERT_EQ(WorldMapLoad(reader), 1);
    EXPECT_TRUE(reader.IsUsable());
    EXPECT_EQ(WorldMapShownSides, 0x1234);
    EXPECT_EQ(WorldMapPlayerMask, 0x0010);
    EXPECT_EQ(WorldMapState.highlight[0], 3);
    EXPECT_EQ(WorldMapState.highlight[3], -7);
    EXPECT_EQ(WorldMapState.tileCount, saved.tileCount);
    EXPECT_EQ(WorldMapState.scroll[0], saved.scroll[0]);
    EXPECT_EQ(GetWorldMapPlayer(), nullptr);
    EXPECT_EQ(GetWorldMapWorld(), nullptr);
}

TEST_F(Minimap, ClearDropsTheTilesAndTheWindowOnly)
{
    // Clearing with nothing attached still counts as a success; TearDown depends on being able to
    // call it at any time.
    EXPECT_EQ(WorldMapClear(), 1) << "without tiles";
    Attach();
    EXPECT_NE(GetWorldMapTexture(), nullptr);
    EXPECT_EQ(WorldMapClear(), 1);
    EXPECT_EQ(GetWorldMapTexture(), nullptr);
    EXPECT_EQ(GetWorldMapWindow(), nullptr);
    EXPECT_EQ(GetWorldMapWorld(), world.get());
    EXPECT_EQ(GetWorldMapPlayer(), &player);
    EXPECT_EQ(WorldMapImagePixels(0), nullptr);
}

TEST(MinimapPalettes, LoadAndConvertTheTwoTextures)
{
    TextureFileImage legend;
    legend.width = 32;
    legend.height = 32;
    legend.texels.assign(1024, 0xFF000000u);
    legend.texels[0] = 0x00FFFFFFu;
    legend.texels[1023] = 0x12345678u;
    MountTestFile("Interface\\Legend.tex", WriteTextureFileBytes(legend));
    TextureFileImage sides;
    sides.width = 16;
    sides.height = 8;
    sides.texels.assign(128, 0u);
    sides.texels[5] = 0x00345678u;
    MountTestFile("Interface\\SideCols.tex", WriteTextureFileBytes(sides));
    ASSERT_EQ(WorldMapLoadPalettes(5636, 5637), 1);
    // Each colour channel is halved and the alpha becomes 0xFF: 0x34, 0x56 and 0x78 turn into
    // 0x1A, 0x2B and 0x3C. Halved channels can be doubled for the view highlight without running
    // into each other.
    EXPECT_EQ(WorldMapLegend[0], 0xFF7F7F7Fu);
    EXPECT_EQ(WorldMapLegend[1023], 0xFF1A2B3Cu);
    // Side colours lose the low nibble of each channel and get the alpha 0xF0, so 0x345678 becomes
    // 0x305070. The freed bits are where a marker keeps its side number and its object count.
    EXPECT_EQ(WorldMapSideColours[5], 0xF0305070u);
    EXPECT_EQ(WorldMapSideColours[6], 0xF0000000u);
}

} // namespace
