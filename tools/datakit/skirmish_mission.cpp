// The skirmish mission on the "Outpost" level: four sides, one in each corner, for a game of one person against a
// computer side of each race. A mission names its sides' races and start cells; who plays a side (a person or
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

bool WriteSkirmishMission(const datakit::Context& ctx, std::string& error)
{
    CLevelInfo descriptor;
    descriptor.name = "Outpost";
    descriptor.levelGuid = SampleGuid('L', 3);
    descriptor.totalResources = 3 * 25 * 12; // the three resource fields of the level
    descriptor.width = 64;
    descriptor.height = 64;
    descriptor.flags = 1;
    // Slot word: bit 0 the side takes part, bits 2 and 3 its race. Side 0 is the person's (race 1); sides 1 to 3
    // are the computer's, one of each race.
    const struct
    {
        uint32_t race;
        uint8_t x, y;
    } sides[] = {{1, 14, 14}, {1, 49, 49}, {2, 49, 14}, {3, 14, 49}};
    for (size_t i = 0; i < std::size(sides); ++i)
        descriptor.slots[i] = LevelSlot{1u | sides[i].race << 2, sides[i].x, sides[i].y};

    void* block = nullptr;
    int32_t size = 0;
    bool ok;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        const plat::Guid guid = SampleGuid('M', 1);
        WriteFileHeader(out, &guid, "Outpost", kTagMission, false);
        descriptor.Write(out);
        out.WriteU16(0); // the world is the level as it stands
        out.WriteU16(0); // no named points
        WriteString(out, CString()); // no objects: the sides start from their start cells
        ok = out.GetState() == kStreamOk && out.Close();
    }
    if (ok)
        ok = datakit::WriteDataFile(ctx, "Levels\\Outpost.mis", block, size_t(size), error);
    else
        error = "could not write Levels\\Outpost.mis";
    std::free(block);
    return ok;
}

} // namespace

DATAKIT_STEP("skirmish mission", 26, WriteSkirmishMission);
