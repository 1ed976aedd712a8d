// The research the player sees in the research list and tree: four categories with a model each, chains, a
// research with two prerequisites (it stays out of the tree) and the one named pair that must stand in its order.
// They come after every other record, so that the earlier research records keep their numbers; all sides see them.
#include "datakit.h"

#include "foundation/language_file.h"

#include <string>

namespace {

std::string Research(const char* name, int tab, const char* mesh, int view, int cost, int time,
                     const std::string& needs = "")
{
    std::string s = std::string("research_record \"") + name + "\"\nside 0\n";
    s += "cost " + std::to_string(cost) + " " + std::to_string(cost) + "\n";
    s += "time " + std::to_string(time) + " " + std::to_string(time) + "\n";
    s += "tab " + std::to_string(tab) + "\n";
    s += std::string("tree_mesh \"") + mesh + "\"\ntree_mesh_view " + std::to_string(view) + "\n";
    if (!needs.empty())
        s += "requires " + needs + "\n";
    return s;
}

} // namespace

namespace datakit {

std::string ResearchParSource()
{
    std::string s;
    s += Research("ResFrame", 0, "Box", 0, 300, 4);
    s += Research("ResTracks", 0, "Wedge", 0, 400, 5, "\"ResFrame\"");
    s += Research("ResArmour", 0, "Base", 0, 500, 6, "\"ResTracks\"");
    s += Research("ResHover", 0, "Wedge", 0, 450, 5, "\"ResFrame\"");
    s += Research("ResGun", 1, "Turret", 0, 250, 3);
    s += Research("ResRapidGun", 1, "Turret", 0, 350, 4, "\"ResGun\"");
    s += Research("ResTwinGun", 1, "Turret", 0, 600, 8, "\"ResGun\" \"ResFrame\"");
    s += Research("ResShell", 2, "Box", 0, 150, 2);
    s += Research("ResHeavyShell", 2, "Box", 0, 220, 3, "\"ResShell\"");
    s += Research("ResRadar", 3, "Hall", 0, 200, 3);
    // Listed in the wrong order on purpose: the list and the tree put the second first.
    s += Research("RES_KOR_UA31", 3, "Depot", 0, 260, 4, "\"ResRadar\"");
    s += Research("RES_KOR_UA42", 3, "Hall", 0, 240, 4, "\"ResRadar\"");
    return s;
}

} // namespace datakit

void AddResearchTexts(LanguagePairs& pairs)
{
    const LanguagePairs texts = {
        {"translateResearchesDialogTitle", "Research"},
        {"translateResearchTreeDialogTitle", "Research tree"},
        // Research is paid from the money of the worlds where the side has a research centre, and the sum shown is
        // that money: the label says where it comes from, so that 0 and "Waiting" tell a side without one why.
        {"translateResearchCenterMoney", "Money at research centres: "},
        {"translateFullDialogInfoGamePaused", "Game paused"},
        {"translateTabChassis", "Chassis"},
        {"translateTabWeapon", "Weapons"},
        {"translateTabAmmo", "Ammunition"},
        {"translateTabSpecial", "Special"},
        // The remaining cost.
        {"translateResearchesCost", "Cost: %d"},
        {"translateResearchesTimeSec", "Time: %d s"},
        {"translateResearchesTimeMinSec", "Time: %d:%02d"},
        {"translateResearchesTimeMin", "Time: %d min"},
        {"translateResearchStatusWaiting", "Waiting"},
        {"translateResearchStatusPaused", "Paused"},
        {"translateResearchStatusResearching", "Researching"},
        {"translateResearchTipResearch", "Click to research"},
        {"translateResearchTipResumeCancel", "Click to resume, right-click to cancel"},
        {"translateResearchTipPauseCancel", "Click to pause, right-click to cancel"},
        {"translateResearchTreeCostFormat", "Cost: %d"},
        {"translateResearchTreeTimeFormatSec", "Time: %d s"},
        {"translateResearchTreeTimeFormatMinSec", "Time: %d:%02d"},
        {"translateResearchTreeTimeFormatMin", "Time: %d min"},
        {"translateResFrame", "Frame"},
        {"translateResTracks", "Tracks"},
        {"translateResArmour", "Armour plates"},
        {"translateResHover", "Hover drive"},
        {"translateResGun", "Gun"},
        {"translateResRapidGun", "Rapid gun"},
        {"translateResTwinGun", "Twin gun"},
        {"translateResShell", "Shell"},
        {"translateResHeavyShell", "Heavy shell"},
        {"translateResRadar", "Radar"},
        {"translateRES_KOR_UA31", "Uplink"},
        {"translateRES_KOR_UA42", "Array"},
        // The names of the research that the computer players and the earlier records use.
        {"translateArmour", "Armour"},
        {"translateEngines", "Engines"},
        {"translateMetallurgy", "Metallurgy"},
        {"translateAlloys", "Alloys"},
        {"translateComposites", "Composites"},
        {"translateCeramics", "Ceramics"},
        {"translateKOROptics", "Optics"},
        {"translateKORPlating", "Plating"},
        {"translateSELOptics", "Optics"},
        {"translateSELPlating", "Plating"},
    };
    pairs.insert(pairs.end(), texts.begin(), texts.end());
}
