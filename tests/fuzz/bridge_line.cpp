// Bridge lines of the object list come from level files and the editor: a line the reader refuses (a cell off
// the map or the world, an end code outside -1..3, an unknown type, a deck outside the ground layer) must leave
// every cell word as it was, and a piece it places must write itself back as the same line.
#include "fuzz/object_line_world.h"
#include "objectclasses/passive.h"
#include "objects/object_id_table.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string source = "class 0 6\n";
    for (int k = 0; k < 7; ++k)
        source += "record \"Deck" + std::to_string(k) + "\"\n" +
                  FuzzRecordWords(0x201, 24, "Meshes\\Deck", {6, 8, 10, 12, 22}, {{14, "10"}, {21, "256"}});
    source += "record \"Stone\"\n" + FuzzRecordWords(0x201, 24, "Meshes\\Stone", {6, 8, 10, 12, 22}, {{14, "10"}});
    InstallObjectLineWorld(source);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size > 512)
        return 0;
    const std::string text = "bridge " + std::string(reinterpret_cast<const char*>(data), size);
    static std::vector<uint32_t> before(kMapCellCount);
    std::memcpy(before.data(), CellGrid.Data(), kMapCellCount * sizeof(uint32_t));
    int32_t x, y, layer;
    CMapObject* made = CreateObjectFromLineV3(text.c_str(), false, x, y, layer);
    if (!made) {
        if (std::memcmp(before.data(), CellGrid.Data(), kMapCellCount * sizeof(uint32_t)) != 0)
            __builtin_trap();
    } else {
        auto* piece = dynamic_cast<CPassive*>(made);
        if (!piece || piece->endDirection < -1 || piece->endDirection > 3)
            __builtin_trap();
        CString written;
        ObjectLine line;
        if (WriteObjectLine(*made, 16, 32, written) != 1 || !ParseObjectLineV3(written.c_str(), line))
            __builtin_trap();
        if (line.x != piece->GetCellX() - 16 || line.y != piece->GetCellY() - 32 ||
            line.variation != piece->endDirection)
            __builtin_trap();
        made->RemoveFromMap(0);
    }
    ClearSectorGrid();
    ClearObjectIdTable();
    return 0;
}
