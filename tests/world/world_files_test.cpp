/*
 * Writes test terrain and level files, loads them into worlds at various places on the shared map
 * grids, and checks the ways back to storage: level files, saved games and mission sections. A
 * world holds its rectangle and descriptor, while the cells live in global grids, so tests reset
 * the map space before reading anything back. Round trips compare grid snapshots or bytes. Refusal
 * tests put a marker in a cell first, to show that a failed load wrote nothing there.
 */
#include "fixtures/level_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "foundation/archive.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/vector_stream.h"
#include "foundation/vfs_file.h"
#include "players/player.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace world_files_test {

// Heights from 2048 to 2347 that change with both column and row, so a shifted or swapped read
// shows. For example (3, 2) gives 2048 + 133 = 2181.
uint16_t Hills(uint32_t x, uint32_t y)
{
    return uint16_t(2048 + (x * 37 + y * 11) % 300);
}

class WorldFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        for (CWorld*& slot : GetSessionTables().worlds)
            slot = nullptr;
        UseTestOutputFolder();
        ForgetTerrain();
        // The terrain comes before the level, because the level stores its GUID.
        terrain = WriteTestTerrainFile("Zezoz1", MakeTestTerrain(3), TestGuid(0x7E, 1));
        level = MakeTestLevel(64, 48, 4, terrain, Hills);
        // Indexes run row by row over 64 columns, so 5, 6 and 7 are in row 0, while 70 is column 6
        // of row 1.
        level.resources[5] = 15;
        level.resources[6] = 2;
        level.liquid[7] = 2000;
        level.tunnels[70] = 20;
        levelGuid = WriteTestLevelFile("Hills", level, TestGuid(0x4C, 1));
    }
    void TearDown() override
    {
        // The mission file setting is global, so a test that turned it on would otherwise change
        // the next one.
        SetMissionFile(false, 0);
        ResetMapSpace();
    }

    plat::Guid terrain;
    LevelFileData level;
    plat::Guid levelGuid;
};

TEST_F(WorldFiles, LoadLevelFillsTheRectangleFromTheFile)
{
    CWorld world;
    // The level's cell (0, 0) lands on map cell (16, 32). Right and bottom are one past the last
    // cell: 16 + 64 = 80 and 32 + 48 = 80.
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 16, 32), 1);
    EXPECT_EQ(world.left, 16);
    EXPECT_EQ(world.top, 32);
    EXPECT_EQ(world.right, 80);
    EXPECT_EQ(world.bottom, 80);
    EXPECT_EQ(world.border, 4);
    EXPECT_STREQ(world.name.c_str(), "translateTestLevel");
    EXPECT_EQ(world.descriptor.width, 64);
    EXPECT_EQ(world.descriptor.height, 48);
    EXPECT_EQ(world.descriptor.flags & 1, 1u);
    EXPECT_EQ(world.modified, 0);
    EXPECT_TRUE(LoadedTerrainGuid() == terrain);
    EXPECT_EQ(HeightGrid.Get(16 + 3, 32 + 2), Hills(3, 2));
    EXPECT_EQ(FloorGrid.Get(0, 16 + 3, 32 + 2), Hills(3, 2));
    // The upper floor is level at 2560 and does not follow the hills below it.
    EXPECT_EQ(FloorGrid.Get(1, 16 + 3, 32 + 2), 2560);
    EXPECT_EQ(DetailGrid.Get(16 + 5, 32), 15);
    EXPECT_EQ(LiquidGrid.Get(16 + 7, 32), 2000);
    EXPECT_EQ(TunnelGrid.Get(16 + 6, 33), 20);
    EXPECT_EQ(TerrainGrid.Get(17, 33), 3);
}

TEST_F(WorldFiles, RefusedLevelsLeaveTheGridsAlone)
{
    CWorld world;
    // The marker lies where a load at (16, 32) or (0, 0) would write, so partial work would
    // overwrite it.
    HeightGrid.Set(20, 40, 1234);
    EXPECT_EQ(LoadTestLevel(world, levelGuid, 200, 0), 0); // would leave the map
    EXPECT_EQ(LoadTestLevel(world, levelGuid, 8, 0), 0);   // not on a 16-cell line
    // A descriptor that knows another size.
    world.descriptor.flags = 1;
    world.descriptor.width = 32;
    world.descriptor.height = 48;
    world.descriptor.levelGuid = levelGuid;
    EXPECT_EQ(LoadTestLevel(world, levelGuid, 16, 32), 0);
    EXPECT_EQ(HeightGrid.Get(20, 40), 1234);
    // The rectangle is also untouched, still that of a world without a level.
    EXPECT_EQ(world.right, 0);

    // A level whose size is not a multiple of 16 or whose border is too wide.
    LevelFileData odd = MakeTestLevel(64, 48, 24, terrain);
    plat::Guid wide = WriteTestLevelFile("Wide", odd, TestGuid(0x4C, 2));
    CWorld other;
    EXPECT_EQ(LoadTestLevel(other, wide, 0, 0), 0);
    EXPECT_EQ(HeightGrid.Get(20, 40), 1234);
}

TEST_F(WorldFiles, UnknownTerrainFallsBackToTheDefaultTerrain)
{
    // No terrain file was written under this GUID, and the fixture has forgotten any loaded one,
    // so the result has to come from the fallback.
    LevelFileData lost = MakeTestLevel(32, 32, 2, TestGuid(0x99, 9));
    plat::Guid guid = WriteTestLevelFile("Lost", lost, TestGuid(0x4C, 3));
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, guid, 0, 0), 1);
    EXPECT_TRUE(LoadedTerrainGuid() == terrain);

    // The older form names its terrain.
    LevelFileData old = MakeTestLevel(32, 32, 2, plat::Guid{});
    old.version3 = true;
    old.terrainName = "Zezoz1";
    plat::Guid oldGuid = WriteTestLevelFile("Old", old, TestGuid(0x4C, 4));
    // Without this the terrain of the first load would still be there, and the check would pass
    // even if the name were not looked up.
    ForgetTerrain();
    CWorld older;
    ASSERT_EQ(LoadTestLevel(older, oldGuid, 0, 0), 1);
    EXPECT_TRUE(LoadedTerrainGuid() == terrain);
}

TEST_F(WorldFiles, SavedLevelsRoundTripByteIdentically)
{
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    // Saving under a new GUID also moves the world's descriptor to it.
    ASSERT_EQ(world.SaveLevel("Copy", TestGuid(0x4C, 7), 0), 1);
    EXPECT_TRUE(world.descriptor.levelGuid == TestGuid(0x4C, 7));
    std::vector<uint8_t> first = ReadOutputFile("Levels\\Copy.lnd");

    // The body is the level's, field for field.
    std::vector<uint8_t> expected, written;
    {
        CVectorStream out(expected, kStreamWrite);
        WriteLevelBody(out, level);
    }
    {
        std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByGuid(TestGuid(0x4C, 7), kStreamRead));
        LevelFileData back;
        ASSERT_TRUE(ReadLevelBody(*file, kLevelChunk, back));
        CVectorStream out(written, kStreamWrite);
        WriteLevelBody(out, back);
    }
    EXPECT_EQ(written, expected);

    // Loading the copy elsewhere and saving it again gives the same file.
    ResetMapSpace();
    CWorld again;
    // Another place on the map must give the same bytes, so the level file may not depend on where
    // the world stood.
    ASSERT_EQ(LoadTestLevel(again, TestGuid(0x4C, 7), 64, 64), 1);
    ASSERT_EQ(again.SaveLevel("Copy", TestGuid(0x4C, 7), 0), 1);
    EXPECT_EQ(ReadOutputFile("Levels\\Copy.lnd"), first);

    // A zero GUID asks for a new one.
    ASSERT_EQ(again.SaveLevel("Fresh", plat::Guid{}, 0), 1);
    EXPECT_FALSE(again.descriptor.levelGuid.IsZero());
    EXPECT_FALSE(again.descriptor.levelGuid == TestGuid(0x4C, 7));
}

TEST_F(WorldFiles, EmptyLevelIsFlatGround)
{
    ForgetTerrain();
    // InitEmpty takes no terrain argument, so one is loaded beforehand.
    ASSERT_EQ(ReadTerrainData(terrain), 1);
    CWorld world;
    HeightGrid.Set(10, 10, 5);
    ASSERT_EQ(world.InitEmpty(32, 32, 0, 0), 1);
    EXPECT_EQ(HeightGrid.Get(10, 10), 2048);
    EXPECT_EQ(TunnelGrid.Get(10, 10), 64);
    EXPECT_EQ(TerrainGrid.Get(10, 10), 3);
    EXPECT_EQ(FloorGrid.Get(1, 10, 10), 2560);
    // A loaded level starts at 0; this ground matches no level file and counts as changed from the
    // start.
    EXPECT_EQ(world.modified, 1);
    // 40 is not a multiple of 16.
    EXPECT_EQ(world.InitEmpty(32, 40, 0, 0), 0);
}

// A world in a saved game: written through the archive, read back into a fresh world, its cells rebuilt.
TEST_F(WorldFiles, SavedWorldRebuildsIdenticalGrids)
{
    auto* world = new CWorld;
    ASSERT_EQ(LoadTestLevel(*world, levelGuid, 16, 32), 1);
    world->ComputeCellFlags(1);
    // From here, one cell in each of six grids differs from the level file, each in its own
    // column, so a mix-up between grids would show.
    HeightGrid.Set(30, 40, 3000);
    FloorGrid.At(0, 30, 40) = 3000;
    DetailGrid.Set(31, 40, 9);
    LiquidGrid.Set(32, 40, 1500);
    TunnelGrid.Set(33, 41, 0);
    TerrainGrid.Set(34, 42, 5);
    world->modified = 1;
    // Derives the cells again from the edits. The snapshot below then holds what RebuildCells has
    // to arrive at.
    world->ComputeCellFlags(1);
    world->SetNamedPoint(77, 20, 36, 1, 5);
    world->AddPendingCreation(-1, 1, 2, 0, 3, 4, 10);
    world->weather.items.SetSize(1);
    world->weather.items[0].kind = 4;
    world->weather.items[0].direction = 64;
    world->weather.rainCount = 2;
    world->tickCounter = 123;
    world->wind[4] = -3;
    const GridSnapshot before = TakeGridSnapshot(16, 32, 80, 80);

    MemoryArchive archive;
    archive.Writer().WriteObject(world);
    ASSERT_EQ(archive.Writer().GetState(), kStreamOk);
    std::vector<uint8_t> saved(archive.Bytes(), archive.Bytes() + archive.Size());
    // Both the world and the grids go, so whatever the snapshot check finds later was read from
    // the archive.
    delete world;
    ResetMapSpace();

    CWorld* back = nullptr;
    archive.Reader().ReadObjectAs<CWorld>(back, 0x4004);
    ASSERT_NE(back, nullptr);
    // Runs after the read and before the snapshot, since reading alone does not finish the cells
    // of a world that has a level.
    EXPECT_EQ(back->RebuildCells(), 1);
    EXPECT_TRUE(TakeGridSnapshot(16, 32, 80, 80) == before);
    EXPECT_EQ(back->tickCounter, 123);
    EXPECT_EQ(back->wind[4], -3);
    EXPECT_EQ(back->weather.items.GetSize(), 1);
    EXPECT_EQ(back->weather.items[0].direction, 64);
    EXPECT_EQ(back->weather.rainCount, 2);
    // Pointers back to the owner cannot be kept in a file, so reading has to set them to the new
    // world.
    EXPECT_EQ(back->weather.world, back);
    EXPECT_EQ(back->pendingCreations.GetSize(), 1);
    EXPECT_EQ(back->pendingCreations[0].delay, 10);
    EXPECT_TRUE(back->descriptor.levelGuid == levelGuid);
    ASSERT_NE(back->missionScript, nullptr);
    EXPECT_EQ(back->missionScript->world, back);
    int32_t x, y, layer, value;
    ASSERT_EQ(back->FindPoint(77, x, y, layer, value), 1);
    // The point comes back in map coordinates, although the world begins at column 16.
    EXPECT_EQ(x, 20);

    // Written again, the saved form is the same.
    MemoryArchive second;
    second.Writer().WriteObject(back);
    second.Writer().Close();
    EXPECT_EQ(std::vector<uint8_t>(second.Bytes(), second.Bytes() + second.Size()), saved);
    delete back;
}

TEST_F(WorldFiles, SavedWorldWithBadRectangleOrLostLevelIsRefused)
{
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    MemoryArchive archive;
    archive.Writer().WriteObject(&world);
    ASSERT_TRUE(archive.Writer().Close());
    std::vector<uint8_t> bytes(archive.Bytes(), archive.Bytes() + archive.Size());

    // The rectangle follows the id and class words: make its right edge run off the map.
    auto readBack = [](std::vector<uint8_t> data) {
        void* block = std::malloc(data.size());
        std::memcpy(block, data.data(), data.size());
        int32_t size = int32_t(data.size());
        CWorld* out = nullptr;
        {
            CArchive reader(new CMemoryStream(&block, &size, kStreamRead));
            reader.ReadObjectAs<CWorld>(out, 0x4004);
            reader.Close();
        }
        std::free(block);
        return out;
    };
    std::vector<uint8_t> bad = bytes;
    // The right edge is the third 32-bit number, 8 bytes into the rectangle, low byte first:
    // 0x0110 = 272. That is still a multiple of 16, so the 16-cell rule is not what is broken.
    bad[8 + 8] = 0x10;
    bad[8 + 9] = 0x01; // right = 272
    HeightGrid.Set(5, 5, 4321);
    // Tried while the level file is still there, so a lost level cannot be the cause.
    EXPECT_EQ(readBack(bad), nullptr);
    EXPECT_EQ(HeightGrid.Get(5, 5), 4321);

    // Without its level file the saved grids mean nothing.
    CFileSystem::Global().RemoveEntry("Levels\\Hills.lnd");
    // These are the unaltered bytes; nothing but the missing level file is different.
    EXPECT_EQ(readBack(bytes), nullptr);
    EXPECT_EQ(HeightGrid.Get(5, 5), 4321);
}

// A new map that was never saved as a level keeps its grids as they stand.
TEST_F(WorldFiles, WorldWithoutLevelSavesItsGridsAsTheyStand)
{
    auto* world = new CWorld;
    // Gives the world a rectangle and grids but no level, so there is no file to compare its cells
    // with.
    ASSERT_TRUE(world->CreateGrids(32, 32, 32, 0));
    HeightGrid.Set(40, 5, 2500);
    DetailGrid.Set(41, 5, 7);
    const GridSnapshot before = TakeGridSnapshot(32, 0, 64, 32);
    MemoryArchive archive;
    archive.Writer().WriteObject(world);
    delete world;
    ResetMapSpace();
    CWorld* back = nullptr;
    archive.Reader().ReadObjectAs<CWorld>(back, 0x4004);
    ASSERT_NE(back, nullptr);
    // Checked straight after the read, without RebuildCells.
    EXPECT_EQ(HeightGrid.Get(40, 5), 2500);
    EXPECT_EQ(DetailGrid.Get(41, 5), 7);
    EXPECT_EQ(TakeGridSnapshot(32, 0, 64, 32).heights, before.heights);
    delete back;
}

class MissionSection : public WorldFiles
{
protected:
    // Returns the mission section as bytes. It uses EXPECT and not ASSERT because ASSERT cannot be
    // used in a function that returns a value.
    std::vector<uint8_t> Save(CWorld& world)
    {
        std::vector<uint8_t> bytes;
        CVectorStream out(bytes, kStreamWrite);
        EXPECT_EQ(world.SaveMissionPart(out, kMissionVersion7), 1);
        out.Close();
        return bytes;
    }
    // A fresh world on the level, then the section read as a mission file.
    std::unique_ptr<CWorld> Load(const std::vector<uint8_t>& bytes, int32_t flags, int32_t* result = nullptr)
    {
        // The mission file setting is carried over the reset by hand, so that reading happens in
        // the same mode as writing.
        const bool lines = InMissionFile();
        ResetMapSpace();
        SetMissionFile(lines, 0);
        auto world = std::make_unique<CWorld>();
        EXPECT_EQ(LoadTestLevel(*world, levelGuid, 0, 0), 1);
        // The stream takes a vector it may change, and the argument is const.
        std::vector<uint8_t> copy = bytes;
        CVectorStream in(copy, kStreamRead);
        CLevelInfo descriptor;
        // The section starts with the descriptor, and LoadMissionPart goes on from behind it, so
        // it has to be read off first.
        descriptor.Read(in);
        int32_t r = world->LoadMissionPart(in, flags);
        // A caller that passes result expects a failure and judges it; without one the load has to
        // succeed.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 1);
        return world;
    }
};

TEST_F(MissionSection, UnchangedWorldWritesNoGrids)
{
    SetMissionFile(true, 0);
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    world.SetNamedPoint(3, 10, 11, 0, 0);
    std::vector<uint8_t> bytes = Save(world);
    // Descriptor, u16 0, one point, then the empty end of the object lines.
    std::vector<uint8_t> descriptor;
    {
        CVectorStream out(descriptor, kStreamWrite);
        world.descriptor.Write(out);
    }
    // After the descriptor come 2 bytes for the change flag, 2 for the number of points, 8 for the
    // one point and 4 for the end of the object lines.
    ASSERT_EQ(bytes.size(), descriptor.size() + 2 + 2 + 8 + 4);
    EXPECT_EQ(bytes[descriptor.size()], 0);
    // The two cells the fixture filled, 15 + 2.
    EXPECT_EQ(world.descriptor.totalResources, 17u);

    auto back = Load(bytes, 15);
    EXPECT_EQ(HeightGrid.Get(3, 2), Hills(3, 2));
    int32_t x, y, layer, value;
    ASSERT_EQ(back->FindPoint(3, x, y, layer, value), 1);
    EXPECT_EQ(y, 11);
    EXPECT_EQ(Save(*back), bytes);
}

TEST_F(MissionSection, ChangesRoundTripAgainstTheLevel)
{
    SetMissionFile(true, 0);
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    // One change per grid, each in its own column, so a value read into the wrong grid is noticed.
    HeightGrid.Set(10, 10, 100);
    TunnelGrid.Set(11, 10, 3);
    TerrainGrid.Set(12, 10, 6);
    DetailGrid.Set(13, 10, 200);
    LiquidGrid.Set(14, 10, 2222);
    world.waterLevel = 1900;
    // Without this mark the section would hold no grids and the edits would be lost.
    world.modified = 1;
    // Loading derives the cells again (tiles, diagonals, drained liquid), so compare against a derived world.
    ASSERT_EQ(world.ComputeCellFlags(1), 1);
    std::vector<uint8_t> bytes = Save(world);
    const GridSnapshot changed = TakeGridSnapshot(0, 0, 64, 48);

    auto back = Load(bytes, 15);
    EXPECT_EQ(back->waterLevel, 1900);
    EXPECT_EQ(back->modified, 1);
    // The test wrote this height to HeightGrid alone; the ground floor gets it when the cells are
    // derived.
    EXPECT_EQ(FloorGrid.Get(0, 10, 10), 100);
    GridSnapshot loaded = TakeGridSnapshot(0, 0, 64, 48);
    EXPECT_EQ(loaded.heights, changed.heights);
    EXPECT_EQ(loaded.tunnels, changed.tunnels);
    EXPECT_EQ(loaded.terrain, changed.terrain);
    EXPECT_EQ(loaded.detail, changed.detail);
    EXPECT_EQ(loaded.liquid, changed.liquid);
    EXPECT_EQ(Save(*back), bytes);
}

// Each slot word keeps its start-point bit and takes its side's race in bits 2-3 (0 for an empty slot), so that
// a map opened again gives every side the race it had.
TEST_F(MissionSection, EachSlotWordKeepsItsStartBitAndTakesItsSidesRace)
{
    SetMissionFile(true, 0);
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    // Saving clears bits 1 to 3 before it writes the race: 0xF with race 3 becomes 0x1 | 0xC =
    // 0xD. Higher bits stay, so 0x31 with race 3 becomes 0x3D. An empty slot and race 0 look the
    // same.
    struct Case
    {
        uint32_t before;
        int32_t race; // -1: no side in the slot
        uint32_t after;
    } cases[] = {
        {0x1, 2, 0x1 | 2 << 2}, {0x1 | 0xE, 3, 0x1 | 3 << 2}, {0x0, 1, 1 << 2},
        {0x1 | 0xC, -1, 0x1},   {0x1, 0, 0x1},                {0x1 | 0x30, 3, 0x31 | 3 << 2},
    };
    SessionTables& session = GetSessionTables();
    std::vector<std::unique_ptr<CPlayer>> sides;
    for (size_t slot = 0; slot < std::size(cases); ++slot) {
        world.descriptor.slots[slot].word = cases[slot].before;
        if (cases[slot].race < 0)
            continue;
        sides.push_back(std::make_unique<CPlayer>());
        sides.back()->race = cases[slot].race;
        session.players[slot] = sides.back().get();
    }
    Save(world);
    for (size_t slot = 0; slot < std::size(cases); ++slot) {
        EXPECT_EQ(world.descriptor.slots[slot].word, cases[slot].after) << slot;
        // The session holds bare pointers to players that the sides vector owns, so they are
        // cleared before the vector is destroyed.
        session.players[slot] = nullptr;
    }
}

TEST_F(MissionSection, ResourceLevelScalesEveryCell)
{
    SetMissionFile(true, 0);
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    std::vector<uint8_t> bytes = Save(world);
    // Level 7 of 15 scales with integer division: 15 * 7 / 15 = 7, but 2 * 7 / 15 = 0. A small
    // amount can vanish, and the total is that of the scaled cells, 7 + 0.
    auto seven = Load(bytes, 7);
    EXPECT_EQ(DetailGrid.Get(5, 0), 7);
    EXPECT_EQ(DetailGrid.Get(6, 0), 0);
    EXPECT_EQ(seven->descriptor.totalResources, 7u);
    // Read from the same bytes, the full level is back, since the level file is loaded again and
    // the earlier scaling does not build up.
    auto full = Load(bytes, 15);
    EXPECT_EQ(DetailGrid.Get(5, 0), 15);
    EXPECT_EQ(DetailGrid.Get(6, 0), 2);
}

TEST_F(MissionSection, BadSectionsAreRefusedBeforeTheGridsChange)
{
    SetMissionFile(true, 0);
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    // Makes the save write the grids, which the offsets below count on.
    world.modified = 1;
    HeightGrid.Set(10, 10, 100);
    world.SetNamedPoint(3, 10, 11, 0, 0);
    std::vector<uint8_t> bytes = Save(world);
    std::vector<uint8_t> descriptor;
    {
        CVectorStream out(descriptor, kStreamWrite);
        world.descriptor.Write(out);
    }
    const size_t n = 64 * 48;
    // Offset of the first point: the 2-byte flag, two bytes a cell, three grids of one byte a
    // cell, 4 bytes, two more bytes a cell, and the 2-byte point count. With 3072 cells that is
    // 21512 bytes past the descriptor.
    const size_t pointAt = descriptor.size() + 2 + n * 2 + n * 3 + 4 + n * 2 + 2;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = bytes;
        b[descriptor.size()] = 2; // change flag neither 0 nor 1
        cases.push_back({"flag", b});
    }
    {
        std::vector<uint8_t> b = bytes;
        b[pointAt + 4] = 64; // x offset past the world's 64 columns
        cases.push_back({"point", b});
    }
    {
        std::vector<uint8_t> b = bytes;
        b[pointAt - 2] = 0xFF; // more points than the section holds
        b[pointAt - 1] = 0xFF;
        cases.push_back({"count", b});
    }
    // Ends inside the first grid, after the flag has already announced a changed world.
    cases.push_back({"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(descriptor.size() + 100))});
    for (const Case& c : cases) {
        int32_t result = -1;
        auto back = Load(c.bytes, 15, &result);
        EXPECT_EQ(result, 0) << c.what;
        // The section holds 100 for this cell. Finding the level's 2228 shows that no grid was
        // written before the whole section had been checked.
        EXPECT_EQ(HeightGrid.Get(10, 10), Hills(10, 10)) << c.what;
        EXPECT_EQ(back->HasPoints(), 0) << c.what;
    }
}

TEST_F(MissionSection, MissionInfoNamesLevelAndTerrain)
{
    CWorld world;
    ASSERT_EQ(LoadTestLevel(world, levelGuid, 0, 0), 1);
    CVfsFile file;
    ASSERT_TRUE(file.Open("Levels\\Hills.mis", kStreamWrite));
    const plat::Guid missionGuid = TestGuid(0x4D, 1);
    // The mission file is built by hand from a header and a descriptor, which is as much as
    // ReadMissionInfo needs here.
    WriteFileHeader(file, &missionGuid, "Hills", kTagMission, false);
    world.descriptor.name = "translateHills";
    world.descriptor.Write(file);
    ASSERT_TRUE(file.Close());

    MissionInfo info;
    ASSERT_EQ(ReadMissionInfo(missionGuid, info, kMissionVersion7), 1);
    EXPECT_STREQ(info.descriptor.name.c_str(), "translateHills");
    // The title is the level's own name, reached through the level GUID in the descriptor, and the
    // terrain is found through that level in turn. The name above comes from the mission's
    // descriptor.
    EXPECT_STREQ(info.title.c_str(), "translateTestLevel");
    EXPECT_TRUE(info.terrainGuid == terrain);
    EXPECT_STREQ(info.terrainName.c_str(), "Terrains\\Zezoz1.dat");
    EXPECT_EQ(info.climate, 3);
    // The same file is refused when another version is asked for. The last call fails because no
    // file was written under its GUID.
    EXPECT_EQ(ReadMissionInfo(missionGuid, info, 0x06000000), 0);
    EXPECT_EQ(ReadMissionInfo(TestGuid(0x4D, 2), info, 0), 0);
}

} // namespace
