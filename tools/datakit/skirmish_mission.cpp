// The skirmish missions: on the "Outpost" level four sides, one in each corner, for a game of one person against a
// computer side of each race; on the larger "Frontier" level four sides of three races for a game of computer sides. A mission names its sides' races and start cells; who plays a side (a person or
// the computer) is chosen when the game starts.
#include "datakit.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "world/level_info.h"

#include <cstdlib>

namespace {

// The identities the levels step gives its files: the Outpost level is 'L' 3; the mission takes 'M' 1.
plat::Guid SampleGuid(uint8_t kind, uint8_t number)
{
    uint8_t bytes[16] = {0x5A, 0x7E, 0x44, 0x4B, kind, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, number};
    return plat::Guid::FromBytes(bytes);
}

struct Side
{
    uint32_t race;
    uint8_t x, y;
};

template <size_t N>
bool WriteMission(const datakit::Context& ctx, const char* name, uint8_t levelNumber, uint8_t missionNumber,
                  uint16_t size, uint32_t totalResources, const Side (&sides)[N], std::string& error)
{
    CLevelInfo descriptor;
    descriptor.name = name;
    descriptor.levelGuid = SampleGuid('L', levelNumber);
    descriptor.totalResources = totalResources;
    descriptor.width = size;
    descriptor.height = size;
    descriptor.flags = 1;
    // Slot word: bit 0 the side takes part, bits 2 and 3 its race.
    for (size_t i = 0; i < N; ++i)
        descriptor.slots[i] = LevelSlot{1u | sides[i].race << 2, sides[i].x, sides[i].y};

    void* block = nullptr;
    int32_t bytes = 0;
    bool ok;
    {
        CMemoryStream out(&block, &bytes, kStreamWrite);
        const plat::Guid guid = SampleGuid('M', missionNumber);
        WriteFileHeader(out, &guid, name, kTagMission, false);
        descriptor.Write(out);
        out.WriteU16(0); // the world is the level as it stands
        out.WriteU16(0); // no named points
        WriteString(out, CString()); // no objects: the sides start from their start cells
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

bool WriteSkirmishMission(const datakit::Context& ctx, std::string& error)
{
    // Side 0 is the person's (race 1); sides 1 to 3 are the computer's, one of each race.
    const Side outpost[] = {{1, 14, 14}, {1, 49, 49}, {2, 49, 14}, {3, 14, 49}};
    // The three resource fields of the level.
    if (!WriteMission(ctx, "Outpost", 3, 1, 64, 3 * 25 * 12, outpost, error))
        return false;
    const Side frontier[] = {{1, 24, 24}, {2, 103, 103}, {3, 103, 24}, {1, 24, 103}};
    return WriteMission(ctx, "Frontier", 6, 2, 128, 6 * 36 * 12, frontier, error);
}

} // namespace

DATAKIT_STEP("skirmish mission", 26, WriteSkirmishMission);
