// The sample construction vehicle "Dozer" and the pieces it lays: a wall kind ("DozerWall", six shapes) and a
// bridge kind ("DozerBridge", seven shapes), each kind a section of its own so that a piece's shape is the low
// half of its type id. "PostDozer" builds walls of linked posts instead: the wall building "DozerPost" rising
// through its construction site "DozerPostSite".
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
    return "record \"Dozer\"\n" + ParTypeWords(0x2C00101, 81, "Box", words);
}

// The piece sections, compiled after the chassis.
std::string BuilderPieceParSource()
{
    std::string s = "class 0 6\n";
    for (int shape = 0; shape < 6; ++shape)
        s += "record \"DozerWall" + std::to_string(shape) + "\"\n" +
             ParTypeWords(0x201, 24, "Box", {{4, "20"}, {14, "200"}, {21, "2"}});
    s += "class 0 6\n";
    for (int shape = 0; shape < 7; ++shape)
        s += "record \"DozerBridge" + std::to_string(shape) + "\"\n" +
             ParTypeWords(0x201, 24, "Box", {{4, "50"}, {14, "400"}, {21, "256"}});
    return s;
}

// The wall-building vehicle and its buildings, compiled after every other section so that no earlier type id
// moves.
std::string BuilderWallBuildingParSource()
{
    std::map<int, std::string> words = {{14, "300"}, {37, "0"}, {38, "0"}, {49, "\"DozerPost\""}, {79, "\"Smoke\""}};
    for (int w = 31; w <= 36; ++w)
        words[w] = "40";
    // Start, work and end animations of walls: frames 0 to 4, 4 to 8 and back from 4 to 0.
    const int frames[6] = {0, 4, 4, 8, 4, 0};
    for (int i = 0; i < 6; ++i)
        words[61 + i] = std::to_string(frames[i]);
    std::string s = "class 1 1\n";
    s += "record \"PostDozer\"\n" + ParTypeWords(0x2C00101, 81, "Box", words);
    // A laser wall post (building kind 27): cost 30, 40 ticks under its site (kind 26); offered on the defence
    // page (word 33).
    s += "class 1 4\n";
    s += "record \"DozerPost\"\n" +
         ParTypeWords(0x10101, 82, "Box",
                      {{4, "30"}, {5, "40"}, {14, "500"}, {31, "27"}, {33, "2"}, {42, "\"DozerPostSite\""}});
    s += "record \"DozerPostSite\"\n" +
         ParTypeWords(0x10101, 82, "Box", {{14, "500"}, {31, "26"}, {33, "2"}});
    return s;
}
