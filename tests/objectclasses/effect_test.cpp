/*
 * Checks short-lived effects and thrown scatter pieces against exact numbers on a small test
 * world. The type records are written as source text, installed before each test and fetched by
 * name through Id; objects then advance either together through TickMap or singly through their
 * own Tick. Expected headings, speeds and successor types hang on one global random seed, so the
 * order in which objects are launched and ticked within a test is part of what it expects.
 * EffectGrid, the trail handlers and the attached-effect maker are global too, and the fixture
 * takes the handlers out again after each test.
 */
#include "fixtures/effect_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/object_fixture.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/effect.h"
#include "objectclasses/effect_random.h"
#include "objectclasses/effect_variant.h"
#include "objectclasses/scatter_effect.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace effect_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Word values are passed as text, either a number or a quoted record name, which is how one type
// refers to another.
std::string Effect(const char* name, std::map<int, std::string> words, uint32_t classId = 0x20401)
{
    return std::string("record \"") + name + "\"\n" + ParTypeWords(classId, 23, "Meshes\\Effect", words);
}

std::string Scatter(const char* name, std::map<int, std::string> words)
{
    return std::string("record \"") + name + "\"\n" + ParTypeWords(0x40401, 38, "Meshes\\Shard", words);
}

// Effects (word 10 names the successor, 12 the object made at the start, 8 the follower; 21 the lifetime, 22
// the grade and cell bits), a section of exclusive smoke variants, scatter pieces.
std::string EffectTypes()
{
    std::string s = "class 0 6\n";
    // Word 22 of 0x12 is grade 2 plus the exclusive bit 0x10, which shows as 1 in EffectGrid while
    // the effect lives. Spark's 0x20 is the layer-free mark instead and shows as 4.
    s += Effect("Boom", {{10, "\"Smoke1\""}, {21, "2"}, {22, "0x12"}});
    s += Effect("Spark", {{21, "0"}, {22, "0x20"}});
    s += Effect("Flash", {{10, "\"Smoke1\""}, {21, "0"}, {22, "0x10"}});
    s += Effect("Glow", {{10, "\"Smoke1\""}, {21, "0"}});
    s += Effect("Ember", {{10, "\"Smoke1\""}, {21, "3"}});
    s += std::string("record \"Anim\"\n") + ParTypeWords(0x20401, 23, "Meshes\\Anim", {{21, "5"}});
    s += Effect("Drop", {{8, "\"Boom\""}, {12, "\"Stone\""}, {21, "2"}});
    s += Effect("Hover", {{21, "100"}}, 0x1020401);
    s += "record \"Pole\"\n" + ParTypeWords(0x1, 21, "Meshes\\Pole", {{14, "10"}});
    // The smoke types need a section to themselves, because a successor is drawn from the whole
    // section of the type named. With three entries a draw of 41 gives entry 2; a fourth entry
    // would give 41 mod 4 = 1 and change the expected type.
    s += "class 0 6\n";
    s += Effect("Smoke1", {{21, "4"}, {22, "0x10"}});
    s += Effect("Smoke2", {{21, "4"}, {22, "0x10"}});
    s += Effect("Smoke3", {{21, "4"}, {22, "0x10"}});
    s += "class 0 6\n";
    s += Scatter("Shard", {{8, "\"Boom\""}, {34, "100"}, {35, "4"}, {36, "2"}, {37, "40"}});
    // Words 22 and 25 name the two child pieces and 24 and 27 their heading offsets, so Chunk
    // throws one Shard a quarter turn to one side (64) and one to the other (192).
    s += Scatter("Chunk", {{10, "\"Spark\""},
                           {22, "\"Shard\""},
                           {24, "64"},
                           {25, "\"Shard\""},
                           {27, "192"},
                           {34, "100"},
                           {35, "4"},
                           {36, "2"},
                           {37, "40"}});
    s += Scatter("Stone", {{34, "5"}});
    s += Scatter("Steep", {{34, "5"}, {37, "100"}});
    s += Scatter("Dust", {{10, "\"Spark\""}, {22, "\"Shard\""}, {24, "64"}, {34, "0"}});
    return s;
}

CPoint3 CellCentre(int x, int y, int z = 2048)
{
    // A cell is 256 units wide, so cell 10 has its centre at 10 * 256 + 128 = 2688. The
    // coordinates are 16 bits wide and would wrap from cell 256 on.
    return CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(z)};
}

class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestWorld(EffectTypes());
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        // The seed goes back to 1, so the first draw of a test is 41 whichever test ran before it.
        ResetEffectRandomSeed();
    }
    // An empty map again, with the world current.
    void Clear()
    {
        // The session tables get the world back after the map space is reset, since the tests make
        // and tick objects in it after a Clear. The random seed is left as it is; a test that
        // counts on certain draws afterwards resets it itself.
        ResetMapSpace();
        GetSessionTables().worlds[0] = GetSessionTables().currentWorld = world.get();
    }
    void TearDown() override
    {
        SetAttachedEffectMaker(nullptr);
        SetTrailHandlers(TrailHandlers());
    }

    // Members are destroyed in reverse order, so the world goes before the map space.
    ScopedMapSpace map;
    std::unique_ptr<CWorld> world;
    // Angles count 256 steps to the full turn: index 0 is the heading, with 0 north and 64 east,
    // and index 1 the pitch.
    const uint8_t east[3] = {64, 0, 0};
};

TEST_F(EffectTest, AnExclusiveEffectHoldsItsCellAndMakesARandomSuccessorAtItsEnd)
{
    CEffect* boom = MakeEffect(Id("Boom"), CellCentre(10, 10), east, 0x0005);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(EffectGrid.Get(10, 10), 1);
    EXPECT_EQ(boom->GetEffectGrade(), 2);
    EXPECT_EQ(boom->lifetime, 2);
    EXPECT_EQ(boom->IsTargetable() + boom->IsSolid() + boom->IsDestructible(), 0);
    EXPECT_EQ(boom->MoveToCell(3, 3, 0, 0, 1), 0) << "effects are not moved by cell";

    TickMap();
    EXPECT_TRUE(boom->stateFlags & 1) << "the first tick sets the event flag";
    EXPECT_EQ(boom->lifetime, 1);
    EXPECT_EQ(EffectRandomSeed(), 1u) << "no successor before the end";

    // The second tick uses up the lifetime of 2. The old effect leaves the map here and the test
    // holds no reference to it, so boom must not be read after this.
    TickMap();
    std::vector<CGameObject*> effects = ObjectsOnMap(CEffect::kClassId);
    ASSERT_EQ(effects.size(), 1u);
    // One draw: 41, entry 41 mod 3 = 2 of the smoke section.
    EXPECT_EQ(EffectRandomSeed(), 2745024u);
    EXPECT_EQ(effects[0]->GetTypeId(), Id("Smoke3"));
    EXPECT_EQ(effects[0]->position, CellCentre(10, 10));
    EXPECT_EQ(effects[0]->orientation[0], 64);
    EXPECT_EQ(effects[0]->GetVisibilityMask(), 0x0005);
    EXPECT_EQ(EffectGrid.Get(10, 10), 1) << "the successor holds the cell again";
}

TEST_F(EffectTest, AnEffectWithoutLifetimeLivesOneTick)
{
    struct Case
    {
        const char* type;
        size_t successors;
    };
    // With the exclusive bit the successor comes at the end; without it (made at the first tick otherwise) the
    // first tick already finds the effect expired and nothing follows.
    for (const Case& c : {Case{"Flash", 1}, Case{"Glow", 0}}) {
        Clear();
        ASSERT_NE(MakeEffect(Id(c.type), CellCentre(12, 12), east, 0xFFFF), nullptr) << c.type;
        TickMap();
        std::vector<CGameObject*> left = ObjectsOnMap(CEffect::kClassId);
        EXPECT_EQ(left.size(), c.successors) << c.type;
        // The pick is random within the smoke section, so the check compares the high 16 bits of
        // the id, which name the section, and leaves out the entry in the low 16.
        for (CGameObject* successor : left)
            EXPECT_EQ(successor->GetTypeId() >> 16, Id("Smoke1") >> 16) << c.type;
    }
    // The layer-free mark comes and goes with its effect.
    Clear();
    ASSERT_NE(MakeEffect(Id("Spark"), CellCentre(5, 6), east, 0xFFFF), nullptr);
    EXPECT_EQ(EffectGrid.Get(5, 6), 4);
    TickMap();
    EXPECT_EQ(EffectGrid.Get(5, 6), 0);
    EXPECT_TRUE(ObjectsOnMap(CEffect::kClassId).empty());
}

TEST_F(EffectTest, ASuccessorWaitsForTheEffectHoldingItsCell)
{
    // Smoke1 holds the cell for four ticks; Ember makes its exclusive successor on its first tick.
    ASSERT_NE(MakeEffect(Id("Smoke1"), CellCentre(8, 8), east, 0xFFFF), nullptr);
    // Both stand in one cell without conflict: Ember has no exclusive bit, so it neither claims
    // the cell nor is turned away from it.
    ASSERT_NE(MakeEffect(Id("Ember"), CellCentre(8, 8), east, 0xFFFF), nullptr);
    TickMap();
    EXPECT_EQ(ObjectsOnMap(CEffect::kClassId).size(), 2u) << "the successor was refused";
    EXPECT_EQ(EffectRandomSeed(), 2745024u) << "the pick still draws";
    for (int i = 0; i < 4; ++i)
        TickMap();
    EXPECT_TRUE(ObjectsOnMap(CEffect::kClassId).empty());
    EXPECT_EQ(EffectGrid.Get(8, 8), 0) << "the holder cleared its bit";

    ASSERT_NE(MakeEffect(Id("Ember"), CellCentre(8, 8), east, 0xFFFF), nullptr);
    TickMap();
    EXPECT_EQ(ObjectsOnMap(CEffect::kClassId).size(), 2u) << "now the successor appears";
    EXPECT_EQ(EffectGrid.Get(8, 8), 1);

    int32_t picked = -1;
    // PickEffectType answers 0 when the cell is held and 1 when an effect may be made, with the
    // type in picked. The cell is held here by the smoke that Ember just made.
    EXPECT_EQ(PickEffectType(Id("Smoke1"), CellCentre(8, 8), picked), 0);
    EXPECT_EQ(PickEffectType(Id("Smoke1"), CellCentre(8, 8, 8192 + 2048), picked), 1) << "the tunnel layer is free";
    EXPECT_EQ(PickEffectType(Id("Spark"), CellCentre(8, 8), picked), 1);
    EXPECT_EQ(picked, Id("Spark")) << "not exclusive: the type itself, no draw";
}

TEST_F(EffectTest, AnEntryBeyondItsSectionIsTakenAsTheFirst)
{
    // An id is the section in the high 16 bits and the entry in the low 16. The smoke section has
    // entries 0 to 2, so 7 lies beyond it and becomes entry 0.
    const int32_t section = Id("Smoke1") & int32_t(0xFFFF0000u);
    CEffect* effect = MakeEffect(section | 7, CellCentre(4, 4), east, 0xFFFF);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTypeId(), Id("Smoke1"));
}

TEST_F(EffectTest, TheActionAnimationRunsOnce)
{
    CMesh* mesh = CMesh::Get("Meshes\\Anim");
    // The effect reads the frame count from the mesh shared by name, so the count has to be set
    // before the effect is made. With 3 frames animFrame starts at 0; with 1 there is nothing to
    // run and it starts at -1.
    mesh->actionFrames = 3;
    CEffect* effect = MakeEffect(Id("Anim"), CellCentre(4, 4), east, 0xFFFF);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->animFrame, 0);
    std::vector<int> shown;
    // Four ticks stay below the type's lifetime of 5, so the effect can still be read. The last
    // frame, 2, stays shown once the animation has run out.
    for (int i = 0; i < 4; ++i) {
        TickMap();
        shown.push_back(effect->animation[2]);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(effect->animFrame, -1);
    mesh->actionFrames = 1;
    CEffect* still = MakeEffect(Id("Anim"), CellCentre(5, 4), east, 0xFFFF);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->animFrame, -1);
    mesh->Release();
}

std::vector<AttachedEffectRequest>& Followers()
{
    static std::vector<AttachedEffectRequest> followers;
    return followers;
}

TEST_F(EffectTest, TheFirstTickStartsTheFollowerAndTheObjectOfTheType)
{
    Followers().clear();
    // With this maker in place the Boom follower is recorded and not created. The list is static
    // and outlives a test, hence the clearing before it.
    SetAttachedEffectMaker([](const AttachedEffectRequest& request) { Followers().push_back(request); });
    const CPoint3 at = CellCentre(20, 21, 2100);
    ASSERT_NE(MakeEffect(Id("Drop"), at, east, 0x0030), nullptr);
    TickMap();
    ASSERT_EQ(Followers().size(), 1u);
    EXPECT_EQ(Followers()[0].typeId, Id("Boom"));
    EXPECT_EQ(Followers()[0].position, at);
    EXPECT_EQ(Followers()[0].visibilityMask, 0x0030);
    EXPECT_EQ(Followers()[0].follow, nullptr);
    std::vector<CGameObject*> pieces = ObjectsOnMap(CScatterEffect::kClassId);
    ASSERT_EQ(pieces.size(), 1u) << "the object of word 13 is a scatter piece, thrown from the effect";
    // Stone has no spread words, so the piece does not move and must lie exactly where the effect
    // was.
    EXPECT_EQ(pieces[0]->position, at);
    EXPECT_EQ(pieces[0]->GetVisibilityMask(), 0x0030);
    TickMap();
    EXPECT_EQ(Followers().size(), 1u) << "only the first tick";
}

TEST_F(EffectTest, AScatterPieceFliesAsItsFirstDrawSays)
{
    auto* shard = new CScatterEffect;
    ASSERT_TRUE(shard->InitFromType(Id("Shard")));
    EXPECT_EQ(shard->lifetime, 100);
    const uint8_t north[3] = {0, 0, 0};
    SpawnEffectScattered(*shard, CellCentre(10, 10, 2148), north);
    // r = 41: pitch 41 % 40 / 2 + 30 = 30, speed 41 % 128 / 2 + 96 = 116, divisor 41 % 4 / 2 + 3 = 3; r & 0x20
    // turns the heading by +16; steps of 116 / 3 = 38 ticks.
    EXPECT_EQ(shard->orientation[0], 16);
    EXPECT_EQ(shard->pitch16, 30 << 16);
    // Pitch is fixed point with 16 fraction bits. The step takes off twice the launch pitch over
    // the 38 ticks, 60 / 38 = 1.58 a tick, so an even turn would bring 30 down to -30 at the end
    // of the arc.
    EXPECT_EQ(shard->pitchStep, 30 * 0x20000 / 38);
    EXPECT_EQ(shard->speed, 3);
    // Heading 16 is 22.5 degrees east of north, and north is towards smaller y: 3 * sin = 1.15
    // rounds to 1, and -3 * cos = -2.77 rounds to -3.
    EXPECT_EQ(shard->stepX, 1);
    EXPECT_EQ(shard->stepY, -3);
    EXPECT_EQ(shard->groundTicks, 129);
    EXPECT_TRUE(shard->flags & kGameObjectOnMap);

    // Tick answers 1 while the object stays in play and 0 when it has ended.
    EXPECT_EQ(shard->Tick(0), 1);
    // Pitch 28 after the step; the climb is tan(28) x 3 = 2.46, to the nearest 2.
    EXPECT_EQ(shard->position, (CPoint3{2689, 2685, 2150}));
    EXPECT_EQ(shard->orientation[1], 28);
    EXPECT_EQ(shard->groundTicks, 128);

    // It climbs, turns down faster once the pitch goes negative, and lands within its lifetime.
    int ticks = 1;
    uint16_t highest = shard->position.z;
    // The bound equals the lifetime of 100, so a piece that would not land fails the test and does
    // not hang it; the step above is already counted. The test's own reference keeps the shard
    // readable after it leaves the map.
    while ((shard->flags & kGameObjectOnMap) && ticks < 100) {
        shard->Tick(0);
        highest = std::max(highest, shard->position.z);
        ++ticks;
    }
    EXPECT_FALSE(shard->flags & kGameObjectOnMap) << "landed";
    EXPECT_LT(ticks, 100);
    EXPECT_GT(highest, 2150);
    shard->Release();
}

TEST_F(EffectTest, SpreadWordsOfZeroLeaveThePieceWhereItWasPlacedUntilItsLifetimeEnds)
{
    auto* stone = new CScatterEffect;
    ASSERT_TRUE(stone->InitFromType(Id("Stone")));
    SpawnEffectScattered(*stone, CellCentre(30, 30, 2148), east);
    EXPECT_EQ(stone->pitch16, 0);
    EXPECT_EQ(stone->pitchStep, 0);
    EXPECT_EQ(stone->speed, 0);
    EXPECT_EQ(stone->stepX, 0);
    EXPECT_EQ(stone->stepY, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stone->Tick(0), 1);
    EXPECT_EQ(stone->position, CellCentre(30, 30, 2148));
    EXPECT_EQ(stone->Tick(0), 0) << "the fifth tick ends its lifetime of 5";
    EXPECT_FALSE(stone->flags & kGameObjectOnMap);
    stone->Release();

    // A launch pitch of 100 counts as 62: the third draw (6334) gives 6334 % 62 / 2 + 46 = 51.
    EffectRandomSeed() = 3357800067u;
    // The seed set above is the state after two draws from 1, so the next draw is the third of the
    // sequence.
    auto* steep = new CScatterEffect;
    ASSERT_TRUE(steep->InitFromType(Id("Steep")));
    SpawnEffectScattered(*steep, CellCentre(31, 30, 2148), east);
    EXPECT_EQ(steep->pitch16, 51 << 16);
    steep->RemoveFromMap(0);
    steep->Release();
}

TEST_F(EffectTest, ALandingPieceLeavesItsEffectAndItsChildren)
{
    // Lifetime 0 lands on the first tick: the Spark where it lies, one Shard at the heading offset 64.
    auto* dust = new CScatterEffect;
    ASSERT_TRUE(dust->InitFromType(Id("Dust")));
    dust->SetVisibilityMask(0x0003);
    SpawnEffectScattered(*dust, CellCentre(40, 40, 2148), east);
    // Position and heading are copied now, because the test gives up its reference before the tick
    // in which the piece lands. The first draw, 41, has bit 0x20 set and turned the heading from
    // 64 to 80.
    const CPoint3 at = dust->position;
    const uint8_t heading = dust->orientation[0];
    EXPECT_EQ(heading, 80);
    dust->Release();
    TickMap();
    std::vector<CGameObject*> sparks = ObjectsOnMap(CEffect::kClassId);
    // Spark lasts a single tick, so finding it here means that objects made during a map tick are
    // not ticked in that same pass.
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->position, at);
    EXPECT_EQ(sparks[0]->orientation[0], heading);
    EXPECT_EQ(sparks[0]->orientation[1], 0);
    EXPECT_EQ(sparks[0]->GetVisibilityMask(), 0x0003);
    std::vector<CGameObject*> children = ObjectsOnMap(CScatterEffect::kClassId);
    ASSERT_EQ(children.size(), 1u);
    // The child's own launch turns it by 16 either way; the second draw (18467, 0x4823) has bit 0x20 set: +16.
    EXPECT_EQ(children[0]->orientation[0], uint8_t(heading + 64 + 16));
    EXPECT_EQ(children[0]->GetVisibilityMask(), 0x0003);

    // A piece that sinks below the ground on its first step lands with both children.
    Clear();
    ResetEffectRandomSeed();
    auto* chunk = new CScatterEffect;
    ASSERT_TRUE(chunk->InitFromType(Id("Chunk")));
    SpawnEffectScattered(*chunk, CellCentre(40, 40, 2000), east);
    chunk->Release();
    TickMap();
    EXPECT_EQ(ObjectsOnMap(CEffect::kClassId).size(), 1u);
    EXPECT_EQ(ObjectsOnMap(CScatterEffect::kClassId).size(), 2u);
}

TEST_F(EffectTest, APieceLeavingTheWorldVanishesWithoutLanding)
{
    auto* chunk = new CScatterEffect;
    ASSERT_TRUE(chunk->InitFromType(Id("Chunk")));
    // The world is 64 cells wide, so its east edge lies at 16384 and this start at 16382. Speed 3
    // at heading 80 gives an x step of 3, which puts the first step at 16385, outside.
    SpawnEffectScattered(*chunk, CPoint3{63 * 256 + 254, 10 * 256 + 128, 2148}, east);
    EXPECT_GT(chunk->stepX, 0);
    chunk->Release();
    TickMap();
    // 0x401 is the part that the class ids of effects (0x20401) and scatter pieces (0x40401)
    // share; a landing would have left the Spark and both Shards.
    EXPECT_TRUE(ObjectsOnMap(0x401).empty());
}

std::vector<std::string>& TrailLog()
{
    static std::vector<std::string> log;
    return log;
}

TEST_F(EffectTest, TheTrailFollowsThePieceAndStopsWhenItLands)
{
    TrailLog().clear();
    TrailHandlers trails;
    trails.make = [](int32_t type, uint16_t mask, const CPoint3& at, const uint8_t angles[3]) -> CGameObject* {
        TrailLog().push_back("make " + std::to_string(type == Id("Boom")) + " " + std::to_string(mask) + " " +
                             std::to_string(at.x) + " " + std::to_string(angles[0]));
        auto* trail = new CMapObject;
        trail->InitFromType(-1);
        return trail;
    };
    trails.follow = [](CGameObject&, const CPoint3& at) { TrailLog().push_back("follow " + std::to_string(at.x)); };
    trails.stop = [](CGameObject&) { TrailLog().push_back("stop"); };
    SetTrailHandlers(trails);
    auto* shard = new CScatterEffect;
    ASSERT_TRUE(shard->InitFromType(Id("Shard")));
    // The mask has to be set before the launch, since the trail is made during the launch and
    // takes the mask then.
    shard->SetVisibilityMask(9);
    const uint8_t north[3] = {0, 0, 0};
    SpawnEffectScattered(*shard, CellCentre(10, 10, 2148), north);
    ASSERT_NE(shard->trail, nullptr);
    shard->Tick(0);
    shard->RemoveFromMap(0);
    EXPECT_EQ(shard->trail, nullptr);
    // The heading logged is 16 and not 0, so the trail is made after the launch has turned the
    // piece. The one tick moves x from 2688 to 2689, and leaving the map stops the trail.
    EXPECT_EQ(TrailLog(), (std::vector<std::string>{"make 1 9 2688 16", "follow 2689", "stop"}));
    shard->Release();
}

TEST_F(EffectTest, AnAnchoredEffectFollowsAndTurnsWithItsAnchor)
{
    auto* pole = dynamic_cast<CMapObject*>(CreateObjectByType(Id("Pole")));
    ASSERT_NE(pole, nullptr);
    pole->MoveToCell(20, 20, 0, 0, 1);
    auto* hover = new CEffectVariant;
    ASSERT_TRUE(hover->InitFromType(Id("Hover")));
    const CPoint3 above{pole->position.x, uint16_t(pole->position.y - 512), uint16_t(pole->position.z + 100)};
    const uint8_t level[3] = {0, 5, 0};
    hover->SetPosition(above, level, 1);
    hover->AttachTo(pole, 1);
    EXPECT_EQ(hover->bearingOffset, 0);
    EXPECT_EQ(hover->anchorDistance, 512);
    EXPECT_EQ(hover->heightOffset, 100);

    // A quarter turn east carries the effect to the east of the anchor, facing east, pitch kept.
    pole->Relocate(20, 20, 0, 64);
    EXPECT_EQ(hover->Tick(0), 1);
    EXPECT_EQ(hover->position, (CPoint3{uint16_t(pole->position.x + 512), pole->position.y, above.z}));
    EXPECT_EQ(hover->orientation[0], 64);
    EXPECT_EQ(hover->orientation[1], 5);

    // Without turning it moves by the anchor's movement only.
    hover->AttachTo(pole, 0);
    // Attaching again takes the pole's present position as the new starting point, so the move
    // from cell 20 to 21 adds 256 to x. The pole's turn to 128 leaves the heading at 64.
    const CPoint3 before = hover->position;
    pole->Relocate(21, 20, 0, 128);
    EXPECT_EQ(hover->Tick(0), 1);
    EXPECT_EQ(hover->position, (CPoint3{uint16_t(before.x + 256), before.y, before.z}));
    EXPECT_EQ(hover->orientation[0], 64);

    // An anchor out of play ends the effect on its next tick.
    pole->RemoveFromMap(0);
    // This is the third of the type's 100 ticks, so the end comes from the anchor and not from the
    // lifetime.
    EXPECT_EQ(hover->Tick(0), 0);
    EXPECT_FALSE(hover->flags & kGameObjectOnMap);
    EXPECT_EQ(hover->anchor, nullptr);
    hover->Release();
    pole->Release();
}

TEST_F(EffectTest, SavedFormsComeBack)
{
    auto* pole = dynamic_cast<CMapObject*>(CreateObjectByType(Id("Pole")));
    ASSERT_NE(pole, nullptr);
    auto* hover = new CEffectVariant;
    ASSERT_TRUE(hover->InitFromType(Id("Hover")));
    hover->position = CPoint3{1000, 2000, 2100};
    hover->AttachTo(pole, 1);
    hover->lifetime = 37;
    hover->animFrame = 3;
    // Set after AttachTo, which works out the bearing itself and would overwrite it.
    hover->bearingOffset = -5;
    auto* shard = new CScatterEffect;
    ASSERT_TRUE(shard->InitFromType(Id("Shard")));
    shard->stepX = -7;
    shard->stepY = 9;
    shard->speed = 3;
    shard->pitch16 = -123456;
    shard->pitchStep = 4567;
    shard->groundTicks = 12;
    shard->trail = pole;
    // The trail pointer is a counted reference that the shard gives back when it goes, so the
    // count is raised for it here.
    pole->AddRef();

    MemoryArchive archive;
    CArchive& writer = archive.Writer();
    // Both objects go into one archive, because the pole they share has to come back as one object
    // and not as two.
    writer.WriteObject(hover).WriteObject(shard);
    CArchive& reader = archive.Reader();
    CStreamable* first = nullptr;
    CStreamable* second = nullptr;
    reader.ReadObject(first).ReadObject(second);
    ASSERT_TRUE(reader.IsUsable());
    auto* hover2 = dynamic_cast<CEffectVariant*>(first);
    auto* shard2 = dynamic_cast<CScatterEffect*>(second);
    ASSERT_NE(hover2, nullptr);
    ASSERT_NE(shard2, nullptr);
    EXPECT_EQ(hover2->GetTypeId(), Id("Hover"));
    EXPECT_EQ(hover2->lifetime, 37);
    EXPECT_EQ(hover2->lifetimeStart, 100);
    EXPECT_EQ(hover2->animFrame, 3);
    ASSERT_NE(hover2->anchor, nullptr);
    EXPECT_EQ(hover2->anchor->GetTypeId(), Id("Pole"));
    EXPECT_EQ(hover2->lastAnchorPos, hover->lastAnchorPos);
    EXPECT_EQ(hover2->turnsWithAnchor, 1);
    EXPECT_EQ(hover2->lastAnchorHeading, hover->lastAnchorHeading);
    EXPECT_EQ(hover2->bearingOffset, -5);
    EXPECT_EQ(hover2->anchorDistance, hover->anchorDistance);
    EXPECT_EQ(hover2->heightOffset, hover->heightOffset);
    EXPECT_EQ(shard2->lifetime, 100);
    EXPECT_EQ(shard2->stepX, -7);
    EXPECT_EQ(shard2->stepY, 9);
    EXPECT_EQ(shard2->speed, 3);
    EXPECT_EQ(shard2->pitch16, -123456);
    EXPECT_EQ(shard2->pitchStep, 4567);
    EXPECT_EQ(shard2->groundTicks, 12);
    EXPECT_EQ(shard2->trail, hover2->anchor) << "one object, shared";
    // The pole lives by the two slots that read it; it goes with them.
    ReleaseRef(hover2);
    ReleaseRef(shard2);
    hover->Release();
    shard->Release();
    pole->Release();
}

} // namespace
