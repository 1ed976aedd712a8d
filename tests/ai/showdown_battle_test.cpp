// The "Showdown" skirmish of the sample data, played as a person plays it: the person's guns are sent, one target
// at a time, at the nearest of the computer side's units and buildings. The person wins, but not without losses.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "fixtures/saved_game_fixture.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace showdown_battle_test {

// The data set, made once a test process.
const std::string& ShowdownData()
{
    static const std::string folder = [] {
        const std::string path = testing::TempDir() + "vantrel_showdown_battle_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_DATAKIT, "--only",
                            "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,meshes,"
                            "race models",
                            path},
                           {}, path + ".log") ||
            datakit.Wait(300000) != 0)
            return std::string();
        return path;
    }();
    return folder;
}

class ShowdownBattle : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const std::string& data = ShowdownData();
        ASSERT_FALSE(data.empty()) << "datakit failed";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(data + "/Parameters/VANTREL.par", bytes));
        CParDatabase& db = ParDatabase();
        db.Clear();
        std::string error;
        ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
        ASSERT_TRUE(db.BuildNameIndex());
        CMesh::SetLoader(&CMesh::LoadMeshFile);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            if (!entry.is_regular_file())
                continue;
            std::string name = std::filesystem::relative(entry.path(), data).string();
            if (name.rfind("Parameters", 0) == 0)
                continue;
            for (char& c : name)
                if (c == '/')
                    c = '\\';
            MountCopyOf(data, name);
        }
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        CScriptModule::SetLoader(nullptr);
        BuildOrderDescriptors();
    }
    void TearDown() override
    {
        SavedGameTest::TearDown();
        CMesh::ClearMeshCache();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }

    // The person (the third race) in the first slot, the computer (the second race) in the second.
    static void Start()
    {
        const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13};
        GameStartSettings settings;
        SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, 0, false, false);
        for (int slot = 0; slot < 16; ++slot)
            SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
        SetGameStartSlot(settings, 0, 0, 3, 1, "Person", nullptr);
        SetGameStartSlot(settings, 1, kSlotComputer, 2, 0, "Computer", nullptr);
        CScriptModule* module = CScriptModule::Load("Scripts\\GameTypes\\Single\\Outposts.eco");
        ASSERT_NE(module, nullptr);
        settings.gameType = CScriptObject::Create(module, nullptr);
        module->Release();
        ASSERT_NE(settings.gameType, nullptr);
        settings.gameType->CallEvent(2);
        ASSERT_EQ(StartMultiplayerGame(settings), 1);
    }

    // The live objects of a list.
    static std::vector<CGameObject*> Live(CObjectArray** list)
    {
        std::vector<CGameObject*> found;
        if (list && *list)
            for (int32_t i = 0; i < (*list)->GetSize(); ++i)
                if (auto* object = dynamic_cast<CGameObject*>((**list)[i]); object && (object->flags & kGameObjectOnMap))
                    found.push_back(object);
        return found;
    }
    static int32_t Distance(const CGameObject* a, const CGameObject* b)
    {
        return std::max(std::abs(a->position.x - b->position.x), std::abs(a->position.y - b->position.y));
    }
};

TEST_F(ShowdownBattle, ThePersonWinsButLosesUnits)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CWorldPlayer* person = GetSessionTables().players[0]->GetWorldPlayer(0);
    CWorldPlayer* computer = GetSessionTables().players[1]->GetWorldPlayer(0);
    ASSERT_NE(person, nullptr);
    ASSERT_NE(computer, nullptr);
    const size_t start = Live(person->GetUnitList()).size();
    ASSERT_GE(start, 4u);

    int32_t tick = 0;
    auto enemies = [&] {
        std::vector<CGameObject*> all = Live(computer->GetUnitList());
        for (CGameObject* building : Live(computer->GetBuildingList()))
            all.push_back(building);
        return all;
    };
    while (tick < 20 * 60 * 10 && !Live(person->GetUnitList()).empty() && !enemies().empty()) {
        // Every second the person sends each idle gun at the enemy nearest to it.
        if (tick % 20 == 0) {
            const std::vector<CGameObject*> targets = enemies();
            for (CGameObject* unit : Live(person->GetUnitList())) {
                auto* gun = dynamic_cast<CScriptedActive*>(unit);
                if (!gun || gun->GetCurrentOrder() != nullptr)
                    continue;
                CGameObject* nearest = nullptr;
                for (CGameObject* target : targets)
                    if (!nearest || Distance(unit, target) < Distance(unit, nearest))
                        nearest = target;
                COrder* attack = COrder::COrderWithCode(8);
                attack->SetTarget(nearest);
                gun->ExecuteOrder(attack);
                attack->Release();
            }
        }
        GameStep(0);
        ++tick;
    }
    const size_t left = Live(person->GetUnitList()).size();
    std::printf("[ showdown ] over at tick %d: the person has %zu of %zu units, the computer %zu objects\n", tick,
                left, start, enemies().size());
    EXPECT_TRUE(enemies().empty()) << "the person did not win in ten minutes";
    EXPECT_GE(left, 1u);
    EXPECT_LT(left, start) << "the person won without a loss";
}

} // namespace showdown_battle_test

#endif
