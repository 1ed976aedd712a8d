/*
 * Drives a side's switches for unit limits, designs, research and buildings, and checks both the
 * stored technology and what the view is told. Calls on the side change its shared technology
 * tables, while building lists belong to each world's part, so switching a building on one world
 * leaves the others alone. A recording view gathers the notifications in order, and it is attached
 * after the sides have entered their worlds, so set-up is not recorded. The last tests save and
 * reload the tables and run design changes as orders.
 */
#include "ai/ai_player.h"
#include "fixtures/memory_archive.h"
#include "fixtures/technology_fixture.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace switches_test {

class RecordingView : public CGameView
{
public:
    void OnTechnologyChanged(int32_t id, int32_t a, int32_t state) override { changes.push_back({id, a, state}); }
    void OnDesignAdded(int32_t number) override { added.push_back(number); }
    // The third value is only padding, so that all three lists can share one tuple type.
    void OnBuildingEnabled(int32_t a, int32_t b) override { buildings.push_back({a, b, 0}); }
    void OnResearchDone(int32_t research, int32_t silent) override { finished.push_back({research, silent, 0}); }

    std::vector<std::tuple<int32_t, int32_t, int32_t>> changes, buildings, finished;
    std::vector<int32_t> added;
};

class Switches : public TechnologySessionTest
{
protected:
    void SetUp() override
    {
        TechnologySessionTest::SetUp();
        // Sides entering the worlds get their building lists there.
        a = CreatePlayer(0, 1, 0, 1, 0, "A");
        // The second argument is the race: this side has 2, while a and same both have 1, which
        // the copying test depends on.
        other = CreatePlayer(1, 2, 16, 0, 0, "B");
        same = CreatePlayer(2, 1, 16, 0, 0, "C");
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        AddWorld(MakeWorld(64, 0, 128, 64), 1, -1);
        view = new RecordingView;
        GetSessionTables().gameView = view;
        a->GetWorldPlayer(1)->SetView(view);
        InstallPlayerNotifications(view);
        a->technologyDirty = 0;
    }

    CPlayer *a = nullptr, *other = nullptr, *same = nullptr;
    RecordingView* view = nullptr;
};

using Change = std::tuple<int32_t, int32_t, int32_t>;

TEST_F(Switches, TheUnitsLimitLeftIsNeverNegativeAndSwitchingItOffKeepsTheCount)
{
    a->SetMilitaryUnitsLimit(10);
    // Use may go over the limit: 12 of 10 leaves 0, not -2. Releasing 4 brings the count to 8, and
    // 2 are left.
    a->UseUnitsLimit(12);
    EXPECT_EQ(a->GetUnitsLimitLeft(), 0);
    a->ReleaseUnitsLimit(4);
    EXPECT_EQ(a->GetUnitsLimitLeft(), 2);
    a->EnableMilitaryUnitsLimit(0);
    EXPECT_EQ(a->unitsLimitUsed, 8);
    EXPECT_EQ(a->GetWorldPlayer(0)->ReserveUnitsLimit(100), 100) << "no limit while it is off";
    a->EnableMilitaryUnitsLimit(1);
    // Only 2 are left for 3 asked, and the answer is 0 rather than 2: a reservation is granted
    // whole or not at all.
    EXPECT_EQ(a->GetWorldPlayer(0)->ReserveUnitsLimit(3), 0);
    a->SetMilitaryUnitsLimit(INT32_MAX);
    // INT32_MAX - (-10) does not fit in 32 bits, so the result has to be capped.
    a->unitsLimitUsed = -10;
    EXPECT_EQ(a->GetUnitsLimitLeft(), INT32_MAX) << "no overflow";
}

TEST_F(Switches, DesignChangesReachEveryWorld)
{
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Truck");
    a->AddDesign(design);
    a->AddDesign(design);
    EXPECT_EQ(view->added, (std::vector<int32_t>{0, 0})) << "an equal design keeps its number";
    design.places[0].equipment = ParDatabase().FindId("Laser");
    // UpdateDesign finds its entry by number, so the new equipment goes into design 0 instead of
    // making another one.
    design.number = 0;
    a->UpdateDesign(design);
    a->AddDesign(CUnitDesign());
    design.chassis = ParDatabase().FindId("Tank");
    design.number = 2;
    a->AddDesign(design);
    a->MoveDesign(0, 2);
    a->RemoveDesign(2);
    // Each entry holds the design, the place it moved to or -1, and a state: 2 for the update, 3
    // for the move and 0 for the removal. A removed design is kept in a list of its own.
    EXPECT_EQ(view->changes, (std::vector<Change>{{0, -1, 2}, {0, 2, 3}, {2, -1, 0}}));
    EXPECT_EQ(a->GetTechnology()->FindEntry(0)->places[0].equipment, ParDatabase().FindId("Laser"));
    EXPECT_EQ(a->GetTechnology()->designLists[CPlayerTechnology::kRemovedDesigns].designs.size(), 1u);
}

TEST_F(Switches, ResearchAndBuildingSwitchesByName)
{
    // An unknown name must be ignored without leaving an entry in the tables.
    a->EnableResearch("NoSuchResearch", 0);
    EXPECT_TRUE(a->GetTechnology()->researchDisabled.IsEmpty());
    a->EnableResearch("Lasers", 0);
    a->CompleteResearch(ResearchIndexOf("Base"));
    const CPlayerTechnology* tech = a->GetTechnology();
    // SortedFind gives a position, negative when absent. Lasers was switched off before Base was
    // completed, so it lands among the blocked research and becomes available only when switched
    // on again.
    EXPECT_EQ(CPlayerTechnology::SortedFind(tech->researchBlocked, ResearchIndexOf("Lasers")), 0);
    a->EnableResearch("Lasers", 1);
    EXPECT_GE(CPlayerTechnology::SortedFind(tech->researchAvailable, ResearchIndexOf("Lasers")), 0);
    a->GetWorldPlayer(1)->EnableBuilding("Hall", 0);
    EXPECT_TRUE(a->GetWorldPlayer(1)->GetWorldBuildings()->IsEmpty());
    EXPECT_EQ(a->GetWorldPlayer(0)->GetWorldBuildings()->GetSize(), 1);
    a->EnableBuilding(1, "NoSuchHall", 1);
    a->EnableBuilding(3, "Hall", 1); // no part on world 3
    // A single entry proves that neither the unknown name nor the world without a part sent a
    // notification.
    EXPECT_EQ(view->buildings, (std::vector<Change>{{ParDatabase().FindId("Hall"), 0, 0}}));
    EXPECT_EQ(view->finished, (std::vector<Change>{{ResearchIndexOf("Base"), 1, 0}}));
}

TEST_F(Switches, TechnologyIsCopiedOnlyFromASideOfTheSameRace)
{
    other->CompleteResearch(ResearchIndexOf("Alien"));
    a->CopyTechnologyFrom(other);
    EXPECT_TRUE(a->GetTechnology()->researched.IsEmpty());
    same->CompleteResearch(ResearchIndexOf("Base"));
    same->CompleteResearch(ResearchIndexOf("Halls"));
    a->CopyTechnologyFrom(same);
    EXPECT_EQ(a->GetTechnology()->researched.GetSize(), 2);
    EXPECT_EQ(a->GetWorldPlayer(0)->GetWorldBuildings()->GetSize(), 1);
    // Copying also renews the building lists: the single entry is now Hall2, with no older hall
    // left beside it.
    EXPECT_EQ(int32_t((*a->GetWorldPlayer(0)->GetWorldBuildings())[0]), ParDatabase().FindId("Hall2"));
    // Copying from no side must be accepted and do nothing.
    a->CopyTechnologyFrom(nullptr);
}

TEST_F(Switches, TheTechnologyTablesRoundTripByteForByte)
{
    CPlayerTechnology* tech = a->GetTechnology();
    // Research, a switched-off topic and building, and both a kept and a removed design are set up
    // first, so the saved tables have real content to compare.
    a->CompleteResearch(ResearchIndexOf("Base"));
    a->CompleteResearch(ResearchIndexOf("Hull2"));
    a->EnableResearch("Optics", 0);
    a->EnableBuilding(0, "Hall2", 0);
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Tank2");
    design.places[0].equipment = ParDatabase().FindId("Laser");
    design.name = "Named";
    a->AddDesign(design);
    design.chassis = ParDatabase().FindId("Boat");
    a->AddDesign(design);
    a->RemoveDesign(1);
    // The owner is a reference of the archive; without it the tables' own bytes compare alone.
    tech->owner = nullptr;
    MemoryArchive first;
    CArchive& out = first.Writer();
    tech->Save(out);
    // The owner is put back as soon as the save is done, because the side goes on using these
    // tables.
    tech->owner = a;
    CArchive& in = first.Reader();
    CPlayerTechnology loaded;
    loaded.Load(in);
    EXPECT_EQ(in.GetState(), 0);
    MemoryArchive second;
    CArchive& again = second.Writer();
    loaded.Save(again);
    second.Reader();
    ASSERT_EQ(first.Size(), second.Size());
    EXPECT_EQ(std::vector<uint8_t>(first.Bytes(), first.Bytes() + first.Size()),
              std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()));
    // Equal bytes would not reveal a field that neither Save nor Load handles, so some values are
    // checked directly. The next number stays 2 although design 1 was removed, so numbers are not
    // given out again.
    EXPECT_EQ(loaded.FindMilitaryDesign(0)->chassis, ParDatabase().FindId("Tank2"));
    EXPECT_EQ(loaded.nextDesignNumber, 2);
    EXPECT_EQ(loaded.worldActive[0], 1);
}

TEST_F(Switches, DesignOrdersThroughTheQueue)
{
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Truck");
    CWorldPlayer* part = a->GetWorldPlayer(0);
    part->QueueDesignAdded(design);
    // Update carries out the queued order; the new design gets number 0 and is found among the
    // civil ones.
    part->Update(0);
    ASSERT_NE(a->GetTechnology()->FindCivilDesign(0), nullptr);
    COrder* remove = COrder::COrderWithCode(281);
    // The order names the design by its number. ExecuteCommand runs it directly, without the
    // queue.
    remove->value = 0;
    part->ExecuteCommand(remove);
    remove->Release();
    EXPECT_EQ(a->GetTechnology()->FindEntry(0), nullptr);
}

} // namespace
