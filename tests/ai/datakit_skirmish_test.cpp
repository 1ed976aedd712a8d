// The sample skirmish mission: one side for a person and a computer side of each race on the Outpost level.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/data_file_header.h"
#include "foundation/string.h"
#include "foundation/vector_stream.h"
#include "foundation/vfs_file.h"
#include "platform/file.h"
#include "world/level_file.h"
#include "world/level_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_skirmish_test {

TEST(DatakitSkirmishMission, FourSidesOnTheOutpostLevel)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_skirmish_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels,skirmish mission", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();

    std::vector<uint8_t> level, mission;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Outpost.lnd", level));
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/Outpost.mis", mission));
    DataFileHeader levelHeader, missionHeader;
    int32_t levelOffset = 0, offset = 0;
    ASSERT_EQ(ProbeDataFileHeader(level.data(), level.size(), levelHeader, levelOffset), HeaderProbe::Found);
    ASSERT_EQ(ProbeDataFileHeader(mission.data(), mission.size(), missionHeader, offset), HeaderProbe::Found);
    EXPECT_EQ(missionHeader.tag, uint32_t(kTagMission));

    std::vector<uint8_t> body(mission.begin() + offset, mission.end());
    CVectorStream in(body, kStreamRead);
    CLevelInfo descriptor;
    ASSERT_TRUE(descriptor.Read(in).IsUsable());
    ASSERT_TRUE(levelHeader.guid.has_value());
    EXPECT_EQ(descriptor.levelGuid, *levelHeader.guid) << "the mission finds its level";
    EXPECT_EQ(descriptor.width, 64);
    EXPECT_EQ(descriptor.height, 64);
    // Races 1, 1, 2 and 3 in bits 2 and 3; every start cell inside the level's border of 8.
    const uint32_t races[] = {1, 1, 2, 3};
    for (size_t slot = 0; slot < 16; ++slot) {
        const LevelSlot& s = descriptor.slots[slot];
        if (slot >= 4) {
            EXPECT_EQ(s.word & 1, 0u) << slot;
            continue;
        }
        EXPECT_EQ(s.word & 1, 1u) << slot;
        EXPECT_EQ(s.word >> 2 & 3, races[slot]) << slot;
        EXPECT_TRUE(s.x >= 8 && s.x < 56 && s.y >= 8 && s.y < 56) << slot;
    }
    uint16_t changed = 1, points = 1;
    in.ReadU16(changed).ReadU16(points);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(points, 0);

    // A side's start cell is its base: the game's first view looks there, and a computer side guards it. The
    // object lines ("x, y, layer, direction, player, ... type") end with an empty one.
    int headquarters = 0;
    for (;;) {
        CString line;
        ASSERT_TRUE(ReadString(in, line).IsUsable());
        if (line.GetLength() == 0)
            break;
        int x = -1, y = -1, layer = 0, direction = 0, player = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d, %d, %d, %d, %d", &x, &y, &layer, &direction, &player), 5)
            << line.c_str();
        ASSERT_TRUE(player >= 0 && player < 4) << line.c_str();
        if (!std::strstr(line.c_str(), "BHQ"))
            continue;
        ++headquarters;
        const LevelSlot& s = descriptor.slots[size_t(player)];
        EXPECT_LE(std::abs(x - int(s.x)) + std::abs(y - int(s.y)), 6)
            << "side " << player << "'s headquarters at " << x << "," << y << " is far from its start cell "
            << int(s.x) << "," << int(s.y);
    }
    EXPECT_EQ(headquarters, 4);
}

// The object lines of a mission that datakit wrote into `folder`: (x, y, player, type) each.
struct MissionObject
{
    int x = -1, y = -1, player = -1;
    std::string type;
};

std::vector<MissionObject> ReadMissionObjects(const std::string& file)
{
    std::vector<uint8_t> mission;
    EXPECT_TRUE(plat::ReadWholeFile(file, mission)) << file;
    DataFileHeader header;
    int32_t offset = 0;
    if (ProbeDataFileHeader(mission.data(), mission.size(), header, offset) != HeaderProbe::Found)
        return {};
    std::vector<uint8_t> body(mission.begin() + offset, mission.end());
    CVectorStream in(body, kStreamRead);
    CLevelInfo descriptor;
    uint16_t changed = 0, points = 0;
    if (!descriptor.Read(in).IsUsable() || !in.ReadU16(changed).ReadU16(points).IsUsable())
        return {};
    std::vector<MissionObject> objects;
    for (;;) {
        CString line;
        if (!ReadString(in, line).IsUsable() || line.GetLength() == 0)
            break;
        MissionObject object;
        int layer = 0, direction = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "%d, %d, %d, %d, %d, %*d, %*d, %*d, %*d %n", &object.x, &object.y, &layer,
                        &direction, &object.player, &consumed) == 5)
            object.type = line.c_str() + consumed;
        objects.push_back(object);
    }
    return objects;
}

// The two-side missions on the small field, the person's side 0 and the computer's side 1: on "Showdown" the
// computer side has armed units that wait well out of the person's reach (a battle the person goes to), on
// "Walkover" its one unit stands by the person's guns (the game ends at once).
TEST(DatakitSkirmishMission, TheShowdownEnemyWaitsOutOfReachAndTheWalkoverOneStandsByTheGuns)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_showdown_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels,skirmish mission", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    struct
    {
        const char* mission;
        int fewestArmed, nearest, farthest; // the computer side's armed units; the cells between the sides
    } const cases[] = {{"Showdown", 5, 12, 64}, {"Walkover", 0, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        const std::vector<MissionObject> objects = ReadMissionObjects(folder + "/Levels/" + c.mission + ".mis");
        int armed = 0, nearest = 1000;
        for (const MissionObject& enemy : objects) {
            ASSERT_TRUE(enemy.player == 0 || enemy.player == 1) << enemy.type;
            if (enemy.player != 1)
                continue;
            armed += enemy.type.find(" # ") != std::string::npos;
            for (const MissionObject& own : objects)
                if (own.player == 0)
                    nearest = std::min(nearest, std::max(std::abs(enemy.x - own.x), std::abs(enemy.y - own.y)));
        }
        EXPECT_GE(armed, c.fewestArmed);
        EXPECT_GE(nearest, c.nearest) << "the computer side's nearest object, in cells from the person's";
        EXPECT_LE(nearest, c.farthest) << "the computer side's nearest object, in cells from the person's";
    }
}

// Every side of a mission where sides build finds a resource field of its own by its base: the nearest field to
// each start cell lies within a few cells and is nearer to that start than to any other. A computer side's mine
// search walks outward from its start, so a start without such a field took the next side's (the person's in the
// middle of the Outpost map). The mission's total is what its level holds, as the set-up screen shows it.
TEST(DatakitSkirmishMission, EachStartHasAResourceFieldOfItsOwnAndTheTotalIsTheLevels)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_fields_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "levels,skirmish mission", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    struct
    {
        const char* mission;
        const char* level;
        bool sidesBuild; // a battle of the units given has no base to harvest for
    } const cases[] = {{"Outpost", "Outpost", true},
                       {"Frontier", "Frontier", true},
                       {"Showdown", "Field", false},
                       {"Walkover", "Field", false}};
    constexpr int kNear = 8; // cells from the start cell to the field's nearest cell
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/" + c.level + ".lnd", bytes));
        const std::string levelName = std::string("Levels\\") + c.level + ".lnd";
        MountTestFile(levelName, bytes);
        DataFileHeader levelHeader;
        int32_t levelOffset = 0;
        ASSERT_EQ(ProbeDataFileHeader(bytes.data(), bytes.size(), levelHeader, levelOffset), HeaderProbe::Found);
        std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(levelName.c_str(), kStreamRead));
        ASSERT_NE(file, nullptr);
        LevelFileData level;
        ASSERT_TRUE(ReadLevelBody(*file, kLevelChunk, level));
        const int width = int(level.width), height = int(level.height);
        const auto resource = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height ? level.resources[size_t(y * width + x)] : 0;
        };

        std::vector<uint8_t> mission;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Levels/" + c.mission + ".mis", mission));
        DataFileHeader header;
        int32_t offset = 0;
        ASSERT_EQ(ProbeDataFileHeader(mission.data(), mission.size(), header, offset), HeaderProbe::Found);
        std::vector<uint8_t> body(mission.begin() + offset, mission.end());
        CVectorStream in(body, kStreamRead);
        CLevelInfo descriptor;
        ASSERT_TRUE(descriptor.Read(in).IsUsable());
        ASSERT_TRUE(levelHeader.guid.has_value());
        ASSERT_EQ(descriptor.levelGuid, *levelHeader.guid) << "the mission's level";

        uint32_t total = 0;
        for (uint8_t cell : level.resources)
            total += cell;
        EXPECT_EQ(descriptor.totalResources, total) << "the mission's total against its level's cells";
        if (!c.sidesBuild)
            continue;

        std::vector<std::pair<int, int>> starts;
        for (const LevelSlot& slot : descriptor.slots)
            if (slot.word & 1)
                starts.emplace_back(slot.x, slot.y);
        ASSERT_GE(starts.size(), 2u);
        // The field (8-connected resource cells) around a cell, as a mask.
        const auto fieldOf = [&](int x0, int y0) {
            std::vector<uint8_t> field(level.resources.size(), 0);
            std::vector<std::pair<int, int>> open{{x0, y0}};
            field[size_t(y0 * width + x0)] = 1;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (resource(x + dx, y + dy) && !field[size_t((y + dy) * width + x + dx)]) {
                            field[size_t((y + dy) * width + x + dx)] = 1;
                            open.emplace_back(x + dx, y + dy);
                        }
            }
            return field;
        };
        const auto distanceTo = [&](const std::vector<uint8_t>& field, std::pair<int, int> start) {
            int nearest = 1 << 20;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (field[size_t(y * width + x)])
                        nearest = std::min(nearest, std::max(std::abs(x - start.first), std::abs(y - start.second)));
            return nearest;
        };
        for (size_t s = 0; s < starts.size(); ++s) {
            const auto [sx, sy] = starts[s];
            int fx = -1, fy = -1;
            for (int r = 0; r <= kNear && fx == -1; ++r)
                for (int y = sy - r; y <= sy + r && fx == -1; ++y)
                    for (int x = sx - r; x <= sx + r && fx == -1; ++x)
                        if (resource(x, y)) {
                            fx = x;
                            fy = y;
                        }
            ASSERT_NE(fx, -1) << "no resource within " << kNear << " cells of start " << s << " at " << sx << ","
                              << sy;
            const std::vector<uint8_t> field = fieldOf(fx, fy);
            const int own = distanceTo(field, starts[s]);
            for (size_t other = 0; other < starts.size(); ++other)
                if (other != s) {
                    EXPECT_LT(own, distanceTo(field, starts[other]))
                        << "start " << s << "'s field at " << fx << "," << fy << " is as near to start " << other
                        << " at " << starts[other].first << "," << starts[other].second;
                }
        }
        // No start object stands on a field, nor a building beside one (its foundation spreads past its cell).
        for (const MissionObject& object : ReadMissionObjects(folder + "/Levels/" + c.mission + ".mis")) {
            // Buildings are named in capitals, the race's three letters and a B ("KORBHQ"; "KORBuilder" is not).
            const std::string name = object.type.substr(0, object.type.find(' '));
            const bool building = name.size() > 3 && name[3] == 'B' &&
                                  std::none_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
            const int reach = building ? 1 : 0;
            for (int y = object.y - reach; y <= object.y + reach; ++y)
                for (int x = object.x - reach; x <= object.x + reach; ++x)
                    EXPECT_EQ(resource(x, y), 0) << object.type << " of side " << object.player << " at " << object.x
                                                 << "," << object.y << " on the field at " << x << "," << y;
        }
    }
}

} // namespace

#endif
