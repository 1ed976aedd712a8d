// The briefing pages and goals of the sample campaigns' first missions.
#include "foundation/language_file.h"

void AddCampaignMissionTexts(LanguagePairs& pairs)
{
    pairs.emplace_back("translateBriefingOutpostArrival",
                       "Commander, the outpost in the middle of the valley is ours again.\n\n"
                       "Its walls are thin, and three warlords hold the corners of the valley around it.");
    pairs.emplace_back("translateBriefingOutpostOrders",
                       "Set your builder to work beside the headquarters and send the harvester to the ore field "
                       "by the pond.\n\nKeep the headquarters standing, then drive the warlords out of the valley.");
    pairs.emplace_back("translateGoalOutpostKeep", "Keep the headquarters standing");
    pairs.emplace_back("translateGoalOutpostClear", "Drive the three warlords out of the valley");
    pairs.emplace_back("translateBriefingFrontierArrival",
                       "Commander, the column has reached the frontier.\n\n"
                       "Beyond the ridge lies open land, with ore enough for a city.");
    pairs.emplace_back("translateBriefingFrontierOrders",
                       "Other sides are moving in from the far corners. Build the base where the column stands, "
                       "send the harvester out, and find them before they find you.");
    pairs.emplace_back("translateGoalFrontierBase", "Build a base beyond the frontier");
    pairs.emplace_back("translateGoalFrontierFind", "Find the bases of the other sides");
}
