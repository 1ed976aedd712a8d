/*
 * Plays real game sessions on a data set that the datakit program writes to disk. SetUp gets the
 * folder from SampleDataFolder, loads its parameters into the shared database, mounts the files
 * the suite names and registers the script natives. StartSkirmish relies on all of that, and Step
 * and Live then drive and watch the game. File names keep the disk's '/' until SetUp turns them
 * into backslashes for mounting.
 */
#include "sample_world_fixture.h"

#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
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
#include "shell/game_step.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

// The cache goes by the exact text of the steps, so the same steps in another order are made
// again. A failed run is kept too, as an empty path, and is not tried twice. The returned
// reference stays good because a std::map does not move its entries when others are added.
const std::string& SampleDataFolder(const std::string& steps)
{
    static std::map<std::string, std::string> folders;
    auto found = folders.find(steps);
    if (found != folders.end())
        return found->second;
    // The process id keeps test processes running side by side apart, and the count of cached
    // lists keeps the step lists apart: the first path ends in _0, the second in _1.
    const std::string path = testing::TempDir() + "vantrel_sample_world_" + std::to_string(::getpid()) + "_" +
                             std::to_string(folders.size());
    ChildProcess datakit;
    const bool made =
        datakit.Start({VANTREL_DATAKIT, "--only", steps, path}, {}, path + ".log") && datakit.Wait(300000) == 0;
    return folders.emplace(steps, made ? path : std::string()).first->second;
}

#endif

// Does not go into subfolders and gives the names in no set order; a folder that does not exist
// makes the iterator throw.
std::vector<std::string> SampleFolderFiles(const std::string& data, const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/" + folder))
        if (entry.is_regular_file())
            names.push_back(folder + "/" + entry.path().filename().string());
    return names;
}

void AddScriptAndMeshFiles(const std::string& data, std::vector<std::string>& names)
{
    for (const char* folder : {"Scripts/Units", "Scripts/AIPlayers", "Meshes"})
        for (const std::string& name : SampleFolderFiles(data, folder))
            names.push_back(name);
}

std::vector<std::string> AllSampleFiles(const std::string& data)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file())
            continue;
        std::string name = std::filesystem::relative(entry.path(), data).string();
        if (name.rfind("Parameters", 0) != 0)
            names.push_back(name);
    }
    return names;
}

void SampleWorldTest::SetUp()
{
    SavedGameTest::SetUp();
#ifdef VANTREL_DATAKIT
    data = SampleDataFolder(SampleSteps());
#endif
    ASSERT_FALSE(data.empty()) << "datakit failed";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(data + "/Parameters/VANTREL.par", bytes));
    CParDatabase& db = ParDatabase();
    db.Clear();
    std::string error;
    ASSERT_TRUE(db.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    ASSERT_TRUE(db.BuildNameIndex());
    // The session was set up before this database came: its experience levels are read again, as a start of the
    // program reads them from its database (else veterans get nothing).
    ASSERT_TRUE(db.FindSpecialLinks(&error)) << error;
    ASSERT_TRUE(LoadExperienceTable());
    // The buildings' footprints come from their models: the program's own mesh reader, not a test's.
    CMesh::SetLoader(&CMesh::LoadMeshFile);
    for (std::string name : SampleFiles(data)) {
        for (char& c : name)
            if (c == '/')
                c = '\\';
        // A fatal assertion inside the helper only leaves the helper; the wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(MountCopyOf(data, name));
    }
    ScriptNativeTable().Clear();
    ASSERT_TRUE(RegisterScriptNatives());
    CScriptModule::SetLoader(nullptr);
    // What a started session has: the orders' argument forms, by which a unit's script gets an order.
    BuildOrderDescriptors();
}

// GoogleTest calls this even after SetUp stopped at a failed assertion, so the setup undone here
// may be only half made.
void SampleWorldTest::TearDown()
{
    SavedGameTest::TearDown();
    // The models read from the files go with the test, as the program's shut-down lets them go.
    CMesh::ClearMeshCache();
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
}

// A failed assertion only returns from this method, so a caller needs ASSERT_NO_FATAL_FAILURE
// around it to stop as well.
void SampleWorldTest::StartSkirmish(uint8_t missionNumber, const std::vector<Side>& sides, int32_t startUnits,
                                    const char* gameType)
{
    CScriptModule* module =
        CScriptModule::Load(("Scripts\\GameTypes\\Single\\" + std::string(gameType) + ".eco").c_str());
    ASSERT_NE(module, nullptr) << gameType;
    CScriptObject* script = CScriptObject::Create(module, nullptr);
    // Released before the check below, so the reference from Load is given back even when no
    // script could be made.
    module->Release();
    ASSERT_NE(script, nullptr);
    script->CallEvent(2);
    if (startUnits >= 0)
        script->CallEvent1(5, uint32_t(startUnits));
    // The game type's answers ride in the start flags as the set-up screen puts them there.
    const int32_t f9 = int32_t(script->CallFunction(9)), f8 = int32_t(script->CallFunction(8));
    const uint8_t missionBytes[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, missionNumber};
    GameStartSettings settings;
    // An answer of 0 from function 8 passes 15 here and any other answer passes 0; function 9
    // counts only as zero or not.
    SetGameStartMission(settings, plat::Guid::FromBytes(missionBytes), 15, f8 == 0 ? 15 : 0, f9 != 0, false);
    // All 16 slots are emptied first, so a slot that no side names stays empty.
    for (int slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    for (const Side& side : sides)
        SetGameStartSlot(settings, side.slot, side.computer ? kSlotComputer : 0, side.race, side.computer ? 0 : 1,
                         side.computer ? "Computer" : "Person", nullptr);
    settings.gameType = script;
    ASSERT_EQ(StartMultiplayerGame(settings), 1);
}

void SampleWorldTest::Step(int32_t ticks)
{
    for (int32_t t = 0; t < ticks; ++t)
        GameStep(0);
}

// The list is a snapshot: a later step can take an object off the map, so callers ask again. A
// null list gives an empty result.
std::vector<CGameObject*> SampleWorldTest::Live(CObjectArray** list)
{
    std::vector<CGameObject*> found;
    if (list && *list)
        for (int32_t i = 0; i < (*list)->GetSize(); ++i)
            if (auto* object = dynamic_cast<CGameObject*>((**list)[i]); object && (object->flags & kGameObjectOnMap))
                found.push_back(object);
    return found;
}

std::string SampleTypeName(const CGameObject* object)
{
    const CRecordField* record = ParDatabase().GetRecord(object->GetTypeId());
    return record && record->GetName() ? record->GetName() : "";
}

// Goes by how the name begins: "KORUBU1" gives 2 and "SELRaider" gives 3. A type without a record
// has an empty name, which matches no prefix and gives 0.
int32_t SampleTypeRace(const CGameObject* object)
{
    const std::string name = SampleTypeName(object);
    return name.rfind("AUR", 0) == 0 || name.rfind("AI", 0) == 0 ? 1
           : name.rfind("KOR", 0) == 0                           ? 2
           : name.rfind("SEL", 0) == 0                           ? 3
                                                                 : 0;
}
