// The world's section of a mission file comes from the data folders and from map downloads.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: bit 0 reads the objects as lines (a mission file), bits 4-7 the resource level.
    const bool lines = (data[0] & 1) != 0;
    const int32_t level = data[0] >> 4;
    SetMissionFile(lines, 0);
    // A sentinel just outside the world: nothing the section says may reach it.
    HeightGrid.Set(15, 20, 777);
    DetailGrid.Set(48, 20, 55);
    // The check that runs before a mission replaces a world reads the same bytes without touching any grid.
    int32_t checked = 0;
    {
        void* block = std::malloc(size);
        std::memcpy(block, data + 1, size - 1);
        int32_t length = int32_t(size - 1);
        {
            CArchive in(new CMemoryStream(&block, &length, kStreamRead));
            checked = MissionPartReads(in, 32, 16);
            in.Close();
        }
        std::free(block);
    }
    int32_t result = 0;
    {
        CWorld world;
        if (!world.CreateGrids(32, 16, 16, 16))
            std::abort();
        void* block = std::malloc(size);
        std::memcpy(block, data + 1, size - 1);
        int32_t length = int32_t(size - 1);
        {
            CArchive in(new CMemoryStream(&block, &length, kStreamRead));
            result = world.LoadMissionPart(in, level);
            in.Close();
        }
        std::free(block);
        if (result == 1) {
            for (const CNamedPointMap::Point& point : world.namedPoints.All())
                if ((point.value & 0xFF) >= 32 || (point.value >> 8 & 0xFF) >= 16)
                    std::abort();
        }
    }
    if (HeightGrid.Get(15, 20) != 777 || DetailGrid.Get(48, 20) != 55)
        std::abort();
    // The check never refuses a section that loads.
    if (lines && result == 1 && checked != 1)
        std::abort();
    ClearSectorGrid();
    SetMissionFile(false, 0);
    return 0;
}
