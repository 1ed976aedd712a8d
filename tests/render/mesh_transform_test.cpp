// The mesh transforms on every record layout: the fields each back end's records hold, the lighting and clipping
// rules of the scalar form, how the four-wide form differs from it, and the short, fixed-colour and planar forms.
#include "render/glide/glide_fog_table.h"
#include "render/render_buffers.h"
#include "render/render_console.h"
#include "render/renderer_state.h"
#include "render/transform/mesh_transform.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_part.h"
#include "scene/texture/texture.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace mesh_transform_test {

// Fill writes this to every dword, so a field that still holds it was not written by the
// transform. Read as a float it is about -6.3e18, far from the values expected here.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// One test vertex in readable form, which SetPart spreads over the lanes of a group. By default
// the normal points along z, straight at the fixture's sun, and nothing is shared with another
// vertex.
struct Vertex
{
    float x, y, z;
    float nx = 0, ny = 0, nz = 1;
    float u = 0, v = 0;
    // Index of an earlier vertex whose normal or position may be reused; -1 means none.
    int16_t sameNormal = -1, samePosition = -1;
};

// Packs the vertices four to a group, component by component: vertex 5 goes to group 1, lane 1.
// Calling it again replaces the part's earlier vertices.
void SetPart(CMeshPart& part, const std::vector<Vertex>& vertices)
{
    part.vertexCount = uint32_t(vertices.size());
    // Rounds up, so 17 vertices take five groups and none take zero. Spare lanes keep the values
    // of MeshVertexGroup{}.
    part.groups.assign((vertices.size() + 3) / 4, MeshVertexGroup{});
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertexGroup& g = part.groups[i / 4];
        const size_t lane = i % 4;
        const Vertex& v = vertices[i];
        // The order here is the component order of the group's c array and must stay in step with
        // it.
        const float values[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
        for (int c = 0; c < 8; ++c)
            g.c[c][lane] = values[c];
        g.firstSameNormal[lane] = v.sameNormal;
        g.firstSamePosition[lane] = v.samePosition;
    }
}

// A row of vertices at depth 0.5 spread over the screen, each with its own normal, for comparing the forms.
std::vector<Vertex> Spread(int n)
{
    std::vector<Vertex> vertices;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        // t runs from 0 to just below 1, so x stays within 1 to 6 and y within 1.5 to 4.5, inside
        // the light grid. Depth falls from 0.5 toward 0.2, and the largest screen position stays
        // below (620, 465), so no vertex is clipped.
        vertices.push_back({1.0f + 5.0f * t, 1.5f + 3.0f * t * t, 0.5f - 0.3f * t, t - 0.5f, 0.3f, 0.8f, t, 1 - t});
    }
    return vertices;
}

// View: vx = wx, vy = wy, vz = wz, projection 10, centre (320, 240); a vertex at depth 0.5 lands at
// (320 + 20 wx, 240 + 20 wy). Terrain light: an 8 x 8 grid from cell (0, 0), each cell uniform with its own
// colour (red = column / 8, green = row / 8), level 200 and fog 100; the ground is at height 0.
class MeshTransform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals are saved before the first change. UseLayout below already writes to
        // RenderState, so a later copy would keep test values.
        savedState = RenderState;
        savedLight = MeshLightScale;
        std::memcpy(savedView, ViewMatrix, sizeof(savedView));
        savedProjection = ProjectionScale;
        savedEntry = CurrentCameraEntry;
        savedTunnel = CurrentCamera.tunnelView;
        savedHeight = HeightGrid.Get(0, 0);
        SizeRenderBuffers();
        // 64 records are more than any test here writes; the largest comparison reads 44.
        Fill(0, 64);

        SetScreenMetrics(640, 480);
        UseLayout(TransformRecord::OpenGL);
        RenderState.DepthScale = 1.0f;
        RenderState.DepthBias = 0.0f;
        for (int k = 0; k < 3; ++k) {
            RenderState.AmbientColour[k] = 0.5f;
            RenderState.DiffuseColour[k] = 0.25f;
            RenderState.BedDiffuseColour[k] = 0.0f;
            RenderState.BedAmbientColour[k] = 0.0f;
        }
        // With the sun along z, a vertex's sun term is simply its normal's z, not less than 0.
        RenderState.SunDirection[0] = RenderState.SunDirection[1] = 0.0f;
        RenderState.SunDirection[2] = 1.0f;
        MeshLightScale = 0.5f;
        GreyLevelScale = 1.0f;
        MatrixIdentity(ModelMatrix);
        MatrixIdentity(ViewMatrix);
        ProjectionScale = 10.0f;
        CurrentCameraEntry.centreX = 320.0f;
        CurrentCameraEntry.centreY = 240.0f;
        CurrentCamera.tunnelView = 0;
        // Parks the cursor far outside the screen, so a transform that tests it reports a hit only
        // where a test moves it.
        CursorScreenX = CursorScreenY = -10000.0f;
        AnimationFrame = 0;
        // With the ground at 0, vertices at positive z lie above it and take no bed colour unless
        // a test raises the ground.
        HeightGrid.Set(0, 0, 0);

        TerrainLightGrid.cells.SetSize(64);
        TerrainLightGrid.stride = 8;
        TerrainLightGrid.firstRow = TerrainLightGrid.firstColumn = 0;
        // Cells are stored row by row: index 19 is column 3, row 2. Blend kind 3 gives a cell's
        // own light with no blending, so expected colours can be read straight from the indices.
        for (int i = 0; i < 64; ++i)
            TerrainLightGrid.cells[i] = {float(i % 8) / 8.0f, float(i / 8) / 8.0f, 0.5f, 200.0f, 3, 100.0f, 0.0f};
        texture = CTexture::Create(4, 4, 1, 0, "transform test");
        part.SetTexture(texture);
    }
    void TearDown() override
    {
        // The part lets go of the texture before the test gives up its own reference.
        part.SetTexture(nullptr);
        texture->Release();
        TerrainLightGrid.cells.SetSize(0);
        HeightGrid.Set(0, 0, savedHeight);
        CurrentCamera.tunnelView = savedTunnel;
        CurrentCameraEntry = savedEntry;
        ProjectionScale = savedProjection;
        std::memcpy(ViewMatrix, savedView, sizeof(savedView));
        MatrixIdentity(ModelMatrix);
        MeshLightScale = savedLight;
        RenderState = savedState;
        AnimationFrame = 0;
    }

    // Selects the transforms for one record layout together with the scales they read. OpenGL
    // records hold colours as floats up to 1, the others pack them into bytes up to 255, and both
    // Glide layouts scale texture coordinates by 256. Switching the set without the scales would
    // give colours and coordinates in the wrong range.
    void UseLayout(TransformRecord record)
    {
        const bool packed = record != TransformRecord::OpenGL;
        RenderState.ColourMaximum = packed ? 255.0f : 1.0f;
        RenderState.TextureCoordScale = record == TransformRecord::Glide || record == TransformRecord::GlideFog ? 256.0f : 1.0f;
        set = &MeshTransforms(record);
    }
    static void Fill(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            for (auto& d : TransformedVertexBuffer[i].d)
                d.u = kUntouched;
    }
    // Refers to the shared buffer itself, so a reference kept by a test shows the results of later
    // runs as well.
    static const TransformedVertex& Record(int i) { return TransformedVertexBuffer[i]; }
    // Copies the records, so that one run's results survive the next run over the same buffer.
    static std::vector<TransformedVertex> Records(int n)
    {
        return {TransformedVertexBuffer.GetData(), TransformedVertexBuffer.GetData() + n};
    }
    TerrainLightCell& Cell(int column, int row) { return TerrainLightGrid.cells[row * 8 + column]; }
    void SetDrawFlags(uint32_t flags) { texture->drawFlags = flags; }

    CMeshPart part;
    CTexture* texture = nullptr;
    // Not owned; UseLayout points it at the transforms in use.
    const MeshTransformSet* set = nullptr;

private:
    RendererState savedState;
    float savedLight = 0;
    Matrix4 savedView;
    float savedProjection = 0;
    CameraEntry savedEntry{};
    int32_t savedTunnel = 0;
    uint16_t savedHeight = 0;
};


// One vertex at world (2.25, 3.5, 0.5): screen (365, 310), depth 0.5, light cell (column 2, row 3), sun term 1.
// Colour per channel: diffuse 0.25 + ambient 0.5 + terrain x 0.5, clamped, times the level.
TEST_F(MeshTransform, EachBackEndKeepsItsFieldsWhereItsRecordSaysAndNothingElse)
{
    SetPart(part, {{2.25f, 3.5f, 0.5f, 0, 0, 1, 0.25f, 0.75f}});
    // Red is 0.8125 and green 0.9375.
    const float red = 0.25f + 0.5f + 0.5f * 0.25f, green = 0.25f + 0.5f + 0.5f * 0.375f; // blue clamps to 1

    UseLayout(TransformRecord::Direct3D);
    set->lit(&part);
    const TransformedVertex& r = Record(0);
    EXPECT_FLOAT_EQ(r.d[0].f, 365.0f);
    EXPECT_FLOAT_EQ(r.d[1].f, 310.0f);
    EXPECT_FLOAT_EQ(r.d[2].f, 0.5f);
    // The reciprocal of the depth, 1 / 0.5.
    EXPECT_FLOAT_EQ(r.d[3].f, 2.0f);
    // Red gives 162.5 and green 187.5. Halves round to even, so they become 162 and 188 and the
    // dword is 0xFFA2BCC8.
    EXPECT_EQ(r.d[4].u, 0xFF000000u | uint32_t(std::lrint(red * 200)) << 16 | uint32_t(std::lrint(green * 200)) << 8 | 200u);
    // The cell's fog of 100 goes into the top byte.
    EXPECT_EQ(r.d[5].u, 100u << 24);
    EXPECT_FLOAT_EQ(r.d[6].f, 0.25f);
    EXPECT_FLOAT_EQ(r.d[7].f, 0.75f);
    EXPECT_EQ(r.d[8].i, 0);
    // Dwords 9 to 11 hold the terrain light after scaling by 0.5. Then come the level and the sun
    // term.
    EXPECT_FLOAT_EQ(r.d[9].f, 0.125f);
    EXPECT_FLOAT_EQ(r.d[10].f, 0.1875f);
    EXPECT_FLOAT_EQ(r.d[11].f, 0.25f);
    EXPECT_FLOAT_EQ(r.d[12].f, 200.0f);
    EXPECT_FLOAT_EQ(r.d[13].f, 1.0f);
    EXPECT_EQ(r.d[14].u, kUntouched);
    EXPECT_EQ(r.d[15].u, kUntouched);

    for (TransformRecord glide : {TransformRecord::Glide, TransformRecord::GlideFog}) {
        // Wiped again, or values left by the previous layout could pass for fresh ones.
        Fill(0, 4);
        UseLayout(glide);
        set->lit(&part);
        EXPECT_FLOAT_EQ(r.d[0].f, 365.0f);
        EXPECT_FLOAT_EQ(r.d[1].f, 310.0f);
        EXPECT_EQ(r.d[2].u, 0xFF000000u | uint32_t(std::lrint(red * 200)) << 16 | uint32_t(std::lrint(green * 200)) << 8 | 200u);
        EXPECT_FLOAT_EQ(r.d[3].f, 0.5f);
        EXPECT_FLOAT_EQ(r.d[4].f, 1.0f);
        EXPECT_FLOAT_EQ(r.d[5].f, 0.25f); // s = u x field 4
        EXPECT_FLOAT_EQ(r.d[6].f, 0.75f);
        EXPECT_EQ(r.d[7].u, kUntouched);
        EXPECT_EQ(r.d[8].u, kUntouched);
        if (glide == TransformRecord::GlideFog)
            EXPECT_FLOAT_EQ(r.d[9].f, FogIndexTable()[100]);
        else
            EXPECT_EQ(r.d[9].u, kUntouched);
        // The clip flag, terrain light, level and sun term sit two dwords later than in the
        // Direct3D record.
        EXPECT_EQ(r.d[10].i, 0);
        EXPECT_FLOAT_EQ(r.d[11].f, 0.125f);
        EXPECT_FLOAT_EQ(r.d[14].f, 200.0f);
        EXPECT_FLOAT_EQ(r.d[15].f, 1.0f);
    }

    Fill(0, 4);
    UseLayout(TransformRecord::OpenGL);
    // OpenGL colours are floats up to 1, so a level of 200 would not fit. With 0.8, red becomes
    // 0.8125 x 0.8 = 0.65 and green 0.75.
    Cell(2, 3).level = 0.8f;
    set->lit(&part);
    EXPECT_FLOAT_EQ(r.d[0].f, 365.0f);
    EXPECT_FLOAT_EQ(r.d[1].f, 310.0f);
    EXPECT_FLOAT_EQ(r.d[2].f, 0.5f);
    EXPECT_FLOAT_EQ(r.d[3].f, red * 0.8f);
    EXPECT_FLOAT_EQ(r.d[4].f, green * 0.8f);
    EXPECT_FLOAT_EQ(r.d[5].f, 0.8f);
    EXPECT_EQ(r.d[6].u, kUntouched); // alpha: the fixed-colour form only
    EXPECT_EQ(r.d[7].u, kUntouched);
    EXPECT_FLOAT_EQ(r.d[8].f, 0.25f);
    EXPECT_FLOAT_EQ(r.d[9].f, 0.75f);
    EXPECT_EQ(r.d[10].i, 0);
    EXPECT_FLOAT_EQ(r.d[13].f, 0.25f);
    EXPECT_FLOAT_EQ(r.d[14].f, 0.8f);
    EXPECT_FLOAT_EQ(r.d[15].f, 1.0f);
}

TEST_F(MeshTransform, APartWithoutVerticesWritesNothingAndMissesTheCursor)
{
    SetPart(part, {});
    // The cursor sits at the projection centre, where a box wrongly built from no vertices might
    // contain it.
    CursorScreenX = 320;
    CursorScreenY = 240;
    for (TransformRecord record : {TransformRecord::Direct3D, TransformRecord::GlideFog, TransformRecord::OpenGL}) {
        UseLayout(record);
        EXPECT_EQ(set->lit(&part), 0);
        EXPECT_EQ(set->litSSE(&part), 0);
        // The short form does not report the cursor: it returns 1 here without vertices, and in
        // its own test with the cursor parked off screen.
        EXPECT_EQ(set->shortForm(&part), 1);
        EXPECT_EQ(Record(0).d[0].u, kUntouched);
    }
}

TEST_F(MeshTransform, TerrainLightComesFromTheCellUnderTheVertexBlendedByItsKind)
{
    // Column of x is round(x - 0.5) with ties to even: 3.0 and 2.999 both lie in column 2, at fx 1.0 and 0.999.
    Cell(2, 1).blendKind = 2;
    struct Case
    {
        float x, y;
        float red, green; // times the light scale 0.5
    };
    // Kind 2 blends along the row only, so y = 1.5 leaves green at 1/8. At x = 2.999 red is 0.001
    // x 2/8 + 0.999 x 3/8 = 2.999/8. For (9.5, 9.5) the index is 9 * 8 + 9 = 81, which is held to
    // 63, the cell at column 7, row 7.
    const Case cases[] = {
        {3.0f, 1.5f, 3.0f / 8, 1.0f / 8},     // fx = 1: the next column's light
        {2.999f, 1.5f, 2.999f / 8, 1.0f / 8}, // next to it
        {9.5f, 9.5f, 7.0f / 8, 7.0f / 8},     // index past the grid's end: the last cell
        {-3.0f, 0.5f, 0.0f, 0.0f},            // before its start: cell 0
        {2.5f, 7.5f, 2.0f / 8, 7.0f / 8},     // a cell of the last row, no blend
    };
    for (const Case& c : cases) {
        SetPart(part, {{c.x, c.y, 0.5f}});
        set->lit(&part);
        EXPECT_NEAR(Record(0).d[11].f, c.red * 0.5f, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(Record(0).d[12].f, c.green * 0.5f, 1e-5f) << c.x << "," << c.y;
    }
    // Blends toward the next row (fy 0.75), and bilinear in the last row and column, whose neighbours are kept
    // in the grid.
    Cell(2, 1).blendKind = 1;
    // Kind 1 blends toward the next row. Row 1 weighs 0.25 and row 2 weighs 0.75, so green is 1.75
    // / 8 x 0.5 = 0.109375.
    SetPart(part, {{2.5f, 1.75f, 0.5f}});
    set->lit(&part);
    EXPECT_NEAR(Record(0).d[12].f, (0.25f * 1 + 0.75f * 2) / 8 * 0.5f, 1e-5f);
    Cell(7, 7).blendKind = 0;
    // The vertex lies three quarters of the way past the corner cell in both directions. Red must
    // still be 7/8 x 0.5 = 0.4375, so no light from outside the grid may enter the blend.
    SetPart(part, {{7.75f, 7.75f, 0.5f}});
    set->lit(&part);
    EXPECT_NEAR(Record(0).d[11].f, 7.0f / 8 * 0.5f, 1e-5f);
}

TEST_F(MeshTransform, ClipFlagsFollowTheNearAndFarDepthsAndTheGuardBand)
{
    // Expected clip flag per form: lit serves the scalar and short forms, wide the four-wide one
    // and fixedColour the scrolled one. They part ways only at depth 0.0005, where the near limit
    // of the first two clips and the others let the vertex through.
    struct Case
    {
        float x, z;
        int lit, wide, fixedColour;
    };
    // Screen x = 320 + 10 x / z.
    const Case cases[] = {
        {0.0f, 0.0005f, 1, 0, 0}, {0.0f, 1.2f, 1, 1, 1},    {-31.0f, 0.5f, 1, 1, 1},
        {-23.5f, 0.5f, 0, 0, 0},  {0.0f, -0.01f, 1, 1, 1}, {0.0f, 0.001f, 0, 0, 0},
    };
    // x = -31 lands at 320 - 620 = -300, outside the guard band, and x = -23.5 at -150, inside it
    // though off the screen. Depth 0.001 is still accepted by every form.
    for (const Case& c : cases) {
        // Sixteen vertices are needed for litSSE to run the four-wide kernel; with fewer it would
        // repeat the scalar result.
        std::vector<Vertex> vertices(16, Vertex{0.0f, 0.0f, 0.5f});
        vertices[0] = {c.x, 0.0f, c.z};
        SetPart(part, vertices);
        set->lit(&part);
        EXPECT_EQ(Record(0).d[10].i, c.lit) << c.x << "," << c.z;
        set->litSSE(&part);
        EXPECT_EQ(Record(0).d[10].i, c.wide) << c.x << "," << c.z;
        set->shortForm(&part);
        EXPECT_EQ(Record(0).d[10].i, c.lit) << c.x << "," << c.z;
        set->scrolledUV(&part, nullptr, 0.0f);
        EXPECT_EQ(Record(0).d[10].i, c.fixedColour) << c.x << "," << c.z;
    }
}

TEST_F(MeshTransform, TheAtlasStepWinsOverScrollingInTheLitFormsAndBothAddUpInTheShortForm)
{
    SetPart(part, {{1.0f, 1.0f, 0.5f, 0, 0, 1, 0.1f, 0.2f}});
    AnimationFrame = 0x13; // atlas quarter (0x13 >> 3) & 3 = 2, scroll 19 / 64
    // Bit 0x08 asks for the atlas step and 0x20 for scrolling. With both set, the lit form adds
    // only the step, 2 x 0.25 = 0.5.
    SetDrawFlags(0x28);
    set->lit(&part);
    EXPECT_FLOAT_EQ(Record(0).d[8].f, 0.1f + 0.5f);
    EXPECT_FLOAT_EQ(Record(0).d[9].f, 0.2f);
    SetDrawFlags(0x20);
    set->lit(&part);
    EXPECT_FLOAT_EQ(Record(0).d[8].f, 0.1f + 19.0f / 64);
    // Same two bits plus a low value of 1, which the short form needs before it writes
    // coordinates. It adds both shifts: 0.1 + 0.5 + 0.296875.
    SetDrawFlags(0x29);
    set->shortForm(&part);
    EXPECT_FLOAT_EQ(Record(0).d[8].f, 0.1f + 0.5f + 19.0f / 64);
    set->scrolledUV(&part, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(Record(0).d[8].f, 0.1f + 0.5f + 19.0f / 64);
    // No image (drawFlags & 3 != 1): the short form leaves the coordinates alone.
    Fill(0, 4);
    // Keeps the atlas and scroll bits but has 2 in the low bits, so those two alone must not cause
    // a write.
    SetDrawFlags(0x2A);
    set->shortForm(&part);
    EXPECT_EQ(Record(0).d[8].u, kUntouched);
    EXPECT_EQ(Record(0).d[9].u, kUntouched);
}

TEST_F(MeshTransform, VerticesBelowTheGroundBlendTowardTheBedColours)
{
    // Ground 1.0 under the translation (0, 0); vertices at model z 0.5, 0 and -1 lie 0.5, 1 and 2 below it.
    HeightGrid.Set(0, 0, 256);
    SetPart(part, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, -1.0f}});
    CursorScreenX = 330;
    CursorScreenY = 250;

    UseLayout(TransformRecord::Direct3D);
    // With 0x40 the colour is a grey made from the light level, which fades with the distance
    // below the ground.
    SetDrawFlags(0x40);
    GreyLevelScale = 0.8f;
    set->lit(&part);
    // 80 is 0x50, repeated in red, green and blue. At one cell below the factor reaches 0, and at
    // two it would be negative, so the grey is held at black.
    EXPECT_EQ(Record(0).d[4].u, 0xFF000000u | 80u * 0x010101u); // 200 x (1 - 0.5) x 0.8
    EXPECT_EQ(Record(1).d[4].u, 0xFF000000u);
    EXPECT_EQ(Record(2).d[4].u, 0xFF000000u);

    // Not limited to one cell below: 2 below gives 2 bed - diffuse (+ the ambient and terrain terms).
    UseLayout(TransformRecord::OpenGL);
    SetDrawFlags(0);
    for (int k = 0; k < 3; ++k)
        RenderState.BedDiffuseColour[k] = 0.5f;
    // With the ambient and terrain colours at 0 and the level at 1, the expected values show the
    // diffuse and bed blend alone.
    RenderState.AmbientColour[0] = RenderState.AmbientColour[1] = RenderState.AmbientColour[2] = 0.0f;
    TerrainLightGrid.cells[0] = {0, 0, 0, 1.0f, 3, 255, 0};
    set->lit(&part);
    EXPECT_FLOAT_EQ(Record(2).d[3].f, 0.75f); // 0.25 + (0.5 - 0.25) x 2
    EXPECT_FLOAT_EQ(Record(0).d[3].f, 0.375f);

    // In a tunnel view the ground lies far below: no blend in the lit form; the four-wide form ignores the flag.
    CurrentCamera.tunnelView = 1;
    // Sixteen copies, so that litSSE below reaches the four-wide kernel.
    std::vector<Vertex> vertices(16, Vertex{0.5f, 0.5f, -1.0f});
    SetPart(part, vertices);
    set->lit(&part);
    // Without the blend only the diffuse 0.25 remains. The kernel still gives 0.25 + 0.25 x 2 =
    // 0.75.
    EXPECT_FLOAT_EQ(Record(0).d[3].f, 0.25f);
    set->litSSE(&part);
    EXPECT_FLOAT_EQ(Record(0).d[3].f, 0.75f);
}

TEST_F(MeshTransform, ACopiedVertexKeepsTheSourcesPositionAndLightButGetsItsOwnCoordinatesAndSun)
{
    // The second vertex names vertex 0 as the source of its position, so its own (9, 9, 0.1) is
    // ignored. The source lies outside the guard band, which shows that the clip flag is copied
    // too.
    SetPart(part, {{-31.0f, 2.5f, 0.5f, 0, 0, 1, 0.1f, 0.1f}, {9.0f, 9.0f, 0.1f, 0, 0, -1, 0.7f, 0.9f, -1, 0}});
    set->lit(&part);
    EXPECT_EQ(Record(1).d[10].i, 1);
    EXPECT_FLOAT_EQ(Record(1).d[0].f, Record(0).d[0].f);
    EXPECT_FLOAT_EQ(Record(1).d[12].f, Record(0).d[12].f);
    EXPECT_FLOAT_EQ(Record(1).d[8].f, 0.7f);
    EXPECT_FLOAT_EQ(Record(1).d[9].f, 0.9f);
    EXPECT_FLOAT_EQ(Record(1).d[15].f, 0.0f); // its own normal faces away from the sun
    // A reuse index that does not name an earlier vertex is not followed.
    SetPart(part, {{1.0f, 1.0f, 0.5f, 0, 0, 1, 0, 0, 5, 7}});
    // Indices 5 and 7 lie past the only vertex. It is computed from its own data: 320 + 20 x 1 =
    // 340, with its own sun term.
    set->lit(&part);
    EXPECT_FLOAT_EQ(Record(0).d[0].f, 340.0f);
    EXPECT_FLOAT_EQ(Record(0).d[15].f, 1.0f);
}

TEST_F(MeshTransform, TheResultTellsWhetherTheCursorIsInsideThePartsScreenBox)
{
    SetPart(part, {{0.0f, 0.0f, 0.5f}, {2.0f, 1.0f, 0.5f}}); // (320, 240) to (360, 260)
    const struct
    {
        float x, y;
        int32_t inside;
    } cases[] = {{340, 250, 1}, {360, 260, 1}, {361, 250, 0}, {-10000, -10000, 0}};
    for (const auto& c : cases) {
        CursorScreenX = c.x;
        CursorScreenY = c.y;
        EXPECT_EQ(set->lit(&part), c.inside) << c.x;
    }
}

TEST_F(MeshTransform, FourWideAgreesWithScalarExceptWhereItIsSpecifiedToDiffer)
{
    for (TransformRecord record : {TransformRecord::Direct3D, TransformRecord::Glide, TransformRecord::GlideFog,
                                   TransformRecord::OpenGL}) {
        UseLayout(record);
        // Away from 1 and 0, a form that left out the depth scale or bias would no longer agree
        // with the other.
        RenderState.DepthScale = 0.5f;
        RenderState.DepthBias = 0.25f;
        for (float lightScale : {0.0f, 0.5f, 0.7f, 1.0f}) {
            MeshLightScale = lightScale;
            // 15 leaves one lane of the last group spare, 17 starts a fifth group with three
            // spare, and 16 and 40 fill their groups completely.
            for (int n : {15, 16, 17, 40}) {
                SetPart(part, Spread(n));
                Fill(0, 44);
                const int32_t scalarHit = set->lit(&part);
                const std::vector<TransformedVertex> scalar = Records(44);
                // Refilled between the runs, so a field that only the scalar form wrote cannot
                // look like the wide form's result.
                Fill(0, 44);
                // Calls the kernel directly: litSSE would send the 15 vertices to the scalar form
                // and compare it with itself.
                EXPECT_EQ(set->wide(&part), scalarHit);
                const std::vector<TransformedVertex> wide = Records(44);
                for (int i = 0; i < n; ++i)
                    for (int d = 0; d < 16; ++d) {
                        const uint32_t a = scalar[size_t(i)].d[d].u, b = wide[size_t(i)].d[d].u;
                        float fa, fb;
                        std::memcpy(&fa, &a, 4);
                        std::memcpy(&fb, &b, 4);
                        // Equal bits settle the matter, which also covers packed colours:
                        // 0xFFA2BCC8, for one, reads as a NaN that no tolerance accepts.
                        if (a != b) {
                            // The tolerance is 0.0001 for values up to 1 and grows with larger
                            // ones, to about 0.04 at a screen position of 365.
                            EXPECT_NEAR(fa, fb, 1e-4f * std::max(1.0f, std::fabs(fa)))
                                << int(record) << " light " << lightScale << " n " << n << " vertex " << i << " dword " << d;
                        }
                    }
                // Lanes after the last vertex: position and depth only.
                for (int i = n; i < (n + 3) / 4 * 4; ++i) {
                    const int depth = record == TransformRecord::Glide || record == TransformRecord::GlideFog ? 3 : 2;
                    // Checks both directions: position and depth must be written and the other
                    // dwords must not. For n = 17 the lanes are 17 to 19.
                    for (int d = 0; d < 16; ++d)
                        EXPECT_EQ(wide[size_t(i)].d[d].u == kUntouched, d != 0 && d != 1 && d != depth) << i << " " << d;
                }
            }
        }
    }
}

TEST_F(MeshTransform, TheDispatcherSendsFifteenVerticesToTheScalarFormAndSixteenToTheKernel)
{
    // The vertex at depth 0.0005 tells them apart: the scalar form clips it, the kernel does not.
    std::vector<Vertex> vertices = Spread(16);
    vertices[3] = {0.0f, 0.0f, 0.0005f};
    // Leaves 15 vertices, with the near one still at index 3.
    vertices.pop_back();
    SetPart(part, vertices);
    set->litSSE(&part);
    EXPECT_EQ(Record(3).d[10].i, 1);
    // Back to 16, the smallest count that goes to the kernel.
    vertices.push_back(vertices[0]);
    SetPart(part, vertices);
    set->litSSE(&part);
    EXPECT_EQ(Record(3).d[10].i, 0);
}

TEST_F(MeshTransform, TheKernelCutsTheLightLevelAt255AndRecomputesSharedPositions)
{
    UseLayout(TransformRecord::Direct3D);
    // Above 255 the forms differ: the scalar one stores the level as it is, the kernel stores 255.
    for (int i = 0; i < 64; ++i)
        TerrainLightGrid.cells[i].level = 300.0f;
    std::vector<Vertex> vertices = Spread(16);
    vertices[5].samePosition = 0; // a stale copy source: the kernel computes vertex 5 itself
    SetPart(part, vertices);
    set->lit(&part);
    EXPECT_FLOAT_EQ(Record(2).d[12].f, 300.0f);
    // The scalar form follows the reuse index, so vertex 5 lands at vertex 0's x of 340. The
    // kernel places it from its own x and depth, near 383.
    EXPECT_FLOAT_EQ(Record(5).d[0].f, Record(0).d[0].f);
    set->litSSE(&part);
    EXPECT_FLOAT_EQ(Record(2).d[12].f, 255.0f);
    EXPECT_NE(Record(5).d[0].f, Record(0).d[0].f);
}

TEST_F(MeshTransform, TheShortFormLightsBySunAndSceneColoursAtFullLevel)
{
    // Sun terms 1 and 0.2. In this form the sun scales the ambient colour, while the diffuse
    // colour counts in full: 0.25 + 0.5 x 0.2 = 0.35.
    SetPart(part, {{1.0f, 1.0f, 0.5f, 0, 0, 1}, {1.0f, 1.0f, 0.5f, 0, 0, 0.2f}});
    UseLayout(TransformRecord::Direct3D);
    EXPECT_EQ(set->shortForm(&part), 1);
    EXPECT_FLOAT_EQ(Record(0).d[12].f, 255.0f);
    // Fog is 255 here, although the cell under the vertex holds 100: the short form does not read
    // the terrain's fog or level.
    EXPECT_EQ(Record(0).d[5].u, 0xFF000000u);
    EXPECT_EQ(Record(0).d[9].u, kUntouched); // no terrain colour
    EXPECT_EQ(Record(0).d[4].u, 0xFFBFBFBFu); // 0.25 + 0.5 = 0.75 x 255 = 191
    EXPECT_EQ(Record(1).d[4].u, 0xFF595959u); // 0.25 + 0.1 = 0.35 x 255 = 89
    // The grey comes from the level alone, 255 x 0.5, so the second vertex gets it in spite of its
    // low sun term.
    SetDrawFlags(0x40);
    GreyLevelScale = 0.5f;
    set->shortForm(&part);
    EXPECT_EQ(Record(1).d[4].u, 0xFF808080u); // round(127.5)
    UseLayout(TransformRecord::GlideFog);
    set->shortForm(&part);
    // Fog 255 again, this time as a Glide coordinate: the table's last entry is 1.
    EXPECT_FLOAT_EQ(Record(0).d[9].f, 1.0f);
}

TEST_F(MeshTransform, TheFixedColourFormTakesTheColourAndTheTerrainOrOverriddenFog)
{
    SetPart(part, {{1.0f, 1.0f, 0.5f}});
    // Red, green, blue, alpha. Packed, alpha moves to the top byte: 64 is 0x40, giving 0x40FF8000.
    const float colour[4] = {255, 128, 0, 64};
    for (TransformRecord record : {TransformRecord::Direct3D, TransformRecord::GlideFog}) {
        UseLayout(record);
        // A last argument of 0 keeps the terrain's fog of 100; the call with 255 below replaces
        // it.
        set->scrolledUV(&part, colour, 0.0f);
        const bool d3d = record == TransformRecord::Direct3D;
        EXPECT_EQ(Record(0).d[d3d ? 4 : 2].u, 0x40FF8000u);
        // The terrain level is still recorded, but it does not dim the fixed colour.
        EXPECT_FLOAT_EQ(Record(0).d[d3d ? 12 : 14].f, 200.0f);
        if (d3d)
            EXPECT_EQ(Record(0).d[5].u, 100u << 24);
        else
            EXPECT_FLOAT_EQ(Record(0).d[9].f, FogIndexTable()[100]);
        set->scrolledUV(&part, colour, 255.0f);
        if (d3d)
            EXPECT_EQ(Record(0).d[5].u, 255u << 24);
        else
            EXPECT_FLOAT_EQ(Record(0).d[9].f, 1.0f);
    }
    UseLayout(TransformRecord::OpenGL);
    const float glColour[4] = {1.0f, 0.5f, 0.25f, 0.125f};
    set->scrolledUV(&part, glColour, 0.0f);
    // The four values go unchanged to dwords 3 to 6, alpha last. The cell's level of 200 does not
    // multiply them.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(Record(0).d[3 + k].f, glColour[k]);
    EXPECT_EQ(Record(0).d[11].u, kUntouched); // no terrain colour
}

TEST_F(MeshTransform, GlideFogCoordinatesTruncateTheBlendedFog)
{
    UseLayout(TransformRecord::GlideFog);
    // Truncation gives index 254. Rounding would give 255 and a coordinate of exactly 1.
    Cell(1, 1).fog = 254.9f;
    SetPart(part, {{1.5f, 1.5f, 0.5f}});
    set->lit(&part);
    // The checked entries fit 2 to the power (index - 255) / 16: index 254 gives -1/16, 255 gives
    // 0, and 0 gives -15.9375.
    EXPECT_FLOAT_EQ(Record(0).d[9].f, std::exp2(-1.0f / 16.0f));
    EXPECT_FLOAT_EQ(FogIndexTable()[255], 1.0f);
    EXPECT_FLOAT_EQ(FogIndexTable()[0], std::exp2(-15.9375f));
}

TEST_F(MeshTransform, PlanarMappingRewritesOnlyTheTextureCoordinates)
{
    SetPart(part, {{1.5f, 2.25f, 0.5f, 0, 0, 1, 0.1f, 0.2f}});
    for (TransformRecord record : {TransformRecord::Direct3D, TransformRecord::GlideFog, TransformRecord::OpenGL}) {
        UseLayout(record);
        // The lit form has to fill the record first, since the mapping writes only the two
        // coordinates.
        set->lit(&part);
        // A copy, not a reference, because mapUV changes the buffer in place.
        const TransformedVertex before = Record(0);
        // An offset and a factor for u, then for v: u = 0.5 + 2 x 1.5 = 3.5 and v = 0.25 + 1 x
        // 2.25 = 2.5. The Glide scale of 256 turns them into 896 and 640.
        set->mapUV(&part, 0.5f, 2.0f, 0.25f, 1.0f);
        // The dword that holds u in each layout; v follows it directly.
        const int u = record == TransformRecord::Direct3D ? 6 : record == TransformRecord::OpenGL ? 8 : 5;
        const float scale = RenderState.TextureCoordScale;
        for (int d = 0; d < 16; ++d) {
            if (d == u)
                EXPECT_FLOAT_EQ(Record(0).d[d].f, (0.5f + 2.0f * 1.5f) * scale);
            else if (d == u + 1)
                EXPECT_FLOAT_EQ(Record(0).d[d].f, (0.25f + 2.25f) * scale);
            else
                EXPECT_EQ(Record(0).d[d].u, before.d[d].u) << int(record) << " dword " << d;
        }
    }
}

} // namespace mesh_transform_test
