// The names of the sample levels: a level stores its name as a text key, which the interface bar shows as the
// world's name, so every level the kit writes needs its text here. The set-up screen shows a level's surface by
// translating the name of its terrain file, so each terrain the kit writes is named here too: the editor's eight
// by the surface types the editor offers for them.
#include "datakit.h"

void datakit::AddLevelNameTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    const std::pair<const char*, const char*> texts[] = {
        {"translateLevelValleys", "Valleys"}, {"translateLevelField", "Field"},
        {"translateLevelOutpost", "Outpost"}, {"translateLevelCrossing", "Crossing"},
        {"translateLevelSlopes", "Slopes"},   {"translateLevelFrontier", "Frontier"},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
    const std::pair<const char*, const char*> surfaces[] = {
        {"Zezoz1", "Temperate"}, {"teren1", "Winter"},    {"teren2", "Early spring"},
        {"teren3", "Spring"},    {"teren4", "Summer"},    {"teren5", "Desert"},
        {"teren6", "Volcanic"},  {"teren7", "Lava pits"}, {"teren8", "Moon"},
    };
    for (const auto& [key, text] : surfaces)
        pairs.emplace_back(key, text);
}
