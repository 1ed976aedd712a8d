// The tunnel view's ground: wall ends and their signs, the opaque and see-through passes against each other on
// the recording back end, the switches that leave walls or floors out, and the light of the pieces.
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/tunnel_ground.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain_fixture.h"
#include "world/world_grids.h"

#include <cstring>

namespace tunnel_ground_test {

class TunnelGroundTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        std::memcpy(savedTable, TunnelTable, sizeof savedTable);
        savedLoaded = TunnelsLoaded;
        TunnelsLoaded = 1;
        // A profile that leans out and up, its foot on the floor edge.
        for (TunnelPiece& p : TunnelTable) {
            p = TunnelPiece{};
            for (int k = 0; k < 6; ++k)
                p.points[k] = ProfilePoint{0.05f * float(k), 0.3f * float(k), 0.2f * float(k), 1.0f, 0, 0.5f};
        }
    }
    void TearDown() override
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                CellGrid.At(x, y) &= ~uint32_t(kCellTunnelLevel);
                TunnelGrid.Set(x, y, 64);
            }
        std::memcpy(TunnelTable, savedTable, sizeof savedTable);
        TunnelsLoaded = savedLoaded;
        TerrainTest::TearDown();
    }
    static void Dig(int x, int y, uint8_t piece)
    {
        CellGrid.At(x, y) |= kCellTunnelLevel;
        TunnelGrid.Set(x, y, piece);
    }
    void TunnelView()
    {
        CameraStateTable[CameraEntryTable[view].stateIndex].tunnelView = 1;
        CurrentCamera.tunnelView = 1;
        ASSERT_EQ(UpdateVisibleTerrain(), 1);
        UpdateTerrainFog();
        RecordingBackEnd::ClearLog();
    }
    static int Kept(int slot)
    {
        int n = 0;
        for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
            n += t.slot == slot ? 1 : 0;
        return n;
    }

    TunnelPiece savedTable[kTunnelPieces];
    int32_t savedLoaded = 0;
};

void ExpectSamePoint(const float* a, const float* b)
{
    EXPECT_FLOAT_EQ(a[0], b[0]);
    EXPECT_FLOAT_EQ(a[1], b[1]);
    EXPECT_FLOAT_EQ(a[2], b[2]);
}

TEST_F(TunnelGroundTest, AnIsolatedCellBendsEveryWallEndAwayAndItsCornersMeet)
{
    Dig(20, 20, 3);
    for (int side = kWallEast; side <= kWallNorth; ++side) {
        const auto s = TunnelWallSide(side);
        EXPECT_TRUE(HasTunnelWall(20, 20, s));
        const TunnelWallEnds e = TunnelWallEndsOf(20, 20, s);
        EXPECT_EQ(e.lower.sign, -1) << side;
        EXPECT_EQ(e.upper.sign, 1) << side;
        EXPECT_EQ(e.lower.partner, 3);
        EXPECT_EQ(e.upper.partner, 3);
    }
    // Neighbouring walls share their corner points, so the room closes: east's lower end (B) is north's
    // upper end (A), north's lower end (B) is west's lower end (A), and so on round the cell.
    for (int k = 0; k < 6; ++k) {
        float a[3], b[3];
        TunnelWallPoint(20, 20, kWallEast, false, k, a);
        TunnelWallPoint(20, 20, kWallNorth, true, k, b);
        ExpectSamePoint(a, b);
        TunnelWallPoint(20, 20, kWallNorth, false, k, a);
        TunnelWallPoint(20, 20, kWallWest, true, k, b);
        ExpectSamePoint(a, b);
        TunnelWallPoint(20, 20, kWallWest, false, k, a);
        TunnelWallPoint(20, 20, kWallSouth, true, k, b);
        ExpectSamePoint(a, b);
        TunnelWallPoint(20, 20, kWallSouth, false, k, a);
        TunnelWallPoint(20, 20, kWallEast, true, k, b);
        ExpectSamePoint(a, b);
    }
    float p[3];
    TunnelWallPoint(20, 20, kWallEast, true, 5, p); // upper end (21, 21), leaning out by 0.25
    EXPECT_FLOAT_EQ(p[0], 21.25f);
    EXPECT_FLOAT_EQ(p[1], 21.25f);
    EXPECT_FLOAT_EQ(p[2], kTunnelFloorHeight + 1.5f);
}

TEST_F(TunnelGroundTest, ACorridorJointAveragesBothPiecesWithSignZero)
{
    Dig(20, 20, 1);
    Dig(21, 20, 2);
    TunnelTable[2].points[3].across = 0.45f; // piece 1 has 0.15
    TunnelTable[2].points[3].height = 1.9f;  // piece 1 has 0.9
    EXPECT_FALSE(HasTunnelWall(20, 20, kWallEast));
    EXPECT_FALSE(HasTunnelWall(21, 20, kWallWest));
    const TunnelWallEnds left = TunnelWallEndsOf(20, 20, kWallNorth);
    EXPECT_EQ(left.upper.sign, 0);
    EXPECT_EQ(left.upper.partner, 2);
    EXPECT_EQ(left.lower.sign, -1);
    const TunnelWallEnds right = TunnelWallEndsOf(21, 20, kWallNorth);
    EXPECT_EQ(right.lower.sign, 0);
    EXPECT_EQ(right.lower.partner, 1);
    for (int k = 0; k < 6; ++k) {
        float a[3], b[3];
        TunnelWallPoint(20, 20, kWallNorth, true, k, a);  // north's A is its upper end, x = 21
        TunnelWallPoint(21, 20, kWallNorth, false, k, b); // the next cell's lower end
        ExpectSamePoint(a, b);
    }
    float p[3];
    TunnelWallPoint(20, 20, kWallNorth, true, 3, p);
    EXPECT_FLOAT_EQ(p[0], 21.0f);
    EXPECT_FLOAT_EQ(p[1], 20.0f - 0.3f);
    EXPECT_FLOAT_EQ(p[2], kTunnelFloorHeight + 1.4f);
    // A diagonal neighbour beyond the outward side pulls the end in.
    Dig(22, 19, 5);
    const TunnelWallEnds pulled = TunnelWallEndsOf(21, 20, kWallNorth);
    EXPECT_EQ(pulled.upper.sign, -1);
    EXPECT_EQ(pulled.upper.partner, 5);
}

TEST_F(TunnelGroundTest, SeeThroughWallsAreExactlyTheFacesTheOpaquePassDropped)
{
    for (int y = 29; y <= 35; ++y)
        for (int x = 29; x <= 35; ++x)
            if (x == 32 || y == 32 || (x >= 31 && x <= 33 && y >= 31 && y <= 33))
                Dig(x, y, uint8_t((x + y) % 4));
    Aim(32, 32, 12, 0.3f, 0.6f);
    TunnelView();
    DrawTunnelGround();
    const int walls = RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleFogCulled);
    const int opaque = Kept(RendererSlot::DrawTriangleFogCulled);
    ASSERT_GT(walls, 0);
    EXPECT_EQ(walls % 10, 0); // five bands of two triangles a wall
    RecordingBackEnd::ClearLog();
    DrawSeeThroughTunnelWalls();
    const int blended = Kept(RendererSlot::DrawTriangleRGBAFogCulled);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBAFogCulled), walls);
    EXPECT_GT(opaque, 0);
    EXPECT_GT(blended, 0);
    EXPECT_EQ(opaque + blended, walls);
    EXPECT_GT(RecordingBackEnd::CountCalls(RendererSlot::SetBlendAlpha), 0);
}

TEST_F(TunnelGroundTest, SwitchesDecideWhatIsDrawn)
{
    Dig(32, 32, 0);
    TunnelGrid.Set(30, 32, kTunnelForbiddenByte); // rock where no tunnel may be dug
    Aim(32, 32, 12, 0, 0.6f);
    TunnelView();
    struct Case
    {
        int32_t tunnels, walls, transparent, ceiling, forbidden;
        int floors, opaqueWalls, blendedWalls;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 1, 4, 40, 40}, // the tunnel cell (2 triangles) and the forbidden cell (2)
        {1, 1, 1, 0, 0, 2, 40, 40},
        {1, 0, 1, 0, 0, 2, 0, 40},
        {1, 1, 0, 1, 0, 2, 40, 0},
        {0, 1, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TerrainRenderState& s = TerrainState;
        s.tunnels = c.tunnels;
        s.tunnelWalls = c.walls;
        s.tunnelWallsTransparent = c.transparent;
        s.tunnelCeiling = c.ceiling;
        s.tunnelForbidden = c.forbidden;
        for (int32_t i = 0; i < s.visVertexCount; ++i)
            TerrainVertices[i].mergeCode = 7;
        RecordingBackEnd::ClearLog();
        DrawTunnelGround();
        EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleFog), c.floors) << c.tunnels << c.forbidden;
        EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleFogCulled), c.opaqueWalls);
        DrawSeeThroughTunnelWalls();
        EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBAFogCulled), c.blendedWalls);
        EXPECT_NE(TerrainVertices[0].mergeCode, 7); // the merge codes are laid out whatever is drawn
    }
}

TEST_F(TunnelGroundTest, PieceLightsRaiseTheVerticesOnTheirRockSides)
{
    Dig(32, 32, 7);
    Dig(33, 32, 7);
    TunnelTable[7].light1 = TunnelLight{1, 0, 0, 0.5f, 0, 0};
    TunnelTable[7].light2 = TunnelLight{1, 0, 0, 0, 0, 0.25f};
    TerrainState.tunnelAmbient[0] = TerrainState.tunnelAmbient[1] = TerrainState.tunnelAmbient[2] = 0.25f;
    Aim(32, 32, 12, 0, 0.6f);
    TunnelView();
    DrawTunnelGround();
    // Vertex (32, 32): north of cell (32, 32) is rock, light 1; west is rock, light 2. Vertex (33, 32) lies
    // between the two cells: north rock gives light 2 from the first cell and light 1 from the second.
    for (const auto& [x, y, r, b] : {std::tuple{32, 32, 0.5f, 0.25f}, std::tuple{33, 32, 0.5f, 0.25f},
                                     std::tuple{34, 32, 0.5f, 0.25f}, std::tuple{32, 30, 0.0f, 0.0f}}) {
        const int32_t i = VisibleIndex(x, y);
        EXPECT_FLOAT_EQ(TerrainVertices[i].addR, r) << x << "," << y;
        EXPECT_FLOAT_EQ(TerrainVertices[i].addB, b) << x << "," << y;
        const float shade = TerrainVertices[i].shade;
        EXPECT_FLOAT_EQ(VertexColours[i].r, std::min(0.25f + r, 1.0f) * shade);
        EXPECT_FLOAT_EQ(VertexColours[i].g, 0.25f * shade);
    }
    EXPECT_EQ(TerrainState.pick.picking ? TerrainState.pick.layer : 1, 1);
}

} // namespace tunnel_ground_test
