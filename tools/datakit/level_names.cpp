// The names of the sample levels: a level stores its name as a text key, which the interface bar shows as the
// world's name, so every level the kit writes needs its text here.
#include "datakit.h"

void datakit::AddLevelNameTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    const std::pair<const char*, const char*> texts[] = {
        {"translateLevelValleys", "Valleys"},   {"translateLevelField", "Field"},
        {"translateLevelOutpost", "Outpost"},   {"translateLevelCrossing", "Crossing"},
        {"translateLevelSlopes", "Slopes"},     {"translateLevelFrontier", "Frontier"},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
