// Saved games are files anyone can hand around: a damaged one must load whole or leave the session empty in
// the menus, never half loaded. The input changes a real saved session of two sides (one a computer side),
// each with armed vehicles aiming at the other's, a platoon and orders: op 0 flips bytes (pairs of a 16-bit
// offset and a mask), op 1 cuts the body at a 16-bit offset, op 2 replaces the body by the rest of the input;
// anything else loads the save as written. The level is small: a load recomputes every cell of its map.
#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/vfs_file.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_source.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicle_fuzz_world.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSaveName = "000001.sav";

plat::Guid FixedGuid(uint8_t seed)
{
    uint8_t bytes[16];
    for (uint8_t& b : bytes)
        b = seed;
    return plat::Guid::FromBytes(bytes);
}

constexpr uint32_t kLevelSide = 32;

std::string& ScratchFolder()
{
    static std::string root;
    return root;
}

// The save and its level live in a folder of this process's own, gone when the process ends.
void RemoveScratchFolder()
{
    std::error_code ignored;
    if (!ScratchFolder().empty())
        std::filesystem::remove_all(ScratchFolder(), ignored);
}

// The vehicle world's database and a gun firing shots.
bool InstallTypes()
{
    if (!InstallVehicleFuzzWorld())
        return false;
    std::string s = FuzzVehicleParSource();
    s += "class 1 5\nrecord \"Shot\"\n" +
         ParTypeWords(0x10401, 36, "Meshes\\Shot", {{21, "5"}, {28, "4"}, {29, "1"}, {33, "5"}});
    s += "class 1 2\nrecord \"Gun\"\n" +
         ParTypeWords(0x102, 37, "Meshes\\Gun",
                      {{14, "4"}, {17, "8"}, {18, "4"}, {19, "4"}, {20, "4"}, {22, "10"}, {23, "2"}, {24, "\"Shot\""},
                       {26, "1"}, {28, "4"}, {30, "2"}, {31, "5"}, {33, "3"}, {34, "6"}});
    ParSourceResult result;
    ParDatabase().Clear();
    return CompileParSource(s, "fuzz", ParDatabase(), result);
}

bool WriteFiles()
{
    // Every input is written as a save, which the file layer syncs to disk: memory-backed storage keeps that
    // cheap where the system has it.
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    const std::string root = base + "/vantrel_fuzz_saved_game_" + std::to_string(::getpid());
    ScratchFolder() = root;
    std::atexit(RemoveScratchFolder);
    plat::CreateFolder(root);
    std::string folder = "Z:" + root + "/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CFileSystem::Global().SetOutputFolder(folder);

    TerrainSet set;
    set.climate = 3;
    for (int code = 0; code < 16; ++code)
        set.codes.push_back(uint16_t((code >> 3 & 1) << 9 | (code >> 2 & 1) << 6 | (code >> 1 & 1) << 3 | (code & 1)));
    set.textureSet = "Fuzz";
    const plat::Guid terrain = FixedGuid(0x7E);
    {
        CVfsFile file;
        if (!file.Open("Terrains\\Zezoz1.dat", kStreamWrite))
            return false;
        WriteFileHeader(file, &terrain, nullptr, kTerrainChunk, false);
        WriteTerrainBody(file, set);
        if (!file.Close())
            return false;
    }
    LevelFileData level;
    level.width = level.height = kLevelSide;
    level.border = 4;
    level.title = "translateFuzzLevel";
    level.terrainGuid = terrain;
    level.waterLevel = 2048;
    for (uint32_t i = 0; i < kLevelSide * kLevelSide; ++i) {
        level.heights.push_back(uint16_t(2048 + i % 97));
        level.tunnels.push_back(64);
        // Only classes the tile set has (0 and 1): a cell of another class makes the load search for a tile
        // for every cell of the map, on every input.
        level.terrain.push_back(uint8_t(i % 5 == 0));
        level.resources.push_back(uint8_t(i % 7));
        level.liquid.push_back(0);
    }
    const plat::Guid levelGuid = FixedGuid(0x4C);
    CVfsFile file;
    if (!file.Open("Levels\\Plain.lnd", 0x6000 | kStreamWrite))
        return false;
    WriteFileHeader(file, &levelGuid, "Plain", kLevelChunk, true);
    WriteLevelBody(file, level);
    return file.Close();
}

// Three vehicles a side; the first of each carries a gun aimed at the other side's first, the other two form a
// platoon that is sent after the enemy.
void PopulateSides(CWorldPlayer* a, CWorldPlayer* b)
{
    const int32_t truck = ParDatabase().FindId("Truck");
    const int32_t gun = ParDatabase().FindId("Gun");
    CActive* units[2][3] = {};
    CWorldPlayer* sides[2] = {a, b};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) {
            auto* unit = dynamic_cast<CActive*>(CreateObjectOfType(truck, sides[side], true));
            if (!unit)
                std::abort();
            unit->MoveToCell(8 + side * 12 + i * 2, 10 + i * 3, 0, uint8_t(side * 128), 1);
            units[side][i] = unit;
        }
    for (int side = 0; side < 2; ++side) {
        if (auto* weapon = dynamic_cast<CWeapon*>(CreateObjectByType(gun))) {
            units[side][0]->SetEquipment(weapon, 0, 0);
            weapon->SetTarget(units[1 - side][0], 3, -1);
            weapon->Release();
        }
        // A platoon is made as the side's order queue makes one: a look first, then its side, then members.
        auto* platoon = new CPlatoon;
        int32_t lookType = 0, lookNumber = 0;
        sides[side]->ChooseNewPlatoonLook(lookType, lookNumber);
        platoon->SetLook(lookType, lookNumber);
        platoon->SetPlayer(sides[side]);
        units[side][1]->JoinPlatoon(platoon, 1);
        units[side][2]->JoinPlatoon(platoon, 1);
        COrder* order = COrder::COrderWithCode(7);
        order->SetTarget(units[1 - side][0]);
        units[side][1]->SetNextOrder(order);
        order->Release();
        platoon->Release();
    }
    // The sides and the map hold them now.
    for (auto& row : units)
        for (CActive* unit : row)
            unit->Release();
}

// A session of one world on the level, two sides and a view, saved into memory.
std::vector<uint8_t> SaveBaseline()
{
    std::vector<uint8_t> body;
    const plat::Guid levelGuid = FixedGuid(0x4C);
    std::unique_ptr<CVfsFile> level(CVfsFile::CreateOpenByGuid(levelGuid, kStreamRead));
    uint32_t width = 0, height = 0;
    level->ReadU32(width).ReadU32(height);
    auto* world = new CWorld;
    if (!world->LoadLevel(*level, levelGuid, int32_t(width), int32_t(height), kLevelChunk, 0, 0, 0) ||
        !AddWorld(world, 0, -1))
        std::abort();
    world->SetNamedPoint(4, 10, 12, 0, 1);
    CPlayer* first = CreatePlayer(0, 1, 0, 1, 1, "First");
    CPlayer* second = CreatePlayer(3, 2, 16, 0, 0, "Second");
    if (!first || !second)
        std::abort();
    first->AddEnemies(8);
    second->AddEnemies(1);
    CreateGameView(first, 0);
    PopulateSides(first->GetWorldPlayer(0), second->GetWorldPlayer(0));
    GetSessionTables().gameMode = kModeSkirmish;
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        WriteSaveHeader(out, "Fuzz");
        if (!WriteSessionBody(out) || !out.Close())
            std::abort();
    }
    body.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    EnterGameMode(kModeNoGame);
    GetSessionTables().gameMode = kModeNoGame;
    return body;
}

const std::vector<uint8_t>* Baseline()
{
    static std::vector<uint8_t> body;
    static bool ready = false;
    if (!ready) {
        ready = true;
        // The tick thread that a loaded game starts waits for this semaphore and never runs a step here.
        FrameSemaphore().Wait(plat::kInfinite);
        if (!InstallTypes() || !WriteFiles())
            std::abort();
        body = SaveBaseline();
    }
    return &body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> body = *Baseline();
    if (size > 0 && body.size() > 1) {
        const uint8_t op = data[0];
        if (op == 0) {
            for (size_t i = 1; i + 2 < size; i += 3)
                body[(size_t(data[i]) | size_t(data[i + 1]) << 8) % body.size()] ^= data[i + 2];
        } else if (op == 1 && size >= 3) {
            body.resize((size_t(data[1]) | size_t(data[2]) << 8) % body.size());
        } else if (op == 2) {
            body.assign(data + 1, data + size);
        }
    }
    {
        CVfsFile file;
        if (!file.Open(kSaveName, 0x6000 | kStreamWrite))
            std::abort();
        const plat::Guid guid = FixedGuid(1);
        WriteFileHeader(file, &guid, "Fuzz", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        if (!file.Close())
            std::abort();
    }
    SessionTables& session = GetSessionTables();
    const int32_t loaded = LoadGame(kSaveName, 0);
    if (!loaded) {
        // Nothing of a refused save may stay behind.
        if (session.gameMode != kModeNoGame || CountSessionWorlds() != 0 || session.gameView != nullptr)
            std::abort();
        for (CPlayer* player : session.players)
            if (player)
                std::abort();
    }
    EnterGameMode(kModeNoGame);
    session.gameMode = kModeNoGame;
    ClearSectorGrid();
    return 0;
}
