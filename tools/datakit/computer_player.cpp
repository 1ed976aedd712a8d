// What the computer player plays with: the buildings of the first race under the names its build list asks
// for, each with the building type its build kind maps from; parameters.cpp adds them to the database.
#include "datakit.h"

#include "objects/par_source.h"

#include <string>

namespace datakit {

// The race-1 buildings by build kind; the building type is word 31 of the record.
std::string ComputerPlayerParSource()
{
    struct Building
    {
        const char* name;
        int type;
    };
    const Building buildings[] = {
        {"AURBPP", 1},  // power plant
        {"AURBPR", 2},  // solar power plant
        {"AURBET", 3},  // the power building a side with plants adds
        {"AURBRF", 10}, // refinery
        {"AURBTB", 11}, // resource transport base
        {"AURBBA", 5},  // ground factory
        {"AURBFA", 6},  // flying-unit factory
        {"AURBWB", 7},  // water factory
        {"AURBRC", 12}, // research centre
        {"AURBAB", 8},  // supply centre
        {"AURBFO", 0},  // defence buildings
        {"AURBST", 0},  //
        {"AURBBT", 0},  //
        {"AURBPB", 14}, // long-range weapon building
        {"AURBPC", 15}, // plasma control
        {"AURBSD", 24}, // weather control
        {"AURBHQ", 13}, // headquarters
        {"AURBSH", 28}, // space station
        {"AURBTE", 16}, // teleport
        {"AURBEN1", 9}, // mine
    };
    std::string s = "class 1 3\n";
    for (const Building& building : buildings)
        s += std::string("record \"") + building.name + "\"\n" +
             ParTypeWords(0x10101, 82, "Meshes\\Box", {{14, "800"}, {31, std::to_string(building.type)}});
    return s;
}

} // namespace datakit
