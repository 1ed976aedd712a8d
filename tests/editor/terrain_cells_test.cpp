#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "foundation/vector_stream.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace terrain_cells_test {

// The world lies at (16, 16) to (48, 48) with a border band of 2 cells: cells 16..18 and 45..47 are border,
// 19..44 inside; passages open toward a neighbour from 20 on.
constexpr int kLeft = 16, kTop = 16, kRight = 48, kBottom = 48;

uint16_t Code(int a, int b, int c, int d)
{
    return uint16_t(a << 9 | b << 6 | c << 3 | d);
}

// A terrain with tiles for every mix of rock (1), soil (3) and sand (5), several plain tiles of every class and
// one variation tile of soil (the last pattern); a corner of another class beside soil has no tile.
std::vector<uint16_t> FixtureCodes()
{
    std::vector<uint16_t> codes;
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 4; ++i)
            codes.push_back(Code(c, c, c, c));
    const int mix[3] = {1, 3, 5};
    for (int a : mix)
        for (int b : mix)
            for (int c : mix)
                for (int d : mix)
                    if (!(a == b && b == c && c == d))
                        codes.push_back(Code(a, b, c, d));
    codes.push_back(uint16_t(0x1000 | Code(3, 3, 3, 3)));
    return codes;
}

// The terrain as its reader makes it, with the pattern map.
TerrainSet Terrain(std::vector<uint16_t> codes)
{
    TerrainSet set;
    set.climate = 3;
    set.textureSet = "FIXTURE";
    set.codes = std::move(codes);
    std::vector<uint8_t> bytes;
    CVectorStream out(bytes, kStreamWrite);
    WriteTerrainBody(out, set);
    out.Close();
    TerrainSet back;
    CVectorStream in(bytes, kStreamRead);
    EXPECT_TRUE(ReadTerrainBody(in, kTerrainChunk, "Terrains\\FIXTURE.dat", back));
    return back;
}

int Kind(int x, int y)
{
    return CellKind(CellGrid.Get(x, y));
}

int Edges(int x, int y)
{
    return int(CellGrid.Get(x, y) >> 4) & 0xF;
}

void SetHeights(int x0, int y0, int x1, int y1, int height)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            HeightGrid.At(x, y) = uint16_t(height);
}

void SetClasses(int x0, int y0, int x1, int y1, int cls)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            TerrainGrid.At(x, y) = uint8_t((TerrainGrid.Get(x, y) & ~7) | cls);
}

std::vector<uint16_t> Candidates(int x, int y)
{
    std::vector<uint16_t> list;
    TileCandidates(TerrainGrid.Get(x, y) & 7, TerrainGrid.Get(x + 1, y) & 7, TerrainGrid.Get(x + 1, y + 1) & 7,
                   TerrainGrid.Get(x, y + 1) & 7, list);
    return list;
}

bool IsCandidate(int x, int y)
{
    for (uint16_t entry : Candidates(x, y))
        if (entry == (TileGrid.Get(x, y) & 0x7FFF))
            return true;
    return false;
}

class TerrainCells : public testing::Test
{
protected:
    void SetUp() override
    {
        world.reset(MakeCurrentWorld(kLeft, kTop, kRight, kBottom));
        world->border = 2;
        InstallTerrain(plat::Guid{}, Terrain(FixtureCodes()));
        ResetEditorTerrainState();
        TerrainRandom().state = 1;
    }
    void TearDown() override
    {
        InstallTerrain(plat::Guid{}, TerrainSet());
        ResetEditorTerrainState();
    }
    int DeriveAll(int layer = 0) { return ComputeTerrainCells(*world, kLeft, kTop, kRight, kBottom, layer); }

    ScopedMapSpace map;
    std::unique_ptr<CWorld> world;
};

TEST(ClassicRandom, DrawsTheClassicSequence)
{
    CClassicRandom random;
    const int32_t expected[5] = {41, 18467, 6334, 26500, 19169};
    for (int32_t value : expected)
        EXPECT_EQ(random.Draw(), value);
    // Pick: the whole steps of 32767 / n in the draw, modulo n.
    CClassicRandom a, b;
    for (int i = 0; i < 50; ++i) {
        int32_t n = 1 + i % 7;
        int32_t r = b.Draw();
        EXPECT_EQ(a.Pick(n), (r / (32767 / n)) % n);
    }
}

TEST(CornerClassKind, PrevailingClassDecides)
{
    struct Case
    {
        int a, b, c, d, kind;
    } cases[] = {
        {5, 5, 1, 3, 1},  // sand holds two corners against soil: the greater of 3 and 5
        {1, 1, 1, 1, 11}, // all rock
        {1, 1, 5, 6, 0},  // rock holds two against sand 6: the lesser, 1, is below 3
        {3, 3, 3, 3, 0},  {5, 5, 5, 3, 1}, {6, 6, 6, 6, 1}, {5, 5, 3, 3, 1}, {0, 0, 5, 5, 0}, {1, 1, 1, 3, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(EditorCornerClassKind(k.a, k.b, k.c, k.d), k.kind) << k.a << k.b << k.c << k.d;
}

TEST_F(TerrainCells, FlatWorldIsOpenInsideAndBorderInTheBand)
{
    // Cells outside the world and in its last row and column are not the derivation's.
    for (int i = 0; i < 64; ++i) {
        CellGrid.At(i, kTop - 1) = 0x0C;
        CellGrid.At(kRight, i) = 0x0C;
        CellGrid.At(i, kBottom - 1) = 0x0C;
        CellGrid.At(kRight - 1, i) = 0x0C;
    }
    EXPECT_EQ(DeriveAll(), 1);
    EXPECT_EQ(Kind(30, 30), 0);
    EXPECT_EQ(Edges(30, 30), 0xF);
    EXPECT_EQ(Edges(20, 20), 0xF);
    EXPECT_EQ(Edges(19, 19), 0) << "no passage into the band";
    EXPECT_EQ(Edges(19, 30), 0x9) << "up, and up right; nothing to the left";
    EXPECT_EQ(Edges(44, 30), 0x7) << "the upper right neighbour lies in the band";
    for (int i = kTop; i < kBottom - 1; ++i) {
        EXPECT_EQ(Kind(18, i), kKindBorder);
        EXPECT_EQ(Kind(i, 45), kKindBorder);
        EXPECT_EQ(Kind(kLeft, i), kKindBorder);
        EXPECT_EQ(Edges(18, i), 0);
        if (i > 18 && i < 45) {
            EXPECT_NE(Kind(19, i), kKindBorder) << i;
        }
    }
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(CellGrid.Get(i, kTop - 1), 0x0Cu);
        EXPECT_EQ(CellGrid.Get(kRight, i), 0x0Cu);
        EXPECT_EQ(CellGrid.Get(i, kBottom - 1), 0x0Cu);
        EXPECT_EQ(CellGrid.Get(kRight - 1, i), 0x0Cu);
    }
    for (int y = kTop; y < kBottom - 1; ++y)
        for (int x = kLeft; x < kRight - 1; ++x)
            ASSERT_TRUE(IsCandidate(x, y)) << x << "," << y;

    // Nothing changes the second time; a rectangle reaching past the world is clamped to it.
    EXPECT_EQ(DeriveAll(), 0);
    EXPECT_EQ(ComputeTerrainCells(*world, -100, -100, 1000, 1000, 0), 0);
    EXPECT_EQ(ComputeTerrainCells(*world, 0, 0, kLeft, 256, 0), 0) << "nothing of the world in the rectangle";
    EXPECT_EQ(ComputeTerrainCells(*world, 20, 20, 30, 30, 2), 0) << "no layer 2";
    EXPECT_EQ(CellGrid.Get(kRight, 30), 0x0Cu);
}

TEST_F(TerrainCells, SlopesGiveKindsByTheSpreadOfCornerHeights)
{
    struct Case
    {
        int rise, cls, kind, edges;
    } cases[] = {
        {93, 3, 0, 0xF}, {94, 3, 7, 0xF}, {179, 3, 7, 0xF}, {180, 3, 11, 0}, {100, 5, 1, 0xF},
        {0, 5, 1, 0xF},  {0, 1, 11, 0},   {100, 1, 11, 0},  {60, 3, 0, 0xF},
    };
    for (const Case& k : cases) {
        for (int x = 0; x < 64; ++x)
            SetHeights(x, 0, x + 1, 64, 2048 + k.rise * x);
        SetClasses(0, 0, 64, 64, k.cls);
        CellGrid.Fill(0);
        DeriveAll();
        EXPECT_EQ(Kind(30, 30), k.kind) << k.rise << " " << k.cls;
        EXPECT_EQ(Edges(30, 30), k.edges) << k.rise << " " << k.cls;
    }
}

TEST_F(TerrainCells, ACliffIsSteepAndItsFootASlope)
{
    SetHeights(32, 0, 64, 64, 2448);
    DeriveAll();
    DeriveAll(); // kinds to the right and below are read as they were
    EXPECT_EQ(Kind(31, 30), kKindTooSteep);
    EXPECT_EQ(Edges(31, 30), 0);
    EXPECT_EQ(Kind(30, 30), 7) << "the foot of the cliff";
    EXPECT_EQ(Kind(29, 30), 0);
    EXPECT_EQ(Kind(32, 30), 0) << "the top of the cliff";
    EXPECT_EQ(Edges(32, 30) & 0x2, 0) << "no passage into the steep cell";
    EXPECT_EQ(Edges(32, 30) & 0x1, 0x1);
}

TEST_F(TerrainCells, TwistedCellsAndBrokenSlopesLosePassages)
{
    struct Case
    {
        int raise;
        bool diagonal;
        int kind;
    } cases[] = {{160, false, 0}, {161, false, 11}, {161, true, 0}, {163, true, 11}};
    for (const Case& k : cases) {
        SetHeights(0, 0, 64, 64, 2048);
        HeightGrid.At(31, 31) = uint16_t(2048 + k.raise);
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x) {
                CellGrid.At(x, y) = 0;
                TerrainGrid.At(x, y) = uint8_t(k.diagonal ? 0x83 : 0x03);
            }
        EditorUpdatePassages(*world, kLeft, kTop, kRight - 1, kBottom - 1);
        EXPECT_EQ(Kind(30, 30), k.kind) << k.raise << " " << k.diagonal;
        EXPECT_EQ(Edges(30, 30) != 0, k.kind == 0) << k.raise << " " << k.diagonal;
    }

    // A step of 200 beside flat ground: no passage across it, the flat side stays open.
    SetHeights(0, 0, 64, 64, 2048);
    SetHeights(31, 0, 64, 64, 2248);
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x)
            CellGrid.At(x, y) = 0;
    EXPECT_EQ(EditorUpdatePassages(*world, kLeft, kTop, kRight - 1, kBottom - 1), 1);
    EXPECT_EQ(Edges(30, 30) & 0x2, 0) << "the cell on the step against its flat left neighbour";
    EXPECT_EQ(Edges(31, 30) & 0x2, 0) << "the flat top against the step";
    EXPECT_EQ(Edges(32, 30) & 0x2, 0x2);
    EXPECT_EQ(Edges(30, 30) & 0x1, 0x1);
    EXPECT_EQ(EditorUpdatePassages(*world, kLeft, kTop, kRight - 1, kBottom - 1), 0);
    EXPECT_EQ(EditorEveryCellHasPassage(*world, 20, 20, 40, 40), 1);
    CellGrid.At(33, 33) &= ~0xF0u;
    CellGrid.At(34, 33) &= ~0x20u;
    CellGrid.At(33, 34) &= ~0x10u;
    CellGrid.At(34, 34) &= ~0x40u;
    CellGrid.At(32, 34) &= ~0x80u;
    EXPECT_EQ(EditorEveryCellHasPassage(*world, 20, 20, 40, 40), 0);
}

// A basin: ground 1980 at points 26..34 (1700 at 29..31), water at 2000 over points 25..35.
void MakeBasin()
{
    SetHeights(26, 26, 35, 35, 1980);
    SetHeights(29, 29, 32, 32, 1700);
    for (int y = 25; y < 36; ++y)
        for (int x = 25; x < 36; ++x)
            LiquidGrid.At(x, y) = 2000;
}

TEST_F(TerrainCells, WaterGivesShallowDeepAndShoreCells)
{
    MakeBasin();
    DeriveAll();
    EXPECT_EQ(Kind(27, 27), 8);
    EXPECT_EQ(Kind(30, 30), 9) << "a corner 300 under the surface";
    EXPECT_EQ(Kind(28, 30), 9);
    EXPECT_EQ(Kind(27, 30), 8);
    EXPECT_EQ(Kind(25, 30), kKindLavaShore) << "some corners under water";
    EXPECT_EQ(Kind(34, 30), kKindLavaShore);
    EXPECT_EQ(Kind(24, 30), 0);
    EXPECT_EQ(Edges(30, 30), 0xF) << "water cells are open even across steep ground";
    EXPECT_EQ(Edges(27, 27), 0xF);
    EXPECT_EQ(CellGrid.Get(24, 31) & 0x80, 0x80u);
    EXPECT_EQ(LiquidLevel(30, 30), 2000);
}

TEST_F(TerrainCells, LavaCellsAreSteepAndClosed)
{
    world->descriptor.liquidKind = 2;
    MakeBasin();
    DeriveAll();
    for (int x : {25, 27, 30, 34})
        EXPECT_EQ(Kind(x, 30), kKindTooSteep) << x;
    EXPECT_EQ(Edges(30, 30), 0);
    EXPECT_EQ(Edges(25, 30), 0);
    EXPECT_EQ(CellGrid.Get(24, 31) & 0x80, 0u) << "the shore cell's passage to the lower left is closed";
    EXPECT_EQ(CellGrid.Get(26, 30) & 0x20, 0u);
    EXPECT_EQ(Kind(24, 30), 0);
}

TEST_F(TerrainCells, LiquidUnderGroundIsDrained)
{
    // Under-ground levels far from any water go; one beside a pool stays; the top three bits are kept.
    LiquidGrid.At(22, 22) = uint16_t(0xE000 | 2000);
    for (int y = 28; y < 33; ++y)
        for (int x = 28; x < 33; ++x)
            LiquidGrid.At(x, y) = 2100;
    LiquidGrid.At(27, 30) = 2000;
    DeriveAll();
    EXPECT_EQ(LiquidGrid.Get(22, 22), 0xE000);
    EXPECT_EQ(LiquidLevel(27, 30), 2000);
    EXPECT_EQ(LiquidLevel(30, 30), 2100);
    EXPECT_EQ(Kind(30, 30), 8);
}

TEST_F(TerrainCells, TunnelLevelOpensBetweenTunnelCells)
{
    DeriveAll();
    for (int y = 28; y < 31; ++y)
        for (int x = 28; x < 31; ++x)
            CellGrid.At(x, y) |= kCellTunnelLevel;
    CellGrid.At(31, 29) |= 0x200; // a stale opening beside the tunnel
    const uint32_t surface = CellGrid.Get(29, 29) & 0xFF;
    EXPECT_EQ(DeriveAll(1), 1);
    auto tunnelEdges = [](int x, int y) { return int(CellGrid.Get(x, y) >> 8) & 0xF; };
    EXPECT_EQ(tunnelEdges(29, 29), 0xF);
    EXPECT_EQ(tunnelEdges(28, 28), 0);
    EXPECT_EQ(tunnelEdges(29, 28), 0x2);
    EXPECT_EQ(tunnelEdges(28, 29), 0x9) << "up, and up right past two tunnel cells";
    EXPECT_EQ(tunnelEdges(30, 30), 0x7);
    EXPECT_EQ(tunnelEdges(31, 29), 0);
    EXPECT_EQ(CellGrid.Get(29, 29) & 0xFF, surface) << "the surface is not the tunnel derivation's";
    EXPECT_EQ(DeriveAll(1), 0);
    EXPECT_EQ(DeriveAll(0), 0);
}

TEST_F(TerrainCells, TileChoiceFollowsTheGenerator)
{
    // A whole world starts the generator afresh: the tiles do not depend on draws made before.
    DeriveAll();
    std::vector<uint32_t> first(TileGrid.Data(), TileGrid.Data() + kMapCellCount);
    TerrainRandom().state = 12345;
    TerrainRandom().Draw();
    DeriveAll();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), TileGrid.Data()));

    // Inside the world a tile repeats none of its three neighbours above and to the left when it can.
    for (int y = kTop + 1; y < kBottom - 1; ++y)
        for (int x = kLeft + 1; x < kRight - 1; ++x) {
            uint32_t tile = TileGrid.Get(x, y) & 0x7FFF;
            ASSERT_NE(tile, TileGrid.Get(x - 1, y - 1) & 0x7FFF);
            ASSERT_NE(tile, TileGrid.Get(x - 1, y) & 0x7FFF);
            ASSERT_NE(tile, TileGrid.Get(x, y - 1) & 0x7FFF);
        }

    // A part of the world keeps a tile that still fits; one that does not is drawn from the generator.
    std::vector<uint16_t> list = Candidates(30, 30);
    ASSERT_EQ(list.size(), 4u);
    uint16_t other = list[0] == (TileGrid.Get(30, 30) & 0x7FFF) ? list[1] : list[0];
    TileGrid.At(30, 30) = other;
    EXPECT_EQ(ComputeTerrainCells(*world, 30, 30, 31, 31, 0), 0);
    EXPECT_EQ(TileGrid.Get(30, 30) & 0x7FFF, other);

    for (uint32_t seed : {1u, 77u, 0xDEADBEEFu}) {
        for (int y = 29; y < 32; ++y)
            for (int x = 29; x < 32; ++x)
                TileGrid.At(x, y) = 0x7FFF;
        TerrainRandom().state = seed;
        CClassicRandom expected{seed};
        ComputeTerrainCells(*world, 30, 30, 31, 31, 0);
        EXPECT_EQ(TileGrid.Get(30, 30) & 0x7FFF, list[size_t(expected.Pick(4))]) << seed;
        EXPECT_EQ(TerrainRandom().state, expected.state) << "one draw for the cell";
    }
}

TEST_F(TerrainCells, TexturesAloneLeavePassabilityAsItWas)
{
    DeriveAll();
    SetClasses(30, 30, 31, 31, 1);
    EXPECT_EQ(ComputeTerrainCells(*world, 28, 28, 33, 33, 0), 0) << "one rock corner among soil";
    EXPECT_EQ(Kind(30, 30), 0);
    EXPECT_TRUE(IsCandidate(29, 29));
    EXPECT_TRUE(IsCandidate(30, 30));
    SetClasses(29, 29, 33, 33, 5);
    EXPECT_EQ(ComputeTerrainCells(*world, 28, 28, 33, 33, 0), 1) << "sand makes kind 1";
    EXPECT_EQ(Kind(30, 30), 1);
    HeightGrid.At(30, 30) = 2300;
    EXPECT_EQ(ComputeTerrainCells(*world, 28, 28, 33, 33, 0), 1);
    EXPECT_EQ(Kind(30, 30), kKindTooSteep);
}

TEST_F(TerrainCells, CornersWithoutATileAreRepainted)
{
    TerrainGrid.At(30, 30) = 7; // no tile mixes class 7 with soil
    DeriveAll();
    EXPECT_EQ(TerrainGrid.Get(30, 30) & 7, 3);
    for (int y = 29; y < 31; ++y)
        for (int x = 29; x < 31; ++x)
            EXPECT_TRUE(IsCandidate(x, y));
}

TEST_F(TerrainCells, PaintingACornerKeepsEveryTileAroundPossible)
{
    DeriveAll();
    EXPECT_EQ(EditorSetCellTile(*world, 5, 0, 30, 30), 1);
    EXPECT_EQ(TerrainGrid.Get(30, 30) & 7, 5);
    EXPECT_EQ(TerrainGrid.Get(31, 30) & 7, 3);
    for (int y = 28; y < 32; ++y)
        for (int x = 28; x < 32; ++x)
            EXPECT_TRUE(IsCandidate(x, y)) << x << "," << y;

    // Class 7 can sit beside nothing but class 7: the ring around it goes to 7 too, or the paint is refused.
    EXPECT_EQ(EditorSetCellTile(*world, 7, 0, 25, 25), 0);
    EXPECT_EQ(TerrainGrid.Get(25, 25) & 7, 3);

    EditorTextureHold[3] = 0;
    EXPECT_EQ(EditorSetCellTile(*world, 5, 0, 34, 34), 0) << "soil is held";
    EXPECT_EQ(TerrainGrid.Get(34, 34) & 7, 3);
    EditorTextureHold[3] = 1;

    // Trash: a plain cell takes the variation tile and its bit.
    EXPECT_EQ(EditorSetCellTile(*world, -1, 1, 36, 36), 1);
    EXPECT_EQ(TerrainGrid.Get(36, 36) & 0x08, 0x08);
    EXPECT_EQ(TileGrid.Get(36, 36) & 0x1FF, FixtureCodes().size() - 1) << "the variation tile is the last one";
    EXPECT_EQ(EditorSetCellTile(*world, 3, 0, 36, 36), 1);
    EXPECT_EQ(TerrainGrid.Get(36, 36) & 0x08, 0);
}

TEST_F(TerrainCells, AutoTextureTurnsSteepCellsToRock)
{
    EditorAutoTexture = 1;
    for (int x = 0; x < 64; ++x)
        SetHeights(x, 0, x + 1, 64, 2048 + 200 * x);
    DeriveAll();
    EXPECT_EQ(Kind(30, 30), kKindTooSteep);
    EXPECT_EQ(TerrainGrid.Get(30, 30) & 7, 1);
    EXPECT_EQ(TerrainGrid.Get(31, 31) & 7, 1);
}

TEST_F(TerrainCells, SmallPocketsStayOpen)
{
    // One flat cell in a pit of steep cells: a passable pocket of one cell, below the world's pocket size. The
    // derivation does not close it (it would become kind 15); it only has no passage out.
    SetHeights(0, 0, 64, 64, 2448);
    SetHeights(30, 30, 32, 32, 2048);
    world->pocketSize = 2;
    DeriveAll();
    EXPECT_EQ(Kind(29, 30), kKindTooSteep);
    EXPECT_EQ(Kind(31, 31), kKindTooSteep);
    EXPECT_EQ(Kind(30, 30), 7) << "the foot of the surrounding cliffs";
    EXPECT_TRUE(KindSuitsMovement(kMoveGround, Kind(30, 30)));
    EXPECT_EQ(Edges(30, 30), 0);
}

TEST_F(TerrainCells, WithoutATerrainTheClassesStayAndKindsFollow)
{
    InstallTerrain(plat::Guid{}, TerrainSet());
    TerrainGrid.At(30, 30) = 7;
    TileGrid.At(30, 30) = 0x1234;
    for (int x = 0; x < 64; ++x)
        SetHeights(x, 0, x + 1, 64, 2048 + 100 * x);
    EXPECT_EQ(DeriveAll(), 1);
    EXPECT_EQ(TerrainGrid.Get(30, 30) & 7, 7);
    EXPECT_EQ(TileGrid.Get(30, 30) & 0x7FFF, 0x1234u);
    EXPECT_EQ(Kind(25, 25), 7);
}

} // namespace terrain_cells_test
