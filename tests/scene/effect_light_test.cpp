// The light effects cast on the visible ground: point lights for the quad and mesh kinds, lines from the owner
// to its end point for beams and lightning, the light curve over the owner's life, and nothing while the owner
// waits to start.
#include "objectclasses/connector.h"
#include "scene/effects/effect_object.h"
#include "scene/terrain/terrain_lights.h"
#include "scene/terrain_fixture.h"
#include "world/world_grids.h"

namespace effect_light_test {

// Each test gets a fresh effect and owner on an 11 by 11 visible window and reads the result from
// the shared terrain vertex array. Light is added to the vertices, so a test that calls Light more
// than once must call Clear in between.
class EffectLight : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        TerrainRenderState& s = TerrainState;
        // These values must agree: columns 10 to 20 and rows 30 to 40 give a width of 11 and 11 *
        // 11 = 121 vertices. The array size below and the loop in Clear repeat that 121, so a
        // change to the window has to reach all of them.
        s.visMinX = 10;
        s.visMaxX = 20;
        s.visMinY = 30;
        s.visMaxY = 40;
        s.visWidth = 11;
        s.visVertexCount = 121;
        TerrainVertices.SetSize(121);
        Clear();
        // The flat, dry ground reaches at least nine cells past the visible window on each side,
        // so height or liquid differences play no part in the expected values.
        for (int y = 20; y < 50; ++y)
            for (int x = 0; x < 30; ++x) {
                HeightGrid.At(x, y) = 512;
                LiquidGrid.At(x, y) = 0;
            }
        effect = new CEffectObject("Light");
        effect->ResetDescription();
        effect->lightColour[0] = 1.0f;
        owner = new CConnector;
        // The owner stands exactly on vertex (15, 35), at 256 units per cell, so that vertex gets
        // the full colour. The far end falls on (15, 40), in the last visible row, where a line's
        // light can still be read.
        owner->position = CPoint3{15 * 256, 35 * 256, 256};
        owner->farEnd = CPoint3{15 * 256, 40 * 256, 0}; // beyond the reach of a point light
        // Lifetime counts down from lifetimeStart: 10 left is the start of life, 5 is the middle,
        // and more than 10 means the owner is still waiting to start.
        owner->lifetime = 5;
        owner->lifetimeStart = 10;
    }
    void TearDown() override
    {
        effect->Release();
        owner->Release();
        TerrainTest::TearDown();
    }
    static void Clear()
    {
        for (int32_t i = 0; i < 121; ++i)
            TerrainVertices[i] = TerrainVertex{};
    }
    static TerrainVertex& V(int x, int y) { return TerrainVertices[VisibleIndex(x, y)]; }

    CEffectObject* effect = nullptr;
    CConnector* owner = nullptr;
};

TEST_F(EffectLight, KindsLightAPointOrALineByTheirCurve)
{
    struct Case
    {
        const char* name;
        // With lifetimeStart at 10, the pyramid curve rises from 0 at 10 left to 1 at 5 left. At 9
        // left a tenth of the life is over, a fifth of the way to the peak, hence 0.2.
        int32_t kind, lightType, left;
        float atOwner; // red at the owner's vertex
        float alongLine; // red on the line's far vertex
    } cases[] = {
        {"explosion, constant", kEffectExplosion, kEffectLightConst, 5, 1.0f, 0.0f},
        {"explosion, pyramid at the peak", kEffectExplosion, kEffectLightPyramid, 5, 1.0f, 0.0f},
        {"explosion, pyramid at the start", kEffectExplosion, kEffectLightPyramid, 10, 0.0f, 0.0f},
        {"flat explosion, pyramid a fifth in", kEffectFlatExplosion, kEffectLightPyramid, 9, 0.2f, 0.0f},
        {"scaled mesh", kEffectScaleableObject, kEffectLightConst, 5, 1.0f, 0.0f},
        {"mapped explosion", kEffectMappedExplosion, kEffectLightConst, 5, 1.0f, 0.0f},
        {"laser: a line", kEffectLaser, kEffectLightConst, 5, 1.0f, 1.0f},
        {"laser, pyramid at the start", kEffectLaser, kEffectLightPyramid, 10, 0.0f, 0.0f},
        {"laser wall ignores the curve", kEffectLaserWall, kEffectLightPyramid, 10, 1.0f, 1.0f},
        {"lightning: a line", kEffectLighting, kEffectLightConst, 5, 1.0f, 1.0f},
        {"smoke casts none", kEffectSmoke, kEffectLightConst, 5, 0.0f, 0.0f},
        {"a bolt casts none", kEffectElectricalCannon, kEffectLightConst, 5, 0.0f, 0.0f},
        {"a delayed owner casts none", kEffectExplosion, kEffectLightConst, 11, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same effect and owner serve all cases, so the light of the previous case has to go
        // first, or the rows that expect 0 would still see it.
        Clear();
        effect->kind = c.kind;
        effect->lightType = c.lightType;
        owner->lifetime = c.left;
        effect->Light(owner);
        EXPECT_NEAR(V(15, 35).addR, c.atOwner, 1e-5f);
        EXPECT_NEAR(V(15, 40).addR, c.alongLine, 1e-5f);
    }
}

TEST_F(EffectLight, ChildrenAddTheirLightButNotForADelayedOwner)
{
    // The parent keeps its red of 1 from SetUp and the child gets only blue, so the two channels
    // tell which of them lit the vertex.
    effect->kind = kEffectShockwave;
    auto* child = new CEffectObject("Child");
    child->ResetDescription();
    child->kind = kEffectLaser;
    child->lightColour[2] = 0.5f;
    // The child goes into the list as a plain pointer and the test does not release it; the parent
    // takes over that reference.
    effect->children.push_back(child);
    effect->Light(owner);
    EXPECT_FLOAT_EQ(V(15, 37).addB, 0.5f);
    EXPECT_FLOAT_EQ(V(15, 37).addR, 0.0f) << "a shockwave itself casts none";
    Clear();
    // 12 left is more than the lifetimeStart of 10, so the waiting parent must hold back its
    // children's light too.
    owner->lifetime = 12;
    effect->Light(owner);
    EXPECT_FLOAT_EQ(V(15, 37).addB, 0.0f);
    // Nothing is checked after this call: the case passes when Light returns without touching the
    // missing owner.
    effect->Light(nullptr);
}

} // namespace effect_light_test
