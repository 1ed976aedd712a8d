// The battlefield level's name, which the interface bar shows as the world's name.
#include "foundation/language_file.h"

void AddBattlefieldTexts(LanguagePairs& pairs)
{
    pairs.emplace_back("translateLevelBattlefield", "Battlefield");
}
