// The mission files of the second and third sides' campaigns and of every side's tutorial. Each reuses a level
// of the sample data and puts the person's own race on side 0; its name begins with "!" (a single-player map),
// so that neither the set-up screen nor the editor lists it.
#include "datakit.h"

#include <string>
#include <vector>

namespace {

using Side = datakit::MissionSide;

// The mission on a level of 64 cells, its start objects laid out as the outpost mission's (the tutorial's first
// vehicle, which it asks the player to move, stands on (31, 29)).
bool WriteMission(const datakit::Context& ctx, const char* name, uint8_t levelNumber, uint8_t missionNumber,
                  uint32_t totalResources, const std::vector<Side>& sides, std::string& error)
{
    return datakit::WriteMissionFile(ctx, name, name, levelNumber, missionNumber, 64, totalResources, sides,
                                     datakit::OutpostStartObjects(sides), error);
}

bool WriteCampaignMissions(const datakit::Context& ctx, std::string& error)
{
    // The outpost level's corners where each race's base stands in the skirmish: the first race's in the
    // south-east, the second's in the north-east, the third's in the south-west. Its four fields hold 25 cells of 12.
    const Side firstCorner{1, 49, 49}, secondCorner{2, 49, 14}, thirdCorner{3, 14, 49};
    const uint32_t outpostResources = 4 * 25 * 12;
    // The second side's outpost, between a column of the first race and a swarm of the third.
    if (!WriteMission(ctx, "!IronRidge", 3, 21, outpostResources, {{2, 32, 32}, firstCorner, thirdCorner}, error))
        return false;
    // The third side's outpost, between the second race's forges and the first race's column.
    if (!WriteMission(ctx, "!Moonfall", 3, 22, outpostResources, {{3, 32, 32}, secondCorner, firstCorner}, error))
        return false;
    // The tutorials: one side alone on the small flat field, nothing to fight.
    const char* const tutorials[4] = {"", "!TutorialAUR", "!TutorialKOR", "!TutorialSEL"};
    for (uint32_t race = 1; race <= 3; ++race)
        if (!WriteMission(ctx, tutorials[race], 2, uint8_t(22 + race), 0, {{race, 32, 32}}, error))
            return false;
    return true;
}

} // namespace

DATAKIT_STEP("campaign missions", 26, WriteCampaignMissions);
