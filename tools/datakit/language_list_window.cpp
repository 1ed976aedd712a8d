// The list window's texts: the captions and tab tips of the production pages (by product category) and of the
// construction pages (by building category), the unit-limit text on the item in production, and the unit-group
// line under an item's name (its format takes the group number).
#include "foundation/language_file.h"

void AddListWindowTexts(LanguagePairs& pairs)
{
    const char* const pages[][4] = {
        // key stem, long caption, short caption, tab tip; a construction vehicle's four pages have captions of
        // one letter, so that their tabs stand whole in a tall list window (the tip names the page)
        {"translateTabProductionLand", "Land units", "Lnd", "Land units of the factory"},
        {"translateTabProductionWater", "Water units", "Wtr", "Water units of the shipyard"},
        {"translateTabProductionAir", "Air units", "Air", "Air units of the factory"},
        {"translateTabProductionMilitary", "Military units", "Mil", "Military units of the factory"},
        {"translateTabProductionCivil", "Civil units", "Civ", "Civil units of the factory"},
        {"translateTabBuildingsProduction", "Production", "P", "Production buildings"},
        {"translateTabBuildingsEconomy", "Economy", "E", "Economy buildings"},
        {"translateTabBuildingsDefense", "Defense", "D", "Defense buildings and terrain works"},
        {"translateTabBuildingsOther", "Other", "O", "Other buildings"},
    };
    for (const auto& page : pages) {
        pairs.emplace_back(std::string(page[0]) + "Long", page[1]);
        pairs.emplace_back(std::string(page[0]) + "Short", page[2]);
        pairs.emplace_back(std::string(page[0]) + "Tip", page[3]);
    }
    pairs.emplace_back("translateUnitLimitReached", "Unit limit reached");
    pairs.emplace_back("translateNewUnitGroupFormat", "Group %d"); // the group number
}
