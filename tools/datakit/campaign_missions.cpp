// The mission files of the second and third sides' campaigns and of every side's tutorial. Each reuses a level
// of the sample data and puts the person's own race on side 0; its name begins with "!" (a single-player map),
// so that neither the set-up screen nor the editor lists it.
#include "datakit.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "world/level_info.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Side
{
    uint32_t race;
    uint8_t x, y;
};

const char* const kHeadquarters[4] = {"", "AURBHQ", "KORBHQ", "SELBHQ"};
// A race's start vehicles: the third race builds without vehicles, so its are two of its default units.
const std::vector<const char*> kVehicles[4] = {{},
                                               {"AIBuilder # AICrane", "AIHarvester # AIDrill"},
                                               {"KORBuilder", "KORHarvester", "KORUBU1"},
                                               {"SELUOB1 # SELSOB1", "SELUOB1 # SELSOB1"}};

// Object-list line: "x, y, layer, direction, player, hp, kills, electronics, shield type" and the type.
std::string ObjectLine(int x, int y, size_t slot, const char* type)
{
    return std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(slot) + ", 100, 0, 0, -1 " + type;
}

// Side 0 holds a headquarters at (28, 32) with its vehicles in a row east of it, from (31, 29) two cells apart (the
// tutorial's first vehicle, which it asks the player to move, stands on (31, 29)); every other side a headquarters
// by its corner of the outpost level with its vehicles towards the middle, as the skirmish mission places them.
std::vector<std::string> StartObjects(const std::vector<Side>& sides)
{
    std::vector<std::string> lines;
    for (size_t slot = 0; slot < sides.size(); ++slot) {
        const Side& side = sides[slot];
        const std::vector<const char*>& vehicles = kVehicles[side.race];
        if (slot == 0) {
            lines.push_back(ObjectLine(28, 32, slot, kHeadquarters[side.race]));
            for (size_t i = 0; i < vehicles.size(); ++i)
                lines.push_back(ObjectLine(31 + 2 * int(i), 29, slot, vehicles[i]));
            continue;
        }
        const int dx = side.x < 32 ? 1 : -1, dy = side.y < 32 ? 1 : -1;
        lines.push_back(ObjectLine(side.x - dx, side.y - dy, slot, kHeadquarters[side.race]));
        for (size_t i = 0; i < vehicles.size(); ++i)
            lines.push_back(ObjectLine(side.x + dx * int(3 + i), side.y + dy * 3, slot, vehicles[i]));
    }
    return lines;
}

bool WriteMission(const datakit::Context& ctx, const char* name, uint8_t levelNumber, uint8_t missionNumber,
                  uint32_t totalResources, const std::vector<Side>& sides, std::string& error)
{
    CLevelInfo descriptor;
    descriptor.name = name;
    descriptor.levelGuid = datakit::SampleGuid('L', levelNumber);
    descriptor.totalResources = totalResources;
    descriptor.width = 64;
    descriptor.height = 64;
    descriptor.flags = 1;
    // Slot word: bit 0 the side takes part, bits 2 and 3 its race.
    for (size_t i = 0; i < sides.size() && i < 16; ++i)
        descriptor.slots[i] = LevelSlot{1u | sides[i].race << 2, sides[i].x, sides[i].y};

    void* block = nullptr;
    int32_t bytes = 0;
    bool ok;
    {
        CMemoryStream out(&block, &bytes, kStreamWrite);
        const plat::Guid guid = datakit::SampleGuid('M', missionNumber);
        WriteFileHeader(out, &guid, name, kTagMission, false);
        descriptor.Write(out);
        out.WriteU16(0); // the world is the level as it stands
        out.WriteU16(0); // no named points
        for (const std::string& line : StartObjects(sides))
            WriteString(out, CString(line.c_str()));
        WriteString(out, CString());
        ok = out.GetState() == kStreamOk && out.Close();
    }
    const std::string file = std::string("Levels\\") + name + ".mis";
    if (ok)
        ok = datakit::WriteDataFile(ctx, file, block, size_t(bytes), error);
    else
        error = "could not write " + file;
    std::free(block);
    return ok;
}

bool WriteCampaignMissions(const datakit::Context& ctx, std::string& error)
{
    // The outpost level's corners where each race's base stands in the skirmish: the first race's in the
    // south-east, the second's in the north-east, the third's in the south-west. Its four fields hold 25 cells of 12.
    const Side firstCorner{1, 49, 49}, secondCorner{2, 49, 14}, thirdCorner{3, 14, 49};
    const uint32_t outpostResources = 4 * 25 * 12;
    // The second side's outpost, between a column of the first race and a swarm of the third.
    if (!WriteMission(ctx, "!IronRidge", 3, 21, outpostResources, {{2, 32, 32}, firstCorner, thirdCorner}, error))
        return false;
    // The third side's outpost, between the second race's forges and the first race's column.
    if (!WriteMission(ctx, "!Moonfall", 3, 22, outpostResources, {{3, 32, 32}, secondCorner, firstCorner}, error))
        return false;
    // The tutorials: one side alone on the small flat field, nothing to fight.
    const char* const tutorials[4] = {"", "!TutorialAUR", "!TutorialKOR", "!TutorialSEL"};
    for (uint32_t race = 1; race <= 3; ++race)
        if (!WriteMission(ctx, tutorials[race], 2, uint8_t(22 + race), 0, {{race, 32, 32}}, error))
            return false;
    return true;
}

} // namespace

DATAKIT_STEP("campaign missions", 26, WriteCampaignMissions);
