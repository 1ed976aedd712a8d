// The sample vehicles that shuttle between buildings: "Lorry", a ground chassis that becomes a container
// carrier with the hold equipment "Grab" in a design, and "Digger", a resource harvester that puffs smoke while
// it digs. The containers they carry are the passive "Container" (passives.cpp).
#include "datakit.h"
#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

std::map<int, std::string> GroundWords(const char* hitPoints)
{
    std::map<int, std::string> words = {{14, hitPoints}, {37, "0"}, {38, "0"}};
    for (int w = 31; w <= 36; ++w)
        words[w] = "40";
    return words;
}

} // namespace

// The chassis, compiled among the vehicle chassis (parameters.cpp).
std::string ShuttleParSource()
{
    std::string s = "record \"Lorry\"\n" + ParTypeWords(0xC00101, 49, "Box", GroundWords("250"));
    // Four loads, a dig every 30 ticks, no facing offset at the dock; the sample mesh has one frame, so the tool
    // animation words are all 0.
    std::map<int, std::string> digger = GroundWords("300");
    digger[49] = "4";
    digger[50] = "30";
    digger[58] = "\"Smoke\"";
    s += "record \"Digger\"\n" + ParTypeWords(0x4C00101, 60, "Box", digger);
    return s;
}

// The hold equipment, compiled among the equipment: reach frames 0-2, lift frames 2-4.
std::string ShuttleEquipmentParSource()
{
    return "record \"Grab\"\n" +
           ParTypeWords(0x402, 23, "Box", {{14, "50"}, {19, "0"}, {20, "2"}, {21, "2"}, {22, "4"}});
}
