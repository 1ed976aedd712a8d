// The visible objects of a camera pass: which list an object goes to, the order far to near with equal distances
// kept as listed, picking by view depth, the heading override, the heat glow and the camera shake of the air list.
#include "objects/map_object.h"
#include "platform/log.h"
#include "render/graphics_device_init.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/camera_fixture.h"
#include "scene/frame_routine.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/object_probes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/visible_objects.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace visible_objects_test {

// Puts probe objects into the scene's visible lists and checks how they are gathered, sorted,
// picked and drawn. Tests either fill the ground list with List and call DrawGroundObjects, or
// register objects in the sector grid and call GatherVisibleObjects; probe meshes record each draw
// for the checks. The camera, the lists, GraphSettings and HoveredObject are globals, so SetUp
// puts them in a known state and TearDown empties or restores what later tests could trip over.
// Objects made by Active share one mesh and live until TearDown drops them.
class VisibleObjects : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        GetSessionTables().currentWorld = world.get();
        SetSceneViewCounter(&SceneFrameCounter);
        savedSettings = GraphSettings;
        GraphSettings.selection = 1;
        // -1 means no heading override; a value such as 64 replaces the heading of the listed
        // objects.
        GraphSettings.angle = -1;
        mesh = new CProbeMesh("Probe");
        // The eye far down the x axis: objects further along x are nearer.
        CurrentCamera = CameraState{};
        CurrentCamera.x = -1000.0f;
        CurrentCamera.y = 0.0f;
        CurrentCamera.headingVectors[0] = 1.0f;
        CurrentCamera.tiltVectors[0] = 1.0f;
        std::memset(ViewMatrix, 0, sizeof(Matrix4));
        ViewMatrix[0][2] = 1.0f; // view depth = x
        CursorInView = 1;
        ReleaseHoveredObject();
    }
    void TearDown() override
    {
        // The hovered object and the lists are cleared while the objects still exist, so no global
        // is left pointing at a dropped one.
        ReleaseHoveredObject();
        for (ObjectPointerList* list : {&VisibleGroundObjects, &VisibleAirObjects, &LateObjects})
            list->SetSize(0);
        map.reset();
        for (CProbeActive* o : actives)
            o->Drop();
        for (CProbeLink* l : links)
            l->Drop();
        // Gives up the fixture's own reference; the objects dropped above held references of their
        // own.
        mesh->Release();
        GraphSettings = savedSettings;
        TerrainVisibleRange = TerrainCellRange{};
        std::memset(VertexMarks, 0, sizeof VertexMarks);
        SetSceneViewCounter(nullptr);
        CameraTest::TearDown();
    }

    CProbeActive* Active(float x, float y = 10, uint32_t classId = 0xC00101)
    {
        auto* o = new CProbeActive(classId);
        // Coordinates are cells in 256ths: x = 12.5 is stored as 3200, and the z of 2048 is a
        // height of 8. The 16-bit fields limit x and y to 0 up to just under 256.
        o->position = CPoint3{uint16_t(x * 256), uint16_t(y * 256), 2048};
        Give(o, mesh);
        actives.push_back(o);
        return o;
    }
    // Objects hold a reference to their mesh.
    static void Give(CGameObject* o, CMesh* m)
    {
        // The new reference is taken before the old one is released, so giving an object the mesh
        // it already has cannot destroy that mesh in between.
        m->AddRef();
        if (CMesh* old = std::exchange(o->mesh, m))
            old->Release();
    }
    static void List(std::initializer_list<CGameObject*> objects)
    {
        // Starts from an empty list each time, so repeated rounds begin with exactly the order
        // given, not with an already sorted one.
        VisibleGroundObjects.SetSize(0);
        for (CGameObject* o : objects)
            VisibleGroundObjects.Add(o);
    }
    static std::vector<CGameObject*> Ground()
    {
        return {VisibleGroundObjects.GetData(), VisibleGroundObjects.GetData() + VisibleGroundObjects.GetSize()};
    }

    CProbeMesh* mesh = nullptr;
    std::vector<CProbeActive*> actives;
    std::vector<CProbeLink*> links;
    GraphSettingValues savedSettings;
};

TEST_F(VisibleObjects, TheDistanceIsTheOctagonOfTheDifferencesAndEqualOnesKeepTheirOrder)
{
    // The distance is the largest difference plus half the middle one plus a quarter of the
    // smallest, in whole numbers: 400 + 100 + 25 = 525, and for -8, 4, 2 it is 8 + 2 + 0 = 10.
    // Sign and axis order make no difference.
    const struct
    {
        int32_t dx, dy, dz, distance;
    } cases[] = {
        {0, 0, 0, 0}, {400, 0, 0, 400}, {0, -400, 0, 400}, {400, 200, 100, 525}, {100, 200, 400, 525}, {-8, 4, 2, 10},
    };
    const int32_t eye[3] = {5000, 5000, 1000};
    for (const auto& c : cases) {
        CProbeActive* o = Active(0);
        o->position = CPoint3{uint16_t(eye[0] + c.dx), uint16_t(eye[1] + c.dy), uint16_t(eye[2] + c.dz)};
        EXPECT_EQ(ObjectDistance(o, eye), c.distance) << c.dx << "," << c.dy << "," << c.dz;
    }

    // Two groups at equal distances (the eye at y = 20): the farther group first, each in the order listed.
    CurrentCamera.y = 20.0f;
    // a and e at y = 18 and c at y = 22 lie 2 cells to either side of the eye's y of 20, so their
    // distances are equal although their positions differ.
    CProbeActive* a = Active(10, 18);
    CProbeActive* b = Active(5, 20);
    CProbeActive* c = Active(10, 22);
    CProbeActive* d = Active(5, 20);
    CProbeActive* e = Active(10, 18);
    for (int round = 0; round < 3; ++round) {
        List({a, b, c, d, e});
        // Must follow the camera change and come before the sort, which measures from the eye
        // taken here.
        TakeSortEye();
        SortObjectsByDistance(VisibleGroundObjects);
        EXPECT_EQ(Ground(), (std::vector<CGameObject*>{a, c, e, b, d}));
    }
    // After sorting, entries 0 and 2 are a and e, and entry 3 is b. Equal distances compare as 0,
    // so the comparison alone does not fix their order: the sort itself has to keep it. A farther
    // object compares as less, which puts it first.
    EXPECT_EQ(CompareObjectDistance(&VisibleGroundObjects[0], &VisibleGroundObjects[2]), 0);
    EXPECT_LT(CompareObjectDistance(&VisibleGroundObjects[2], &VisibleGroundObjects[3]), 0);
}

TEST_F(VisibleObjects, TheNearestHitUnderTheCursorInTheViewBecomesHovered)
{
    // Drawn far to near: x = 3, 4, 5 (view depth = x; the first hit is taken whatever its depth).
    const struct
    {
        const char* name;
        int hits[3]; // objects at x = 3, 4, 5
        int equipmentHit;
        int inView, selection;
        int hovered; // index, -1 none
    } cases[] = {
        {"every one hit: the last and nearest", {1, 1, 1}, 0, 1, 1, 0},
        {"the two far ones", {0, 1, 1}, 0, 1, 1, 1},
        {"only the first drawn", {0, 0, 1}, 0, 1, 1, 2},
        {"a hit on the equipment picks the carrier", {0, 0, 0}, 1, 1, 1, 0},
        {"cursor outside the view", {1, 1, 1}, 1, 0, 1, -1},
        {"picking switched off", {1, 1, 1}, 0, 1, 0, -1},
        {"no hit", {0, 0, 0}, 0, 1, 1, -1},
    };
    // Each object gets a mesh of its own, so that a hit can be switched on for one without the
    // others.
    CProbeMesh* meshes[3] = {new CProbeMesh("P3"), new CProbeMesh("P4"), new CProbeMesh("P5")};
    CProbeMesh* gun = new CProbeMesh("Gun");
    CProbeActive* objects[3] = {Active(3), Active(4), Active(5)};
    CProbeActive* turret = Active(3);
    Give(turret, gun);
    for (int i = 0; i < 3; ++i)
        Give(objects[i], meshes[i]);
    // The turret is not in the list. It is reached through its carrier, and a hit on its mesh must
    // name objects[0], not the turret.
    objects[0]->equipped[2] = turret;
    for (const auto& c : cases) {
        // Without this the pick of one case could pass for the result of the next, above all where
        // nothing should be hovered.
        ReleaseHoveredObject();
        for (int i = 0; i < 3; ++i)
            meshes[i]->hit = c.hits[i];
        gun->hit = c.equipmentHit;
        CursorInView = c.inView;
        GraphSettings.selection = c.selection;
        List({objects[0], objects[1], objects[2]});
        DrawGroundObjects();
        // Index 2 at x = 5 is drawn first and index 0 at x = 3 last, so a later, nearer hit
        // replaces an earlier one: with all three hit, index 0 remains.
        EXPECT_EQ(HoveredObject, c.hovered < 0 ? nullptr : objects[c.hovered]) << c.name;
    }
    ReleaseHoveredObject();
    // The objects hold references of their own, so the meshes last until TearDown drops the
    // objects.
    for (CProbeMesh* m : meshes)
        m->Release();
    gun->Release();
}

TEST_F(VisibleObjects, AFixedAngleTurnsEveryObjectButNotItsEquipment)
{
    // 64 is a quarter turn, so sin is 1 and cos is 0, which gives the matrix row checked below.
    GraphSettings.angle = 64;
    CProbeMesh* gun = new CProbeMesh("Gun");
    CProbeActive* carrier = Active(4);
    CProbeActive* turret = Active(4);
    // The override must hide this 100: both the carrier and the plain object beside it are drawn
    // with heading 64.
    carrier->orientation[kDirection] = 100;
    turret->orientation[kDirection] = 10;
    turret->orientation[kPitch] = 7;
    Give(turret, gun);
    carrier->equipped[0] = turret;
    List({carrier, Active(5)});
    DrawGroundObjects();
    ASSERT_EQ(mesh->draws.size(), 2u);
    for (const ProbeDraw& d : mesh->draws) {
        EXPECT_EQ(d.heading, 64);
        EXPECT_NEAR(d.model[0][0], 1.0f, 1e-6f); // row 0 = (sin h, -cos h, 0)
        EXPECT_NEAR(d.model[0][1], 0.0f, 1e-6f);
    }
    ASSERT_EQ(gun->draws.size(), 1u);
    // 10 + 64 = 74: the turret's own heading is kept and added to the override. The carrier's
    // stored 100 does not count, which would have given 110.
    EXPECT_EQ(gun->draws[0].heading, 74); // its own heading + 64
    EXPECT_EQ(gun->draws[0].pitch, 7);
    EXPECT_EQ(gun->draws[0].owner, turret);
    gun->Release();
}

TEST_F(VisibleObjects, TheHeatGlowRaisesTheRedNearTheMaximumAndEndsWithTheObject)
{
    // With a maximum of 400 the raise runs from 0 at 300 to 1 at 400: 301 gives (301 - 300) / 100
    // = 0.01. Colder objects stay at 0 and never go negative.
    const struct
    {
        uint16_t temperature;
        float raise;
    } cases[] = {{400, 1.0f}, {301, 0.01f}, {300, 0.0f}, {0, 0.0f}};
    RenderState.DiffuseColour[0] = RenderState.DiffuseColourCopy[0] = 0.25f;
    for (const auto& c : cases) {
        CProbeActive* o = Active(4);
        o->maxTemperature = 400;
        o->temperature = c.temperature;
        // The shared mesh keeps its draws from the previous case, so they are cleared for the
        // count of 1 to hold.
        mesh->draws.clear();
        List({o});
        DrawGroundObjects();
        ASSERT_EQ(mesh->draws.size(), 1u);
        EXPECT_NEAR(mesh->draws[0].red - 0.25f, c.raise, 1e-5f) << c.temperature;
        // The raise lasts for the one object only: the base red is back once drawing has finished,
        // or the next object would start too red.
        EXPECT_FLOAT_EQ(RenderState.DiffuseColour[0], 0.25f);
    }
    // A maximum of 0 must give no glow.
    EXPECT_EQ(HeatGlow(0, 0), 0.0f);
}

TEST_F(VisibleObjects, AModelWithoutPartsIsNamedOnceInTheLogAndDrawingGoesOn)
{
    // Static, because a lambda without captures can still reach a static variable. It outlives the
    // test, hence the clear before use.
    static std::vector<std::string> lines;
    lines.clear();
    plat::SetLogSink([](const char* line) { lines.push_back(line); });
    CProbeMesh* plain = new CProbeMesh("Plain model");
    CProbeActive* a = Active(4);
    CProbeActive* b = Active(5);
    Give(a, plain);
    Give(b, plain);
    for (int frame = 0; frame < 3; ++frame) {
        List({a, b});
        DrawGroundObjects();
    }
    // The sink is removed before the checks, so later log lines no longer reach the vector.
    plat::SetLogSink(nullptr);
    // Two objects over three frames make 6 draws but a single message, so the report is made once
    // for the model, not for each object or frame.
    EXPECT_EQ(plain->draws.size(), 6u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("SimpleMesh error: Plain model") != l.npos; }),
              1);
    plain->Release();
}

TEST_F(VisibleObjects, TheSideColourSelectorCarriesTheColourAndTheDamageLevel)
{
    CProbeActive* o = Active(4);
    o->colour = 5;
    o->maxHitPoints = 100;
    o->hitPoints = 100;
    // Full hit points give level 0, so the level counts what has been lost.
    EXPECT_EQ(SideColourSelector(o), 5u << 12);
    o->hitPoints = 50; // (50 x 16) / 101
    // 800 / 101 is 7 in whole numbers. The shift binds tighter than the "or", so the colour sits
    // from bit 12 and the level from bit 24.
    EXPECT_EQ(SideColourSelector(o), 5u << 12 | 7u << 24);
    o->maxHitPoints = 0;
    // With a maximum of 0 no level is worked out, although hitPoints is still 50.
    EXPECT_EQ(SideColourSelector(o), 5u << 12);
}

TEST_F(VisibleObjects, GatheringSortsObjectsIntoTheGroundAndAirLists)
{
    // Cells 10 to 19 are visible ground.
    for (int y = 10; y <= 20; ++y)
        for (int x = 10; x <= 20; ++x)
            VertexMark(x, y) |= kMarkGround;
    // The range counts cells while the marks above are set on vertices: cell 19 has a corner at
    // 20, so the loops run one further than the range.
    TerrainVisibleRange = TerrainCellRange{10, 19, 10, 19};
    CProbeActive* seen = Active(12.5f, 12.5f);
    CProbeActive* hidden = Active(30.5f, 30.5f);
    CProbeActive* below = Active(13.5f, 13.5f);
    // With bit 13 set in z the object is left out of both lists, although its cell is in sight.
    below->position.z = uint16_t(1 << 13 | 2048);
    auto link = [&](float x, float y, float endX, float endY) {
        auto* l = new CProbeLink;
        l->position = CPoint3{uint16_t(x * 256), uint16_t(y * 256), 2048};
        l->farEnd = CPoint3{uint16_t(endX * 256), uint16_t(endY * 256), 2048};
        Give(l, mesh);
        links.push_back(l);
        return l;
    };
    CProbeLink* reaching = link(23.5f, 12.5f, 15.5f, 12.5f); // its own cell hidden, its far end seen
    CProbeLink* away = link(23.5f, 14.5f, 26.5f, 14.5f);
    CProbeLink* inside = link(14.5f, 14.5f, 16.5f, 14.5f); // a plain mesh in sight: the ground list
    for (CGameObject* o : std::vector<CGameObject*>{seen, hidden, below, reaching, away, inside})
        ASSERT_EQ(SectorGridAdd(o, -1, -1), 1);
    SectorGridAdd(seen, 4, 3); // listed in a second sector: met once
    // The counter is stepped before each gathering, so that each one counts as a new frame.
    ++SceneFrameCounter;
    GatherVisibleObjects(1, 0);
    EXPECT_EQ(Ground(), (std::vector<CGameObject*>{seen, inside}));
    ASSERT_EQ(VisibleAirObjects.GetSize(), 1);
    EXPECT_EQ(VisibleAirObjects[0], reaching);
    EXPECT_EQ(LateObjects.GetSize(), 0);

    // Outside the editor only what the local side sees (no side: nothing).
    ++SceneFrameCounter;
    GatherVisibleObjects(0, 0);
    EXPECT_TRUE(Ground().empty());
    // The air list sets the view's shake from the strongest flying object.
    reaching->shake = 3;
    VisibleAirObjects.SetSize(0);
    VisibleAirObjects.Add(reaching);
    VisibleAirObjects.Add(away);
    // The shake is stored in a view's camera state, so a view has to exist and be selected before
    // the air list is drawn.
    const int32_t view = AddView(0);
    ASSERT_TRUE(SelectCamera(view));
    DrawAirAndLateObjects();
    EXPECT_EQ(GetViewCameraState(-1)->shakeAmplitude, 3.0f);
    // Takes back the extra sector entry made by hand above, before TearDown drops the object.
    SectorGridRemove(seen, 4, 3);
}

} // namespace visible_objects_test
