/*
 * Drives carriers tick by tick through their state machine and checks state, load, stock and
 * height at its turning points. The main route runs from a base, where a load is taken, through
 * transit off the map to the space station, where it is put down; other tests cover a base that is
 * not ready or gone, a carrier that departs in place, the trailing emitter and a save on the
 * launcher. The fixture supplies one station and one base of the same player. Since carriers can
 * leave the map during a tick, a test that reads one afterwards needs its own reference.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/service_craft_fixture.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/projectile_services.h"
#include "objectclasses/resource_transporter.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace resource_transporter_test {

// A base "Pit" (load 500) at 10, 10 and the space station "Port" at 40, 40 of the first side; "Lofter" is a
// carrier of kind 4 whose departure animation ends at frame 3.
class ResourceTransporterTest : public ServiceCraftTest
{
protected:
    std::string ExtraClasses() const override
    {
        // The new records are appended to those of the base fixture. Puffer names Puff as its
        // emitter type although that record follows it, and differs from Lofter in entry 33, 3
        // against 4.
        return ServiceCraftTest::ExtraClasses() + "class 1 4\nrecord \"Lofter\"\n" +
               ParTypeWords(kCarrierClass, 37, "Meshes\\Lofter", {{14, "100"}, {31, "64"}, {33, "4"}, {34, "3"}}) +
               "record \"Puffer\"\n" +
               ParTypeWords(kCarrierClass, 37, "Meshes\\Puffer", {{8, "\"Puff\""}, {14, "100"}, {31, "64"}, {33, "3"}}) +
               "record \"Puff\"\n" +
               ParTypeWords(0x80401, 33, "Meshes\\Puff",
                            {{21, "\"Meshes\\Puff\""}, {24, "16"}, {25, "16"}, {26, "16"}, {27, "3"}, {28, "6"},
                             {29, "30"}, {30, "6"}, {31, "4"}, {32, "128"}});
    }
    void SetUp() override
    {
        ServiceCraftTest::SetUp();
        station = Place("Port", firstPart, 40, 40);
        station->active = 1;
        first->SetSpaceStation(station);
        base = Place("Pit", firstPart, 10, 10);
        base->active = 1;
        // One load of 500 can be taken from this and leaves 100, so a second load would fall
        // short.
        base->resources = 600;
    }
    // The condition is tested before the first tick, so one that already holds costs no tick. It
    // is tested again on return, which lets a condition met by the very last tick count; it must
    // therefore have no side effects.
    template <class Done> static bool TickUntil(CActive2040101* carrier, Done&& done, int limit = 1000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            carrier->Tick(0);
        return done();
    }

    CBuilding* station = nullptr;
    CBuilding* base = nullptr;
};

TEST_F(ResourceTransporterTest, ACarrierTakesALoadFromTheBaseToTheStation)
{
    first->RequestCarrier(base);
    CActive2040101* carrier = CarrierAt(base);
    ASSERT_NE(carrier, nullptr);
    // The carrier's flags and counters are read after it has left the map, so the test keeps a
    // reference until the end.
    carrier->AddRef();
    EXPECT_EQ(carrier->carrierState, kCarrierDescendingToBase);
    EXPECT_EQ(carrier->position.z, 4096) << "cruising height over the base's exit";

    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierOnBase; }));
    EXPECT_EQ(carrier->carrierCounter, 100);
    EXPECT_EQ(carrier->position.z, 0);
    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierClimbingFromBase; }));
    EXPECT_EQ(carrier->load, 500);
    EXPECT_EQ(base->resources, 100);
    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierInTransit; }));
    EXPECT_FALSE(carrier->flags & kGameObjectOnMap);
    ASSERT_NE(first->idleCarriers, nullptr);
    EXPECT_EQ(first->idleCarriers->GetSize(), 1);

    // The carrier waits in the idle list still loaded with 500; dispatching gives it the station
    // as its building and puts it back on a descent.
    first->DispatchIdleCarriers();
    EXPECT_EQ(carrier->servedBuilding, station);
    EXPECT_EQ(carrier->carrierState, kCarrierDescendingToBuilding);
    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierOnBuilding; }));
    EXPECT_EQ(carrier->carrierCounter, 100);
    // The delivery is measured as a difference, so it does not depend on what the station already
    // held.
    const int32_t before = station->resources;
    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierClimbingFromBuilding; }));
    EXPECT_EQ(station->resources - before, 500);
    EXPECT_EQ(carrier->load, 0);
    ASSERT_TRUE(TickUntil(carrier, [&] { return !(carrier->flags & kGameObjectOnMap); }));
    EXPECT_EQ(first->carriersActive, 0);
    EXPECT_EQ(first->stationCarrierBusy, 0);
    carrier->Release();
}

TEST_F(ResourceTransporterTest, ABaseThatIsNotReadyIsAskedEverySecondTickAndAGoneBaseSendsItAway)
{
    first->RequestCarrier(base);
    CActive2040101* carrier = CarrierAt(base);
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(TickUntil(carrier, [&] { return carrier->carrierState == kCarrierOnBase; }));
    base->active = 0;
    // These ticks use up the landing counter of 100 while the base is inactive. From then on a
    // refused request sets the counter to 1, and the next tick only counts it down to 0.
    for (int i = 0; i < 100; ++i)
        carrier->Tick(0);
    std::vector<int32_t> counters;
    for (int i = 0; i < 4; ++i) {
        carrier->Tick(0);
        counters.push_back(carrier->carrierCounter);
    }
    EXPECT_EQ(counters, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(carrier->carrierState, kCarrierOnBase);
    EXPECT_EQ(carrier->load, 0);
    base->active = 1;
    // The recorded run ended on 0, so this tick is one that asks the base. Had it ended on 1, a
    // single tick would not be enough.
    carrier->Tick(0);
    EXPECT_EQ(carrier->carrierState, kCarrierClimbingFromBase);
    EXPECT_EQ(carrier->load, 500) << "it leaves only with a load";

    // A second carrier whose base goes while it waits climbs away empty.
    CBuilding* other = Place("Pit", firstPart, 20, 10);
    other->active = 1;
    other->resources = 500;
    first->RequestCarrier(other);
    CActive2040101* second_ = CarrierAt(other);
    ASSERT_NE(second_, nullptr);
    ASSERT_TRUE(TickUntil(second_, [&] { return second_->carrierState == kCarrierOnBase; }));
    second_->Tick(0);
    // Clearing the flag makes the base count as gone. The waiting counter has barely started, so
    // leaving on the next tick shows that this case does not wait for it to run out.
    other->flags &= ~kGameObjectInPlay;
    second_->Tick(0);
    EXPECT_EQ(second_->carrierState, kCarrierClimbingFromBase);
    EXPECT_EQ(second_->load, 0);
    other->flags |= kGameObjectInPlay;
    // No reference was added for this carrier, so nothing may read it after the removal.
    if (second_->flags & kGameObjectOnMap)
        second_->RemoveFromMap(1);
}

TEST_F(ResourceTransporterTest, TransitAnswersZeroForTheTravelTimeThenOne)
{
    for (int32_t ticks : {0, 1, 5}) {
        auto* carrier = dynamic_cast<CActive2040101*>(CreateObjectByType(ParDatabase().FindId("Hauler")));
        ASSERT_NE(carrier, nullptr);
        carrier->StartTransit(ticks);
        int32_t zeros = 0;
        // For a travel time of 5 the loop counts five zeros and stops on the sixth tick, which
        // answers 1; for 0 the first tick does. The cap of 100 ends the loop if 1 never comes.
        while (carrier->Tick(0) == 0 && zeros < 100)
            ++zeros;
        EXPECT_EQ(zeros, ticks);
        EXPECT_EQ(carrier->Tick(0), 1) << "and 1 from then on";
        carrier->Release();
    }
}

TEST_F(ResourceTransporterTest, AKindFourCarrierDepartsInPlace)
{
    auto* lofter = dynamic_cast<CActive2040101*>(CreateObjectOfType(ParDatabase().FindId("Lofter"), firstPart, true));
    ASSERT_NE(lofter, nullptr);
    lofter->mesh->word5 = (1u << 24) | (5u << 8); // five departure frames
    station->resources = 1000;
    DockCarrier(*lofter, *station);
    EXPECT_EQ(lofter->carrierState, kCarrierDepartureAnimation);
    EXPECT_EQ(lofter->animation[2], 1);
    const int32_t z = lofter->position.z;
    EXPECT_EQ(z, station->position.z) << "placed on the dock point itself";
    std::vector<int32_t> states;
    // The list takes a state only when it differs from the last one, so many ticks spent in one
    // state give a single entry and the comparison checks just the order.
    for (int i = 0; i < 300 && (lofter->flags & kGameObjectOnMap); ++i) {
        lofter->Tick(0);
        EXPECT_EQ(lofter->position.z, z) << "it never changes its height";
        if (states.empty() || states.back() != lofter->carrierState)
            states.push_back(lofter->carrierState);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{kCarrierDepartureAnimation, kCarrierOnBuilding, kCarrierDeparting}));
    EXPECT_FALSE(lofter->flags & kGameObjectOnMap);
    EXPECT_EQ(first->orbitDeliveries, 1);
    EXPECT_EQ(first->moneySentToOrbit, 1000) << "the load it took counts as sent away";
    // The five frames are taken out of the mesh word again before the carrier is released.
    lofter->mesh->word5 = 1u << 24;
    lofter->Release();
}

TEST_F(ResourceTransporterTest, ALaunchedCarrierTrailsAnEmitterThatFollowsItAndStopsWithIt)
{
    auto* puffer = dynamic_cast<CActive2040101*>(CreateObjectOfType(ParDatabase().FindId("Puffer"), firstPart, true));
    ASSERT_NE(puffer, nullptr);
    station->resources = 700;
    puffer->LaunchFromBuilding(*station);
    EXPECT_EQ(puffer->load, 700) << "the rest of the stock when short of a load";
    CObject80401* trail = puffer->trailEmitter;
    ASSERT_NE(trail, nullptr);
    // Removing the carrier clears its pointer to the emitter, and the phase is read after that, so
    // the emitter needs a reference from the test.
    trail->AddRef();
    EXPECT_TRUE(trail->emitterFlags & 0x20);
    EXPECT_TRUE(trail->emitterFlags & 0x04);
    EXPECT_EQ(trail->followTarget, puffer);
    LaunchCarrier(*puffer);
    // The test ticks the carrier alone, so the emitter's new height has to come from the carrier's
    // own tick.
    puffer->Tick(0);
    EXPECT_EQ(trail->position.z, puffer->position.z) << "it follows the climb";
    puffer->RemoveFromMap(1);
    EXPECT_EQ(puffer->trailEmitter, nullptr);
    EXPECT_EQ(trail->emitterPhase, kEmitterFinished) << "stopped: it goes once its particles have died";
    trail->Release();
    puffer->Release();
}

TEST_F(ResourceTransporterTest, ALaunchedCarrierWaitsOnItsBuildingAcrossASave)
{
    station->AddStock(1000);
    auto* launched = dynamic_cast<CActive2040101*>(station->carrierObject);
    ASSERT_NE(launched, nullptr);
    EXPECT_EQ(launched->carrierState, kCarrierOnLauncher);
    EXPECT_EQ(launched->load, 1000);
    EXPECT_EQ(launched->flightTarget.z, launched->position.z + 4096) << "cruising height above the dock";
    // Ticks alone do not start the climb; the carrier stays on the launcher until LaunchCarrier is
    // called.
    for (int i = 0; i < 20; ++i)
        launched->Tick(0);
    EXPECT_EQ(launched->carrierState, kCarrierOnLauncher);

    launched->carrierCounter = 17;
    // Its saved form alone (the side's is saved apart), as one loose object.
    CWorldPlayer* owner = std::exchange(launched->player, nullptr);
    // The reference count is part of the saved form. Written as 1, it gives the loaded copy
    // exactly the one reference that its Release below drops; the original's count and player are
    // put back right after writing.
    const int32_t count = std::exchange(launched->refCount, 1);
    MemoryArchive archive;
    ASSERT_TRUE(archive.Writer().WriteObject(launched).IsUsable());
    launched->refCount = count;
    launched->player = owner;
    CActive2040101* loaded = nullptr;
    archive.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->carrierState, kCarrierOnLauncher);
    EXPECT_EQ(loaded->load, 1000);
    EXPECT_EQ(loaded->carrierCounter, 17);
    EXPECT_EQ(loaded->flightTarget, launched->flightTarget);
    loaded->Tick(0);
    EXPECT_EQ(loaded->carrierState, kCarrierOnLauncher) << "still waiting for the launch animation";
    LaunchCarrier(*loaded);
    EXPECT_EQ(loaded->carrierState, kCarrierClimbingFromBuilding);
    loaded->Release();
    if (launched->flags & kGameObjectOnMap)
        launched->RemoveFromMap(1);
}

} // namespace
