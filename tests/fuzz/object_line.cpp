// Object-list lines arrive from level files, the map editor and the cheat console: every generation's parser
// and the object creation behind it must take any text without reading out of bounds, and every line written
// of what they made must read back.
#include "foundation/hash_map.h"
#include "fuzz/object_line_world.h"
#include "objects/map_object.h"
#include "objects/object_id_table.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"

#include <cstdint>
#include <string>

namespace {

void ObjectLineSetup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string source = "class 0 1\n";
    source += "record \"Stone\"\n" + FuzzRecordWords(0x1, 21, "Meshes\\Stone", {6, 8, 10, 12}, {{14, "100"}});
    source += "record \"Pebble\"\n" + FuzzRecordWords(0x1, 21, "Meshes\\Pebble", {6, 8, 10, 12}, {{14, "0"}});
    source += "record \"Deck\"\n" + FuzzRecordWords(0x201, 24, "Meshes\\Deck", {6, 8, 10, 12, 22}, {{21, "256"}});
    source += "class 1 2\n";
    source += "record \"Cannon\"\n" + FuzzRecordWords(0x102, 37, "Meshes\\Cannon", {6, 8, 10, 12, 24, 35}, {});
    InstallObjectLineWorld(source);
}

void WriteBack(CMapObject* object)
{
    if (!object)
        return;
    CString text;
    if (WriteObjectLine(*object, 16, 32, text)) {
        ObjectLine line;
        if (!ParseObjectLineV3(text.c_str(), line))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ObjectLineSetup();
    if (size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ObjectLine line;
    ParseObjectLineV1(text.c_str(), line);
    ParseObjectLineV2(text.c_str(), line);
    ParseObjectLineV3(text.c_str(), line);
    if (ParseObjectLineWithPlayer(text.c_str(), line)) {
        CUnitDesign design;
        FillLineDesign(line, ParDatabase().FindId(line.type.c_str()), design);
    }
    int32_t x, y, layer;
    WriteBack(CreateObjectFromLineV1(text.c_str()));
    WriteBack(CreateObjectFromLineV2(text.c_str()));
    WriteBack(CreateObjectFromLineV3(text.c_str(), false, x, y, layer));
    WriteBack(CreateObjectFromLineV3(text.c_str(), true, x, y, layer));
    ClearSectorGrid();
    ClearObjectIdTable();
    return 0;
}
