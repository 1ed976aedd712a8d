// Drawing effects on the recording back end: the phase and frame rules, the light curves, child placement, and
// what each kind hands the drawing table (corners, colours, texture cells, fog, decal arguments, mesh parts) with
// the render states put back afterwards.
#include "foundation/math_tables.h"
#include "objectclasses/connector.h"
#include "objectclasses/object_80401.h"
#include "platform/clock.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/effects/effect_drawing.h"
#include "scene/visible_objects.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/scene_passes.h"
#include "scene/terrain/liquid_surfaces.h"
#include "scene/texture/texture.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace effect_drawing_test {

// One corner as the triangle slot receives it. The position is already projected: x and y lie on
// the screen and the third value is the depth, so tests compare it with ProjectEffectPoint and not
// with map coordinates.
struct Vertex
{
    float pos[3];
    float rgba[4];
    float u, v, fog;
};
struct Triangle
{
    Vertex v[3];
};
// Filled by the slot that SetUp replaces. It grows over all draws, so a test that draws more than
// once clears it in between, or index 0 would still be the earlier picture.
std::vector<Triangle> triangles;

// A snapshot of one mesh call. Texture code, selection lock and model matrix are globals that
// change again once the drawing is over, so they are copied at the moment of the call and can be
// checked afterwards.
struct MeshCall
{
    char kind; // 'T' transform, 'D' faces
    const void* subject;
    float rgba[4];
    float fog;
    uint32_t code;
    int32_t lock;
    Matrix4 matrix;
};
std::vector<MeshCall> meshCalls;

// One record serves both decal slots: a call of the plain slot leaves the tint at zero, and a call
// of the tinted one has its alpha set to 0, since its opacity travels in tint[3].
struct DecalCall
{
    int slot;
    int32_t x0, y0, x1, y1;
    float cx, cy;
    int32_t angle;
    float rect[4];
    float alpha;
    float tint[4];
    int32_t fog;
};
std::vector<DecalCall> decals;

Vertex V(const float* p, const float* c, float u, float v, float fog)
{
    return Vertex{{p[0], p[1], p[2]}, {c[0], c[1], c[2], c[3]}, u, v, fog};
}

// A null colour, as the face recorder passes, leaves the four components at zero. The faces thus
// carry no colour or fog of their own; look for those in the 'T' call before them.
void RecordMesh(char kind, const void* subject, const float* rgba, float fog)
{
    MeshCall c{kind, subject, {}, fog, RenderState.MeshTextureCode, TextureSelectionLock, {}};
    if (rgba)
        std::memcpy(c.rgba, rgba, sizeof(c.rgba));
    std::memcpy(c.matrix, ModelMatrix, sizeof(Matrix4));
    meshCalls.push_back(c);
}

// A flying owner with a life and an end point.
CConnector* MakeOwner(int32_t left, int32_t total, CPoint3 at = {2560, 2560, 0}, CPoint3 end = {})
{
    // Points are in 1/256 of a cell, so the default position of 2560 is cell 10, the same place
    // SetUp gives the model matrix.
    auto* owner = new CConnector;
    owner->lifetime = left;
    owner->lifetimeStart = total;
    owner->position = at;
    owner->farEnd = end;
    return owner;
}

// The calls of the back end's log with these slot numbers, in order.
std::vector<int> Sequence(std::initializer_list<int> slots)
{
    std::vector<int> out;
    // Depth-write calls are coded by their argument as 100 (off) or 101 (on), so that one list of
    // integers shows both which state was set and to what. The other slots appear under their own
    // numbers.
    for (const RecordedCall& c : RecordingBackEnd::Calls())
        for (int s : slots)
            if (c.slot == s)
                out.push_back(c.slot == RendererSlot::SetDepthWrite ? 100 + int(c.args[0]) : c.slot);
    return out;
}

// Replaces the drawing slots by recorders, sets up a known camera, placement and light window, and
// gives each test a one-frame effect and an owner on the first tick of a life of 8. Tests change
// these, call Draw and read the recorded lists.
class EffectDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingBackEnd::Open(RecordingConfig{});
        // The slots are replaced after Open, on top of the recording back end. This recorder keeps
        // the full corners, which the plain log entry does not hold.
        Renderer.DrawTriangleRGBAFog = [](const float* p0, const float* c0, float u0, float v0, float f0,
                                          const float* p1, const float* c1, float u1, float v1, float f1,
                                          const float* p2, const float* c2, float u2, float v2, float f2) {
            // Also entered in the common log, with no arguments, so that CountCalls and the tests
            // for an empty log see triangles too. The mesh recorders below make no such entry.
            RecordingBackEnd::Calls().push_back({RendererSlot::DrawTriangleRGBAFog, {}});
            triangles.push_back({{V(p0, c0, u0, v0, f0), V(p1, c1, u1, v1, f1), V(p2, c2, u2, v2, f2)}});
        };
        Renderer.TransformMeshScrolledUV = [](CMeshPart* part, const float* rgba, float fog) -> int32_t {
            RecordMesh('T', part, rgba, fog);
            return 1;
        };
        Renderer.DrawMeshFaces = [](CTexture*, const MeshFaceArray* faces, int32_t) {
            RecordMesh('D', faces, nullptr, 0);
        };
        auto decal = [](int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                        float l, float t, float r, float b, float alpha, const float* tint, int32_t fog) {
            DecalCall d{slot, x0, y0, x1, y1, cx, cy, angle, {l, t, r, b}, alpha, {}, fog};
            if (tint)
                std::memcpy(d.tint, tint, sizeof(d.tint));
            decals.push_back(d);
            RecordingBackEnd::Calls().push_back({slot, {}});
        };
        // The two lambdas installed below capture nothing, as conversion to a plain function
        // pointer requires. A static local can be named inside them without a capture, which an
        // ordinary local could not.
        static decltype(decal) decalRecorder = decal;
        Renderer.DrawTerrainDecalColor = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy,
                                            int32_t angle, float l, float t, float r, float b, float alpha,
                                            int32_t fog) {
            decalRecorder(RendererSlot::DrawTerrainDecalColor, x0, y0, x1, y1, cx, cy, angle, l, t, r, b, alpha,
                          nullptr, fog);
        };
        Renderer.DrawTerrainDecalTinted = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy,
                                             int32_t angle, float l, float t, float r, float b, const float* tint,
                                             int32_t fog) {
            decalRecorder(RendererSlot::DrawTerrainDecalTinted, x0, y0, x1, y1, cx, cy, angle, l, t, r, b, 0, tint,
                          fog);
        };
        triangles.clear();
        meshCalls.clear();
        decals.clear();
        // Drops whatever setting up has logged, so that a test can demand an empty log after a
        // draw that must do nothing.
        RecordingBackEnd::ClearLog();
        // The tick counter and the ambient colour are shared by the whole process. They are saved
        // here and put back in TearDown, so tests may change them freely.
        savedTick = GetSessionTables().tickCounter;
        GetSessionTables().tickCounter = 0;
        savedAmbient[0] = RenderState.AmbientColour[0];
        savedAmbient[1] = RenderState.AmbientColour[1];
        savedAmbient[2] = RenderState.AmbientColour[2];
        ModelMatrixStack.depth = 0;
        LookAtTheMap();
        // The placement is unturned and stands at (10, 10), matching the owner's default position.
        // Tests that turn or move it write to this matrix directly.
        MatrixIdentity(ModelMatrix);
        ModelMatrix[3][0] = 10.0f;
        ModelMatrix[3][1] = 10.0f;
        PlacementHeading = 64; // an unturned placement: the object drawers turn by the heading less a quarter
        TerrainLightGrid.cells.SetSize(4 * 4);
        TerrainLightGrid.stride = 4;
        TerrainLightGrid.firstColumn = 8;
        TerrainLightGrid.firstRow = 8;
        // Each cell gets a fog value of ten times its index, so a fog result tells which cell was
        // read. The window starts at (8, 8) and is 4 wide: position (10, 10) is column 2 of row 2,
        // index 2 * 4 + 2 = 10, fog 100.
        for (int i = 0; i < 16; ++i)
            TerrainLightGrid.cells[i] = {0, 0, 0, 1, 3, float(10 * i), 0};
        effect = new CEffectObject("Test");
        // The reset comes before the frame fields, which would otherwise be overwritten. One frame
        // in a grid of one cell with steps of 1 is the least that draws, and it shows the whole
        // texture.
        effect->ResetDescription();
        effect->frameCount = 1;
        effect->frameColumns = effect->frameRows = 1;
        effect->columnStep = effect->rowStep = 1.0f;
        owner = MakeOwner(8, 8);
    }
    // GoogleTest runs this even when an ASSERT has ended the test early, so the changed globals
    // are put back in that case as well.
    void TearDown() override
    {
        effect->Release();
        owner->Release();
        TerrainLightGrid.cells.SetSize(0);
        GetSessionTables().tickCounter = savedTick;
        for (int i = 0; i < 3; ++i)
            RenderState.AmbientColour[i] = savedAmbient[i];
        // The bolt test installs a fixed time stamp; the real clock returns here for the tests
        // that follow.
        EffectTimeStamp = &plat::ReadTimeStamp;
        RecordingBackEnd::Close();
    }

    // Angles are bytes with 256 steps to the full turn, and 0.024543693 is 2 pi / 256. Heading 20
    // is thus about 28 degrees and tilt 28 about 39. The four numbers of each vector array are the
    // rows of a 2 by 2 rotation, (cos, sin) and (-sin, cos), and must agree with the bytes.
    static void LookAtTheMap()
    {
        CameraState& c = CurrentCamera;
        c.headingByte = 20;
        c.tiltByte = 28;
        const float heading = float(c.headingByte) * 0.024543693f, tilt = float(c.tiltByte) * 0.024543693f;
        c.headingVectors[0] = std::cos(heading);
        c.headingVectors[1] = std::sin(heading);
        c.headingVectors[2] = -std::sin(heading);
        c.headingVectors[3] = std::cos(heading);
        c.tiltVectors[0] = std::cos(tilt);
        c.tiltVectors[1] = std::sin(tilt);
        c.tiltVectors[2] = -std::sin(tilt);
        c.tiltVectors[3] = std::cos(tilt);
        c.viewOriginX = -10.0f;
        c.viewOriginY = -10.0f;
        c.axisDistance = 8.0f;
        c.depthScale = 0.1f;
        c.perspective = 1.8f;
        CurrentCameraEntry.widthFraction = 1.0f;
        CurrentCameraEntry.centreX = 320.0f;
        CurrentCameraEntry.centreY = 240.0f;
        UpdateViewMatrix();
    }

    // Leaves the depth out, so it measures the width seen on the screen.
    static float ScreenDistance(const Vertex& a, const Vertex& b)
    {
        return std::hypot(a.pos[0] - b.pos[0], a.pos[1] - b.pos[1]);
    }

    CEffectObject* effect = nullptr;
    CConnector* owner = nullptr;
    uint32_t savedTick = 0;
    float savedAmbient[3] = {};
};

TEST_F(EffectDrawing, PhaseAndFrameFollowTheLifeOrTheTickCounter)
{
    // With a period of 0 the owner's life drives the phase: elapsed ticks over the total, where a
    // full life counts as one tick elapsed. 8 of 8 left gives 1/8, and frame 0 + 16 / 8 = 2. At
    // the end the frame is first + count, 3 + 16 = 19. With a period the tick counter drives it
    // and the life is ignored: tick 15 / 2 = 7 gives frame 4 + 7 = 11 and phase 7/8, while tick 16
    // / 2 = 8 wraps to 0.
    struct Case
    {
        const char* name;
        int32_t first, count, period;
        EffectLife life;
        uint32_t tick;
        bool drawn;
        int32_t frame;
        float phase;
    } cases[] = {
        {"first tick: one tick elapsed", 0, 16, 0, {8, 8, true}, 0, true, 2, 1.0f / 8},
        {"half-way", 0, 16, 0, {4, 8, true}, 0, true, 8, 0.5f},
        {"at the end", 3, 16, 0, {0, 8, true}, 0, true, 19, 1.0f},
        {"period 2 from 4, tick 0", 4, 8, 2, {1, 8, true}, 0, true, 4, 0.0f},
        {"period 2 from 4, tick 3", 4, 8, 2, {7, 8, true}, 3, true, 5, 1.0f / 8},
        {"period 2 from 4, tick 15", 4, 8, 2, {}, 15, true, 11, 7.0f / 8},
        {"period 2 from 4, tick 16 wraps", 4, 8, 2, {}, 16, true, 4, 0.0f},
        {"no owner's life: the first frame", 5, 4, 0, {}, 0, true, 5, 0.0f},
        {"a life of 0 ticks draws nothing", 0, 4, 0, {0, 0, true}, 0, false, 0, 0},
        {"no frames draws nothing", 0, 0, 2, {}, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect->firstFrame = c.first;
        effect->frameCount = c.count;
        effect->framePeriod = c.period;
        GetSessionTables().tickCounter = c.tick;
        // Neither -1 is an expected result, so an output that was left unset shows up. When
        // nothing is to be drawn, the outputs are not checked.
        int32_t frame = -1;
        float phase = -1;
        ASSERT_EQ(ComputeEffectPhase(*effect, c.life, frame, phase), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(frame, c.frame);
            EXPECT_FLOAT_EQ(phase, c.phase);
        }
    }
}

TEST_F(EffectDrawing, FrameCellsWalkTheGridRowByRow)
{
    effect->frameColumns = 4;
    effect->frameRows = 2;
    effect->columnStep = 0.25f;
    effect->rowStep = 0.5f;
    FrameCell cell{};
    // Frame 6 in a grid of 4 columns is column 6 % 4 = 2 and row 6 / 4 = 1. With steps of 0.25 and
    // 0.5 that gives u from 0.5 to 0.75 and v from 0.5 to 1.
    ASSERT_TRUE(ComputeFrameCell(*effect, 6, cell));
    EXPECT_FLOAT_EQ(cell.uLeft, 0.5f);
    EXPECT_FLOAT_EQ(cell.uRight, 0.75f);
    EXPECT_FLOAT_EQ(cell.vTop, 0.5f);
    EXPECT_FLOAT_EQ(cell.vBottom, 1.0f);
    effect->frameColumns = 0;
    EXPECT_FALSE(ComputeFrameCell(*effect, 6, cell)) << "a grid of no columns has no cells";
    // The columns are made valid again first, so that the refusal below comes from the missing
    // rows alone.
    effect->frameColumns = 4;
    effect->frameRows = 0;
    EXPECT_FALSE(ComputeFrameCell(*effect, 6, cell));
}

TEST_F(EffectDrawing, LightCurvesFollowTheOwnersLife)
{
    // The pyramid rises by twice the elapsed share up to the middle: 8 of 10 left is 0.2 elapsed,
    // factor 0.4. The trapezium rises three times as fast, 0.1 elapsed giving 0.3, and is held at
    // 1. Unlike the phase, a full life counts as nothing elapsed here, so the pyramid starts at 0.
    // A total of 0 gives 0 for the pyramid, and an unknown type gives 1.
    struct Case
    {
        int32_t type, left, total;
        float factor;
    } cases[] = {
        {kEffectLightConst, 3, 10, 1.0f},     {kEffectLightPyramid, 10, 10, 0.0f},
        {kEffectLightPyramid, 5, 10, 1.0f},   {kEffectLightPyramid, 8, 10, 0.4f},
        {kEffectLightTrapezium, 5, 10, 1.0f}, {kEffectLightTrapezium, 9, 10, 0.3f},
        {kEffectLightPyramid, 0, 0, 0.0f},    {7, 1, 10, 1.0f},
    };
    for (const Case& c : cases) {
        effect->lightType = c.type;
        EXPECT_FLOAT_EQ(EffectLightFactor(*effect, EffectLife{c.left, c.total, true}), c.factor)
            << c.type << " " << c.left << "/" << c.total;
    }
    effect->lightType = kEffectLightRandom;
    // The expected value is computed from the second number after the seed. Seeding again and
    // dropping one number brings the sequence to the same point, so the call under test must draw
    // just that number. The remainder lies in 0 to 3999, which puts the factor between 0.8 and
    // 1.1999.
    SeedSharedRandom(1234);
    SharedRandom();
    const float expected = float(SharedRandom() % 4000) * 0.0001f + 0.8f;
    SeedSharedRandom(1234);
    SharedRandom();
    EXPECT_FLOAT_EQ(EffectLightFactor(*effect, EffectLife{}), expected);
    EXPECT_GE(expected, 0.8f);
    EXPECT_LT(expected, 1.2f);
}

TEST_F(EffectDrawing, ADelayedOwnerDrawsNothingNotEvenItsChildren)
{
    effect->kind = kEffectExplosion;
    auto* child = new CEffectObject("Child");
    child->ResetDescription();
    child->kind = kEffectExplosion;
    child->frameCount = child->frameColumns = child->frameRows = 1;
    child->columnStep = child->rowStep = 1;
    effect->children.push_back(child);
    // More life left than the total of 8 means that the effect has not begun yet.
    owner->lifetime = 9;
    effect->Draw(owner);
    // The whole log must be empty: a delayed effect may not even touch the render states.
    EXPECT_TRUE(RecordingBackEnd::Calls().empty());
    owner->lifetime = 8;
    effect->Draw(owner);
    // A quad is two triangles, so the parent and its child make four.
    EXPECT_EQ(triangles.size(), 4u) << "the effect and its child";
}

TEST_F(EffectDrawing, AChildRisesAlongTheParentsLocalAxisOverTheParentsLife)
{
    auto* ball = new CMeshObject("Ball");
    effect->kind = kEffectShockwave;
    auto* child = new CEffectObject("Child");
    child->ResetDescription();
    child->kind = kEffectSphere;
    child->endPosition[2] = 2.0f;
    child->effectMesh = ball;
    effect->children.push_back(child);
    // The parent lies on its side: its local z axis points along the world's x axis.
    MatrixIdentity(ModelMatrix);
    MatrixRotateY(ModelMatrix, 1.5707964f);
    ModelMatrix[3][0] = 10.0f;
    // The axis is read back from the turned matrix instead of being written out, so the
    // expectation does not depend on which way MatrixRotateY turns.
    const float axis[3] = {ModelMatrix[2][0], ModelMatrix[2][1], ModelMatrix[2][2]};
    for (int32_t left : {8, 4, 0}) {
        meshCalls.clear();
        owner->lifetime = left;
        effect->Draw(owner);
        // The parent is a shockwave and draws no picture itself. The two calls are the transform
        // and the faces of the child's ball.
        ASSERT_EQ(meshCalls.size(), 2u);
        // The same first-tick rule as for the phase. With an end position of 2 the child stands
        // 0.25, 1 and 2 along the axis for 8, 4 and 0 ticks left.
        const float p = left == 8 ? 1.0f / 8 : float(8 - left) / 8;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(meshCalls[0].matrix[3][c], (c == 0 ? 10.0f : 0.0f) + 2 * p * axis[c], 1e-5f) << left;
        EXPECT_NEAR(ModelMatrix[3][0], 10.0f, 1e-6f) << "the parent's matrix comes back";
    }
    // Each push of the matrix around a child must have had its pop, or the stack would grow with
    // every draw.
    EXPECT_EQ(ModelMatrixStack.depth, 0);
}

TEST_F(EffectDrawing, KindsWithoutPicturesDrawOnlyTheirChildren)
{
    auto* ball = new CMeshObject("Ball");
    auto* child = new CEffectObject("Child");
    child->ResetDescription();
    child->kind = kEffectSphere;
    child->effectMesh = ball;
    effect->children.push_back(child);
    // The wake kind is in this list because it has a picture only as a trail particle, through
    // DrawTrailParticle; drawn as an object it shows none. The child's two mesh calls prove that
    // Draw still went on to the children.
    for (int32_t kind : {kEffectNone, kEffectShockwave, kEffectLine, kEffectKilwater}) {
        meshCalls.clear();
        RecordingBackEnd::ClearLog();
        effect->kind = kind;
        effect->Draw(owner);
        EXPECT_EQ(meshCalls.size(), 2u) << kind;
        EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBAFog), 0) << kind;
    }
}

TEST_F(EffectDrawing, AnExplosionGrowsOverItsLifeAndIsPulledTowardsTheCamera)
{
    effect->kind = kEffectExplosion;
    effect->startRect = {-0.25f, 0.25f, 0.25f, -0.25f};
    effect->endRect = {-1, 1, 1, -1};
    effect->depthOffset = 0;
    // Draws the explosion afresh with this much life left and returns its width on the screen. The
    // list is cleared and the placement set again each time, so that the results differ only
    // through the life and the fields the test changes.
    auto width = [&](int32_t left) {
        triangles.clear();
        owner->lifetime = left;
        const Matrix4 saved = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 10, 0, 1}};
        std::memcpy(ModelMatrix, saved, sizeof(Matrix4));
        effect->Draw(owner);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not
        // compile in a lambda that returns one.
        EXPECT_EQ(triangles.size(), 2u);
        return ScreenDistance(triangles[0].v[0], triangles[0].v[1]); // left-bottom to right-bottom
    };
    const float first = width(8), last = width(0);
    // The half width at the first tick, phase 1/8, is 0.25 * 7/8 + 1 * 1/8 = 0.34375, against 1 at
    // the end. The ratio of about 2.91 holds on the screen because all corners of the quad share
    // one depth.
    EXPECT_NEAR(last / first, 1.0f / (0.25f * 7 / 8 + 1.0f / 8), 1e-3f);

    // The offset changes the depth only: 0.25 units times the camera's depth factor.
    width(4);
    // A copy, because the next call of width clears the list.
    const Triangle plain = triangles[0];
    effect->depthOffset = 0.25f;
    width(4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(triangles[0].v[i].pos[0], plain.v[i].pos[0], 1e-3f);
        EXPECT_NEAR(triangles[0].v[i].pos[1], plain.v[i].pos[1], 1e-3f);
        EXPECT_NEAR(triangles[0].v[i].pos[2], plain.v[i].pos[2] - 0.25f * CurrentCamera.depthScale, 1e-6f);
    }
    // The quad faces the camera: its corners share one depth.
    EXPECT_NEAR(plain.v[0].pos[2], plain.v[2].pos[2], 1e-5f);
}

TEST_F(EffectDrawing, SmokeIsTintedByTheAmbientLightTimesItsShade)
{
    effect->kind = kEffectSmoke;
    effect->colour[0] = 0.8f;
    for (float& a : RenderState.AmbientColour)
        a = 0.5f;
    // Ambient light times shade is capped at 1 before the effect's colour is applied. With ambient
    // 0.5, shade 4 gives 2, capped to 1, so red stays 0.8; capping after the product would give 1
    // instead. Shade 1 gives 0.5 * 0.8 = 0.4.
    struct Case
    {
        float shade, red;
    } cases[] = {{2.0f, 0.8f}, {1.0f, 0.4f}, {4.0f, 0.8f}};
    for (const Case& c : cases) {
        triangles.clear();
        effect->shade = c.shade;
        effect->Draw(owner);
        ASSERT_EQ(triangles.size(), 2u);
        EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[0], c.red * RenderState.ColourMaximum) << c.shade;
        EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[1], std::min(0.5f * c.shade, 1.0f) * RenderState.ColourMaximum)
            << c.shade;
    }
}

TEST_F(EffectDrawing, AlphaFollowsThePhaseOrTheLifeAndFogComesFromTheCellUnderTheEffect)
{
    effect->kind = kEffectFlatExplosion;
    effect->alphaStart = 1.0f;
    effect->alphaEnd = 0.0f;
    effect->firstFrame = 0;
    effect->frameCount = 4;
    effect->framePeriod = 1;
    GetSessionTables().tickCounter = 2; // phase 0.5 by the cycle
    owner->lifetime = 6;                // a quarter of the life
    effect->Draw(owner);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[3], 0.5f);
    // Translation (10, 10): column 2 and row 2 of the window that starts at (8, 8).
    EXPECT_FLOAT_EQ(triangles[0].v[0].fog, 100.0f);
    triangles.clear();
    // Now the life sets the alpha: 6 of 8 ticks left is a phase of 0.25, and from 1 to 0 that
    // leaves 0.75. The frame cycle, still at phase 0.5, no longer counts for it.
    effect->alphaFollowsLife = 1;
    // Column 30 is held at the window's last column, 3, while the row stays 2: index 2 * 4 + 3 =
    // 11, fog 110.
    ModelMatrix[3][0] = 30.0f; // far outside the window: its last column
    effect->Draw(owner);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[3], 0.75f);
    EXPECT_FLOAT_EQ(triangles[0].v[0].fog, 110.0f);
}

TEST_F(EffectDrawing, AdditiveEffectsDrawWithoutFogAndLeaveBlendingOff)
{
    for (int32_t kind : {kEffectExplosion, kEffectFlatExplosion, kEffectLaser, kEffectElectricalCannon}) {
        triangles.clear();
        RecordingBackEnd::ClearLog();
        effect->kind = kind;
        effect->additive = 1;
        // Some kinds leave their own placement in the matrix, as lightning does in a test below,
        // so each kind starts from a fresh one.
        MatrixIdentity(ModelMatrix);
        ModelMatrix[3][0] = ModelMatrix[3][1] = 10.0f;
        effect->Draw(owner);
        ASSERT_FALSE(triangles.empty()) << kind;
        for (const Triangle& t : triangles)
            EXPECT_FLOAT_EQ(t.v[1].fog, 255.0f) << kind;
        const std::vector<int> order =
            Sequence({RendererSlot::SetBlendAdditive, RendererSlot::SetBlendOff, RendererSlot::SetDepthWrite});
        // Checked with ASSERT, as the lines after it read the first two entries. Blending must
        // come on before depth writing goes off; of the two calls that undo them the test asks
        // that each happens once, not which comes first.
        ASSERT_GE(order.size(), 4u) << kind;
        EXPECT_EQ(order.front(), RendererSlot::SetBlendAdditive) << kind;
        EXPECT_EQ(order[1], 100) << kind << ": depth writing off while drawing";
        EXPECT_EQ(std::count(order.begin(), order.end(), int(RendererSlot::SetBlendOff)), 1) << kind;
        EXPECT_EQ(std::count(order.begin(), order.end(), 101), 1) << kind;
    }
}

TEST_F(EffectDrawing, TerrainDecalsCoverTheBoundingCellsWithTheirArguments)
{
    // Equal start and end values, here and for the alpha below, make the results independent of
    // the owner's phase.
    effect->startRect = effect->endRect = {-0.7f, 0.7f, 0.7f, -0.7f};
    ModelMatrix[3][0] = 10.5f;
    ModelMatrix[3][1] = 20.5f;
    owner->orientation[0] = 16;
    effect->colour[1] = 0.5f;
    effect->alphaStart = effect->alphaEnd = 0.6f;
    effect->kind = kEffectTrack;
    effect->Draw(owner);
    effect->kind = kEffectMappedExplosion;
    effect->additive = 1;
    effect->Draw(owner);
    ASSERT_EQ(decals.size(), 2u);
    const DecalCall& track = decals[0];
    EXPECT_EQ(track.slot, RendererSlot::DrawTerrainDecalColor);
    // The rectangle reaches 0.7 either way from (10.5, 20.5), so it spans 9.8 to 11.2 and 19.8 to
    // 21.2. The first corner is rounded down to (9, 19) and the second up to (12, 22).
    EXPECT_EQ(track.x0, 9);
    EXPECT_EQ(track.y0, 19);
    EXPECT_EQ(track.x1, 12);
    EXPECT_EQ(track.y1, 22);
    // The reference corner P(left, top): top along row 0, left along row 1.
    EXPECT_FLOAT_EQ(track.cx, 10.5f + 0.7f);
    EXPECT_FLOAT_EQ(track.cy, 20.5f - 0.7f);
    EXPECT_EQ(track.angle, 48);
    EXPECT_FLOAT_EQ(track.rect[0], -0.7f); // startRect bottom
    EXPECT_FLOAT_EQ(track.rect[1], 0.7f);  // -left
    EXPECT_FLOAT_EQ(track.rect[2], 0.7f);  // top
    EXPECT_FLOAT_EQ(track.rect[3], -0.7f); // -right
    EXPECT_FLOAT_EQ(track.alpha, 0.6f);
    EXPECT_EQ(track.fog, 1);
    const DecalCall& mapped = decals[1];
    EXPECT_EQ(mapped.slot, RendererSlot::DrawTerrainDecalTinted);
    EXPECT_FLOAT_EQ(mapped.tint[1], 0.5f);
    EXPECT_FLOAT_EQ(mapped.tint[3], 0.6f);
    EXPECT_EQ(mapped.fog, 0) << "additive decals are not fogged";
}

TEST_F(EffectDrawing, TrailParticlesUseTheirOwnLifeAndWakesTheWaterColour)
{
    effect->kind = kEffectExplosion;
    effect->colour[0] = 1.0f;
    effect->alphaStart = 1.0f;
    effect->alphaEnd = 0.0f;
    effect->alphaFollowsLife = 1; // ignored by particles
    effect->frameCount = 4;
    for (float& a : RenderState.AmbientColour)
        a = 0.5f;
    Particle particle;
    // 30 of 40 left is a quarter elapsed, which leaves 0.75 of an alpha that falls from 1 to 0.
    // The owner of the fixture has no part in this: the particle brings its own life.
    particle.life = 30;
    particle.initialLife = 40;
    DrawTrailParticle(effect, particle);
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[3], 0.75f) << "the particle's phase";
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[0], 0.5f) << "tinted like smoke";

    triangles.clear();
    effect->kind = kEffectKilwater;
    // The water colour is shared as well, but the fixture does not save it, so this test keeps its
    // own copy.
    const float saved[4] = {PublishedWaterColour[0], PublishedWaterColour[1], PublishedWaterColour[2],
                            PublishedWaterColour[3]};
    PublishedWaterColour[0] = 0.1f;
    PublishedWaterColour[1] = 0.3f;
    PublishedWaterColour[2] = 0.6f;
    DrawTrailParticle(effect, particle);
    ASSERT_EQ(triangles.size(), 2u);
    // The ambient light is still 0.5 here, yet 0.1 comes through whole: a wake takes the water's
    // colour without the tint that the smoke-like particle above received.
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[0], 0.1f) << "the water's colour, not the effect's";
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[2], 0.6f);
    EXPECT_FLOAT_EQ(triangles[0].v[0].rgba[3], 0.75f);
    for (int i = 0; i < 4; ++i)
        PublishedWaterColour[i] = saved[i];

    triangles.clear();
    auto* plain = new CMeshObject("Plain");
    DrawTrailParticle(plain, particle);
    DrawTrailParticle(nullptr, particle);
    EXPECT_TRUE(triangles.empty()) << "a model is no effect";
    plain->Release();
}

TEST_F(EffectDrawing, BoltsHaveTheirPairCountAndEndOnTheirTwoPoints)
{
    // The bolt's jagged shape is derived from the time stamp, so a fixed one makes the drawing
    // repeatable.
    EffectTimeStamp = [] { return uint64_t(0x1234567890ull); };
    effect->kind = kEffectElectricalCannon;
    effect->halfWidth = 0.1f;
    struct Case
    {
        const char* name;
        int kind;
        CPoint3 start, end;
        int pairs;
    } cases[] = {
        {"100 cells apart", kEffectElectricalCannon, {2560, 2560, 256}, {28160, 2560, 256}, 31},
        {"1 cell apart", kEffectElectricalCannon, {2560, 2560, 256}, {2816, 2560, 256}, 11},
        {"lightning", kEffectLighting, {2560, 2560, 0}, {3072, 3072, 128}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        triangles.clear();
        effect->kind = c.kind;
        owner->position = c.start;
        owner->farEnd = c.end;
        owner->orientation[0] = 64;
        effect->Draw(owner);
        // Neighbouring pairs of points enclose a quad of two triangles, so n pairs give 2 * (n -
        // 1): 60 for 31 pairs and 20 for 11.
        ASSERT_EQ(triangles.size(), size_t(2 * (c.pairs - 1)));
        const float ex = c.end.x / 256.0f, ey = c.end.y / 256.0f, ez = (c.end.z & 0x1FFF) / 256.0f;
        // A cannon bolt runs from the owner's position to its far end. Lightning comes down on the
        // far end from 12 units straight above it and does not use the position for its corners.
        // The heights keep just their low 13 bits.
        const float ax = c.kind == kEffectLighting ? ex : c.start.x / 256.0f;
        const float ay = c.kind == kEffectLighting ? ey : c.start.y / 256.0f;
        const float az = c.kind == kEffectLighting ? ez + 12.0f : (c.start.z & 0x1FFF) / 256.0f;
        // The strip is widened along the owner's heading for the cannon, but along the camera's
        // for lightning, which therefore always shows its broad side.
        const uint8_t d = c.kind == kEffectLighting ? uint8_t(CurrentCamera.headingByte) : 64;
        const float wx = CosTable[d] * 0.1f, wy = SinTable[d] * 0.1f;
        float first[3], last[3];
        ProjectEffectPoint(first, ax + wx, ay + wy, az);
        ProjectEffectPoint(last, ex - wx, ey - wy, ez);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(triangles.front().v[0].pos[i], first[i], 1e-3f) << "L(0) on A";
            EXPECT_NEAR(triangles.back().v[2].pos[i], last[i], 1e-3f) << "R(n - 1) on B";
        }
    }
    // The same time stamp gives the same shape; another gives another.
    const std::vector<Triangle> one = triangles;
    triangles.clear();
    effect->Draw(owner);
    // Triangle 10 lies in the middle of the strip. The ends are fixed to the two points whatever
    // the time stamp is, so comparing them would prove nothing about the shape.
    EXPECT_FLOAT_EQ(triangles[10].v[0].pos[0], one[10].v[0].pos[0]);
    EffectTimeStamp = [] { return uint64_t(987654321ull); };
    triangles.clear();
    effect->Draw(owner);
    bool differs = false;
    for (size_t i = 0; i < triangles.size(); ++i)
        differs |= triangles[i].v[0].pos[0] != one[i].v[0].pos[0];
    EXPECT_TRUE(differs);
}

TEST_F(EffectDrawing, LightningFacesTheCamerasHeadingAndLeavesThatPlacement)
{
    effect->kind = kEffectLighting;
    owner->position = {2560, 3840, 512};
    owner->farEnd = {2600, 3900, 0};
    effect->Draw(owner);
    // These values are what Draw leaves behind, not what it puts back: the heading is the camera's
    // and the matrix stands at the owner's position, 2560 / 256 = 10, 3840 / 256 = 15 and 512 /
    // 256 = 2, not at the far end.
    EXPECT_EQ(PlacementHeading, uint8_t(CurrentCamera.headingByte));
    EXPECT_EQ(BarrelPitch, 0);
    EXPECT_FLOAT_EQ(ModelMatrix[3][0], 10.0f);
    EXPECT_FLOAT_EQ(ModelMatrix[3][1], 15.0f);
    EXPECT_FLOAT_EQ(ModelMatrix[3][2], 2.0f);
    const uint8_t h = uint8_t(CurrentCamera.headingByte);
    EXPECT_FLOAT_EQ(ModelMatrix[0][0], SinTable[h]); // level owner: ca = 1
    EXPECT_FLOAT_EQ(ModelMatrix[0][1], -CosTable[h]);
}

TEST_F(EffectDrawing, BeamsNeedAnOwnerAndFollowItsTwoPoints)
{
    effect->kind = kEffectLaser;
    // Without an owner there are no two points to join, so nothing may be drawn.
    effect->Draw(nullptr);
    EXPECT_TRUE(triangles.empty());
    owner->position = {2560, 2560, 0};
    owner->farEnd = {3840, 2560, 0};
    owner->orientation[0] = 64; // the width runs along y
    effect->halfWidth = 0.5f;
    effect->Draw(owner);
    ASSERT_EQ(triangles.size(), 2u);
    // The first corner is the left one at the start and the last the right one at the end: the
    // beam runs from x = 10 to x = 15 at y = 10, and half a cell to either side gives y = 10.5 and
    // 9.5. The x terms use the cosine table so that its rounding at a quarter turn is included.
    float sl[3], er[3];
    ProjectEffectPoint(sl, 10.0f + CosTable[64] * 0.5f, 10.5f, 0.0f);
    ProjectEffectPoint(er, 15.0f - CosTable[64] * 0.5f, 9.5f, 0.0f);
    EXPECT_NEAR(triangles[0].v[0].pos[0], sl[0], 1e-3f);
    EXPECT_NEAR(triangles[1].v[2].pos[1], er[1], 1e-3f);
    EXPECT_FLOAT_EQ(triangles[1].v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(triangles[1].v[2].v, 0.0f);
}

TEST_F(EffectDrawing, TheSphereRunsThroughSixteenFramesAndDrawsOnlyTheRootPart)
{
    auto* ball = new CMeshObject("Ball");
    // A new mesh already has its root part, as the other tests that draw a bare ball show. This
    // adds a second one, without which the count of two calls would not prove that further parts
    // are left out.
    ball->parts.emplace_back();
    effect->kind = kEffectSphere;
    effect->effectMesh = ball;
    effect->additive = 1;
    effect->colour[2] = 0.5f;
    // The sphere steps through 16 frames by the elapsed share of the life, whatever the effect's
    // frameCount of 1 says. A full life is frame 0, without the one tick that the general phase
    // adds, and the end, which would give 16, is held at 15.
    struct Case
    {
        int32_t left;
        uint32_t frame;
    } cases[] = {{16, 0}, {8, 8}, {1, 15}, {0, 15}};
    owner->lifetimeStart = 16;
    for (const Case& c : cases) {
        meshCalls.clear();
        RecordingBackEnd::ClearLog();
        owner->lifetime = c.left;
        effect->Draw(owner);
        ASSERT_EQ(meshCalls.size(), 2u) << c.left;
        EXPECT_EQ(meshCalls[0].subject, &ball->parts[0]) << "the root part only";
        EXPECT_EQ(meshCalls[1].subject, &ball->parts[0].faces);
        EXPECT_EQ(meshCalls[0].code, c.frame) << c.left;
        // The lock must be set while the mesh is drawn and released afterwards, which is checked
        // after the loop.
        EXPECT_EQ(meshCalls[0].lock, 1);
        EXPECT_FLOAT_EQ(meshCalls[0].fog, 255.0f);
        EXPECT_FLOAT_EQ(meshCalls[0].rgba[2], 0.5f);
        EXPECT_FLOAT_EQ(meshCalls[0].rgba[3], RenderState.ColourMaximum) << "fully opaque";
    }
    EXPECT_EQ(TextureSelectionLock, 0);
    const std::vector<RecordedCall>& calls = RecordingBackEnd::Calls();
    // The log was cleared before each case, so it now holds the last draw alone. A call without
    // arguments is written as -1. The states must be undone in the reverse order of their setting:
    // blending, depth writing, then texture clamping.
    std::vector<std::pair<int, double>> states;
    for (const RecordedCall& c : calls)
        if (c.slot == RendererSlot::SetDepthWrite || c.slot == RendererSlot::SetTextureClamp ||
            c.slot == RendererSlot::SetBlendOff || c.slot == RendererSlot::SetBlendAdditive)
            states.push_back({c.slot, c.args.empty() ? -1.0 : c.args[0]});
    const std::vector<std::pair<int, double>> expected = {
        {RendererSlot::SetTextureClamp, 0}, {RendererSlot::SetDepthWrite, 0}, {RendererSlot::SetBlendAdditive, -1},
        {RendererSlot::SetBlendOff, -1},    {RendererSlot::SetDepthWrite, 1}, {RendererSlot::SetTextureClamp, 1}};
    EXPECT_EQ(states, expected);

    // Without an owner's life the sphere shows its first frame; a life of 0 ticks shows nothing.
    meshCalls.clear();
    effect->Draw(nullptr);
    ASSERT_EQ(meshCalls.size(), 2u);
    EXPECT_EQ(meshCalls[0].code, 0u);
    meshCalls.clear();
    owner->lifetime = owner->lifetimeStart = 0;
    effect->Draw(owner);
    EXPECT_TRUE(meshCalls.empty());
}

TEST_F(EffectDrawing, TheScaledMeshGrowsOverItsPhaseAndItsChildrenFollowTheScale)
{
    auto* ball = new CMeshObject("Ball");
    effect->kind = kEffectScaleableObject;
    effect->effectMesh = ball;
    effect->scaleStart = 0.5f;
    effect->scaleEnd = 2.0f;
    effect->frameCount = 4;
    for (int32_t left : {8, 0}) {
        meshCalls.clear();
        MatrixIdentity(ModelMatrix);
        owner->lifetime = left;
        effect->Draw(owner);
        ASSERT_EQ(meshCalls.size(), 2u);
        const float a = left == 8 ? 1.0f / 8 : 1.0f;
        // Phase 1/8 gives 0.5 * 7/8 + 2 * 1/8 = 0.6875, and the end of the life gives the full 2.
        EXPECT_FLOAT_EQ(meshCalls[0].matrix[1][1], 0.5f * (1 - a) + 2.0f * a);
        EXPECT_FLOAT_EQ(meshCalls[0].matrix[3][3], 1.0f) << "the translation row is not scaled";
    }
    // A missing mesh is asked for once and then draws nothing.
    auto* lost = new CEffectObject("Lost");
    lost->ResetDescription();
    lost->kind = kEffectScaleableObject;
    lost->meshName = "NoSuchMeshAnywhere";
    lost->frameCount = 1;
    meshCalls.clear();
    lost->Draw(owner);
    lost->Draw(owner);
    EXPECT_TRUE(meshCalls.empty());
    lost->Release();
}

TEST_F(EffectDrawing, UnusableFrameDataDrawsNothing)
{
    // Each row spoils one value and keeps the others usable, so a picture drawn for it points at
    // the check that is missing.
    struct Case
    {
        const char* name;
        int32_t count, columns, rows, total;
    } cases[] = {
        {"life of 0 ticks", 4, 2, 2, 0},
        {"no frames", 0, 2, 2, 8},
        {"no columns", 4, 0, 2, 8},
        {"no rows", 4, 2, 0, 8},
    };
    for (int32_t kind : {kEffectExplosion, kEffectSmoke, kEffectFlatExplosion, kEffectLaser, kEffectLighting,
                         kEffectElectricalCannon}) {
        for (const Case& c : cases) {
            triangles.clear();
            effect->kind = kind;
            effect->frameCount = c.count;
            effect->frameColumns = c.columns;
            effect->frameRows = c.rows;
            // The period has to be 0 here. With a cycle, the tick counter would supply the phase
            // and a life of 0 ticks would not matter.
            effect->framePeriod = 0;
            owner->lifetime = owner->lifetimeStart = c.total;
            effect->Draw(owner);
            EXPECT_TRUE(triangles.empty()) << kind << ": " << c.name;
        }
    }
}

} // namespace effect_drawing_test

namespace effect_drawing_test {

// The object passes learn an effect's kind and draw a trail's particles only through the calls effects install.
TEST_F(EffectDrawing, TheObjectPassesReachEffectsThroughTheInstalledCalls)
{
    // Both tables of calls are global and the installation writes to them, so they are copied
    // first and put back at the end.
    const EffectObjectCalls saved = EffectObjects;
    const ScenePassHooks savedPasses = ScenePasses;
    InstallEffectObjectCalls();
    // Seeding twice with the same number makes the hook return the first number again only if it
    // draws from the same sequence.
    SeedSharedRandom(7);
    const int32_t first = SharedRandom();
    SeedSharedRandom(7);
    ASSERT_NE(ScenePasses.sharedRandom, nullptr);
    EXPECT_EQ(ScenePasses.sharedRandom(), first) << "the camera shake draws from the effects' sequence";
    effect->kind = kEffectTrack;
    EXPECT_EQ(EffectObjects.meshEffectKind(effect), kEffectTrack);
    auto* plain = new CMeshObject("Plain");
    // A mesh that is no effect answers -1, which is none of the kinds.
    EXPECT_EQ(EffectObjects.meshEffectKind(plain), -1);
    plain->Release();

    effect->kind = kEffectExplosion;
    effect->colour[0] = effect->alphaStart = 1.0f;
    Particle older, newer;
    older.mesh = newer.mesh = effect;
    older.life = newer.life = 30;
    older.initialLife = newer.initialLife = 40;
    // The particles form a linked list that starts at the trail's pointer: newer, then older. The
    // four triangles below show that the whole list is walked, not just its head.
    newer.next = &older;
    auto* trail = new CObject80401;
    trail->particles = &newer;
    EffectObjects.drawTrail(trail);
    EXPECT_EQ(triangles.size(), 4u) << "two particles, one quad each";
    triangles.clear();
    EffectObjects.drawTrail(owner);
    EXPECT_TRUE(triangles.empty()) << "an object that is not a trail has no particles";
    trail->particles = nullptr; // the particles are the test's, not the pool's
    trail->Release();
    EffectObjects = saved;
    ScenePasses = savedPasses;
}

} // namespace effect_drawing_test
