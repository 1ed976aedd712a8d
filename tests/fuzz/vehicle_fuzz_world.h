// The little world the unit fuzz target and its seed writer share: a database with a plain vehicle type, the
// special entries every database carries, and meshes made on request.
#pragma once
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"

#include <string>

inline CMesh* FuzzPlainMesh(const char* name)
{
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

inline std::string FuzzVehicleParSource()
{
    std::string s = "class 1 1\n";
    s += "record \"Truck\"\n" +
         ParTypeWords(0xC00101, 49, "Meshes\\Truck", {{14, "200"}, {31, "40"}, {32, "40"}, {33, "40"}, {38, "0"}});
    s += "class 0 10\n";
    s += "record \"Level0\"\nword 0 0 0 0 0 0\n";
    s += "record \"ReportIntervals\"\nword 0 5 500 501 0 0 0\n";
    s += "record \"TalkIntervals\"\nword";
    for (int k = 0; k < 24; ++k)
        s += " 3";
    s += "\n";
    s += "class 0 9\n";
    s += "record \"__SPECIAL_UPDATES_FIRST__\"\nword \"Truck\" 0\n";
    s += "record \"FirstList\"\nword \"Level0\" 0\n";
    s += "record \"SecondList\"\nword \"Level0\" 0\n";
    for (int k = 3; k < 13; ++k)
        s += "record \"Special" + std::to_string(k) + "\"\nword \"Truck\" 0\n";
    s += "record \"Special13\"\nword \"ReportIntervals\" 0\n";
    s += "record \"Special14\"\nword \"TalkIntervals\" 0\n";
    return s;
}

// Answers whether the database compiled.
inline bool InstallVehicleFuzzWorld()
{
    ParSourceResult result;
    if (!CompileParSource(FuzzVehicleParSource(), "fuzz", ParDatabase(), result))
        return false;
    CMesh::SetLoader(&FuzzPlainMesh);
    return true;
}
