// The mission files that the skirmish, set-up and campaign steps write alike.
#include "datakit.h"
#include "foundation/data_file_header.h"
#include "foundation/memory_stream.h"
#include "foundation/string.h"
#include "foundation/vfs_file.h"
#include "world/level_info.h"

#include <cstdlib>

namespace datakit {

bool WriteMissionFile(const Context& ctx, const char* name, const char* title, uint8_t levelNumber,
                      uint8_t missionNumber, uint16_t size, uint32_t totalResources,
                      const std::vector<MissionSide>& sides, const std::vector<std::string>& objectLines,
                      std::string& error)
{
    CLevelInfo descriptor;
    descriptor.name = title;
    descriptor.levelGuid = SampleGuid('L', levelNumber);
    descriptor.totalResources = totalResources;
    descriptor.width = size;
    descriptor.height = size;
    descriptor.flags = 1;
    // Slot word: bit 0 the side takes part, bits 2 and 3 its race.
    for (size_t i = 0; i < sides.size() && i < 16; ++i)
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
        for (const std::string& line : objectLines)
            WriteString(out, CString(line.c_str()));
        WriteString(out, CString());
        ok = out.GetState() == kStreamOk && out.Close();
    }
    const std::string file = std::string("Levels\\") + name + ".mis";
    if (ok)
        ok = WriteDataFile(ctx, file, block, size_t(bytes), error);
    else
        error = "could not write " + file;
    std::free(block);
    return ok;
}

std::vector<std::string> OutpostStartObjects(const std::vector<MissionSide>& sides)
{
    static const char* const kHeadquarters[4] = {"", "AURBHQ", "KORBHQ", "SELBHQ"};
    // The third race builds without vehicles: its are two of its default units.
    static const std::vector<const char*> kVehicles[4] = {{},
                                                          {"AIBuilder # AICrane", "AIHarvester # AIDrill"},
                                                          {"KORBuilder", "KORHarvester", "KORUBU1"},
                                                          {"SELUOB1 # SELSOB1", "SELUOB1 # SELSOB1"}};
    std::vector<std::string> lines;
    for (size_t slot = 0; slot < sides.size(); ++slot) {
        const MissionSide& side = sides[slot];
        auto line = [&](int x, int y, const char* type) {
            lines.push_back(std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(slot) +
                            ", 100, 0, 0, -1 " + type);
        };
        const std::vector<const char*>& vehicles = kVehicles[side.race];
        if (slot == 0) {
            // The outpost in the middle, by the contested field and the pond, where the game's first view looks.
            line(28, 32, kHeadquarters[side.race]);
            for (size_t i = 0; i < vehicles.size(); ++i)
                line(31 + 2 * int(i), 29, vehicles[i]);
            continue;
        }
        const int dx = side.x < 32 ? 1 : -1, dy = side.y < 32 ? 1 : -1;
        line(side.x - dx, side.y - dy, kHeadquarters[side.race]);
        for (size_t i = 0; i < vehicles.size(); ++i)
            line(side.x + dx * int(3 + i), side.y + dy * 3, vehicles[i]);
    }
    return lines;
}

} // namespace datakit
