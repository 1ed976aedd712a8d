// The skirmish missions: on the "Outpost" level four sides, one in each corner, for a game of one person against a
// computer side of each race; on the larger "Frontier" level four sides of three races for a game of computer sides;
// on the small "Field" level a "Showdown" of two sides, a short battle the person wins or loses in a minute or two,
// and a "Walkover" there that the person wins at once (for trying the end of a game). A mission names its sides'
// races and start cells; who plays a side (a person or the computer) is chosen when the game starts.
#include "datakit.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Side = datakit::MissionSide;

// An object-list line of the Field missions: a unit or building of `player` at a cell, whole, facing north.
std::string ShowdownLine(int x, int y, int player, const char* type)
{
    return std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(player) + ", 100, 0, 0, -1 " +
           type;
}

// A short battle on the small flat field ('L' 2). The person's seven raiders start in the west; the computer side
// holds a camp in the east: a plain building, three guards and a heavy gun, with a picket of two raiders halfway.
// The computer side waits, so the person must go to it (a walk of about a minute of game time); its guards fire
// at what comes near and come to the camp's help, and a gun that drives into their midst is lost. Taken on one
// after the other, picket and camp fall, at the cost of a unit or two.
bool WriteShowdown(const datakit::Context& ctx, std::string& error)
{
    const std::vector<Side> sides = {{3, 12, 32}, {2, 50, 32}};
    const char* const gun = "SELRaider # SELGun";
    const char* const raider = "KORRaider # KORGun";
    std::vector<std::string> lines;
    for (const auto& [x, y] : {std::pair{14, 30}, {14, 32}, {14, 34}, {13, 31}, {13, 33}, {13, 35}, {12, 32}})
        lines.push_back(ShowdownLine(x, y, 0, gun));
    for (const auto& [x, y] : {std::pair{30, 29}, {30, 35}})
        lines.push_back(ShowdownLine(x, y, 1, raider));
    lines.push_back(ShowdownLine(50, 32, 1, "KORBRA"));
    for (const auto& [x, y] : {std::pair{46, 29}, {46, 35}, {52, 28}})
        lines.push_back(ShowdownLine(x, y, 1, raider));
    lines.push_back(ShowdownLine(47, 31, 1, "KORHeavy # KORCannon"));
    return datakit::WriteMissionFile(ctx, "Showdown", "Showdown", 2, 13, 64, 0, sides, lines, error);
}

// The person's four guns face the computer side's one bare chassis across two cells: the computer side loses
// within seconds and the game ends on the results. Its title sorts after every other level's.
bool WriteWalkover(const datakit::Context& ctx, std::string& error)
{
    const std::vector<Side> sides = {{3, 28, 32}, {2, 40, 32}};
    std::vector<std::string> lines;
    for (const auto& [x, y] : {std::pair{30, 30}, {30, 32}, {30, 34}, {29, 33}})
        lines.push_back(ShowdownLine(x, y, 0, "SELUOB1 # SELSOB1"));
    lines.push_back(ShowdownLine(32, 32, 1, "KORUBU1"));
    return datakit::WriteMissionFile(ctx, "Walkover", "Walkover", 2, 15, 64, 0, sides, lines, error);
}

// The construction vehicle's map, a single-player one ("!") that no list shows: the first race's side alone on
// "Crossing" with a construction vehicle east of a tunnel entrance facing east, whose lower half (written first,
// so that the upper one finds it) opens onto the level's short tunnel, which the vehicle may dig on eastward up
// to the rock.
bool WriteTunnelWorks(const datakit::Context& ctx, std::string& error)
{
    const std::vector<std::string> lines = {"37, 40, 1, 64, 0, 100, 0, 0, -1 AURBTL",
                                            "37, 40, 0, 64, 0, 100, 0, 0, -1 AURBTU",
                                            ShowdownLine(40, 43, 0, "AIBuilder # AICrane")};
    return datakit::WriteMissionFile(ctx, "!Crossing", "!Crossing", 4, 31, 64, 0, {{1, 40, 43}}, lines, error);
}

bool WriteSkirmishMission(const datakit::Context& ctx, std::string& error)
{
    // Side 0 is the person's (race 1); sides 1 to 3 are the computer's, one of each race. A side's start cell is
    // where its base is, for the first view and for a computer side that plays it: side 0's is its outpost in the
    // middle (the middle of the map, where the view of a game without a start cell looks too).
    const std::vector<Side> outpost = {{1, 32, 32}, {1, 49, 49}, {2, 49, 14}, {3, 14, 49}};
    // The level's four resource fields of 25 cells of 12, one a side. Each computer side starts with its
    // headquarters beside its start cell and the vehicles of its race towards the middle of the map.
    if (!datakit::WriteMissionFile(ctx, "Outpost", "Outpost", 3, 1, 64, 4 * 25 * 12, outpost,
                                   datakit::OutpostStartObjects(outpost), error))
        return false;
    // Each side starts with vehicles beside its start cell: the first race two builders and a harvester, the
    // second two builders, a harvester and its default unit, the third (which builds without vehicles) its default
    // units.
    const std::vector<Side> frontier = {{1, 24, 24}, {2, 103, 103}, {3, 103, 24}, {1, 24, 103}};
    std::vector<std::string> lines;
    for (size_t slot = 0; slot < frontier.size(); ++slot) {
        const Side& side = frontier[slot];
        const char* const firstRace[] = {"AIBuilder # AICrane", "AIBuilder # AICrane", "AIHarvester # AIDrill"};
        const char* const secondRace[] = {"KORBuilder", "KORBuilder", "KORHarvester", "KORUBU1"};
        const char* const thirdRace[] = {"SELUOB1 # SELSOB1", "SELUOB1 # SELSOB1"};
        std::vector<const char*> units;
        if (side.race == 1)
            units.assign(std::begin(firstRace), std::end(firstRace));
        else if (side.race == 2)
            units.assign(std::begin(secondRace), std::end(secondRace));
        else
            units.assign(std::begin(thirdRace), std::end(thirdRace));
        const int towardsMiddle = side.x < 64 ? 3 : -3;
        for (size_t i = 0; i < units.size(); ++i)
            lines.push_back(std::to_string(side.x + towardsMiddle) + ", " + std::to_string(side.y + int(2 * i)) +
                            ", 0, 0, " + std::to_string(slot) + ", 100, 0, 0, -1 " + units[i]);
    }
    // The six fields of the level, 36 cells of 200 each.
    if (!datakit::WriteMissionFile(ctx, "Frontier", "The Frontier", 6, 2, 128, 6 * 36 * 200, frontier, lines, error))
        return false;
    return WriteShowdown(ctx, error) && WriteWalkover(ctx, error) && WriteTunnelWorks(ctx, error);
}

} // namespace

DATAKIT_STEP("skirmish mission", 26, WriteSkirmishMission);
