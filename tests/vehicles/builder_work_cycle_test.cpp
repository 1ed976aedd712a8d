// The construction vehicle's work cycle on a small world: buildings raised through their sites, walls of
// pieces and of linked wall buildings, the money wait, restarts and cancels.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "objectclasses/passive.h"
#include "objects/map_cells.h"
#include "objects/active.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "players/world_player.h"
#include "vehicles/builder_vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Builders: "Dozer" lays "Brick" walls (cost 25); "Pauper" free "Straw" walls; "Mason" builds the wall
// building "Tower" (kind 27, no site); "Planner" the same through a "Site" ("SitedTower"); "Potter" "Clay"
// walls whose pieces rise through the placeholder "WallSite". Animations of buildings and walls: start
// frames 0 to 2, work 0 to 3, end 2 down to 0. Buildings: "Cabin" (cost 100, 30 ticks) built through "Site",
// "Shack" (cost 0) without one.
std::string WorkTypes()
{
    auto builder = [](const char* name, const char* wall) {
        std::map<int, std::string> words = {{14, "200"}, {31, "40"}, {49, std::string("\"") + wall + "\""}};
        const int frames[6] = {0, 2, 0, 3, 2, 0};
        for (int i = 0; i < 6; ++i)
            words[61 + i] = std::to_string(frames[i]);
        return std::string("record \"") + name + "\"\n" +
               ParTypeWords(kBuilderVehicleClassId, 81, (std::string("Meshes\\") + name).c_str(), words);
    };
    auto wallKind = [](const char* name, const char* cost, const char* placeholder) {
        std::string s = "class 0 6\n";
        for (int k = 0; k < 6; ++k) {
            std::map<int, std::string> words = {{4, cost}, {14, "10"}, {21, "2"}};
            if (placeholder)
                words[22] = std::string("\"") + placeholder + "\"";
            s += "record \"" + std::string(name) + std::to_string(k) + "\"\n" +
                 ParTypeWords(0x201, 24, "Meshes\\Wall", words);
        }
        return s;
    };
    auto building = [](const char* name, int kind, std::map<int, std::string> words) {
        words[14] = "500";
        words[31] = std::to_string(kind);
        return std::string("record \"") + name + "\"\n" +
               ParTypeWords(0x10101, 82, (std::string("Meshes\\") + name).c_str(), words);
    };
    std::string s = "class 1 1\n";
    s += builder("Dozer", "Brick0") + builder("Pauper", "Straw0") + builder("Mason", "Tower") +
         builder("Planner", "SitedTower") + builder("Potter", "Clay0");
    s += "class 1 4\n";
    s += building("Cabin", 18, {{4, "100"}, {5, "30"}, {42, "\"Site\""}});
    s += building("Shack", 18, {{4, "0"}, {5, "10"}});
    s += building("Tower", 27, {{4, "50"}, {5, "0"}});
    s += building("SitedTower", 27, {{4, "50"}, {5, "4"}, {42, "\"Site\""}});
    s += wallKind("Brick", "25", nullptr) + wallKind("Straw", "0", nullptr) + wallKind("Clay", "25", "WallSite");
    s += "class 0 6\n";
    s += "record \"WallSite\"\n" + ParTypeWords(0x10201, 24, "Meshes\\Site", {{21, "0x2"}});
    return s;
}

class WorkCycle : public BuildingTest
{
protected:
    std::string ExtraClasses() const override { return WorkTypes(); }
    void SetUp() override
    {
        BuildingTest::SetUp();
        first->race = 1;
        firstPart->money = 100000;
        // Every building and site covers its own cell only.
        for (const char* name : {"Meshes\\Cabin", "Meshes\\Shack", "Meshes\\Tower", "Meshes\\SitedTower",
                                 "Meshes\\Site"}) {
            CMesh* mesh = CMesh::Get(name);
            for (uint32_t& word : mesh->footprint)
                word = 0x8000;
            meshes.push_back(mesh);
        }
    }
    void TearDown() override
    {
        for (CBuilderVehicle* builder : builders) {
            builder->Detach();
            if (builder->flags & kGameObjectOnMap)
                builder->RemoveFromMap(1);
            ReleaseRef(builder);
        }
        builders.clear();
        GetFoundObjectList().Clear();
        for (CMesh* mesh : meshes)
            mesh->Release();
        meshes.clear();
        BuildingTest::TearDown();
    }

    CBuilderVehicle* Builder(const char* type, int x, int y)
    {
        auto* builder = new CBuilderVehicle;
        builder->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(builder->InitFromType(Id(type)));
        builder->SetPlayer(firstPart);
        EXPECT_EQ(builder->MoveToCell(x, y, 0, 0, 1), 1);
        builders.push_back(builder);
        return builder;
    }
    // Where the unit script would drive it: straight to the cell.
    static void DriveTo(CBuilderVehicle* builder, int x, int y)
    {
        builder->MoveToCell(x, y, 0, builder->orientation[kDirection], 3);
    }
    // Ticks the builder (and every site on the map) until it is idle again; the states it went through.
    std::vector<int32_t> RunToIdle(CBuilderVehicle* builder, int limit = 400)
    {
        std::vector<int32_t> states{builder->commandState};
        for (int i = 0; i < limit && builder->commandState != 0; ++i) {
            Tick(builder);
            if (states.back() != builder->commandState)
                states.push_back(builder->commandState);
        }
        return states;
    }
    void Tick(CBuilderVehicle* builder)
    {
        builder->Update();
        if (auto* frame = dynamic_cast<CBuilding*>(builder->site); frame && frame->IsConstructionSite())
            frame->ConstructionSiteRoutine();
        else if (builder->site && builder->site->GetClassId() == 0x10201)
            builder->site->Tick(0);
    }
    // The script's loop over a line: find the work cell, drive there, build the piece, move on.
    void BuildLine(CBuilderVehicle* builder, int pieces)
    {
        for (int i = 0; i < pieces && builder->HasWorkLeft(); ++i) {
            builder->FindWorkCell();
            DriveTo(builder, builder->workCellX, builder->GetWorkCellY());
            builder->BuildLinePiece();
            ASSERT_EQ(builder->commandState, kBuilderStateFaceSite) << "piece " << i;
            RunToIdle(builder);
            FinishSites(builder);
            builder->NextWorkPiece();
        }
    }
    // Sites go on building after the builder has left them.
    void FinishSites(CBuilderVehicle* builder)
    {
        (void)builder;
        for (int i = 0; i < 200; ++i)
            for (CBuilding* frame : OnMapSites())
                frame->ConstructionSiteRoutine();
    }
    std::vector<CBuilding*> OnMapSites()
    {
        std::vector<CBuilding*> out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (auto* frame = dynamic_cast<CBuilding*>(ObjectAt(x, y)); frame && frame->IsConstructionSite())
                    out.push_back(frame);
        return out;
    }
    // The structure on the cell; the sector lists keep it alive.
    static CGameObject* ObjectAt(int x, int y)
    {
        CMapObject* out = nullptr;
        GetObjectAtCell(x, y, 0, out);
        ReleaseRef(out);
        return out;
    }
    static int32_t Shape(int x, int y)
    {
        CGameObject* piece = ObjectAt(x, y);
        return piece ? piece->GetTypeId() & 0xFFFF : -1;
    }
    int Talks(int32_t talk) const
    {
        return int(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), talk));
    }
    static uint64_t GridHash()
    {
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint64_t words[2] = {CellGrid.Get(x, y), uint64_t(HeightGrid.Get(x, y))};
                for (uint64_t word : words)
                    hash = (hash ^ word) * 1099511628211ull;
                if (CGameObject* object = ObjectAt(x, y))
                    hash = (hash ^ uint64_t(object->GetTypeId()) ^ (uint64_t(object->orientation[kDirection]) << 32)) *
                           1099511628211ull;
            }
        return hash;
    }

    std::vector<CBuilderVehicle*> builders;
    std::vector<CMesh*> meshes;
};

TEST_F(WorkCycle, ABuildingRisesThroughItsSite)
{
    CBuilderVehicle* dozer = Builder("Dozer", 21, 20);
    dozer->SetBuildingSite(20, 20, 0, 1, Id("Cabin"));
    ASSERT_NE(dozer->building, nullptr);
    ASSERT_NE(dozer->site, nullptr);
    EXPECT_NE(dozer->site, dozer->building) << "the Cabin names a site type";
    CGameObject* cabin = dozer->building;
    cabin->AddRef();
    const int32_t money = firstPart->money;
    dozer->BuildAtSite();
    EXPECT_EQ(dozer->commandState, kBuilderStateFaceSite);
    EXPECT_NE(dozer->flags & kObjectHolding, 0u) << "engaged";
    EXPECT_EQ(RunToIdle(dozer), std::vector<int32_t>({63, 64, 66, 68, 69, 0}));
    EXPECT_EQ(dozer->flags & kObjectHolding, 0u);
    EXPECT_EQ(dozer->building, nullptr) << "handed to the site";
    EXPECT_EQ(dozer->site, nullptr) << "the site works on alone";
    EXPECT_EQ(dozer->orientation[kDirection], 192) << "it turned to face the site on its west";
    FinishSites(dozer);
    EXPECT_TRUE(cabin->flags & kGameObjectOnMap);
    EXPECT_EQ(cabin->position.x >> 8, 20);
    EXPECT_EQ(cabin->orientation[kDirection], 64);
    EXPECT_EQ(money - firstPart->money, 100) << "the site paid for the Cabin";
    ReleaseRef(cabin);
}

TEST_F(WorkCycle, CommandsAtTheSiteAndRestarts)
{
    // Away from the site the command is refused and the builder keeps its work.
    CBuilderVehicle* dozer = Builder("Dozer", 25, 20);
    dozer->SetBuildingSite(20, 20, 0, 1, Id("Shack"));
    EXPECT_EQ(dozer->site, dozer->building) << "a Shack is its own site";
    dozer->BuildAtSite();
    EXPECT_EQ(dozer->commandState, 0);
    EXPECT_EQ(dozer->flags & kObjectHolding, 0u);
    EXPECT_NE(dozer->building, nullptr);
    EXPECT_EQ(dozer->GetBuildMode(), kBuildBuilding);

    // Beside it the building goes up. The command repeated while the start animation plays is taken when the
    // work begins: the cycle restarts, and its check fails because the building stands already, so the site
    // is given up.
    DriveTo(dozer, 21, 20);
    dozer->BuildAtSite();
    for (int i = 0; i < 40 && dozer->commandState != kBuilderStateStartAnimation; ++i)
        Tick(dozer);
    ASSERT_EQ(dozer->commandState, kBuilderStateStartAnimation);
    dozer->BuildAtSite();
    EXPECT_EQ(dozer->pending.code, kBuilderCommandBuildAtSite) << "waits for the state machine";
    CGameObject* shack = dozer->building;
    shack->AddRef();
    EXPECT_EQ(RunToIdle(dozer), std::vector<int32_t>({66, 70, 63, 0}));
    EXPECT_EQ(dozer->site, nullptr);
    EXPECT_EQ(dozer->building, nullptr);
    EXPECT_TRUE(shack->flags & kGameObjectOnMap) << "the building stays";
    EXPECT_EQ(dozer->flags & kObjectHolding, 0u);
    ReleaseRef(shack);

    // A blocked site: the controller hears of it and building and site are given up.
    dozer->SetBuildingSite(20, 20, 0, 1, Id("Shack"));
    dozer->BuildAtSite();
    EXPECT_EQ(RunToIdle(dozer), std::vector<int32_t>({63, 0}));
    EXPECT_EQ(dozer->building, nullptr);
    EXPECT_EQ(dozer->site, nullptr);
}

TEST_F(WorkCycle, AMoveInTheWorkFinishesTheCycleFirst)
{
    CBuilderVehicle* dozer = Builder("Dozer", 21, 20);
    dozer->SetBuildingSite(20, 20, 0, 1, Id("Cabin"));
    dozer->BuildAtSite();
    for (int i = 0; i < 40 && dozer->commandState != kBuilderStateWorking; ++i)
        Tick(dozer);
    ASSERT_EQ(dozer->commandState, kBuilderStateWorking);
    dozer->SetCommandAt(kVehicleCommandMove, 30 * 256 + 128, 20 * 256 + 128, 0);
    EXPECT_EQ(dozer->pending.code, kVehicleCommandMove) << "the move waits for the work step";
    std::vector<int32_t> states{dozer->commandState};
    for (int i = 0; i < 40 && states.back() != kVehicleStateMoving; ++i) {
        Tick(dozer);
        if (states.back() != dozer->commandState)
            states.push_back(dozer->commandState);
    }
    EXPECT_EQ(states, std::vector<int32_t>({68, 69, kVehicleStateMoving}));
    EXPECT_EQ(dozer->pending.code, 0);
    EXPECT_EQ(dozer->GetBuildMode(), kBuildBuilding) << "no reset";
}

TEST_F(WorkCycle, CancelsByState)
{
    struct Case
    {
        int32_t state;
        bool reset;
        int32_t after;
    };
    const Case cases[] = {
        {63, false, 71}, {64, true, 65}, {66, false, 69}, {67, true, 69},
        {68, false, 69}, {69, true, 69}, {70, false, 69}, {0, true, 0},
    };
    int row = 10;
    for (const Case& c : cases) {
        CBuilderVehicle* dozer = Builder("Dozer", 21, row++);
        dozer->SetBuildMode(kBuildWall);
        ASSERT_EQ(dozer->SetBuildLine(22, 10, 0, 22, 25, 0), 1);
        dozer->SetState(c.state);
        dozer->SetFlagsAndStamp2(0x20);
        dozer->Cancel(c.reset);
        EXPECT_EQ(dozer->commandState, c.after) << c.state;
        if (c.after == 69 && c.state != 69) {
            EXPECT_EQ(dozer->stateFlags & 0x20, 0) << c.state;
        }
        EXPECT_EQ(dozer->GetBuildMode(), c.reset ? kBuildNone : kBuildWall) << c.state;
        EXPECT_EQ(dozer->line.GetSize() == 0, c.reset) << c.state;
        if (c.state >= 66 && c.state <= 68) {
            EXPECT_EQ(dozer->animCountdown, 2) << "the end animation from frame 2 back to 0";
            EXPECT_EQ(dozer->animStep, -1);
        }
        dozer->SetState(0);
    }
}

TEST_F(WorkCycle, TheMoneyWaitSoundsEveryTwentyTicksButFreePiecesGoAhead)
{
    firstPart->money = 0;
    CBuilderVehicle* dozer = Builder("Dozer", 21, 20);
    dozer->SetBuildMode(kBuildWall);
    ASSERT_EQ(dozer->AddBuildPoint(22, 20, 0), 1);
    dozer->BuildLinePiece();
    for (int i = 0; i < 60 && dozer->commandState != kBuilderStateWaitForMoney; ++i)
        Tick(dozer);
    ASSERT_EQ(dozer->commandState, kBuilderStateWaitForMoney);
    for (int i = 0; i < 45; ++i)
        Tick(dozer);
    EXPECT_EQ(dozer->commandState, kBuilderStateWaitForMoney);
    EXPECT_EQ(Talks(4), 3) << "ticks 0, 21 and 42 of the wait";
    EXPECT_EQ(ObjectAt(22, 20), nullptr);
    firstPart->money = 10;
    RunToIdle(dozer);
    EXPECT_EQ(Shape(22, 20), 0) << "a piece costing more than there is still goes up; its site pays";

    CBuilderVehicle* pauper = Builder("Pauper", 21, 30);
    firstPart->money = 0;
    pauper->SetBuildMode(kBuildWall);
    ASSERT_EQ(pauper->AddBuildPoint(22, 30, 0), 1);
    pauper->BuildLinePiece();
    const std::vector<int32_t> states = RunToIdle(pauper);
    EXPECT_EQ(std::count(states.begin(), states.end(), kBuilderStateWaitForMoney), 0);
    EXPECT_EQ(Shape(22, 30), 0);
}


} // namespace
