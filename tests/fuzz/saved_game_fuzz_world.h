// The small game the saved-game fuzz target and its seed writer share: the vehicle world's database with a gun,
// a terrain and a 16 by 16 level written into the output folder, and a session of two sides (one a computer
// side) on it, each with armed vehicles aiming at the other's, a platoon and orders, saved into memory.
#pragma once
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "foundation/vfs_file.h"
#include "fuzz/vehicle_fuzz_world.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

inline plat::Guid SavedGameFuzzGuid(uint8_t seed)
{
    uint8_t bytes[16];
    for (uint8_t& b : bytes)
        b = seed;
    return plat::Guid::FromBytes(bytes);
}

// The vehicle world's database and a gun firing shots; answers whether it compiled.
inline bool InstallSavedGameFuzzTypes()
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

// The terrain and the level, written into the file system's output folder; answers whether both were written.
inline bool WriteSavedGameFuzzFiles()
{
    // Every load recomputes each cell of the map: the smallest level keeps the fuzz target quick.
    constexpr uint32_t kLevelSide = 16;
    TerrainSet set;
    set.climate = 3;
    for (int code = 0; code < 16; ++code)
        set.codes.push_back(uint16_t((code >> 3 & 1) << 9 | (code >> 2 & 1) << 6 | (code >> 1 & 1) << 3 | (code & 1)));
    set.textureSet = "Fuzz";
    const plat::Guid terrain = SavedGameFuzzGuid(0x7E);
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
    level.border = 2;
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
    const plat::Guid levelGuid = SavedGameFuzzGuid(0x4C);
    CVfsFile file;
    if (!file.Open("Levels\\Plain.lnd", 0x6000 | kStreamWrite))
        return false;
    WriteFileHeader(file, &levelGuid, "Plain", kLevelChunk, true);
    WriteLevelBody(file, level);
    return file.Close();
}

// Three vehicles a side; the first of each carries a gun aimed at the other side's first, the other two form a
// platoon that is sent after the enemy. The second side's script keeps the first side's first vehicle.
inline void PopulateSavedGameFuzzSides(CWorldPlayer* a, CWorldPlayer* b)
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
            unit->MoveToCell(3 + side * 6 + i * 2, 4 + i * 3, 0, uint8_t(side * 128), 1);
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
    // A script may keep any side's unit in a slot of its own side.
    b->GetOwner()->SetScriptUnit(0, units[0][0]);
    // The sides and the map hold them now.
    for (auto& row : units)
        for (CActive* unit : row)
            unit->Release();
}

// The body of a save (what follows its data-file header) of a session of one world on the level, two sides and
// a view. The session is left again, empty.
inline std::vector<uint8_t> SaveSavedGameFuzzSession()
{
    std::vector<uint8_t> body;
    const plat::Guid levelGuid = SavedGameFuzzGuid(0x4C);
    std::unique_ptr<CVfsFile> level(CVfsFile::CreateOpenByGuid(levelGuid, kStreamRead));
    if (!level)
        std::abort();
    uint32_t width = 0, height = 0;
    level->ReadU32(width).ReadU32(height);
    auto* world = new CWorld;
    if (!world->LoadLevel(*level, levelGuid, int32_t(width), int32_t(height), kLevelChunk, 0, 0, 0) ||
        !AddWorld(world, 0, -1))
        std::abort();
    world->SetNamedPoint(4, 8, 8, 0, 1);
    CPlayer* first = CreatePlayer(0, 1, 0, 1, 1, "First");
    CPlayer* second = CreatePlayer(3, 2, 16, 0, 0, "Second");
    if (!first || !second)
        std::abort();
    first->AddEnemies(8);
    second->AddEnemies(1);
    CreateGameView(first, 0);
    PopulateSavedGameFuzzSides(first->GetWorldPlayer(0), second->GetWorldPlayer(0));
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
