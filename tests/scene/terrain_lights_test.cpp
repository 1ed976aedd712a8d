// Lights on the ground: point lights keep the brighter value, light lines add and split between vertices, a
// light outside the visible area changes nothing, the mesh lamps land where their mesh points say, and the
// lit vertices reach the mesh transforms' light grid.
#include "render/recording_back_end.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/terrain/terrain_lights.h"
#include "scene/terrain_fixture.h"
#include "world/world_grids.h"

#include <cstring>

namespace terrain_lights_test {

class TerrainLightsTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        TerrainRenderState& s = TerrainState;
        s.visMinX = 10;
        s.visMaxX = 20;
        s.visMinY = 30;
        s.visMaxY = 40;
        s.visWidth = 11;
        s.visVertexCount = 121;
        TerrainVertices.SetSize(121);
        for (int32_t i = 0; i < 121; ++i)
            TerrainVertices[i] = TerrainVertex{};
        for (int y = 20; y < 50; ++y)
            for (int x = 0; x < 30; ++x) {
                HeightGrid.At(x, y) = 512;
                LiquidGrid.At(x, y) = 0;
            }
    }
    static TerrainVertex& V(int x, int y) { return TerrainVertices[VisibleIndex(x, y)]; }
};

TEST_F(TerrainLightsTest, PointLightsKeepTheBrighterValuePerChannel)
{
    AddTerrainPointLight(15 * 256, 35 * 256, 512, 0.5f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(V(15, 35).addR, 0.5f); // at the light: distance 0, factor 1
    EXPECT_FLOAT_EQ(V(15, 35).addB, 1.0f);
    // One cell away in x: d = 256, factor 1/2.
    EXPECT_FLOAT_EQ(V(16, 35).addR, 0.25f);
    AddTerrainPointLight(15 * 256, 35 * 256, 512, 0.8f, 0.3f, 0.1f);
    EXPECT_FLOAT_EQ(V(15, 35).addR, 0.8f);
    EXPECT_FLOAT_EQ(V(15, 35).addG, 0.3f);
    EXPECT_FLOAT_EQ(V(15, 35).addB, 1.0f);
    // Far cells fall under 0.05 and get nothing; cells from x/256 + 7 on are not touched.
    EXPECT_FLOAT_EQ(V(10, 30).addR, 0.0f);
    EXPECT_FLOAT_EQ(V(20, 35).addR, 0.0f);
    // Height counts: a light 2 cells above the ground is at distance 512 from the vertex under it.
    TerrainVertices[VisibleIndex(12, 32)] = TerrainVertex{};
    AddTerrainPointLight(12 * 256, 32 * 256, 1024, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(V(12, 32).addR, 0.2f);
}

TEST_F(TerrainLightsTest, LightLinesAddAndSplitBetweenTheVerticesAround)
{
    // Along y, x at 12.25 on every row: three quarters to column 12, a quarter to column 13.
    AddTerrainLightLine(12 * 256 + 64, 31 * 256, 12 * 256 + 64, 34 * 256, 1.0f, 0.5f, 0.0f);
    for (int y = 31; y <= 34; ++y) {
        EXPECT_FLOAT_EQ(V(12, y).addR, 0.75f) << y;
        EXPECT_FLOAT_EQ(V(13, y).addR, 0.25f) << y;
        EXPECT_FLOAT_EQ(V(12, y).addG, 0.375f) << y;
    }
    EXPECT_FLOAT_EQ(V(12, 30).addR, 0.0f);
    EXPECT_FLOAT_EQ(V(12, 35).addR, 0.0f);
    // A second line over the same vertices adds.
    AddTerrainLightLine(12 * 256 + 64, 31 * 256, 12 * 256 + 64, 34 * 256, 1.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(V(12, 32).addR, 1.5f);
    // Exactly on a column (f = 0) the whole colour goes to that column; along x the roles swap.
    AddTerrainLightLine(14 * 256, 36 * 256, 18 * 256, 36 * 256, 0.0f, 0.0f, 1.0f);
    for (int x = 14; x <= 18; ++x) {
        EXPECT_FLOAT_EQ(V(x, 36).addB, 1.0f) << x;
        EXPECT_FLOAT_EQ(V(x, 37).addB, 0.0f) << x;
    }
    // A point adds nothing.
    AddTerrainLightLine(15 * 256, 33 * 256, 15 * 256, 33 * 256, 5.0f, 5.0f, 5.0f);
    EXPECT_FLOAT_EQ(V(15, 33).addR, 0.0f);
}

TEST_F(TerrainLightsTest, LightsOutsideTheVisibleAreaChangeNothing)
{
    const std::vector<TerrainVertex> before(TerrainVertices.GetData(), TerrainVertices.GetData() + 121);
    AddTerrainPointLight(40 * 256, 35 * 256, 512, 1, 1, 1);
    AddTerrainSpotLight(15 * 256, 60 * 256, std::array<float, 3>{1, 1, 1}.data(), 1.0f);
    AddTerrainLightLine(0, 0, 5 * 256, 20 * 256, 1, 1, 1);
    AddTerrainLightLine(30 * 256, 0, 30 * 256, 60 * 256, 1, 1, 1);
    EXPECT_EQ(std::memcmp(before.data(), TerrainVertices.GetData(), before.size() * sizeof(TerrainVertex)), 0);
    TerrainState.visMinY = -1; // no visible area at all
    AddTerrainPointLight(15 * 256, 35 * 256, 512, 1, 1, 1);
    EXPECT_EQ(std::memcmp(before.data(), TerrainVertices.GetData(), before.size() * sizeof(TerrainVertex)), 0);
}

TEST_F(TerrainLightsTest, SpotsFollowTheirTableAndTheSmallOneReachesLess)
{
    const float white[3] = {1, 1, 1};
    AddTerrainSpotLight(15 * 256, 35 * 256, white, 1.0f);
    // u = v = 0: e = 0 + 256, factor 1/2.
    EXPECT_FLOAT_EQ(V(15, 35).addR, 0.5f);
    // u = 512, v = 0: e = 0 + 512 + 128 = 640, factor 1 / (6.25 + 1).
    EXPECT_FLOAT_EQ(V(17, 35).addR, 1.0f / 7.25f);
    EXPECT_GT(V(18, 35).addR, 0.0f);
    EXPECT_FLOAT_EQ(V(19, 35).addR, 0.0f); // under 0.05
    for (int32_t i = 0; i < 121; ++i)
        TerrainVertices[i] = TerrainVertex{};
    AddTerrainSmallSpotLight(15 * 256, 35 * 256, white, 1.0f);
    EXPECT_FLOAT_EQ(V(15, 35).addR, 0.5f);
    EXPECT_GT(V(17, 35).addR, 0.0f);
    EXPECT_FLOAT_EQ(V(18, 35).addR, 0.0f); // beyond + 3
}

TEST_F(TerrainLightsTest, MeshLampsLightTheGroundAtTheirMeshPoints)
{
    CMeshObject* mesh = new CMeshObject("lamp");
    // Omni light 0 at mesh point 16, a cell ahead; spotlight 1 at mesh point 13 with a reach of 2 cells.
    mesh->block.slots[16] = MeshSlot{0, 256, 0, 0, 0};
    mesh->block.omniLights[0] = {0, 0, 0, 1.0f, 0.0f, 0.0f, 1.0f};
    mesh->block.slots[13] = MeshSlot{0, 0, 0, 0, 0};
    auto& spot = mesh->block.spotLights[1];
    const float words[12] = {0, 0, 0, 0.0f, 0.0f, 1.0f, 2.0f, 0, 0.5f, 0.5f, 0, 1.0f};
    std::memcpy(spot.data(), words, sizeof words);
    spot[7] = uint32_t(0); // the beam's direction
    const float savedOmni = MeshOmniMul, savedSpot = MeshLightMul;
    MeshOmniMul = MeshLightMul = 1.0f;

    MeshLightState state{0x00, 15 * 256, 35 * 256, 0, 64};
    mesh->LightTerrainOmni(state);
    mesh->LightTerrainSpots(state);
    EXPECT_FLOAT_EQ(V(15, 35).addR, 0.0f); // nothing switched on
    state.lightMask = 0x10 | 0x02 | 0x01; // spotlight 0 has no mesh point and stays dark
    mesh->LightTerrainOmni(state);
    float brightest = 0;
    for (int32_t i = 0; i < 121; ++i)
        brightest = std::max(brightest, TerrainVertices[i].addR);
    EXPECT_FLOAT_EQ(brightest, 0.5f);
    mesh->LightTerrainSpots(state);
    float blue = 0;
    int bx = 0, by = 0;
    for (int y = 30; y <= 40; ++y)
        for (int x = 10; x <= 20; ++x)
            if (V(x, y).addB > blue) {
                blue = V(x, y).addB;
                bx = x;
                by = y;
            }
    EXPECT_FLOAT_EQ(blue, 0.5f); // the spot's centre lies on a vertex, two cells from the lamp
    EXPECT_EQ(std::abs(bx - 15) + std::abs(by - 35), 2);
    MeshOmniMul = savedOmni;
    MeshLightMul = savedSpot;
    mesh->Release();
}

TEST_F(TerrainLightsTest, TheLitVerticesReachTheMeshTransformsLightGrid)
{
    V(12, 33).addG = 0.75f;
    V(12, 33).shade = 0.5f;
    V(12, 33).fog = 200.0f;
    V(12, 33).mergeCode = 3;
    V(13, 33).mergeCode = 1;
    PublishTerrainLightGrid();
    EXPECT_EQ(TerrainLightGrid.firstColumn, 10);
    EXPECT_EQ(TerrainLightGrid.firstRow, 30);
    EXPECT_EQ(TerrainLightGrid.stride, 11);
    const TerrainLightSample at = SampleTerrainLight(12.5f, 33.5f);
    EXPECT_FLOAT_EQ(at.green, 0.75f);
    EXPECT_FLOAT_EQ(at.level, 0.5f);
    EXPECT_FLOAT_EQ(at.fog, 200.0f);
    EXPECT_EQ(TerrainLightGrid.cells[VisibleIndex(13, 33)].blendKind, 1);
    TerrainState.visMinY = -1;
    PublishTerrainLightGrid();
    EXPECT_EQ(TerrainLightGrid.cells.GetSize(), 0);
}

// A lamp's beam is drawn with its texture clamped, so its edges do not pick up the opposite border, and repeat is
// restored after it for what the scene draws next.
TEST(MeshLightBeams, TheBeamIsDrawnClampedAndRepeatComesBackAfter)
{
    RecordingBackEnd::Open(RecordingConfig{});
    const Matrix4 zero = {};
    Matrix4 kept;
    std::memcpy(kept, ViewMatrix, sizeof kept);
    const float keptScale = ProjectionScale;
    std::memcpy(ViewMatrix, zero, sizeof kept);
    for (int k = 0; k < 4; ++k)
        ViewMatrix[k][k] = 1.0f;
    ViewMatrix[3][2] = 5.0f; // everything five units ahead of the eye
    ProjectionScale = 1.0f;
    CMeshObject* mesh = new CMeshObject("lamp");
    mesh->block.slots[12] = MeshSlot{0, 0, 0, 0, 0};
    auto& spot = mesh->block.spotLights[0];
    const float words[12] = {0, 0, 0, 1.0f, 1.0f, 1.0f, 2.0f, 0, 0.5f, 0.5f, 0, 1.0f};
    std::memcpy(spot.data(), words, sizeof words);
    spot[7] = uint32_t(0);
    RecordingBackEnd::ClearLog();
    mesh->DrawLightBeams(MeshLightState{0x01, 15 * 256, 35 * 256, 0, 64});
    std::vector<std::pair<int, double>> order;
    for (const RecordedCall& c : RecordingBackEnd::Calls())
        if (c.slot == RendererSlot::SetTextureClamp || c.slot == RendererSlot::DrawTriangle)
            order.push_back({c.slot, c.slot == RendererSlot::SetTextureClamp ? c.args[0] : -1.0});
    ASSERT_GE(order.size(), 3u) << "the beam was drawn";
    EXPECT_EQ(order.front(), (std::pair<int, double>{RendererSlot::SetTextureClamp, 0})) << "clamped first";
    EXPECT_EQ(order[1].first, RendererSlot::DrawTriangle);
    EXPECT_EQ(order.back(), (std::pair<int, double>{RendererSlot::SetTextureClamp, 1})) << "repeat after";
    mesh->Release();
    std::memcpy(ViewMatrix, kept, sizeof kept);
    ProjectionScale = keptScale;
    RecordingBackEnd::Close();
}

} // namespace terrain_lights_test
