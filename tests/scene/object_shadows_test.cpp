// The ground objects' shadows on the recording back end: hulls stretched away from the sun, decals on the
// terrain, tree images by quarter turn, sprite shadows, and the two switches that hide them. The view maps a
// world point (x, y, z) to the screen point (x, y + z), so hull corners read back in cells.
#include "render/recording_back_end.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/mesh/mesh_object.h"
#include "scene/object_probes.h"
#include "scene/object_shadows.h"
#include "scene/texture/texture.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace object_shadows_test {

constexpr float kX = 20.0f, kY = 30.0f; // where the objects stand, in cells
// Shadow extents in 256ths of a cell: |max y| 0.5, |min y| 0.25, |max x| 0.75, |min x| 1.
constexpr uint16_t kE0 = 128, kE1 = 64, kE2 = 192, kE3 = 256;

class CShadowProbe : public CProbeActive
{
public:
    int32_t GetDrawKind() override { return kind; }
    int32_t kind = 0;
};

std::vector<RecordedTriangle> HullTriangles()
{
    std::vector<RecordedTriangle> found;
    for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
        if (t.slot == RendererSlot::DrawTriangleFog)
            found.push_back(t);
    return found;
}

std::vector<RecordedCall> CallsOf(int slot)
{
    std::vector<RecordedCall> found;
    for (const RecordedCall& c : RecordingBackEnd::Calls())
        if (c.slot == slot)
            found.push_back(c);
    return found;
}

class ObjectShadows : public testing::Test
{
protected:
    void SetUp() override
    {
        savedSettings = GraphSettings;
        savedDay = DayLighting;
        std::memcpy(savedView, ViewMatrix, sizeof savedView);
        savedProjection = ProjectionScale;
        savedEntry = CurrentCameraEntry;
        RecordingBackEnd::Open(RecordingConfig{});
        std::memset(ViewMatrix, 0, sizeof(Matrix4));
        ViewMatrix[0][0] = ViewMatrix[1][1] = ViewMatrix[2][1] = 1.0f;
        ViewMatrix[3][2] = 1.0f; // every point at view depth 1
        ProjectionScale = 1.0f;
        CurrentCameraEntry.centreX = CurrentCameraEntry.centreY = 0.0f;
        GraphSettings.objectShadows = 1;
        GraphSettings.angle = -1;
        GraphSettings.strangeShadow = 0;
        ObjectShadowsOption = 1;
        DayLighting.shadowLength = 0.0f;
        DayLighting.shadowDirection = 0;
        DayLighting.dayStep = 100;

        mesh = new CMeshObject("ShadowProbe");
        mesh->block.shadowExtents = {kE0, kE1, kE2, kE3};
        mesh->block.cellHeights[0] = 256; // one cell high
        // A box for the images: one top-level part, 1.75 by 0.75 cells and a cell high.
        CMeshPart& part = mesh->RootPart();
        const float box[8][3] = {{-1, -0.25f, 0}, {0.75f, -0.25f, 0}, {0.75f, 0.5f, 0}, {-1, 0.5f, 0},
                                 {-1, -0.25f, 1}, {0.75f, -0.25f, 1}, {0.75f, 0.5f, 1}, {-1, 0.5f, 1}};
        part.vertexCount = 8;
        part.groups.resize(2);
        for (uint32_t v = 0; v < 8; ++v)
            for (int c = 0; c < 3; ++c)
                part.Component(v, c) = box[v][c];
        part.AddFace({0, 1, 2, 1});
        part.AddFace({0, 2, 3, 1});
        part.AddFace({4, 5, 6, 1});
        part.AddFace({0, 1, 5, 1});
        sprites = CTexture::Create(8, 8, 4, 0x80, nullptr);
        std::swap(GlobalTextures.treeShadows, sprites);
    }
    void TearDown() override
    {
        VisibleGroundObjects.SetSize(0);
        for (CShadowProbe* o : made)
            o->Drop();
        mesh->Release();
        std::swap(GlobalTextures.treeShadows, sprites);
        CTexture::ReleaseRef(sprites);
        RecordingBackEnd::Close();
        GraphSettings = savedSettings;
        DayLighting = savedDay;
        std::memcpy(ViewMatrix, savedView, sizeof savedView);
        ProjectionScale = savedProjection;
        CurrentCameraEntry = savedEntry;
        ObjectShadowsOption = 1;
    }

    // An object of the shadow kind facing heading 64 (local axes are world axes), on the ground list.
    CShadowProbe* Object(int32_t kind, uint8_t heading = 64, uint16_t z = 0)
    {
        auto* o = new CShadowProbe;
        o->kind = kind;
        o->position = CPoint3{uint16_t(kX * 256), uint16_t(kY * 256), z};
        o->orientation[kDirection] = heading;
        mesh->AddRef();
        if (CMesh* old = std::exchange(o->mesh, mesh))
            old->Release();
        made.push_back(o);
        VisibleGroundObjects.Add(o);
        return o;
    }
    static void Draw()
    {
        RecordingBackEnd::ClearLog();
        DrawObjectShadows();
    }

    CMeshObject* mesh = nullptr;
    CTexture* sprites = nullptr;
    std::vector<CShadowProbe*> made;
    GraphSettingValues savedSettings;
    DayLightingValues savedDay;
    Matrix4 savedView;
    float savedProjection = 0;
    CameraEntry savedEntry;
};

TEST_F(ObjectShadows, AtNoonAHullCoversItsBaseRectangleScaledAndLifted)
{
    Object(kShadowHull);
    Draw();
    const auto hull = HullTriangles();
    ASSERT_EQ(hull.size(), 4u);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const RecordedTriangle& t : hull)
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], t.pos[i][c]);
                hi[c] = std::max(hi[c], t.pos[i][c]);
            }
            EXPECT_TRUE(t.uv[i][0] == 1.0f / 64 || t.uv[i][0] == 63.0f / 64);
            EXPECT_TRUE(t.uv[i][1] == 1.0f / 64 || t.uv[i][1] == 63.0f / 64);
            EXPECT_EQ(t.colour[i][0], RenderState.ColourMaximum);
        }
    EXPECT_FLOAT_EQ(lo[0], kX - 1.03f * kE3 / 256);
    EXPECT_FLOAT_EQ(hi[0], kX + 1.03f * kE2 / 256);
    EXPECT_FLOAT_EQ(lo[1], kY - 1.03f * kE1 / 256 + 0.05f);
    EXPECT_FLOAT_EQ(hi[1], kY + 1.03f * kE0 / 256 + 0.05f);
    // Depth writes are off while it is drawn.
    const auto depth = CallsOf(RendererSlot::SetDepthWrite);
    ASSERT_EQ(depth.size(), 2u);
    EXPECT_EQ(depth[0].args[0], 0.0);
    EXPECT_EQ(depth[1].args[0], 1.0);
    // The corners carry the view depth and the slot maps it once: on a back end whose depth range is not 0..1
    // a depth mapped twice fell outside it and the whole hull was dropped.
    RecordingConfig glide;
    glide.imitate = kRendererGlide;
    RecordingBackEnd::Open(glide);
    Draw();
    const auto glideHull = HullTriangles();
    ASSERT_EQ(glideHull.size(), 4u);
    for (const RecordedTriangle& t : glideHull)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(t.pos[i][2], 1.0f * -32768.0f + 49152.0f);
    RecordingBackEnd::Open(RecordingConfig{});
}

// The side of the offset picks the hexagon; its first triangle names the case. Corners A (e2, e0), B (-e3, e0),
// C (e2, -e1), D (-e3, -e1), primed ones shifted by the offset.
TEST_F(ObjectShadows, TheHullStretchesAwayFromTheSunByCase)
{
    struct Case
    {
        int32_t direction;
        bool positiveX, positiveY;
        char first[3];
        bool shifted[3];
    };
    // Heading 64 adds 64 to the direction: u = 208 points to -x, -y; 16 to -x, +y; 144 to +x, -y; 80 to +x, +y.
    const Case cases[] = {{144, false, false, {'B', 'A', 'C'}, {false, false, false}},
                          {208, false, true, {'D', 'B', 'A'}, {true, true, true}},
                          {80, true, false, {'B', 'A', 'D'}, {false, false, false}},
                          {16, true, true, {'A', 'C', 'B'}, {true, true, true}}};
    Object(kShadowHull);
    DayLighting.shadowLength = 2.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.direction);
        DayLighting.shadowDirection = k.direction;
        Draw();
        const auto hull = HullTriangles();
        ASSERT_EQ(hull.size(), 4u);
        const uint8_t u = uint8_t(64 + k.direction);
        const float dx = -CosTable[u] * 2.0f, dy = SinTable[u] * 2.0f; // h = one cell
        EXPECT_EQ(dx > 0, k.positiveX);
        EXPECT_EQ(dy > 0, k.positiveY);
        for (int i = 0; i < 3; ++i) {
            const char c = k.first[i];
            float x = c == 'A' || c == 'C' ? kE2 / 256.0f : -kE3 / 256.0f;
            float y = c == 'A' || c == 'B' ? kE0 / 256.0f : -kE1 / 256.0f;
            if (k.shifted[i])
                x += dx, y += dy;
            EXPECT_NEAR(hull[0].pos[i][0], kX + 1.03f * x, 1e-4f) << c;
            EXPECT_NEAR(hull[0].pos[i][1], kY + 1.03f * y + 0.05f, 1e-4f) << c;
        }
    }
}

TEST_F(ObjectShadows, DecalsLieUnderTheObjectAtNoonAndShiftWithTheSunAndTheShipHeight)
{
    GraphSettings.shadowShip = 0.5f;
    struct Case
    {
        int32_t kind;
        float length, shiftY;
    };
    // Direction 0: the offset runs along +y by length times the height (64 / 256 for decals, 0.5 for ships).
    for (const Case& k : {Case{kShadowDecal, 0.0f, 0.0f}, Case{kShadowDecal, 2.0f, 0.5f},
                          Case{kShadowDecalToo, 2.0f, 0.5f}, Case{kShadowShip, 2.0f, 1.0f}}) {
        SCOPED_TRACE(k.kind);
        VisibleGroundObjects.SetSize(0);
        Object(k.kind, 32);
        DayLighting.shadowLength = k.length;
        Draw();
        EXPECT_TRUE(HullTriangles().empty());
        const auto decals = CallsOf(RendererSlot::DrawTerrainDecalTinted);
        ASSERT_EQ(decals.size(), 1u);
        const std::vector<double>& a = decals[0].args;
        // The centre is the placed corner (-e3, -e0), turned by heading 32 (an eighth turn).
        const float cx = kX + -kE3 / 256.0f * SinTable[32] + -kE0 / 256.0f * CosTable[32];
        const float cy = kY + -kE3 / 256.0f * -CosTable[32] + -kE0 / 256.0f * SinTable[32] + k.shiftY;
        EXPECT_NEAR(a[4], cx, 1e-4);
        EXPECT_NEAR(a[5], cy, 1e-4);
        EXPECT_EQ(a[6], 32.0); // 64 - heading
        EXPECT_EQ(a[7], kE2 / 256.0);
        EXPECT_EQ(a[8], kE0 / 256.0);
        EXPECT_EQ(a[9], -kE3 / 256.0);
        EXPECT_EQ(a[10], -kE1 / 256.0);
        EXPECT_EQ(a[11], RenderState.ColourMaximum); // black at full alpha
        EXPECT_LE(a[0], cx);
        EXPECT_GT(a[2], cx);
    }
}

TEST_F(ObjectShadows, HullsOverWaterRise)
{
    CShadowProbe* o = Object(kShadowHullOverWater);
    const int cx = int(kX), cy = int(kY);
    const uint32_t saved = CellGrid.Get(cx, cy);
    float bottom[2] = {};
    for (int kind : {2, 9}) {
        CellGrid.At(cx, cy) = (saved & ~kCellKindMask) | uint32_t(kind);
        Draw();
        const auto hull = HullTriangles();
        ASSERT_EQ(hull.size(), 4u);
        bottom[kind == 9] = hull[0].pos[2][1];
    }
    CellGrid.At(cx, cy) = saved;
    EXPECT_NEAR(bottom[1] - bottom[0], 32.0f / 256, 1e-4f);
    (void)o;
}

TEST_F(ObjectShadows, TreesDrawOnlyAtExactQuarterTurnsAndNotInTunnels)
{
    struct Case
    {
        uint8_t heading;
        uint16_t z;
        int angle; // -1: nothing drawn
        bool swapped;
    };
    for (const Case& k : {Case{0, 0, 192, false}, Case{32, 0, -1, false}, Case{64, 0, 128, true},
                          Case{128, 0, 64, false}, Case{192, 0, 0, true}, Case{64, 1 << 13, -1, false}}) {
        SCOPED_TRACE(int(k.heading) * 100 + k.z);
        VisibleGroundObjects.SetSize(0);
        Object(k.z == 0 && k.heading == 0 ? kShadowTree : kShadowTreeToo, k.heading, k.z);
        Draw();
        const auto shadows = CallsOf(RendererSlot::DrawTerrainShadow);
        if (k.angle < 0) {
            EXPECT_TRUE(shadows.empty());
            continue;
        }
        ASSERT_EQ(shadows.size(), 1u);
        float r[4];
        CTexture* t = mesh->GetTreeShadow(k.heading / 64, DayLighting.dayStep, r);
        CTexture::ReleaseRef(t);
        const std::vector<double>& a = shadows[0].args;
        EXPECT_EQ(a[6], double(k.angle));
        const double expected[4] = {k.swapped ? r[1] : r[2], k.swapped ? r[2] : r[1], k.swapped ? r[0] : r[3],
                                    k.swapped ? r[3] : r[0]};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(float(a[7 + size_t(i)]), float(expected[i])) << i;
        EXPECT_LT(a[0], a[2]);
        EXPECT_LT(a[1], a[3]);
    }
}

TEST_F(ObjectShadows, SpritesLieBesideTheObjectAwayFromTheSun)
{
    DayLighting.shadowDirection = 96;
    Object(3);
    Draw();
    const auto decals = CallsOf(RendererSlot::DrawTerrainDecalTinted);
    ASSERT_EQ(decals.size(), 1u);
    const std::vector<double>& a = decals[0].args;
    EXPECT_EQ(a[6], 32.0); // direction - 64
    EXPECT_EQ(a[7], -1.0);
    EXPECT_EQ(a[10], 1.0);
    // Heading s = -96 - 128 = 32: the square's centre lies half a cell along (S(s), -C(s)) from the object, and
    // its corners, turned by an eighth, reach sqrt(2) cells from it.
    const float mx = kX + 0.5f * SinTable[32], my = kY - 0.5f * CosTable[32], reach = 1.41421356f;
    EXPECT_EQ(a[0], double(int(mx - reach)));
    EXPECT_EQ(a[1], double(int(my - reach)));
    EXPECT_EQ(a[2], double(int(mx + reach) + 1));
    EXPECT_EQ(a[3], double(int(my + reach) + 1));
    // The centre is the placed corner (1, 1).
    EXPECT_NEAR(a[4], mx + SinTable[32] + CosTable[32], 1e-4);
    EXPECT_NEAR(a[5], my - CosTable[32] + SinTable[32], 1e-4);
}

TEST_F(ObjectShadows, TheMeshSwitchHidesOnlyMeshShadowsAndTheOptionHidesAll)
{
    for (int32_t kind : {int32_t(kShadowHull), int32_t(kShadowDecal), int32_t(kShadowShip), int32_t(kShadowTree), 2})
        Object(kind, 0);
    auto drawn = [] {
        Draw();
        return std::vector<size_t>{HullTriangles().size() / 4, CallsOf(RendererSlot::DrawTerrainDecalTinted).size(),
                                   CallsOf(RendererSlot::DrawTerrainShadow).size()};
    };
    EXPECT_EQ(drawn(), (std::vector<size_t>{1, 3, 1})); // a hull; two decals and a sprite; a tree
    GraphSettings.objectShadows = 0;
    EXPECT_EQ(drawn(), (std::vector<size_t>{0, 1, 1}));
    GraphSettings.objectShadows = 1;
    ObjectShadowsOption = 0;
    EXPECT_EQ(drawn(), (std::vector<size_t>{0, 0, 0}));
}

} // namespace object_shadows_test
