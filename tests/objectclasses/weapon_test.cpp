/*
 * Follows weapons from creation through searching, aiming, firing and reloading to running dry,
 * and through a save and back. A test mounts a weapon on a carrier, gives it a target or point and
 * ticks the carrier, which drives the weapon and records what it reports in endings, lowCount and
 * outCount. RunUntilShots measures the ticks until missiles appear, while Run just lets time pass.
 * The save tests write a carrier or a weapon to a memory archive and read a copy, which holds its
 * own references and has to be released by the test.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <utility>

namespace weapon_test {

using Weapon = WeaponTest;

// Ticks the carrier until its weapon's missiles appear on the map or the limit passes; answers the ticks taken.
int32_t RunUntilShots(WeaponTest& test, CGameObject* carrier, size_t count, int32_t limit,
                      const std::function<std::vector<CMissile*>()>& missiles)
{
    for (int32_t tick = 1; tick <= limit; ++tick) {
        // The shared counter moves on before the carrier ticks, so code that reads it during the
        // tick sees the new time.
        ++GetSessionTables().tickCounter;
        carrier->Tick(0);
        // Missiles of earlier salvos still on the map count too, so a test waiting for a second
        // salvo of two asks for 4, not 2.
        if (missiles().size() >= count)
            return tick;
    }
    (void)test;
    // Success answers at least 1, so callers can check for a result above 0.
    return -1;
}

// A copy of the carrier through an archive, saved as its holders save it (the sides travel as their numbers);
// none when it does not come back.
CActive* SavedAndLoaded(CActive* own)
{
    // Mission mode has to cover both the writing and the reading, and is switched off again even
    // when either fails. The caller owns the copy's reference.
    SetMissionFile(true, 0);
    MemoryArchive saved;
    CActive* copy = nullptr;
    if (saved.Writer().WriteObject(own).IsUsable())
        saved.Reader().ReadObjectAs(copy);
    SetMissionFile(false, 0);
    return copy;
}

TEST_F(Weapon, SalvoSizeComesFromBarrelsAndSalvoMode)
{
    struct Case
    {
        const char* type;
        int32_t barrels, rounds;
    };
    // A salvo mode that halves a single barrel, or a record without barrels, still fires one round.
    const Case cases[] = {
        {"Cannon", 2, 2}, {"FiveHalf", 5, 2}, {"FiveOne", 5, 1}, {"HalfOne", 1, 1}, {"NoBarrel", 1, 1}};
    // Half of five barrels is 2, as the remainder is dropped. The barrel count stays 5 in both
    // salvo modes; the mode changes the rounds alone.
    for (const Case& c : cases) {
        auto* weapon = dynamic_cast<CWeapon*>(CreateObjectByType(Id(c.type)));
        ASSERT_NE(weapon, nullptr) << c.type;
        EXPECT_EQ(weapon->barrelCount, c.barrels) << c.type;
        EXPECT_EQ(weapon->roundsPerSalvo, c.rounds) << c.type;
        weapon->Release();
    }
    auto* cannon = dynamic_cast<CWeapon*>(CreateObjectByType(Id("Cannon")));
    // The whole flag word is compared, so an extra flag fails the test just as a missing one does.
    EXPECT_EQ(cannon->weaponFlags, kWeaponSupplied | kWeaponTurns | kWeaponPitches);
    cannon->Release();
    auto* loader = dynamic_cast<CWeapon*>(CreateObjectByType(Id("Loader")));
    EXPECT_EQ(loader->weaponFlags, kWeaponShowsRounds | kWeaponTurns) << "shown rounds do not pitch";
    loader->Release();
}

TEST_F(Weapon, StartsFullWithTheSidesAmmunitionOrWaitsWithout)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CWeapon* gun = MountWeapon(own, "Cannon");
    EXPECT_EQ(gun->ammunitionType, Id("Shell"));
    EXPECT_EQ(gun->ammunition, 6);
    EXPECT_EQ(gun->state, kWeaponIdle);
    EXPECT_EQ(gun->weaponIndex, 0);
    // The timer starts at 10, the same value it has right after a salvo.
    EXPECT_EQ(gun->reloadTimer, 10);
    EXPECT_EQ(own->GetAmmo(), 6);
    EXPECT_EQ(own->GetMaxAmmo(), 6);

    CArmedActive* other = PlaceArmed("Scout", secondPart, 20, 20);
    // The same weapon type on the other side starts empty: it is the side that decides whether
    // there are rounds to begin with.
    CWeapon* theirs = MountWeapon(other, "Cannon", 1);
    EXPECT_EQ(theirs->state, kWeaponOutOfAmmo) << "the side has no ammunition for it";
    EXPECT_EQ(theirs->ammunition, 0);
    EXPECT_EQ(theirs->ammunitionType, Id("Shell")) << "the record's own ammunition type";
    EXPECT_EQ(theirs->weaponIndex, 2);
}

TEST_F(Weapon, AcquiresAimsFiresReloadsRunsOutAndResumesWhenSupplied)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 13, 10);
    CWeapon* gun = MountWeapon(own, "Cannon");
    auto missiles = [this] { return Missiles(); };

    // A salvo count of -1 sets no limit, so the gun goes on firing until its ammunition ends.
    gun->SetTarget(enemy, -1, 0);
    EXPECT_EQ(gun->state, kWeaponAiming);
    EXPECT_EQ(gun->target, enemy);
    const int32_t first = RunUntilShots(*this, own, 2, 60, missiles);
    ASSERT_GT(first, 0) << "turned toward the target and fired";
    EXPECT_EQ(gun->orientation[kDirection], 64) << "the target lies east";
    std::vector<CMissile*> shots = Missiles();
    ASSERT_EQ(shots.size(), 2u) << "both barrels";
    for (CMissile* shot : shots) {
        EXPECT_EQ(shot->GetTypeId(), Id("Shell"));
        EXPECT_EQ(shot->damage, 3 + 10) << "the weapon's bonus plus the shell's own damage";
        EXPECT_EQ(shot->range, 5 + 2);
        EXPECT_EQ(shot->GetOwner(), own);
        EXPECT_EQ(shot->GetTarget(), enemy);
    }
    // The two shots are numbered 0 and 1 within the salvo; the sum leaves open which of them the
    // map lists first.
    EXPECT_EQ(shots[0]->salvoIndex + shots[1]->salvoIndex, 1);
    EXPECT_EQ(gun->ammunition, 4);
    EXPECT_EQ(gun->reloadTimer, 10);
    EXPECT_EQ(own->lowCount, 0);

    // The next salvo waits for the reload.
    const int32_t second = RunUntilShots(*this, own, 4, 60, missiles);
    EXPECT_GE(second, 10);
    EXPECT_EQ(gun->ammunition, 2);
    // Half of the capacity of 6 is 3: the first salvo leaves 4 rounds, still above it, and the
    // second leaves 2, so the warning comes once and at the second.
    EXPECT_EQ(own->lowCount, 1) << "the salvo that brought it to half the capacity";
    ASSERT_GT(RunUntilShots(*this, own, 6, 60, missiles), 0);
    EXPECT_EQ(gun->ammunition, 0);
    EXPECT_EQ(own->outCount, 1);
    EXPECT_EQ(own->registered, 1) << "supply comes through the side";
    // Running dry is reported once, by the salvo that used the last rounds; the two salvos before
    // it ended nothing.
    ASSERT_EQ(own->endings.size(), 1u);
    EXPECT_EQ(own->endings[0], kEndFireNoAmmo);
    EXPECT_EQ(gun->state, kWeaponFinishing);
    EXPECT_EQ(gun->target, enemy) << "kept without automatic fire";

    // Finishing is a passing state. The wait lets it give way to out of ammunition, and shows that
    // the kept target draws no further shots.
    Run({own}, 60);
    EXPECT_EQ(gun->state, kWeaponOutOfAmmo);
    EXPECT_EQ(Missiles().size(), 6u) << "nothing more without ammunition";

    // Ten rounds on an empty gun are cut to 6. Nobody sets the target again: the gun goes back to
    // aiming because it kept the old one when it ran dry.
    gun->AddAmmunition(Id("Shell"), 10);
    EXPECT_EQ(gun->ammunition, 6) << "cut to the capacity";
    EXPECT_EQ(gun->state, kWeaponAiming) << "the target is still in reach: it resumes";
    EXPECT_GT(RunUntilShots(*this, own, 8, 60, missiles), 0);
}

TEST_F(Weapon, TargetGoneEndsFiringWithoutATarget)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 13, 10);
    CWeapon* gun = MountWeapon(own, "Cannon");
    gun->SetTarget(enemy, -1, 0);
    auto missiles = [this] { return Missiles(); };
    ASSERT_GT(RunUntilShots(*this, own, 2, 60, missiles), 0);
    // The enemy leaves the map but the gun still points to it, so the gun has to notice the loss
    // by itself while it ticks. The wait of 15 ticks is longer than the reload of 10.
    enemy->RemoveFromMap(0);
    Run({own}, 15);
    ASSERT_FALSE(own->endings.empty());
    EXPECT_EQ(own->endings.back(), kEndFireNoTarget);
    // Unlike running out of ammunition, losing the target makes the gun let go of it.
    EXPECT_EQ(gun->target, nullptr);
}

TEST_F(Weapon, BeamHoldsItsShotsForTheFiringTime)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 12, 10);
    CWeapon* laser = MountWeapon(own, "Laser");
    // One salvo is asked for, so the end of the beam also ends the order.
    laser->SetTarget(enemy, 1, 0);
    auto missiles = [this] { return Missiles(); };
    ASSERT_GT(RunUntilShots(*this, own, 1, 60, missiles), 0);
    EXPECT_EQ(laser->state, kWeaponBeam);
    // A beam weapon keeps its shots in a list of its own for as long as it fires, besides their
    // place on the map.
    ASSERT_NE(laser->shots, nullptr);
    ASSERT_EQ(laser->shots->GetSize(), 1);
    auto* ray = dynamic_cast<CMissile*>((*laser->shots)[0]);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->GetTarget(), enemy) << "the beam reached the target";
    EXPECT_EQ(laser->hitsObjectNow, 1);
    EXPECT_EQ(laser->engageTime, 6);
    EXPECT_EQ(laser->ammunition, 9);
    EXPECT_EQ(laser->fireAnimation, 0) << "a mesh without action frames shows no firing animation";
    // The firing time of 6 runs down over six ticks with the beam still up; the seventh tick ends
    // it, drops the shots and starts the reload of 8.
    Run({own}, 6);
    EXPECT_EQ(laser->state, kWeaponBeam);
    Run({own}, 1);
    EXPECT_EQ(laser->shots->GetSize(), 0) << "released when the firing time ran out";
    EXPECT_EQ(laser->reloadTimer, 8);
    ASSERT_EQ(own->endings.size(), 1u) << "one salvo asked for";
    EXPECT_EQ(own->endings[0], kEndFireNoTarget);
    EXPECT_EQ(laser->state, kWeaponFinishing);
}

TEST_F(Weapon, BeamLongerThanTheRangeEndsAtTheRange)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CWeapon* laser = MountWeapon(own, "Laser");
    const int32_t range = laser->GetRange();
    ASSERT_EQ(range, 6 * 256);
    // A point just past the range still counts as in range (within 128) for the weapon.
    CPoint3 point = own->position;
    // The range is 1536, so the point lies 1636 away: near enough to be accepted, but 100 beyond
    // what the beam can reach.
    point.x = uint16_t(point.x + range + 100);
    laser->AttackAt(point, 1);
    auto missiles = [this] { return Missiles(); };
    ASSERT_GT(RunUntilShots(*this, own, 1, 60, missiles), 0);
    // The beam ends in the open: it meets no object, and its line to the point asked for does not
    // count as clear.
    EXPECT_EQ(laser->hitsObject, 0);
    EXPECT_EQ(laser->lineClear, 0);
    EXPECT_EQ(laser->hitObject, nullptr);
    const int32_t reach = int32_t(laser->hitPoint.x) - int32_t(own->position.x);
    EXPECT_EQ(reach, range) << "pulled back to the range along the line";
    ASSERT_EQ(Missiles().size(), 1u);
    // The missile aims at the shortened end and not at the point that was ordered.
    EXPECT_EQ(Missiles()[0]->aimPoint, laser->hitPoint);
}

TEST_F(Weapon, BuildingSearchesEveryThirtyTicksAndUnitsEveryForty)
{
    CArmedActive* tower = PlaceArmed("Depot", firstPart, 10, 10, 0x10101);
    CWeapon* mortar = MountWeapon(tower, "Mortar");
    EXPECT_EQ(mortar->autoFire, 1) << "buildings fire by themselves";
    EXPECT_EQ(mortar->state, kWeaponSearching);
    EXPECT_EQ(mortar->stateTimer, 30);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 13, 10);
    // The enemy is marked as visible to the tower's side before the search falls due.
    enemy->AddVisibleToQuiet(first->sideMask);
    // The enemy arrives after the timer was set to 30, so 29 ticks must pass without a target and
    // the next one must find it.
    Run({tower}, 29);
    EXPECT_EQ(mortar->target, nullptr);
    Run({tower}, 1);
    EXPECT_EQ(mortar->target, enemy) << "found at the thirtieth tick";
    auto missiles = [this] { return Missiles(); };
    EXPECT_GT(RunUntilShots(*this, tower, 1, 10, missiles), 0) << "and fired at";

    CArmedActive* unit = PlaceArmed("Scout", firstPart, 30, 30);
    CWeapon* gun = MountWeapon(unit, "Cannon");
    EXPECT_EQ(gun->autoFire, 0);
    // Units start with automatic fire off. Switching it on begins a search with the longer wait of
    // 40, and switching it off returns the weapon to idle at once.
    gun->SetAutoFire(1);
    EXPECT_EQ(gun->state, kWeaponSearching);
    EXPECT_EQ(gun->stateTimer, 40);
    gun->SetAutoFire(0);
    EXPECT_EQ(gun->state, kWeaponIdle);
}

TEST_F(Weapon, SamePointTwiceOnlyRestartsTheEngagingTime)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CWeapon* mortar = MountWeapon(own, "Mortar");
    mortar->AttackPoint(40, 40, 0, -1, 0);
    EXPECT_EQ(mortar->state, kWeaponEngaging) << "a weapon that neither turns nor pitches engages at once";
    Run({own}, 5);
    EXPECT_EQ(mortar->engageTime, 5);
    const CPoint3 point = mortar->targetPoint;
    // The same order again keeps the state and the target point, but sets the engaging time from 5
    // back to 0.
    mortar->AttackPoint(40, 40, 0, -1, 0);
    EXPECT_EQ(mortar->engageTime, 0);
    EXPECT_EQ(mortar->targetPoint, point);
    EXPECT_EQ(mortar->state, kWeaponEngaging);
    // A cell is 256 units wide and the aim goes to its middle: 40 x 256 + 128 = 10368.
    EXPECT_EQ(point.x, 40 * 256 + 128);
}

TEST_F(Weapon, RangeInPositionUnits)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    EXPECT_EQ(MountWeapon(own, "Sonic", 0)->GetRange(), 768) << "(3 + 1) x 192";
    // 1024 is four cells of 256, while the Sonic above counts 192 for a step.
    EXPECT_EQ(MountWeapon(own, "Blaster", 1)->GetRange(), 1024);
    own->experienceLevel = 0;
}

TEST_F(Weapon, AmmunitionIsCappedAndShownRoundsStayAtFour)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CWeapon* gun = MountWeapon(own, "Cannon2");
    gun->ammunition = 5;
    // 5 + 10 would be 15, so the capacity of 8 cuts it.
    gun->AddAmmunition(Id("Shell"), 10);
    EXPECT_EQ(gun->ammunition, 8);

    CWeapon* loader = MountWeapon(own, "Loader", 1);
    EXPECT_EQ(loader->ammunition, 4) << "a weapon showing its rounds starts with what it shows";
    int shown = 0;
    for (int i = 0; i < 4; ++i)
        shown += loader->GetHeldObject(i) ? 1 : 0;
    EXPECT_EQ(shown, 4);
    // The delivery lowers the count here: 25 + 10 is cut to the 4 rounds that can be shown, not
    // just kept from growing.
    loader->ammunition = 25;
    loader->AddAmmunition(Id("Shell"), 10);
    EXPECT_EQ(loader->ammunition, 4) << "cut to what can be shown";
    // Two ways of gaining rounds have different limits: a delivery stops at four, the weapon's own
    // production does not. The number of shown objects stays four either way.
    Run({own}, 40);
    EXPECT_GT(loader->ammunition, 4) << "its own production goes on above four";
    shown = 0;
    for (int i = 0; i < 4; ++i)
        shown += loader->GetHeldObject(i) ? 1 : 0;
    EXPECT_EQ(shown, 4);
}

TEST_F(Weapon, FirepowerAndClass)
{
    CArmedActive* own = PlaceArmed("Scout", firstPart, 10, 10);
    CWeapon* gun = MountWeapon(own, "Cannon");
    // (3 + 10) x 2 rounds, x 20 / (0 + 10 reload).
    EXPECT_EQ(gun->GetFirepower(), 52);
    EXPECT_EQ(gun->GetWeaponClass(), 4);
    CWeapon* laser = MountWeapon(own, "Laser", 1);
    EXPECT_EQ(laser->GetWeaponClass(), 0);
    int32_t firepower = 0, range = 0, antiAir = 0, capacity = 0;
    // These figures come from the type record and the side's technology without a weapon being
    // made, and the firepower must agree with that of the mounted gun. The range is in cells here,
    // not in position units.
    CWeapon::DescribeWeaponType(ParDatabase().GetRecord(Id("Cannon")), first->GetTechnology(), firepower, range,
                                antiAir, capacity);
    EXPECT_EQ(firepower, 52);
    EXPECT_EQ(range, 7);
    EXPECT_EQ(antiAir, 0);
    EXPECT_EQ(capacity, 6);
}

TEST_F(Weapon, SavedFormComesBackIdenticalMidBeam)
{
    CArmedActive* own = MakeArmed("Scout", firstPart);
    CArmedActive* enemy = MakeArmed("Scout", secondPart);
    CWeapon* laser = MountWeapon(own, "Laser");
    // A beam in the middle of its firing time, set up by hand so that every object of the graph is held only by
    // the graph and the test.
    laser->state = kWeaponBeam;
    laser->engageTime = 4;
    laser->salvosLeft = 3;
    // The pointers are set by hand, so the references that the weapon will later give back are
    // taken by hand too, one for target and one for hitObject.
    enemy->AddRef();
    laser->target = enemy;
    enemy->AddRef();
    laser->hitObject = enemy;
    laser->hitsObject = laser->hitsObjectNow = laser->lineClear = 1;
    laser->targetPoint = CPoint3{3000, 2700, 2112};
    laser->hitPoint = CPoint3{2990, 2700, 2112};
    laser->lastCarrierPos = CPoint3{2688, 2688, 2112};
    laser->testResult = kFireGoodHit;
    laser->shots = new CObjectArray();
    CGameObject* ray = CreateObjectByType(Id("Ray"));
    laser->shots->Add(ray);
    // The list now holds the ray alone, and the test has nothing left to release.
    ray->Release();

    // The carrier is saved, as its holders save it: the weapon's way back to it is not counted, and a carrier
    // that no one holds would not outlive the read.
    SetMissionFile(true, 0);
    // The counts are taken before the save, since they are part of the saved bytes and are needed
    // again for the second save.
    const int32_t ownCount = own->refCount, enemyCount = enemy->refCount;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(own).IsUsable());
    CArchive& in = saved.Reader();
    CActive* ownCopy = nullptr;
    in.ReadObjectAs(ownCopy);
    ASSERT_NE(ownCopy, nullptr);
    EXPECT_TRUE(in.IsUsable());
    // The weapon is reached through the carrier's slot 0, which also shows that the equipment came
    // back in its place.
    auto* loaded = dynamic_cast<CWeapon*>(ownCopy->GetEquipment(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->holder, ownCopy);
    EXPECT_EQ(loaded->state, kWeaponBeam);
    EXPECT_EQ(loaded->ammunitionType, Id("Ray")) << "saved by name";
    EXPECT_EQ(loaded->salvosLeft, 3);
    EXPECT_EQ(loaded->hitPoint, laser->hitPoint);
    ASSERT_NE(loaded->shots, nullptr);
    EXPECT_EQ(loaded->shots->GetSize(), 1);
    ASSERT_NE(loaded->target, nullptr);
    EXPECT_EQ(loaded->target, loaded->hitObject) << "shared, not copied";
    // Each copy has its holders' references alone (the saved counts are not taken): the carrier the test's, the
    // enemy the weapon's two. The test takes what the originals' other holders had, so the counts saved match.
    CGameObject* enemyCopy = loaded->target;
    EXPECT_EQ(ownCopy->refCount, 1);
    EXPECT_EQ(enemyCopy->refCount, 2);
    // The copy starts with one reference, so the loop adds ownCount - 1. With an original count of
    // 3 it would add two.
    for (int32_t i = 1; i < ownCount; ++i)
        ownCopy->AddRef();
    for (int32_t i = 2; i < enemyCount; ++i)
        enemyCopy->AddRef();
    MemoryArchive again;
    ASSERT_TRUE(again.Writer().WriteObject(ownCopy).IsUsable());
    again.Reader();
    // Saving the copy must give the same bytes, so a field that is lost or changed on the way
    // shows up even where no check above names it.
    EXPECT_EQ(std::vector<uint8_t>(again.Bytes(), again.Bytes() + again.Size()),
              std::vector<uint8_t>(saved.Bytes(), saved.Bytes() + saved.Size()));
    SetMissionFile(false, 0);
    // The extra references on the enemy go back while the carrier copy still lives. Its last
    // release then drops the weapon, and with it the two references that keep the enemy.
    for (int32_t i = 2; i < enemyCount; ++i)
        enemyCopy->Release();
    for (int32_t i = 1; i < ownCount; ++i)
        ownCopy->Release();
    ownCopy->Release();
}

// A damaged save can make a weapon its own target or its own held object: such a weapon is refused (and freed
// with the archive, the reference to itself let go), whichever slot names it.
// Saved barrel and salvo counts may be any number: a salvo fires at most one round a barrel, and the next barrel
// stays inside the weapon's (no sum of two huge counts overflows).
TEST_F(Weapon, SavedSalvoAndBarrelCountsAreBounded)
{
    // FiveOne has five barrels: a save never gives it more, nor a salvo of more rounds than barrels.
    const struct
    {
        int32_t barrels, rounds, index;
        int32_t wantBarrels, wantRounds, wantIndex;
    } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX - 1, 5, 5, 0},
                 {4, 2000000000, 3, 4, 4, 3},
                 {2, -5, 7, 2, 1, 0},
                 {5, 3, 4, 5, 3, 4},
                 {-7, 2, 0, 1, 1, 0}};
    // The barrels are brought into 1 to 5 first, the rounds then into 1 to that number, and an
    // index outside the barrels becomes 0. For 2, -5, 7 the barrels stay 2, the rounds rise to 1
    // and the index 7 falls to 0; 5, 3, 4 passes unchanged.
    for (const auto& c : cases) {
        CArmedActive* own = MakeArmed("Scout", firstPart);
        CWeapon* gun = MountWeapon(own, "FiveOne");
        ASSERT_EQ(gun->TypeBarrelCount(), 5);
        // The bad numbers go straight into the fields, so the save carries them and it is the
        // reading that has to correct them.
        gun->barrelCount = c.barrels;
        gun->roundsPerSalvo = c.rounds;
        gun->barrelIndex = c.index;
        CActive* ownCopy = SavedAndLoaded(own);
        ASSERT_NE(ownCopy, nullptr) << c.barrels << " " << c.rounds;
        auto* loaded = dynamic_cast<CWeapon*>(ownCopy->GetEquipment(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->barrelCount, c.wantBarrels) << c.barrels;
        EXPECT_EQ(loaded->roundsPerSalvo, c.wantRounds) << c.barrels << " " << c.rounds;
        EXPECT_EQ(loaded->barrelIndex, c.wantIndex) << c.barrels << " " << c.index;
        ownCopy->Release();
    }
}

// A saved salvo count below -1 counted down to overflow at the next salvo (a fuzzer's find); saved rounds at the top
// of the range overflowed when ammunition was added.
TEST_F(Weapon, SavedSalvoCountAndRoundsStayInTheirRange)
{
    const struct
    {
        int32_t salvos, rounds;
        int32_t wantSalvos, wantRounds;
    } cases[] = {{INT32_MIN, INT32_MAX, -1, INT32_MAX}, {-2, -9, -1, 0}, {-1, 3, -1, 3}, {7, 0, 7, 0}};
    // Loading raises a salvo count below -1 to -1 and negative rounds to 0, but leaves rounds that
    // are too high: INT32_MAX comes back as it was and is cut when ammunition is added.
    for (const auto& c : cases) {
        CArmedActive* own = MakeArmed("Scout", firstPart);
        CWeapon* gun = MountWeapon(own, "Cannon");
        gun->salvosLeft = c.salvos;
        gun->ammunition = c.rounds;
        CActive* ownCopy = SavedAndLoaded(own);
        ASSERT_NE(ownCopy, nullptr) << c.salvos;
        auto* loaded = dynamic_cast<CWeapon*>(ownCopy->GetEquipment(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->salvosLeft, c.wantSalvos) << c.salvos;
        EXPECT_EQ(loaded->ammunition, c.wantRounds) << c.rounds;
        // Added rounds fill up to the capacity, however many the save held.
        const int32_t capacity = loaded->GetTypeRecord()->Word(34);
        loaded->AddAmmunition(loaded->ammunitionType, 3);
        // The sum is made in 64 bits because INT32_MAX + 3 does not fit in 32. For the saved -9 it
        // is 0 + 3 = 3; for INT32_MAX the capacity wins.
        EXPECT_EQ(loaded->ammunition, std::min(c.wantRounds + int64_t(3), int64_t(capacity))) << c.rounds;
        ownCopy->Release();
    }
}

TEST_F(Weapon, AWeaponThatAimsAtOrHoldsItselfIsRefused)
{
    struct Slot
    {
        const char* name;
        // Null when held picks the place instead, as an array element cannot be named by a plain
        // member pointer.
        CGameObject* CWeapon::*field;
        int32_t held; // an index of heldObjects instead, or -1; -2 the sub-equipment
    };
    const Slot slots[] = {
        {"target", &CWeapon::target, -1},     {"hit object", &CWeapon::hitObject, -1},
        {"test target", &CWeapon::testTarget, -1}, {"held object", nullptr, 2},
        {"sub-equipment", nullptr, -2},
    };
    for (const Slot& slot : slots) {
        CArmedActive* own = MakeArmed("Scout", firstPart);
        CWeapon* laser = MountWeapon(own, "Laser");
        CGameObject** field = slot.field     ? &(laser->*slot.field)
                              : slot.held >= 0 ? &laser->heldObjects[slot.held]
                                               : &laser->subEquipment;
        // The slot counts as a holder, so the weapon gets one more reference for the time it
        // points to itself.
        laser->AddRef();
        // The old content is set aside and put back after the writing, so the original is whole
        // again and only the saved bytes hold the loop.
        CGameObject* before = std::exchange(*field, laser);
        MemoryArchive saved;
        // Writing such a weapon succeeds; the refusal comes on reading, which gives no object and
        // leaves the archive unusable.
        ASSERT_TRUE(saved.Writer().WriteObject(laser).IsUsable()) << slot.name;
        *field = before;
        laser->Release();
        CArchive& in = saved.Reader();
        CWeapon* loaded = nullptr;
        in.ReadObjectAs(loaded);
        EXPECT_EQ(loaded, nullptr) << slot.name;
        EXPECT_FALSE(in.IsUsable()) << slot.name;
        // Runs when the check above has failed, so that a weapon accepted by mistake is not leaked
        // as well.
        if (loaded)
            loaded->Release();
    }
    // Among its own shots (a fuzzer's find: the refused weapon kept itself through the list and leaked).
    CArmedActive* own = MakeArmed("Scout", firstPart);
    CWeapon* laser = MountWeapon(own, "Laser");
    laser->shots = new CObjectArray();
    laser->shots->Add(laser);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(laser).IsUsable());
    // The list is detached from the weapon before it is deleted, so the original no longer holds
    // itself when the archive is read.
    delete std::exchange(laser->shots, nullptr);
    CArchive& in = saved.Reader();
    CWeapon* loaded = nullptr;
    in.ReadObjectAs(loaded);
    EXPECT_EQ(loaded, nullptr) << "shots";
    EXPECT_FALSE(in.IsUsable()) << "shots";
    if (loaded)
        loaded->Release();
}

} // namespace
