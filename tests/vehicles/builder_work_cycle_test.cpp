// The construction vehicle's work cycle on a small world: buildings raised through their sites, walls of
// pieces and of linked wall buildings, the money wait, restarts and cancels.
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "objectclasses/passive.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/trail_emitter_services.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace builder_work_cycle_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Builders: "Dozer" lays "Brick" walls (cost 25); "Pauper" free "Straw" walls; "Mason" builds the wall
// building "Tower" (kind 27, no site); "Planner" the same through a "Site" ("SitedTower"); "Potter" "Clay"
// walls whose pieces rise through the placeholder "WallSite" in 30 ticks. Animations of buildings and walls: start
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
            // Pieces with a placeholder take their time to build.
            if (placeholder)
                words[5] = "30";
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
    // A builder whose ground work raises dust ("Flash").
    s += "record \"Digger\"\n" +
         ParTypeWords(kBuilderVehicleClassId, 81, "Meshes\\Digger", {{14, "200"}, {31, "40"}, {79, "\"Flash\""}});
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
        for (const char* name :
             {"Meshes\\Cabin", "Meshes\\Shack", "Meshes\\Tower", "Meshes\\SitedTower", "Meshes\\Site"}) {
            CMesh* mesh = CMesh::Get(name);
            for (uint32_t& word : mesh->footprint)
                word = 0x8000;
            meshes.push_back(mesh);
        }
    }
    void TearDown() override
    {
        GetFoundObjectList().Clear();
        for (CBuilderVehicle* builder : builders) {
            builder->Detach();
            if (builder->flags & kGameObjectOnMap)
                builder->RemoveFromMap(1);
            ReleaseRef(builder);
        }
        builders.clear();
        // Linked towers hold each other.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (auto* tower = dynamic_cast<CBuilding*>(ObjectAt(x, y));
                    tower && tower->buildingType == kLaserWallTower)
                    tower->DropLinks();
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
    // Saves the builder, forgets its work and loads the saved form back into it.
    static void SaveForgetAndLoad(CBuilderVehicle* builder)
    {
        // The side is the session's, not part of the vehicle's own form.
        CWorldPlayer* owner = builder->player;
        builder->player = nullptr;
        MemoryArchive archive;
        ASSERT_TRUE(builder->Save(archive.Writer()));
        builder->mode = kBuildNone;
        builder->line.SetSize(0);
        builder->lastCell = CPoint3{};
        builder->previousCell = CPoint3{};
        builder->animCountdown = 0;
        builder->animStep = 0;
        builder->commandState = 0;
        ASSERT_TRUE(builder->Load(archive.Reader()));
        builder->player = owner;
    }
    // The script's loop for a wall of five pieces, four along y = top and one below the third, which makes it
    // a T; with `reload` the builder is saved and loaded again in the start animation of the third piece.
    void BuildFiveWall(int left, int top, bool reload)
    {
        CBuilderVehicle* dozer = Builder("Dozer", left, top - 2);
        dozer->SetBuildMode(kBuildWall);
        ASSERT_EQ(dozer->SetBuildLine(left, top, 0, left + 3, top, 0), 1);
        ASSERT_EQ(dozer->AddBuildPoint(left + 2, top + 1, 0), 1);
        for (int piece = 0; piece < 5 && dozer->HasWorkLeft(); ++piece) {
            dozer->FindWorkCell();
            DriveTo(dozer, dozer->workCellX, dozer->GetWorkCellY());
            dozer->BuildLinePiece();
            if (reload && piece == 2) {
                for (int i = 0; i < 40 && dozer->commandState != kBuilderStateStartAnimation; ++i)
                    Tick(dozer);
                Tick(dozer);
                ASSERT_EQ(dozer->commandState, kBuilderStateStartAnimation);
                ASSERT_EQ(dozer->animCountdown, 1) << "halfway through the animation";
                SaveForgetAndLoad(dozer);
                EXPECT_EQ(dozer->commandState, kBuilderStateStartAnimation);
                EXPECT_EQ(dozer->line.GetSize(), 3);
            }
            RunToIdle(dozer);
            dozer->NextWorkPiece();
        }
        EXPECT_EQ(dozer->HasWorkLeft(), 0);
    }
    // A hash of the cells, heights and structures of the rectangle, relative to its corner.
    static uint64_t RegionHash(int left, int top, int width, int height)
    {
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&](uint64_t word) { hash = (hash ^ word) * 1099511628211ull; };
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                mix(CellGrid.Get(x, y));
                mix(uint64_t(HeightGrid.Get(x, y)));
                if (CGameObject* object = ObjectAt(x, y)) {
                    mix(uint64_t(object->GetTypeId()));
                    mix(object->orientation[kDirection]);
                }
            }
        return hash;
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

TEST_F(WorkCycle, AWallOfFivePiecesReshapesIntoEndsStraightAndT)
{
    BuildFiveWall(10, 20, false);
    struct Piece
    {
        int x, y, shape;
    };
    for (const Piece& p : {Piece{10, 20, 1}, Piece{11, 20, 2}, Piece{12, 20, 4}, Piece{13, 20, 1}, Piece{12, 21, 1}})
        EXPECT_EQ(Shape(p.x, p.y), p.shape) << p.x << "," << p.y;
    EXPECT_EQ(builders.back()->lastCell.x, 12);
    EXPECT_EQ(builders.back()->lastCell.y, 21);

    // The same wall again elsewhere leaves the same ground, and so does one whose builder was saved and loaded
    // in the middle of a piece.
    BuildFiveWall(30, 20, false);
    BuildFiveWall(10, 40, true);
    const uint64_t first = RegionHash(8, 17, 8, 7);
    EXPECT_EQ(RegionHash(28, 17, 8, 7), first);
    EXPECT_EQ(RegionHash(8, 37, 8, 7), first);
}

TEST_F(WorkCycle, WallBuildingsLinkToThePreviousOneWithin1280Units)
{
    struct Case
    {
        const char* builder;
        int gap; // cells between the two towers
        bool linked;
    };
    int row = 10;
    for (const Case& c :
         {Case{"Mason", 5, true}, Case{"Mason", 6, false}, Case{"Planner", 5, true}, Case{"Planner", 6, false}}) {
        CBuilderVehicle* mason = Builder(c.builder, 8, row + 2);
        EXPECT_EQ(mason->wallIsBuilding, 1);
        mason->SetBuildMode(kBuildWall);
        ASSERT_EQ(mason->AddBuildPoint(10, row, 0), 1);
        ASSERT_EQ(mason->AddBuildPoint(10 + c.gap, row, 0), 1);
        BuildLine(mason, 2);
        FinishSites(mason);
        auto* first = dynamic_cast<CBuilding*>(ObjectAt(10, row));
        auto* second = dynamic_cast<CBuilding*>(ObjectAt(10 + c.gap, row));
        ASSERT_NE(first, nullptr) << c.builder << c.gap;
        ASSERT_NE(second, nullptr) << c.builder << c.gap;
        EXPECT_EQ(second->buildingType, uint32_t(kLaserWallTower));
        EXPECT_EQ(second->linkObjects[0] == first, c.linked) << c.builder << " " << c.gap;
        EXPECT_EQ(first->linkObjects[0] == second, c.linked) << c.builder << " " << c.gap;
        EXPECT_EQ(mason->previousWallBuilding, second) << "the last finished tower";
        EXPECT_EQ(mason->currentWallBuilding, nullptr);
        row += 5;
    }
}

TEST_F(WorkCycle, LinesAppendAndWallBuildingsThinOut)
{
    // A second stretch goes behind the first without its cells being tested at the front.
    CBuilderVehicle* dozer = Builder("Dozer", 5, 5);
    dozer->SetBuildMode(kBuildWall);
    ASSERT_EQ(dozer->SetBuildLine(10, 10, 0, 12, 10, 0), 1);
    ASSERT_EQ(dozer->SetBuildLine(13, 10, 0, 13, 12, 0), 1);
    EXPECT_EQ(dozer->line.GetSize(), 6);
    EXPECT_EQ(dozer->line[3].x, 13);
    EXPECT_EQ(dozer->line[5].y, 12);

    // A cell that fails is refused for an empty line but appended (result 0) behind other cells.
    CBuilderVehicle* other = Builder("Dozer", 5, 7);
    other->SetBuildMode(kBuildWall);
    CellGrid.At(30, 30) = (CellGrid.At(30, 30) & ~0xFu) | 9; // ground no wall may stand on
    EXPECT_EQ(other->CanBuildAt(30, 30, 0), 0);
    EXPECT_EQ(other->AddBuildPoint(30, 30, 0), 0);
    EXPECT_EQ(other->line.GetSize(), 0);
    ASSERT_EQ(other->AddBuildPoint(29, 30, 0), 1);
    EXPECT_EQ(other->AddBuildPoint(30, 30, 0), 1);
    EXPECT_EQ(other->line[1].z, 0);
    EXPECT_EQ(other->NextWorkPiece(), 0) << "the failing cell is dropped from the front";
    EXPECT_EQ(other->line.GetSize(), 0);

    // Wall buildings along ten cells: after each one the next is the first cell more than 3 cells away, or
    // the last cell of the line.
    CBuilderVehicle* mason = Builder("Mason", 5, 9);
    mason->SetBuildMode(kBuildWall);
    ASSERT_EQ(mason->SetBuildLine(10, 40, 0, 19, 40, 0), 1);
    std::vector<int> next{mason->line[0].x};
    while (mason->NextWorkPiece())
        next.push_back(mason->line[0].x);
    EXPECT_EQ(next, std::vector<int>({10, 14, 18, 19}));
    EXPECT_EQ(mason->line.GetSize(), 0);
    EXPECT_EQ(mason->NextWorkPiece(), 0) << "an empty line stays so";
}

TEST_F(WorkCycle, WorkCellsBesideTheSiteAndAroundTheTrench)
{
    // Beside a one-cell site, the free cell nearest the builder.
    CBuilderVehicle* dozer = Builder("Dozer", 24, 20);
    dozer->SetBuildingSite(20, 20, 0, 1, Id("Shack"));
    EXPECT_EQ(dozer->FindWorkCell(), 21);
    EXPECT_EQ(dozer->GetWorkCellY(), 20);
    EXPECT_EQ(dozer->GetWorkCellLayer(), 0);
    EXPECT_EQ(dozer->CanWorkFrom(21, 20, 0), 1);
    EXPECT_EQ(dozer->CanWorkFrom(22, 20, 0), 0);
    EXPECT_EQ(dozer->CanWorkFrom(21, 20, 1), 0) << "the site's layer only";

    // A trench cell may be worked from two cells away, diagonally too, but not from itself.
    CBuilderVehicle* digger = Builder("Dozer", 40, 40);
    digger->SetBuildMode(kBuildTrench);
    ASSERT_EQ(digger->AddBuildPoint(40, 30, 0), 1);
    struct Case
    {
        int x, y, expected;
    };
    for (const Case& c : {Case{42, 32, 1}, Case{38, 28, 1}, Case{40, 30, 0}, Case{43, 30, 0}, Case{40, 32, 1}})
        EXPECT_EQ(digger->CanWorkFrom(c.x, c.y, 0), c.expected) << c.x << "," << c.y;

    // A wall piece is worked from an orthogonal neighbour, the nearest free one.
    CBuilderVehicle* mason = Builder("Dozer", 50, 10);
    mason->SetBuildMode(kBuildWall);
    ASSERT_EQ(mason->AddBuildPoint(50, 13, 0), 1);
    EXPECT_EQ(mason->FindWorkCell(), 50);
    EXPECT_EQ(mason->GetWorkCellY(), 12);
    EXPECT_EQ(mason->CanWorkFrom(51, 12, 0), 0) << "diagonal";
    EXPECT_EQ(mason->CanWorkFrom(50, 12, 0), 1);
}

TEST_F(WorkCycle, APieceWithAPlaceholderKeepsTheBuilderWorkingUntilItStands)
{
    CBuilderVehicle* potter = Builder("Potter", 21, 20);
    potter->SetBuildMode(kBuildWall);
    ASSERT_EQ(potter->AddBuildPoint(22, 20, 0), 1);
    potter->BuildLinePiece();
    for (int i = 0; i < 40 && potter->commandState != kBuilderStateWorking; ++i)
        Tick(potter);
    ASSERT_EQ(potter->commandState, kBuilderStateWorking);
    ASSERT_NE(potter->site, nullptr);
    EXPECT_EQ(potter->site->GetClassId(), 0x10201u) << "the placeholder receives the work";
    const int32_t money = firstPart->money;
    CGameObject* placeholder = potter->site;
    placeholder->AddRef();
    int working = 0;
    while (potter->commandState == kBuilderStateWorking && working < 200) {
        Tick(potter);
        ++working;
    }
    EXPECT_GT(working, 30) << "the building time of the piece";
    EXPECT_FALSE(placeholder->flags & kGameObjectInPlay) << "the placeholder has gone";
    EXPECT_EQ(potter->site, nullptr);
    EXPECT_EQ(Shape(22, 20), 0) << "the piece stands";
    EXPECT_EQ(money - firstPart->money, 25) << "the placeholder paid for it";
    ReleaseRef(placeholder);
    RunToIdle(potter);
    EXPECT_EQ(potter->commandState, 0);
}

TEST_F(WorkCycle, TheLineWorkCellFollowsTheTrenchAndLevellingRules)
{
    struct Case
    {
        const char* name;
        uint16_t mode;
        std::vector<CPoint3> line;
        CPoint3 last, previous;
        std::vector<std::pair<int, int>> taken; // cells held by others
        int x, y;
    };
    const Case cases[] = {
        {"before the first cell against the line", kBuildFlatTerrain, {{30, 30, 1}, {31, 30, 1}}, {}, {}, {}, 29, 30},
        {"the last finished cell", kBuildFlatTerrain, {{30, 30, 1}}, {30, 31, 1}, {}, {}, 30, 31},
        {"the previous cell when the last is held",
         kBuildTrench,
         {{30, 30, 1}},
         {30, 31, 1},
         {30, 32, 1},
         {{30, 31}},
         30,
         32},
        {"straight on after a diagonal step", kBuildTrench, {{30, 30, 1}}, {30, 31, 1}, {29, 31, 1}, {}, 30, 29},
        {"away from the last cell after a diagonal step",
         kBuildTrench,
         {{30, 30, 1}},
         {29, 30, 1},
         {28, 29, 1},
         {},
         31,
         30},
        {"the nearest free neighbour", kBuildWall, {{30, 30, 1}}, {}, {}, {{30, 29}}, 29, 30},
        {"a held neighbour when none is free",
         kBuildWall,
         {{30, 30, 1}},
         {},
         {},
         {{30, 29}, {29, 30}, {31, 30}, {30, 31}},
         30,
         29},
    };
    for (const Case& c : cases) {
        CBuilderVehicle* builder = Builder("Dozer", 30, 26);
        builder->SetBuildMode(c.mode);
        for (const CPoint3& cell : c.line)
            builder->line.Add(cell);
        builder->lastCell = c.last;
        builder->previousCell = c.previous;
        for (const auto& [x, y] : c.taken)
            CellGrid.At(x, y) = WithCellOccupancy(CellGrid.At(x, y), 0, 2);
        builder->FindWorkCell();
        EXPECT_EQ(builder->workCellX, c.x) << c.name;
        EXPECT_EQ(builder->workCellY, c.y) << c.name;
        EXPECT_EQ(builder->workCellLayer, 0) << c.name;
        for (const auto& [x, y] : c.taken)
            CellGrid.At(x, y) = WithCellOccupancy(CellGrid.At(x, y), 0, 0);
        builder->SetBuildMode(kBuildNone);
        builder->Detach();
        builder->RemoveFromMap(1);
    }
}

// Emitters as plain objects of their type, counted as they are made and stopped.
int effectsMade = 0;
int effectsStopped = 0;

TEST_F(WorkCycle, WorkEffectsComeWithTheGroundWorkAndGoWithItsEnd)
{
    struct RestoreEmitters
    {
        TrailEmitterOps real = GetTrailEmitterOps();
        ~RestoreEmitters() { SetTrailEmitterOps(real); }
    } restore;
    TrailEmitterOps ops;
    ops.create = [](int32_t type) {
        ++effectsMade;
        return CreateObjectByType(type);
    };
    ops.setFlags = [](CGameObject&, uint8_t) {};
    ops.setTarget = [](CGameObject&, CGameObject*) {};
    ops.stop = [](CGameObject&) { ++effectsStopped; };
    SetTrailEmitterOps(ops);
    effectsMade = effectsStopped = 0;

    CBuilderVehicle* digger = Builder("Digger", 21, 20);
    GiveMesh(*digger, 8, 0, 0, {{36, CPoint3{64, 0, 0}}, {37, CPoint3{0, 64, 0}}});
    digger->orientation[kDirection] = 32;
    digger->SetBuildMode(kBuildTrench);
    digger->SetState(kBuilderStateWorking);
    digger->Resume();
    ASSERT_NE(digger->workEffects[0], nullptr);
    ASSERT_NE(digger->workEffects[1], nullptr);
    EXPECT_EQ(effectsMade, 2);
    EXPECT_EQ(digger->workEffects[0]->GetTypeId(), Id("Flash"));
    EXPECT_EQ(digger->workEffects[0]->orientation[kDirection], 160) << "facing back from the vehicle";
    digger->Suspend();
    EXPECT_EQ(digger->workEffects[0], nullptr);
    EXPECT_EQ(effectsStopped, 2);

    // The end animation of the ground work takes them away again.
    digger->Resume();
    EXPECT_EQ(effectsMade, 4);
    digger->Cancel(false);
    EXPECT_EQ(digger->commandState, kBuilderStateFinishing);
    EXPECT_EQ(digger->workEffects[1], nullptr);
    EXPECT_EQ(effectsStopped, 4);
    EXPECT_NE(digger->stateFlags & 0x01, 0) << "the ground work raises the animated flag";

    // Bridge pieces and walls make none.
    digger->SetBuildMode(kBuildNarrowBridge);
    digger->SetState(kBuilderStateWorking);
    digger->Resume();
    EXPECT_EQ(effectsMade, 4);
    digger->SetState(0);
}

} // namespace
