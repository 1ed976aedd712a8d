// The sample construction vehicle "Dozer" and the pieces it lays: a wall kind ("DozerWall", six shapes) and a
// bridge kind ("DozerBridge", seven shapes), each kind a section of its own so that a piece's shape is the low
// half of its type id.
#include "datakit.h"
#include "objects/par_source.h"

#include <map>
#include <string>

// The vehicle's record, compiled among the vehicle chassis (parameters.cpp).
std::string BuilderParSource()
{
    // Hit points 300; terrain time 40 on the ground and water classes; wall and bridge kinds by name; tunnel
    // looks from 16; work ticks: 60 a converted cell, levelling factor 4, 80 a trench cell, 120 a tunnel cell;
    // no facing offsets; still work animations; smoke puffs while it digs.
    std::map<int, std::string> words = {
        {14, "300"}, {37, "0"},  {38, "0"},   {49, "\"DozerWall0\""}, {51, "\"DozerBridge0\""}, {53, "16"}, {54, "60"},
        {55, "4"},   {56, "80"}, {57, "120"}, {79, "\"Smoke\""}};
    for (int w = 31; w <= 36; ++w)
        words[w] = "40";
    return "record \"Dozer\"\n" + ParTypeWords(0x2C00101, 81, "Meshes\\Box", words);
}

// The piece sections, compiled after the chassis.
std::string BuilderPieceParSource()
{
    std::string s = "class 0 6\n";
    for (int shape = 0; shape < 6; ++shape)
        s += "record \"DozerWall" + std::to_string(shape) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Box", {{4, "20"}, {14, "200"}, {21, "2"}});
    s += "class 0 6\n";
    for (int shape = 0; shape < 7; ++shape)
        s += "record \"DozerBridge" + std::to_string(shape) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Box", {{4, "50"}, {14, "400"}, {21, "256"}});
    return s;
}
