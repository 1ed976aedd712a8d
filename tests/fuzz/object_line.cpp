// Object-list lines arrive from level files, the map editor and the cheat console: every generation's parser
// and the object creation behind it must take any text without reading out of bounds, and every line written
// of what they made must read back.
#include "foundation/hash_map.h"
#include "objects/map_object.h"
#include "objects/object_id_table.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/unit_design.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdint>
#include <string>

namespace {

// Record words of a type: word 0 the class id, word 1 the mesh, the given name references empty.
std::string Words(uint32_t classId, int count, const char* mesh, std::initializer_list<int> references,
                  std::initializer_list<std::pair<int, const char*>> values)
{
    std::vector<std::string> words(size_t(count), "0");
    words[0] = std::to_string(classId);
    words[1] = std::string("\"") + mesh + "\"";
    for (int text : references) {
        words[size_t(text)] = "none";
        words[size_t(text) + 1] = "-1";
    }
    for (auto [word, value] : values)
        words[size_t(word)] = value;
    std::string line = "word";
    for (const std::string& w : words)
        line += " " + w;
    return line + "\n";
}

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string source = "class 0 1\n";
    source += "record \"Stone\"\n" + Words(0x1, 21, "Meshes\\Stone", {6, 8, 10, 12}, {{14, "100"}});
    source += "record \"Pebble\"\n" + Words(0x1, 21, "Meshes\\Pebble", {6, 8, 10, 12}, {{14, "0"}});
    source += "record \"Deck\"\n" + Words(0x201, 24, "Meshes\\Deck", {6, 8, 10, 12, 22}, {{21, "256"}});
    source += "class 1 2\n";
    source += "record \"Cannon\"\n" + Words(0x102, 37, "Meshes\\Cannon", {6, 8, 10, 12, 24, 35}, {});
    ParSourceResult result;
    CompileParSource(source, "fuzz.txt", ParDatabase(), result);
    CMesh::SetLoader([](const char* name) { return new CMesh(name); });
    static CWorld world;
    world.left = 16;
    world.top = 32;
    world.right = 144;
    world.bottom = 160;
    GetSessionTables().worlds[0] = &world;
    GetSessionTables().currentWorld = &world;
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
    Setup();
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
