// The little world the object-line fuzz targets share: types compiled from a source of their own, meshes made
// on request and a current world with room around its edges.
#pragma once
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Record words of a type: word 0 the class id, word 1 the mesh, the given name references empty.
inline std::string FuzzRecordWords(uint32_t classId, int count, const char* mesh, std::initializer_list<int> references,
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

// The world spans cells 16..144 across and 32..160 down.
inline void InstallObjectLineWorld(const std::string& source)
{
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
