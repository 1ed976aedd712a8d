// A computer side sends its harvesters to its mines and refineries and remembers where it sent them. That memory
// is not saved, so it must leave no trace in the saved form of the buildings, and it must let a building go.
#include "ai/ai.h"
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "vehicles/scripted_active.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace computer_side_links_test {

std::string TruckType()
{
    std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 37; ++w)
        words[w] = "40";
    return "class 1 1\nrecord \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Truck", words);
}

class CLinkingAI : public CAIPlayer
{
public:
    using CAIPlayer::CAIPlayer;
    using CAIPlayer::ManageResources;
};

// The session's saved form as it stands.
std::vector<uint8_t> SavedForm()
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive archive(new CMemoryStream(&block, &size, kStreamWrite));
        EXPECT_TRUE(WriteSessionBody(archive));
        archive.Close();
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    std::vector<uint8_t> form(bytes, bytes + size);
    std::free(block);
    return form;
}

class ComputerSideLinks : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        InstallBuildingTestDatabase({}, TruckType());
        StartSession();
        second->kind = 2;
        // The database's buildings are of the first race; the side turns to the second, whose harvesters go to
        // mines as well as refineries, once they stand.
        second->race = 1;
        part = second->GetWorldPlayer(0);
        part->controller->Release();
        ai = new CLinkingAI(part);
        part->controller = ai;
        ai->features = kAIRuns | kAIAssignHarvesters;
        ai->controls = 0;
        // A working mine with ore around it and a refinery, keyed as the side's own tasks would key them.
        for (int y = 9; y <= 11; ++y)
            for (int x = 9; x <= 11; ++x)
                DetailGrid.At(x, y) = 50;
        mine = Place("Mine", second, 10, 10);
        SetBuildKey(mine, 0x60000);
        mine->workState = 0;
        refinery = Place("Refinery", second, 30, 10);
        SetBuildKey(refinery, 0x70000);
        truck = dynamic_cast<CGameObject*>(CreateObjectOfType(ParDatabase().FindId("Truck"), part, true));
        ASSERT_NE(truck, nullptr);
        ASSERT_EQ(truck->MoveToCell(20, 20, 0, 64, 1), 1);
        truck->Release();
        // A load names a nameless unit after its type, as making it with a script would have.
        if (auto* scripted = dynamic_cast<CScriptedActive*>(truck)) {
            CUnitDesign design;
            design.InitFromObject(scripted);
            scripted->SetName(CString(GetObjectTypeDisplayName(design).c_str()));
        }
        ai->lists[CAIPlayer::kHarvesters].Add(truck);
        second->race = 2;
    }

    CWorldPlayer* part = nullptr;
    CLinkingAI* ai = nullptr;
    CBuilding* mine = nullptr;
    CBuilding* refinery = nullptr;
    CGameObject* truck = nullptr;
};

TEST_F(ComputerSideLinks, AGameSavedLoadedAndSavedAgainIsTheSame)
{
    const int32_t mineCount = mine->refCount;
    ai->ManageResources();
    ASSERT_EQ(ai->GetAssignedBuilding(1, truck), mine);
    ASSERT_EQ(ai->GetAssignedBuilding(0, truck), refinery);
    EXPECT_EQ(mine->refCount, mineCount) << "the link holds no count of the mine";

    const uint32_t random = GameRandomSeed();
    const std::vector<uint8_t> before = SavedForm();
    ASSERT_EQ(SaveGame(MakeSaveFileName(41).c_str(), "Links", 0), 1);
    ASSERT_EQ(LoadGame(MakeSaveFileName(41).c_str(), 0), 1);
    GameRandomSeed() = random;
    EXPECT_TRUE(SavedForm() == before) << "the saved forms before and after the load differ";
}

TEST_F(ComputerSideLinks, ABuildingThatGoesLeavesNoLink)
{
    ai->ManageResources();
    ASSERT_EQ(ai->GetAssignedBuilding(1, truck), mine);
    part->RemoveBuilding(mine);
    EXPECT_EQ(ai->GetAssignedBuilding(1, truck), nullptr);
    EXPECT_EQ(ai->GetAssignedBuilding(0, truck), refinery) << "the other building's link stays";
    part->RemoveBuilding(refinery);
    EXPECT_EQ(ai->GetAssignedBuilding(0, truck), nullptr);
}

} // namespace computer_side_links_test
