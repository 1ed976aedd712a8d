/*
 * Checks CMissile from creation to impact: the flight values set from type and range, the launch
 * at an object or a point, the steps per tick and the effects and damage at the end. A test makes
 * a missile with Make, launches it, moves the world on with Tick and then looks at Missiles(),
 * Effects() or the amounts a struck unit recorded. Some kinds strike within the launch call and
 * need no tick. The map, the tick counter and the game's random generator are shared, so tests
 * keep their units in separate cells or clear up between cases. The last tests cover saving,
 * damaged saved values and repeatable runs.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/missile_fixture.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/missile.h"
#include "objectclasses/missile_contact.h"
#include "objectclasses/object_80401.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace missile_test {

// An aircraft in the air.
class CFlyingActive : public CStruckActive
{
public:
    using CStruckActive::CStruckActive;
    // Makes the contact search treat the unit as an aircraft, measured by distance on each axis.
    int32_t IsAirborne() override { return 1; }
};

class Missile : public MissileTest
{
protected:
    CFlyingActive* PlaceFlyer(CWorldPlayer* owner, int32_t x, int32_t y, uint16_t z)
    {
        auto* flyer = new CFlyingActive(0xC00101);
        flyer->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(flyer->InitFromType(Id("Scout")));
        flyer->SetPlayer(owner);
        flyer->MoveToCell(x, y, 0, 0, 1);
        // The height is written after the unit has been entered in its cell. The altitude mark in
        // AirMarkGrid is not made here; a test that wants the unit found by the search sets it
        // itself.
        flyer->position.z = z;
        made.push_back(flyer);
        return flyer;
    }
};

TEST_F(Missile, LifetimeAndTurnRateFollowKindAndSpeed)
{
    struct Case
    {
        const char* type;
        int32_t range;
        int32_t lifetime;
        int32_t rangeAfter;
        int32_t turnRate;
    };
    // Rockets, tracking rockets and arcs fly one and a half times the range; ballistic rockets 32 cells more
    // over the speed; bursts one tick; a type without speed one tick.
    const Case cases[] = {
        {"Rocket", 10, (15 * 256 + 15 * 256 / 3) / 64, 15, 0x80000},
        {"Arc", 10, (15 * 256 + 15 * 256 / 3) / 64, 15, 0x80000},
        {"Tracker", 10, 80, 15, 0x80000},
        {"Straight", 10, (2560 + 2560 / 3) / 64, 10, 0x80000},
        {"Ballistic", 10, 42 * 256 / 32, 42, 0x40000},
        {"Burst", 10, 1, 10, 0x10000},
        {"NoSpeed", 10, 1, 10, 0x10000},
        {"Slow", 10, (2560 + 2560 / 3) / 7, 10, 0x10000},
        {"Beam", 10, 12, 10, 0x10000},
    };
    // For a speed of 64, a rocket's 10 cells become 15, or 3840 units; a third more makes 5120,
    // and 5120 / 64 = 80 ticks. "Straight" keeps 10 cells: 2560 + 853 = 3413, or 53 ticks.
    // "Ballistic" has 42 * 256 / 32 = 336.
    for (const Case& c : cases) {
        CMissile* m = Make(c.type, Centre(10, 10), nullptr, 0, c.range);
        EXPECT_EQ(m->lifetime, c.lifetime) << c.type;
        EXPECT_EQ(m->lifetimeStart, c.lifetime) << c.type;
        EXPECT_EQ(m->range, c.rangeAfter) << c.type;
        EXPECT_EQ(m->turnRate, c.turnRate) << c.type;
        EXPECT_EQ(m->pitchRateLimit, c.turnRate) << c.type;
        EXPECT_EQ(m->courseFlag, 1);
        EXPECT_EQ(m->inContact, 1);
        m->RemoveFromMap(0);
    }
    struct Pulse
    {
        const char* type;
        int32_t perPulse;
    };
    // The damage of 100 is shared among one, three and five pulses, rounded down to 100, 33 and
    // 20.
    for (const Pulse& p : {Pulse{"Beam4", 100}, Pulse{"Beam", 33}, Pulse{"Beam20", 20}}) {
        CMissile* m = Make(p.type, Centre(10, 10), nullptr, 100);
        EXPECT_EQ(m->damagePerPulse, p.perPulse) << p.type;
        m->RemoveFromMap(0);
    }
}

TEST_F(Missile, ABeamPulsesOnTicksOneSixAndElevenAndDeliversTheRestOnItsLast)
{
    CStruckActive* victim = PlaceStruck(secondPart, 20, 10);
    CMissile* beam = Make("Beam", Centre(10, 10), nullptr, 100);
    beam->LaunchAtObject(victim, 0);
    EXPECT_EQ(beam->GetTarget(), victim);
    // Taken before the first tick, so the recorded ticks can be compared as numbers counted from
    // the launch.
    const uint32_t start = GetSessionTables().tickCounter;
    Tick(12);
    ASSERT_EQ(victim->amounts.size(), 4u);
    // Three pulses of 33 make 99; the last tick brings the 1 lost in the division, so the total is
    // exactly 100.
    EXPECT_EQ(victim->amounts, (std::vector<int32_t>{33, 33, 33, 1}));
    EXPECT_EQ(victim->notifies, (std::vector<int32_t>{1, 0, 0, 0})) << "only the first pulse tells the victim";
    std::vector<uint32_t> at;
    for (uint32_t tick : victim->ticks)
        at.push_back(tick - start);
    EXPECT_EQ(at, (std::vector<uint32_t>{1, 6, 11, 12}));
    EXPECT_TRUE(Missiles().empty()) << "gone after its last tick";

    // A target that leaves stops the pulses; the beam stays until its lifetime ends.
    CStruckActive* runner = PlaceStruck(secondPart, 20, 12);
    CMissile* second = Make("Beam", Centre(10, 12), nullptr, 100);
    second->LaunchAtObject(runner, 0);
    Tick(1);
    runner->RemoveFromMap(0);
    // Ticks 2 to 11 include the pulses due on 6 and 11, and neither reaches the runner. The beam's
    // lifetime of 12 leaves it one more tick.
    Tick(10);
    EXPECT_EQ(runner->amounts.size(), 1u);
    EXPECT_EQ(second->GetTarget(), nullptr);
    EXPECT_EQ(Missiles().size(), 1u);
    Tick(1);
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(Missile, FinishNextTickEndsABeamWithoutAFurtherPulse)
{
    CStruckActive* victim = PlaceStruck(secondPart, 20, 10);
    CMissile* beam = Make("Beam", Centre(10, 10), nullptr, 100);
    beam->LaunchAtObject(victim, 0);
    Tick(2);
    // The first pulse fell on tick 1. The next tick removes the beam, and the 67 not yet dealt are
    // dropped and not delivered as a rest.
    beam->FinishNextTick();
    Tick(1);
    EXPECT_EQ(victim->amounts, (std::vector<int32_t>{33}));
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(Missile, ABeamAtAPointStrikesTheCellWatcherThereOnce)
{
    CCellWatcher* mine = LayMine(nullptr, 12, 12);
    CMissile* beam = Make("Beam", Centre(10, 10), nullptr, 100);
    // The aim is 100 units beside the mine on one axis, near enough to strike. The damage falls
    // inside the launch call, before any tick.
    beam->LaunchAtPoint(CPoint3{uint16_t(mine->position.x + 100), mine->position.y, mine->position.z});
    EXPECT_EQ(mine->hitPoints, 900) << "the full damage at launch";
    EXPECT_EQ(mine->visibilityMask & 3, 3) << "uncovered for the missile's sides";
    Tick(12);
    EXPECT_EQ(mine->hitPoints, 900) << "and nothing more";

    CCellWatcher* far = LayMine(nullptr, 14, 14);
    CMissile* other = Make("Beam", Centre(10, 10), nullptr, 100);
    other->LaunchAtPoint(CPoint3{uint16_t(far->position.x + 100), uint16_t(far->position.y + 100), far->position.z});
    EXPECT_EQ(far->hitPoints, 1000) << "150 away by the distance rule: missed";
}

TEST_F(Missile, AimAtObjectKeepsAFarReferenceOrStopsShortOfTheBuilding)
{
    CTestActive* hall = Place("Hall", secondPart, 30, 10, 0x10101);
    CPoint3 part;
    hall->GetPointPosition(0, part);
    CMissile* beam = Make("Beam", Centre(20, 10), nullptr, 100);
    // 300 units from the part is far enough, so the point is kept as given, with its distance, in
    // mode 2.
    beam->AimAtObject(hall, CPoint3{uint16_t(part.x - 300), part.y, part.z}, 0, 1);
    EXPECT_EQ(beam->aimPoint.x, part.x - 300);
    EXPECT_EQ(beam->distance, 300);
    EXPECT_EQ(beam->mode, 2);
    // 200 units is too near: the aim is moved to 128 units from the part, on the missile's side.
    beam->AimAtObject(hall, CPoint3{uint16_t(part.x - 200), part.y, part.z}, 0, 1);
    EXPECT_EQ(beam->distance, 128);
    EXPECT_EQ(beam->aimPoint.x, part.x - 128) << "128 short on the line from the missile (west of it)";
    EXPECT_EQ(beam->aimPoint.y, part.y);
    // With the last argument 0 the point is used unchanged and the mode is 1.
    beam->AimAtObject(hall, part, 0, 0);
    EXPECT_EQ(beam->mode, 1);
    EXPECT_EQ(beam->aimPoint, part);
}

TEST_F(Missile, ContactCodesByHeightLiquidAircraftAndEdge)
{
    CGameObject* found = nullptr;
    // Ground height in this world. The codes seen in this test are 0 for nothing, 1 for ground
    // less than 96 units below, 2 for an obstacle in a neighbouring cell, 3 for contact and 4 for
    // outside the world; 1 and 2 are reported when nearness is asked for.
    const int32_t g = 2048;
    struct Case
    {
        uint16_t z;
        int32_t nearness;
        int32_t code;
    };
    for (const Case& c : {Case{uint16_t(g + 95), 1, 1}, Case{uint16_t(g + 95), 0, 0}, Case{uint16_t(g + 96), 1, 0},
                          Case{uint16_t(g - 1), 0, 3}, Case{uint16_t(g - 1), 1, 3}}) {
        EXPECT_EQ(FindMissileContact(Centre(20, 20, c.z), found, nullptr, c.nearness), c.code) << c.z;
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(FindMissileContact(Centre(70, 20), found, nullptr, 1), 4) << "outside the world";

    // A liquid cell meets the missile at the higher of the surface and the liquid level.
    CellGrid.At(22, 20) = 8;
    // The level lies above the floor, so 2299 is one unit under the surface and counts as contact.
    LiquidGrid.At(22, 20) = 2300;
    EXPECT_EQ(GetCellImpactHeight(22, 20, 0), 2300);
    EXPECT_EQ(FindMissileContact(Centre(22, 20, 2299), found, nullptr, 0), 3);
    EXPECT_EQ(GetCellImpactHeight(22, 20, 1), FloorGrid.Get(1, 22, 20)) << "no liquid on the tunnel layer";
    EXPECT_EQ(EffectiveCellKind(22, 20, 1), 15) << "the tunnel layer does not exist there";

    // An obstacle next door is reported with nearness; not across the world's edge.
    CellGrid.At(25, 21) = WithCellOccupancy(0, 0, 4);
    // 300 units above the ground is out of reach of code 1, so the answer can come from the
    // neighbour alone.
    EXPECT_EQ(FindMissileContact(Centre(24, 21, g + 300), found, nullptr, 1), 2);
    EXPECT_EQ(FindMissileContact(Centre(24, 21, g + 300), found, nullptr, 0), 0);
    // The grid has a column 64 that can be written, but the world ends at 63. An obstacle there
    // must not be seen from the last cell.
    CellGrid.At(64, 30) = WithCellOccupancy(0, 0, 4);
    EXPECT_EQ(FindMissileContact(Centre(63, 30, g + 300), found, nullptr, 1), 0);

    // An aircraft counts within 127 units on every axis; never the owner.
    CFlyingActive* flyer = PlaceFlyer(secondPart, 30, 30, 3000);
    // The search looks for aircraft in a cell when its altitude word is not 0, so the test sets
    // one.
    AirMarkGrid.At(30, 30) = 1;
    CPoint3 at = flyer->position;
    // Starting from the middle of the cell, 127 units either way stay inside it, so the limit on
    // distance is tested and not a change of cell.
    CPoint3 near{uint16_t(at.x + 127), uint16_t(at.y - 127), uint16_t(at.z + 127)};
    ASSERT_EQ(near.x >> 8, 30);
    near.x = uint16_t(at.x - 127);
    EXPECT_EQ(FindMissileContact(near, found, nullptr, 0), 3);
    EXPECT_EQ(found, flyer);
    EXPECT_EQ(FindMissileContact(near, found, flyer, 0), 0) << "the owner flies through";
    CPoint3 far = near;
    // One unit beyond the limit on a single axis is enough to miss, although y and z still fit.
    far.x = uint16_t(at.x - 128);
    EXPECT_EQ(FindMissileContact(far, found, nullptr, 0), 0);
    EXPECT_EQ(found, nullptr);
    AirMarkGrid.At(30, 30) = 0;
    EXPECT_EQ(FindMissileContact(near, found, nullptr, 0), 0) << "no altitude word: no walk";
    // With the mark cleared the general search passes over the flyer; the missile's own target is
    // tested directly, without the mark.
    EXPECT_EQ(ProbeContactWithTarget(near, found, flyer, nullptr, 0), 3) << "the target counts anyway";
    EXPECT_EQ(found, flyer);
    // The search hands back a counted reference in found, which the caller has to give up.
    ReleaseRef(found);
}

TEST_F(Missile, AStructureInTheCellIsMetBelowItsHeight)
{
    CTestActive* hall = Place("Hall", secondPart, 40, 40, 0x10101);
    hall->singleCell = 1;
    // The cell is marked as occupied by hand, to go with the singleCell flag set above.
    CellGrid.At(40, 40) = WithCellOccupancy(CellGrid.Get(40, 40), 0, 4);
    CGameObject* found = nullptr;
    // 2000 is under the ground height of 2048 as well, so code 3 alone would not show that the
    // hall was met; the object in found does.
    EXPECT_EQ(FindMissileContact(Centre(40, 40, 2000), found, nullptr, 1), 3);
    EXPECT_EQ(found, hall);
    ReleaseRef(found);
    found = nullptr;
}

TEST_F(Missile, BallisticLaunchPitchCeilingAndClimb)
{
    struct Case
    {
        uint8_t pitch;
        uint16_t z;
        uint8_t pitchAfter;
        int16_t ceiling;
        bool straightUp;
    };
    // A pitch of 30 is raised to 44, while 100 and 200 are kept and fly straight up. The ceiling
    // is the launch height plus 0x1000, at most 0x1F00: 0xF00 reaches it exactly, and 0x1000 would
    // give 0x2000 and is cut.
    const Case cases[] = {
        {30, 2048, 44, 2048 + 0x1000, false},  {100, 2048, 100, 2048 + 0x1000, true},
        {200, 2048, 200, 2048 + 0x1000, true}, {30, 0xF00, 44, 0x1F00, false},
        {30, 0x1000, 44, 0x1F00, false},
    };
    for (const Case& c : cases) {
        // The heading starts at 0 although the aim lies east, so the 64 checked below is set by
        // the launch.
        const uint8_t direction[3] = {0, c.pitch, 0};
        CMissile* m = Make("Ballistic", Centre(10, 10, c.z), nullptr, 0, 10, 0, direction);
        m->LaunchAtPoint(Centre(50, 10));
        EXPECT_EQ(m->orientation[1], c.pitchAfter) << int(c.pitch);
        EXPECT_EQ(m->ceiling, c.ceiling) << int(c.z);
        EXPECT_EQ(m->orientation[0], 64) << "toward the aim";
        EXPECT_EQ(m->mode, 4);
        if (c.straightUp) {
            // Going straight up, the whole speed of 32 is in velZ; a slanted climb shares it with
            // velX.
            EXPECT_EQ(m->velX, 0);
            EXPECT_EQ(m->velZ, 32);
        } else {
            EXPECT_GT(m->velX, 0);
            EXPECT_LT(m->velZ, 32);
        }
        m->RemoveFromMap(0);
    }
    // An aim within a cell goes straight up.
    const uint8_t low[3] = {0, 10, 0};
    CMissile* close = Make("Ballistic", Centre(10, 10), nullptr, 0, 10, 0, low);
    close->LaunchAtPoint(Centre(10, 10));
    // 64 is a quarter of the full turn of 256, straight up, in place of the pitch of 10 it was
    // made with.
    EXPECT_EQ(close->orientation[1], 64);
    EXPECT_EQ(close->velX, 0);
    close->RemoveFromMap(0);

    // Kind 7 takes 30 ticks to reach its climb speed, kind 14 climbs at full speed at once; held rockets wait.
    const uint8_t up[3] = {0, 64, 0};
    CMissile* seven = Make("Ballistic", Centre(10, 10), nullptr, 0, 10, 0, up);
    seven->LaunchAtPoint(Centre(40, 10));
    CMissile* fourteen = Make("Ballistic14", Centre(12, 12), nullptr, 0, 10, 0, up);
    fourteen->LaunchAtPoint(Centre(40, 12));
    CMissile* held = Make("Ballistic", Centre(14, 14), nullptr, 0, 10, 0, up);
    held->LaunchAtPoint(Centre(40, 14));
    held->SetHold();
    // Read after SetHold, to show that thirty ticks on the pad do not use up any of the lifetime.
    const int32_t lifeHeld = held->lifetime;
    Tick(1);
    // One tick out of thirty gives about a thirtieth of the climb speed: 32 / 30 is 1 whole unit.
    EXPECT_EQ(seven->position.z, 2048 + 1);
    EXPECT_EQ(fourteen->position.z, 2048 + 32);
    EXPECT_EQ(held->position.z, 2048);
    Tick(29);
    EXPECT_EQ(seven->dropDelay, 30);
    EXPECT_EQ(held->position, Centre(14, 14)) << "held on the pad";
    EXPECT_EQ(held->lifetime, lifeHeld) << "and not ageing";
    held->ClearHold();
    // The climb ends at the ceiling: the rocket waits out of sight, then dives and strikes at the aim.
    for (int i = 0; i < 1000 && !Missiles().empty(); ++i)
        Tick(1);
    // The loop's bound of 1000 ticks is well above the 336 this type lives for a range of 10, so a
    // rocket that did not end would fail here and not hang the test.
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(Missile, UnguidedRocketsTurnFlyTheArcAndStrikeTheGround)
{
    // Launched facing its aim: the first tick is already the arc.
    const uint8_t east[3] = {64, 0, 0};
    CMissile* rocket = Make("Rocket", Centre(10, 20, 2300), nullptr, 50, 10, 0, east);
    rocket->LaunchAtPoint(Centre(20, 20));
    // Mode 1 is the turn toward the aim. As the rocket already faces it, the first tick passes on
    // to mode 2, the arc.
    EXPECT_EQ(rocket->mode, 1);
    Tick(1);
    EXPECT_EQ(rocket->mode, 2);
    EXPECT_GT(rocket->position.x, Centre(10, 20).x);
    for (int i = 0; i < 60 && !Missiles().empty(); ++i)
        Tick(1);
    // At most 61 ticks have passed, fewer than the rocket's lifetime of 80, so it ended by
    // striking and not by age.
    EXPECT_TRUE(Missiles().empty()) << "struck the ground near its aim";
    std::vector<CGameObject*> effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetTypeId(), Id("Hit0"));
    EXPECT_LE(std::abs(int32_t(effects[0]->position.x) - Centre(20, 20).x), 256);
}

TEST_F(Missile, ATrackingRocketWithoutTargetBecomesALostRocketOnItsFirstTick)
{
    const uint8_t level[3] = {64, 0, 0};
    CMissile* tracker = Make("Tracker", Centre(10, 30, 3000), nullptr, 0, 10, 0, level);
    tracker->LaunchAtPoint(Centre(30, 30));
    EXPECT_EQ(tracker->kind, 9);
    // Launched at a point, it has no object to follow. The tick changes its kind from 9 to 17, and
    // the routine changes with it.
    Tick(1);
    EXPECT_EQ(tracker->kind, 17);
    EXPECT_EQ(tracker->GetRoutine(), CMissile::Routine::LostRocket);
    EXPECT_EQ(tracker->pitchRate, 0x8000) << "its pitch was above -10";

    // Following a target, it re-aims every tick; when the target leaves it falls the same way.
    CStruckActive* victim = PlaceStruck(secondPart, 30, 32);
    CMissile* follower = Make("Tracker", Centre(10, 32, 3000), nullptr, 0, 10, 0, level);
    follower->LaunchAtObject(victim, 0);
    Tick(3);
    EXPECT_EQ(follower->kind, 9);
    // The target leaves the map while the missile still refers to it; the next tick must notice
    // this, drop the reference and change the kind.
    victim->RemoveFromMap(0);
    Tick(1);
    EXPECT_EQ(follower->kind, 17);
    EXPECT_EQ(follower->GetTarget(), nullptr);
}

TEST_F(Missile, AGuidedRocketHitsItsTargetAndCreditsItsOwner)
{
    CStruckActive* shooter = PlaceStruck(firstPart, 10, 40);
    CStruckActive* victim = PlaceStruck(secondPart, 18, 40);
    // The struck unit answers each hit with this value, so the rocket is told that the hit killed.
    victim->killAnswer = 1;
    const uint8_t east[3] = {64, 0, 0};
    CMissile* rocket = Make("Guided", Centre(10, 40, 2200), shooter, 70, 10, 0, east);
    rocket->LaunchAtObject(victim, 0);
    EXPECT_EQ(rocket->reaimCountdown, 8);
    // Stops at the first recorded hit; the bound of 60 ends the loop if the rocket misses.
    for (int i = 0; i < 60 && victim->amounts.empty(); ++i)
        Tick(1);
    ASSERT_EQ(victim->amounts.size(), 1u);
    EXPECT_EQ(victim->amounts[0], 70);
    EXPECT_TRUE(Missiles().empty());
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->GetTypeId(), Id("Hit3")) << "the effect on a struck object";
    EXPECT_EQ(shooter->kills, 1) << "the kill is credited to the rocket's owner";

    // A hit that does not kill credits nothing, and a kill of a side that is no enemy counts no kill either.
    CStruckActive* survivor = PlaceStruck(secondPart, 18, 44);
    CStruckActive* friendly = PlaceStruck(firstPart, 18, 48);
    friendly->killAnswer = 1;
    // Two different reasons keep the count at 1: the survivor's answer stays 0, and the friendly
    // unit reports a kill but belongs to the shooter's own side.
    for (CStruckActive* target : {survivor, friendly}) {
        CMissile* next = Make("Guided", Centre(10, target == survivor ? 44 : 48, 2200), shooter, 70, 10, 0, east);
        next->LaunchAtObject(target, 0);
        for (int i = 0; i < 60 && target->amounts.empty(); ++i)
            Tick(1);
        ASSERT_EQ(target->amounts.size(), 1u);
    }
    EXPECT_EQ(shooter->kills, 1);
}

// A unit destroyed by the first of two missiles aimed at it counts once for their owner, whichever way the
// missiles strike: at launch, a beam's pulses, a delayed hit. The second finds it gone.
TEST_F(Missile, AUnitStruckByTwoMissilesCountsOneKill)
{
    struct
    {
        const char* type;
        int32_t damage; // enough for the first strike (a beam's first pulse takes a third)
    } const cases[] = {{"Bullet", 1000}, {"Beam", 3000}, {"Delayed", 1000}};
    const uint8_t east[3] = {64, 0, 0};
    int32_t row = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CStruckActive* shooter = PlaceStruck(firstPart, 10, row);
        // A plain CTestActive, because the unit has to be really destroyed here and not just
        // record the amounts.
        CTestActive* victim = Place("Walker", secondPart, 16, row);
        // The counter goes on from one case to the next, so each case compares with the value it
        // started from.
        const int32_t before = firstPart->counters.Word(CPlayerCounters::kUnitsDestroyed + secondPart->index);
        // Both missiles are launched before any tick. A "Bullet" strikes within the launch, so its
        // second shot is already aimed at a destroyed unit; the other types lose their target in
        // flight.
        for (int shot = 0; shot < 2; ++shot)
            Make(c.type, Centre(10, row, 2200), shooter, c.damage, 10, 0, east)->LaunchAtObject(victim, 0);
        for (int i = 0; i < 60 && !Missiles().empty(); ++i)
            Tick(1);
        EXPECT_FALSE(victim->flags & kGameObjectInPlay) << "destroyed";
        EXPECT_EQ(shooter->kills, 1);
        EXPECT_EQ(firstPart->counters.Word(CPlayerCounters::kUnitsDestroyed + secondPart->index), before + 1);
        // Six rows apart, so units left from one case stay out of the way of the next.
        row += 6;
    }
}

TEST_F(Missile, StrikesAtLaunchAndSalvoScatter)
{
    // The first of a salvo puts its effect at the point; a later one scatters it along the diagonal by one
    // draw of the game's generator and delays it.
    CMissile* first = Make("Bullet", Centre(10, 50), nullptr, 5);
    first->LaunchAtPoint(Centre(12, 50));
    // The seed is still 1: the first shot of a salvo makes no draw, which keeps later random
    // results unchanged.
    EXPECT_EQ(GameRandomSeed(), 1u);
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->position, Centre(12, 50));
    const int32_t plain = dynamic_cast<CFlyingObject*>(Effects()[0])->lifetime;
    // Removed so that the next count of 1 refers to the second shot's effect.
    Effects()[0]->RemoveFromMap(0);

    CMissile* second = Make("Bullet", Centre(10, 50), nullptr, 5, 10, 1);
    second->LaunchAtPoint(Centre(12, 50));
    // One step of the generator: 1 * 214013 + 2531011 = 2745024, and its upper half, 2745024 >>
    // 16, is the 41 used below.
    EXPECT_EQ(GameRandomSeed(), 2745024u);
    // The draw is 41: 41 & 63 = 41 gives +10 on both axes; the delay 2 + (41 & 7) and two ticks a cell flown.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->position, (CPoint3{uint16_t(12 * 256 + 138), uint16_t(50 * 256 + 138), 2048}));
    // 2 + (41 & 7) = 3. Both shots fly the same two cells, so the part for the distance is the
    // same and cancels out.
    EXPECT_EQ(dynamic_cast<CFlyingObject*>(Effects()[0])->lifetime, plain + 3);
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(Missile, TheImpactEffectSitsOnTheSurfaceAndIsChosenByPlace)
{
    CellGrid.At(30, 50) = 8;
    LiquidGrid.At(30, 50) = 2300;
    struct Case
    {
        int32_t x;
        uint16_t z;
        const char* effect;
        uint16_t placedZ;
    };
    // A point under the surface is lifted to 12 units above it when it is no more than 380 deep:
    // 2048 - 380 becomes 2060, while 381 is left where it is. Liquid gives "Hit1", 40 units above
    // the ground gives "Hit2", and a point exactly on the ground is not moved.
    for (const Case& c :
         {Case{30, 2300 - 12, "Hit1", 2300 + 12}, Case{32, 2048 + 40, "Hit2", 2048 + 40}, Case{34, 2048, "Hit0", 2048},
          Case{36, 2048 - 380, "Hit0", 2048 + 12}, Case{38, 2048 - 381, "Hit0", 2048 - 381}}) {
        CMissile* m = Make("Bullet", Centre(c.x, 52), nullptr, 5);
        m->LaunchAtPoint(Centre(c.x, 50, c.z));
        std::vector<CGameObject*> effects = Effects();
        ASSERT_EQ(effects.size(), 1u) << c.x;
        EXPECT_EQ(effects[0]->GetTypeId(), Id(c.effect)) << c.x;
        EXPECT_EQ(effects[0]->position.z, c.placedZ) << c.x;
        // Clears the map for the next case, which again expects a single effect.
        effects[0]->RemoveFromMap(0);
    }
}

TEST_F(Missile, AMissileLaunchedWithSpeedZeroFliesAsIfItsSpeedWereOne)
{
    CMissile* m = Make("NoSpeed", Centre(10, 20, 3000));
    m->LaunchAtPoint(Centre(20, 20, 3000));
    // A speed of 0 would leave the flight without movement or a usable divisor; counted as 1, it
    // gives 1 * 256.
    EXPECT_EQ(m->velX, 256) << "one unit a tick in 24.8";
    EXPECT_EQ(m->lifetime, 1);
    Tick(1);
    EXPECT_EQ(m->position.x, Centre(10, 20).x + 1);
    // The first tick used up the lifetime of 1, so this one finds it spent and ends the missile in
    // the air.
    Tick(1);
    EXPECT_TRUE(Missiles().empty()) << "its life is over: it explodes where it is";
}

TEST_F(Missile, SkimmingAndDroppingMissilesFollowTheGround)
{
    CMissile* skim = Make("Skim", Centre(10, 60, 2048 + 100));
    skim->LaunchAtPoint(Centre(30, 60, 2048 + 100));
    // For this kind velX is in whole units a tick, not in 24.8: three ticks move it by 96.
    EXPECT_EQ(skim->velX, 32);
    Tick(3);
    EXPECT_EQ(skim->position.x, Centre(10, 60).x + 96);
    // After three ticks x is 2688 + 96 = 2784. The next tick reaches 2816, the first unit of cell
    // 11, so five ticks are enough to meet the raised floor.
    FloorGrid.At(0, 11, 60) = 2130; // 32 of clearance over 2130 reaches above the missile's 2148
    Tick(5);
    EXPECT_TRUE(Missiles().empty()) << "struck the rising ground";

    CMissile* drop = Make("Drop", Centre(40, 60, 2048 + 200));
    drop->LaunchAtPoint(Centre(40, 60));
    Tick(3);
    // It falls 64 a tick and is now at 2056, just above the ground at 2048; a fourth step would go
    // below it.
    EXPECT_EQ(drop->position.z, 2048 + 200 - 192);
    Tick(1);
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(Missile, ASavedMissileGoesOnAsTheOriginal)
{
    const uint8_t east[3] = {64, 10, 0};
    CMissile* rocket = Make("Rocket", Centre(10, 20, 2600), nullptr, 50, 20, 0, east);
    rocket->LaunchAtPoint(Centre(40, 24));
    // Saved in mid-flight, so that the current speeds, angles and mode matter and not just the
    // launch values.
    Tick(4);
    MemoryArchive archive;
    archive.Writer().WriteObject(rocket);
    std::vector<uint64_t> original;
    for (int i = 0; i < 20; ++i) {
        Tick(1);
        // One hash per tick shows at which step a copy would first differ, not just that the end
        // is different.
        original.push_back(HashMissiles(Missiles()));
    }
    // The original and its effects have to go before the copy flies, as the hash covers all
    // missiles on the map.
    for (CMissile* m : Missiles())
        m->RemoveFromMap(0);
    for (CGameObject* e : Effects())
        e->RemoveFromMap(0);

    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CMissile*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRoutine(), CMissile::Routine::UnguidedRocket) << "chosen again from kind and guidance";
    MemoryArchive again;
    again.Writer().WriteObject(copy);
    again.Reader(); // closes the writer
    ASSERT_EQ(again.Size(), archive.Size());
    // Saving the copy again must give the same bytes, which also covers the fields that the hashes
    // do not reach.
    EXPECT_EQ(0, std::memcmp(again.Bytes(), archive.Bytes(), size_t(archive.Size())));
    // The saved count (ours and the grid's) is not taken: only the test holds the copy.
    EXPECT_EQ(copy->refCount, 1);
    // Placing comes before Release: the map takes its own reference first. In the other order the
    // test's single reference would be the last, and the copy would be freed.
    copy->SetPosition(copy->position, copy->orientation, 1);
    copy->Release();
    std::vector<uint64_t> resumed;
    for (int i = 0; i < 20; ++i) {
        Tick(1);
        resumed.push_back(HashMissiles(Missiles()));
    }
    EXPECT_EQ(resumed, original);
}

TEST_F(Missile, AWeaponSlotFromAFileOutsideTheSlotsIsTakenAsNone)
{
    // 0 and 7 are the ends of the valid slots, 8 is the first value beyond them, and 255 itself
    // means no slot.
    for (uint8_t slot : {uint8_t(0), uint8_t(7), uint8_t(8), uint8_t(200), uint8_t(255)}) {
        CMissile* m = Make("Straight", Centre(10, 10));
        m->weaponSlot = slot;
        MemoryArchive archive;
        archive.Writer().WriteObject(m);
        m->RemoveFromMap(0);
        CStreamable* loaded = nullptr;
        archive.Reader().ReadObject(loaded);
        auto* copy = dynamic_cast<CMissile*>(loaded);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->weaponSlot, slot <= 7 ? slot : 255) << int(slot);
        EXPECT_EQ(copy->refCount, 1);
        copy->Release();
    }
}

// Flight values from a damaged file that no flight reaches would overflow the flight steps: the missile is
// refused (and freed with the archive); a heading beyond its 24 bits is masked and flies.
TEST_F(Missile, FlightValuesNoFlightReachesAreRefusedAndTheHeadingIsMasked)
{
    struct Case
    {
        const char* what;
        // A pointer to the member lets one loop damage a different field in each case.
        int32_t CMissile::*field;
        int32_t value;
        bool loads;
    };
    const Case cases[] = {
        {"heading", &CMissile::heading16, int32_t(0xFF123456), true},
        {"heading INT_MIN", &CMissile::heading16, INT32_MIN, true},
        {"pitch", &CMissile::pitch16, INT32_MAX, false},
        {"pitch below", &CMissile::pitch16, INT32_MIN, false},
        {"x", &CMissile::fixedX, 0x7FFFFFFF, false},
        {"z", &CMissile::fixedZ, -(1 << 26), false},
        {"speed x", &CMissile::velX, INT32_MIN, false},
        {"ground speed", &CMissile::groundSpeed, 0x40000000, false},
        {"path speed", &CMissile::pathSpeed, -0x7FFFFFFF, false},
        {"turn step", &CMissile::turnStep, INT32_MAX, false},
        {"distance", &CMissile::distance, INT32_MAX, false},
        {"damage", &CMissile::damage, INT32_MAX, false},
        {"largest x", &CMissile::fixedX, 1 << 25, true},
        {"negative drop delay", &CMissile::dropDelay, -(1 << 24), false},
        {"drop delay", &CMissile::dropDelay, 30, true},
    };
    for (const Case& c : cases) {
        CMissile* m = Make("Straight", Centre(10, 10));
        // Written straight into the missile and saved at once; no tick runs with the damaged value
        // in place.
        m->*c.field = c.value;
        MemoryArchive archive;
        archive.Writer().WriteObject(m);
        m->RemoveFromMap(0);
        CStreamable* loaded = nullptr;
        CArchive& in = archive.Reader();
        in.ReadObject(loaded);
        // A refused missile must show both in the state of the archive and in the null pointer
        // checked below.
        EXPECT_EQ(in.GetState() == kStreamOk, c.loads) << c.what;
        auto* copy = dynamic_cast<CMissile*>(loaded);
        EXPECT_EQ(copy != nullptr, c.loads) << c.what;
        if (copy) {
            if (c.field == &CMissile::heading16) {
                // The mask keeps the low 24 bits: 0xFF123456 becomes 0x123456, and INT32_MIN
                // becomes 0.
                EXPECT_EQ(copy->heading16, c.value & 0xFFFFFF) << c.what;
            }
            EXPECT_EQ(copy->refCount, 1) << c.what << ": the test's reference alone";
            copy->Release();
        }
    }
}

// A missile never aims at, belongs to or hits itself: a damaged file that says so is refused, and nothing is
// freed while still held (the sanitizer watches).
TEST_F(Missile, AMissileThatNamesItselfIsRefused)
{
    for (const char* what : {"wave victim", "target", "owner"}) {
        CMissile* m = Make("Straight", Centre(10, 10));
        // The first letter of the name selects the field that is made to point back at the
        // missile.
        if (what[0] == 'w') {
            m->waveTargets.Add(m, 40);
        } else {
            // The pointer is set by hand, so the reference that goes with it has to be taken by
            // hand too.
            m->AddRef();
            (what[0] == 't' ? m->target : m->owner) = m;
        }
        MemoryArchive archive;
        archive.Writer().WriteObject(m);
        // Detach gives up the missile's reference to itself. Without it the count could not reach
        // 0 after the map lets go, and the missile would leak.
        m->Detach();
        m->RemoveFromMap(0);
        CStreamable* loaded = nullptr;
        CArchive& in = archive.Reader();
        in.ReadObject(loaded);
        EXPECT_NE(in.GetState(), kStreamOk) << what;
        EXPECT_EQ(loaded, nullptr) << what;
    }
}

TEST_F(Missile, ATrailFollowsTheMissileAndStopsWithIt)
{
    CMissile* m = Make("Trailed", Centre(10, 10, 3000));
    m->LaunchAtPoint(Centre(30, 10, 3000));
    ASSERT_NE(m->trail, nullptr);
    CObject80401* trail = m->trail;
    // The missile gives up its trail when it is removed, and the checks after that still need the
    // object.
    trail->AddRef();
    EXPECT_TRUE(trail->emitterFlags & 0x04);
    Tick(2);
    EXPECT_EQ(trail->position, m->position);
    m->RemoveFromMap(0);
    EXPECT_EQ(trail->emitterPhase, kEmitterFinished) << "stopped";
    // Stopping the emitter does not take the trail off the map, so the test does it before giving
    // up its reference.
    trail->RemoveFromMap(0);
    trail->Release();
}

TEST_F(Missile, HundredMissilesOfEveryKindRunTheSameTwice)
{
    const char* types[] = {"Beam",        "Delayed",   "Bullet",  "Rocket",  "Guided", "Ballistic",
                           "Ballistic14", "Burst",     "Tracker", "Arc",     "Drop",   "Straight",
                           "Skim",        "WaveShell", "Slow",    "Trailed", "Spawned"};
    auto run = [&]() {
        // Both runs must start from the same seed and tick counter, or their draws and timed steps
        // would differ from the first tick on.
        GameRandomSeed() = 1;
        GetSessionTables().tickCounter = 1000;
        std::vector<CCellWatcher*> marks;
        for (int i = 0; i < 4; ++i) {
            marks.push_back(LayMine(nullptr, 40 + i * 3, 40));
            marks.back()->AddRef(); // struck mines may go before the missiles aimed at them
        }
        for (int i = 0; i < 100; ++i) {
            const char* type = types[i % (sizeof types / sizeof types[0])];
            // The casts cut the heading to eight bits, so 7 * 37 = 259 becomes 3 and the headings
            // spread around the circle. The pitch stays between 0 and 59.
            const uint8_t direction[3] = {uint8_t(i * 37), uint8_t(i * 11 % 60), 0};
            // Twenty missiles to a row, five rows four cells apart. The salvo index i % 3 makes
            // two of three shots later ones, which brings in the random scatter.
            CMissile* m = Make(type, Centre(8 + i % 20, 8 + i / 20 * 4, 2200 + (i % 7) * 64), nullptr, 200, 12,
                               uint8_t(i % 3), direction);
            if (i % 2)
                m->LaunchAtObject(marks[size_t(i % 4)], 0);
            else
                m->LaunchAtPoint(Centre(30 + i % 13, 20 + i % 17));
        }
        std::vector<uint64_t> hashes;
        for (int t = 0; t < 150; ++t) {
            Tick(1);
            // Mixes in the seed and the number of effects, so an extra random draw or a missing
            // effect shows even when the missiles themselves are equal.
            hashes.push_back(HashMissiles(Missiles()) ^ (uint64_t(GameRandomSeed()) << 20) ^ Effects().size());
        }
        // Clear the map for the next run.
        for (int sy = 0; sy < kSectorGridSize; ++sy)
            for (int sx = 0; sx < kSectorGridSize; ++sx)
                ForEachInSector(sx, sy, [&](CGameObject* entry) {
                    // Entries of class 0xC00101 are left in place; the rest are taken off, so the
                    // second run does not meet missiles, effects or mines of the first.
                    if (entry->GetClassId() != 0xC00101)
                        entry->RemoveFromMap(0);
                    return true;
                });
        // Spawners are kept in a list of the world and not in the sectors, so they are emptied
        // separately.
        world->spawners.SetSize(0);
        for (CCellWatcher* mark : marks)
            mark->Release();
        return hashes;
    };
    const std::vector<uint64_t> first = run();
    const std::vector<uint64_t> second = run();
    // Compares the hashes of all 150 ticks, so a difference that evens out before the end is still
    // caught.
    EXPECT_EQ(first, second);
}

} // namespace
