/*
 * Tests map artefacts that a unit picks up by standing on their cell: after a countdown the
 * artefact looks at the cell, applies the effects of its type to the unit or its side, and is
 * taken if something changed. A taken one may be queued to come back after a delay. The fixture
 * drops artefacts, stands units on cells and ticks until the look; further tests cover the
 * mission's say in a pickup, visibility to one player or several, and saves in the present and an
 * older layout.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/effect_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/artefact.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/mission_script_services.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "world/minimap_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace artefact_test {

std::string Artefact(const char* name, int32_t bits, int32_t amount, int32_t respawn)
{
    // Word 24 holds the effect bits, word 25 the amount and word 26 the respawn time: -1 for no
    // return, 0 for staying in place, otherwise a number of ticks still to be divided by the
    // respawn setting.
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(0x1020201, 27, "Meshes\\Crate",
                        {{24, std::to_string(bits)}, {25, std::to_string(amount)}, {26, std::to_string(respawn)}});
}

std::string ArtefactTypes()
{
    // As the tests show them, 0x01 heals, 0x10 refills ammunition, 0x40 fits a shield generator,
    // 0x80 pays money, 0x100 lifts fog and 0x8000 asks the mission. Tonic carries two of these.
    std::string s = "class 0 6\n";
    s += Artefact("Medkit", 0x01, 0, -1);
    s += Artefact("Cash", 0x80, 250, 2000);
    s += Artefact("Fountain", 0x80, 10, 0);
    s += Artefact("Shieldkit", 0x40, 2, -1);
    s += Artefact("Supply", 0x10, 0, -1);
    s += Artefact("Quest", 0x8000, 0, -1);
    s += Artefact("Chart", 0x100, 0, -1);
    s += Artefact("Tonic", 0x01 | 0x80, 5, -1);
    return s;
}

// One question put to the mission about a pickup: the artefact's value and the index of the
// touching player.
struct MissionAsk
{
    int32_t number;
    int32_t player;
};
// The answerer captures nothing, so it leaves its questions here. The list lives as long as the
// process, which is why SetUp empties it.
std::vector<MissionAsk>& Asks()
{
    static std::vector<MissionAsk> asks;
    return asks;
}
// What the answerer gives back: 0 refuses the pickup, 1 lets it go ahead.
int32_t acceptPickup = 0;

// On the weapon session, so that touches can refill real weapons.
class ArtefactTest : public WeaponTest
{
protected:
    // The weapon types are added by hand, since this override does not call the one it replaces.
    std::string ExtraTypes() const override { return WeaponTestTypes() + ArtefactTypes(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        // This setting outlives a test, so it is put to 4 here and again in TearDown. Left at 0 or
        // -1 it would change the delays that other tests expect.
        ArtefactRespawnDivide() = 4;
        Asks().clear();
        acceptPickup = 0;
        firstPart->talksPlayed.clear();
    }
    void TearDown() override
    {
        // The answerer is static as well and would otherwise go on answering in later tests.
        CMissionScript::SetArtefactAnswerer(nullptr);
        ArtefactRespawnDivide() = 4;
        WeaponTest::TearDown();
    }

    // The artefact on the map at a cell (none when it could not be made).
    CArtefact* Drop(const char* type, int32_t x, int32_t y, int32_t value = -1, int32_t param = -1, int32_t player = -1)
    {
        // An ASSERT macro needs a function returning void, hence EXPECT; after a failed spawn the
        // search runs on and normally ends in null. The spawn gives back no pointer, so the map is
        // searched for the first artefact on the cell, which should therefore hold one at a time.
        EXPECT_EQ(SpawnArtefactByName(type, x, y, 0, value, param, player), 1) << type;
        std::vector<CGameObject*> found = ObjectsOnMap(CArtefact::kClassId);
        for (CGameObject* object : found)
            if (object->GetCellX() == x && object->GetCellY() == y)
                return dynamic_cast<CArtefact*>(object);
        return nullptr;
    }
    // A unit of the first side standing on a cell, counted in the cell's occupancy as vehicles are.
    CTestActive* Stand(const char* type, int32_t x, int32_t y)
    {
        CTestActive* unit = Place(type, firstPart, x, y, 0x101);
        // Taken by reference, so the assignment below changes the grid itself.
        uint32_t& cell = CellGrid.At(x, y);
        cell = WithCellOccupancy(cell, 0, 1);
        return unit;
    }
    // Ticks the artefact until its look has come (the eleventh tick); the answer of the last tick.
    int32_t TickToTouch(CArtefact* artefact)
    {
        // An artefact that has looked before can be taken earlier in the loop, which then goes on
        // ticking it after it has left the map. The extra reference keeps it alive until then.
        // After an answer of 0 callers must not use the pointer again, as this Release may have
        // been the last.
        artefact->AddRef();
        int32_t answer = 1;
        for (int i = 0; i < 11; ++i)
            answer = artefact->Tick(0);
        artefact->Release();
        return answer;
    }
};

TEST_F(ArtefactTest, TheTouchEffectsApplyOnlyWhenTheyChangeSomething)
{
    // Full health: not taken, the artefact stays.
    CTestActive* unit = Stand("Scout", 20, 20);
    CArtefact* medkit = Drop("Medkit", 20, 20);
    ASSERT_NE(medkit, nullptr);
    EXPECT_EQ(medkit->IsDestructible(), 0);
    // Ten ticks bring the countdown to 0; the look comes on the one after.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(medkit->Tick(0), 1);
    EXPECT_EQ(medkit->touchCountdown, 0);
    EXPECT_EQ(medkit->Tick(0), 1) << "the look finds the unit, which needs nothing";
    EXPECT_TRUE(medkit->flags & kGameObjectOnMap);
    EXPECT_TRUE(firstPart->talksPlayed.empty());

    // Hurt: healed, the artefact is taken with the side's talk and does not come back (word 26 -1).
    unit->SetHitPoints(50);
    EXPECT_EQ(TickToTouch(medkit), 0);
    EXPECT_EQ(unit->GetHP(), unit->GetMaxHP());
    EXPECT_TRUE(ObjectsOnMap(CArtefact::kClassId).empty());
    EXPECT_EQ(firstPart->talksPlayed, (std::vector<int32_t>{18}));
    EXPECT_EQ(world->pendingCreations.GetSize(), 0);

    // Money always counts; a bit that changes nothing does not stop the others.
    unit->SetHitPoints(unit->GetMaxHP());
    // Starting from 0 makes the 5 of the Tonic readable as it is. The unit is at full health, so
    // the healing bit does nothing and the money alone gets the artefact taken.
    firstPart->SetMoney(0);
    CArtefact* tonic = Drop("Tonic", 20, 20);
    EXPECT_EQ(TickToTouch(tonic), 0);
    EXPECT_EQ(firstPart->GetMoney(), 5);
}

TEST_F(ArtefactTest, AShieldGeneratorIsGivenUpToTheTypesLimitAndNeverDown)
{
    CTestActive* scout = Stand("Scout", 10, 10);
    CArtefact* kit = Drop("Shieldkit", 10, 10);
    // The answer 0 means taken. The kit's amount, 2, becomes the generator's level.
    EXPECT_EQ(TickToTouch(kit), 0);
    EXPECT_EQ(scout->hasShield, 1);
    EXPECT_EQ(scout->shieldGenerator, 2);
    // One as good already fitted: not taken.
    kit = Drop("Shieldkit", 10, 10);
    // The kit offers level 2 and the unit has level 2, so nothing would change and the kit stays.
    EXPECT_EQ(TickToTouch(kit), 1);
    EXPECT_TRUE(kit->flags & kGameObjectOnMap);
    // A type without a shield line takes none.
    CTestActive* runner = Stand("Runner", 30, 30);
    CArtefact* other = Drop("Shieldkit", 30, 30);
    EXPECT_EQ(TickToTouch(other), 1);
    EXPECT_EQ(runner->hasShield, 0);
    // The limit of the type (entry 3) caps a larger amount.
    EXPECT_EQ(scout->UpgradeShieldTo(9), 1);
    EXPECT_EQ(scout->shieldGenerator, 3);
}

TEST_F(ArtefactTest, AmmunitionRefillsGoThroughTheActiveObjectsRefill)
{
    CTestActive* unit = Stand("Scout", 12, 12);
    CArtefact* supply = Drop("Supply", 12, 12);
    EXPECT_EQ(TickToTouch(supply), 1) << "nothing to refill";
    CWeapon* cannon = MountWeapon(unit, "Cannon", 0);
    // The refused supply is still on the map and is used again, now with a weapon that has
    // something to gain.
    cannon->ammunition = 2;
    EXPECT_EQ(TickToTouch(supply), 0);
    EXPECT_EQ(cannon->ammunition, 6);
}

TEST_F(ArtefactTest, ATakenArtefactComesBackAfterItsDividedRespawnTime)
{
    Stand("Scout", 20, 20);
    firstPart->SetMoney(0);
    // The value 7 and the parameter 2 are unlike the defaults of -1, so finding them on the new
    // artefact shows that the pending creation carried them over.
    CArtefact* cash = Drop("Cash", 20, 20, 7, 2);
    EXPECT_EQ(TickToTouch(cash), 0);
    EXPECT_EQ(firstPart->GetMoney(), 250);
    ASSERT_EQ(world->pendingCreations.GetSize(), 1);
    EXPECT_EQ(world->pendingCreations[0].delay, 500) << "2000 / 4";
    // 500 calls use up the delay; the creation itself happens on the call after that.
    for (int i = 0; i < 500; ++i)
        world->TickPendingCreations();
    EXPECT_TRUE(ObjectsOnMap(CArtefact::kClassId).empty()) << "not before the 501st tick";
    world->TickPendingCreations();
    std::vector<CGameObject*> back = ObjectsOnMap(CArtefact::kClassId);
    ASSERT_EQ(back.size(), 1u);
    auto* again = dynamic_cast<CArtefact*>(back[0]);
    EXPECT_EQ(again->GetCellX(), 20);
    EXPECT_EQ(again->GetCellY(), 20);
    EXPECT_EQ(again->artefactValue, 7);
    EXPECT_EQ(again->artefactParam, 2);
    EXPECT_EQ(again->visibilityPlayer, -1);

    // Switched off: taken for good.
    ArtefactRespawnDivide() = -1;
    // A divide of -1 overrides the type's respawn time of 2000: nothing is queued.
    EXPECT_EQ(TickToTouch(again), 0);
    EXPECT_EQ(world->pendingCreations.GetSize(), 0);
    // A divide of 0 leaves the delay as it is.
    ArtefactRespawnDivide() = 0;
    // Zero is not used as a divisor, so the type's full 2000 is queued. The list was empty before,
    // which makes entry 0 the new one.
    EXPECT_EQ(TickToTouch(Drop("Cash", 20, 20)), 0);
    ASSERT_EQ(world->pendingCreations.GetSize(), 1);
    EXPECT_EQ(world->pendingCreations[0].delay, 2000);
}

TEST_F(ArtefactTest, ARespawnTimeOfZeroKeepsTheArtefactInPlace)
{
    Stand("Scout", 20, 20);
    firstPart->SetMoney(0);
    CArtefact* fountain = Drop("Fountain", 20, 20);
    // The answer is 1 although the money was paid: here it means that the artefact stays, not that
    // the touch did nothing. Two touches at 10 each give the 20.
    EXPECT_EQ(TickToTouch(fountain), 1);
    EXPECT_EQ(TickToTouch(fountain), 1);
    EXPECT_EQ(firstPart->GetMoney(), 20);
    EXPECT_TRUE(fountain->flags & kGameObjectOnMap);
}

TEST_F(ArtefactTest, AMissionArtefactAsksTheMission)
{
    Stand("Scout", 20, 20);
    CArtefact* quest = Drop("Quest", 20, 20, 42, 1);
    // Takes the mission away for one look and keeps the pointer, which must be put back before the
    // mission can be asked below.
    CMissionScript* mission = std::exchange(world->missionScript, nullptr);
    EXPECT_EQ(TickToTouch(quest), 1) << "no mission: nothing happens";
    world->missionScript = mission;
    CMissionScript::SetArtefactAnswerer([](CMissionScript&, int32_t number, int32_t player) {
        Asks().push_back({number, player});
        return acceptPickup;
    });
    // The refusal keeps the artefact on the map, so the same one can be offered again once
    // acceptPickup is 1.
    EXPECT_EQ(TickToTouch(quest), 1) << "refused";
    ASSERT_EQ(Asks().size(), 1u);
    // The number asked about is the value given to Drop, and player 0 is the first side.
    EXPECT_EQ(Asks()[0].number, 42);
    EXPECT_EQ(Asks()[0].player, 0);
    acceptPickup = 1;
    EXPECT_EQ(TickToTouch(quest), 0);
    // The refused touch played no talk, so the one entry comes from the accepted touch.
    EXPECT_EQ(firstPart->talksPlayed, (std::vector<int32_t>{19})) << "param 1: talk 19, no pickup talk";
}

TEST_F(ArtefactTest, AChartUncoversTheWorldOfItsAmountForTheToucher)
{
    Stand("Scout", 20, 20);
    // A set bit means fog for that side. Checking it beforehand shows that the chart cleared it;
    // the two sectors looked at afterwards are far apart and on different layers.
    EXPECT_NE(SectorFogMask(0, 2, 2) & first->sideMask, 0);
    EXPECT_EQ(TickToTouch(Drop("Chart", 20, 20)), 0);
    EXPECT_EQ(SectorFogMask(0, 2, 2) & first->sideMask, 0);
    EXPECT_EQ(SectorFogMask(1, 15, 15) & first->sideMask, 0);
    EXPECT_NE(SectorFogMask(0, 2, 2) & second->sideMask, 0) << "the other side keeps its fog";
}

TEST_F(ArtefactTest, OnlyActiveObjectsOnTheCellTouch)
{
    // A look at an occupied cell that finds nobody comes again after six ticks.
    CArtefact* medkit = Drop("Medkit", 25, 25);
    // Marks the cell as occupied without putting a unit there, so the look has a reason to search
    // and finds nobody.
    uint32_t& cell = CellGrid.At(25, 25);
    cell = WithCellOccupancy(cell, 0, 1);
    EXPECT_EQ(TickToTouch(medkit), 1);
    EXPECT_EQ(medkit->touchCountdown, 5);
    // A unit two cells away is not on it.
    CTestActive* near = Place("Scout", firstPart, 27, 25, 0x101);
    // Badly hurt, so that the medkit would show its effect if it reached this unit.
    near->SetHitPoints(10);
    // Five ticks bring the countdown from 5 to 0 and the sixth looks again.
    for (int i = 0; i < 6; ++i)
        medkit->Tick(0);
    EXPECT_EQ(near->GetHP(), 10);
    // A plain map object is offered but ignored.
    EXPECT_EQ(medkit->OnTouched(medkit), 1);
}

TEST_F(ArtefactTest, AnArtefactCanFollowOnePlayersSight)
{
    EXPECT_EQ(SpawnArtefactByName("Nothing", 5, 5, 0, 0, 0, -1), 0);
    // An index past the player slots falls back to -1, following nobody, and the spawn still
    // succeeds.
    CArtefact* stray = Drop("Medkit", 5, 5, -1, -1, 16);
    EXPECT_EQ(stray->visibilityPlayer, -1) << "no player 16";
    CArtefact* lost = Drop("Medkit", 6, 5, -1, -1, 5);
    EXPECT_EQ(lost->visibilityPlayer, -1) << "an empty slot";

    CArtefact* followed = Drop("Medkit", 7, 5, -1, -1, 1);
    ASSERT_EQ(followed->visibilityPlayer, 1);
    EXPECT_EQ(followed->maskCountdown, 30);
    followed->visibilityMask = 0x0001;
    // With 1 the update happens at once: the current mask moves to previousMask and the followed
    // player's friends become the current one. Both masks together decide who sees the artefact,
    // so the side of 0x0001 does not lose sight of it yet.
    followed->UpdateVisibility(1);
    EXPECT_EQ(followed->previousMask, 0x0001);
    EXPECT_EQ(followed->visibilityMask, second->friends);
    EXPECT_EQ(followed->GetVisibilityMask(), uint16_t(0x0001 | second->friends));
    EXPECT_EQ(followed->IsVisibleTo(0x0001), 0x0001);
    EXPECT_EQ(followed->IsVisibleToAll(0x0001), 0) << "only the current mask counts";
    // With 0 the call just counts down from 30. The 30th call drops the old mask, and the side
    // that had only that one stops seeing the artefact.
    for (int i = 0; i < 29; ++i)
        followed->UpdateVisibility(0);
    EXPECT_EQ(followed->previousMask, 0x0001) << "not yet";
    followed->UpdateVisibility(0);
    EXPECT_EQ(followed->previousMask, second->friends);

    // Without a followed player the sides that see it hear of it.
    CArtefact* plain = Drop("Medkit", 8, 5);
    // With the mask empty both sides are new to the sight, so talk 17 is played once for each.
    plain->visibilityMask = 0;
    plain->AddVisibleTo(first->sideMask | second->sideMask);
    EXPECT_EQ(plain->visibilityMask, first->sideMask | second->sideMask);
    EXPECT_EQ(firstPart->talksPlayed, (std::vector<int32_t>{17}));
    EXPECT_EQ(secondPart->talksPlayed, (std::vector<int32_t>{17}));
    EXPECT_EQ(plain->GetVisibilityMask(), plain->visibilityMask);
}

TEST_F(ArtefactTest, TheSavedArtefactComesBackAndOlderSavesLackTheVisibility)
{
    CArtefact* crate = Drop("Medkit", 9, 9, 3, 2, 1);
    // These three values differ from those of a fresh artefact, so the copy can have them from the
    // archive alone.
    crate->previousMask = 0x00F0;
    crate->maskCountdown = 12;
    crate->touchCountdown = 4;
    {
        MemoryArchive archive;
        archive.Writer().WriteObject(crate);
        CArchive& reader = archive.Reader();
        CArtefact* copy = nullptr;
        reader.ReadObjectAs(copy);
        ASSERT_TRUE(reader.IsUsable());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->artefactValue, 3);
        EXPECT_EQ(copy->artefactParam, 2);
        EXPECT_EQ(copy->visibilityPlayer, 1);
        EXPECT_EQ(copy->previousMask, 0x00F0);
        EXPECT_EQ(copy->maskCountdown, 12);
        EXPECT_EQ(copy->touchCountdown, 4);
        EXPECT_EQ(copy->position, crate->position);
        EXPECT_EQ(ReleaseRef(copy), 0) << "the test's reference alone: the saved count is not taken";
    }
    // Version 0.9 wrote the two start values only.
    MemoryArchive archive;
    CArchive& writer = archive.Writer();
    // Builds the older layout by hand: the part of the base class, then the two start values, with
    // nothing behind them.
    crate->CPassive20201::Save(writer);
    writer.WriteI32(3).WriteI32(2);
    CArchive& reader = archive.Reader();
    // The loader takes the version from the session tables, not from the archive, so it has to be
    // set before Load and put back to 0 afterwards for later loads.
    GetSessionTables().loadingSaveVersion = 0x09005347;
    auto* old = new CArtefact;
    EXPECT_TRUE(old->Load(reader));
    GetSessionTables().loadingSaveVersion = 0;
    EXPECT_EQ(old->artefactValue, 3);
    EXPECT_EQ(old->artefactParam, 2);
    // What the older layout lacks keeps the defaults: nobody followed, no earlier mask and no
    // countdown. The crate itself had player 1, 0x00F0 and 12.
    EXPECT_EQ(old->visibilityPlayer, -1);
    EXPECT_EQ(old->previousMask, 0);
    EXPECT_EQ(old->maskCountdown, 0);
    EXPECT_EQ(ReleaseRef(old), 0) << "the test's reference alone: loading does not take the saved count";
}

} // namespace
