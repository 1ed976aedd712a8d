// The unit designer's texts: its titles and captions, the action buttons, the category rows (the slot number in
// the printf format) and the captions of its pages of stored designs.
#include "foundation/language_file.h"

// Copies a fixed table of keys and texts to the end of the caller's list, as the statistics
// function after it does with a table of its own. The two share nothing but that list, and
// WriteLanguage calls them one after the other. A key is told from another by its exact spelling,
// so "Contructor" and "Constructor" begin different keys, and each has to stay as the program
// names it.
void AddDesignerTexts(LanguagePairs& pairs)
{
    // The slot rows take one integer, so 3 gives "Slot 3", and a new wording must keep its single
    // %d. Long and Short captions are separate rows with whole keys; no suffix is added later.
    const std::pair<const char*, const char*> texts[] = {
        {"translateConstructorDialogTitle", "Unit designer"},
        {"translateConstructorBuildingsDialogTitle", "Refit buildings"},
        {"translateConstructionCenterMoney", "Money:"},
        {"translateFullDialogInfoGamePaused", "Game paused"},
        {"translateConstructorName", "Name:"},
        {"translateConstructorScript", "Script:"},
        {"translateConstructorAddToList", "Add"},
        {"translateConstructorUpdate", "Update"},
        {"translateConstructorNew", "New design"},
        {"translateConstructorRadioChassis", "Chassis"},
        {"translateConstructorRadioShield", "Shield"},
        {"translateConstructorEmptySlot", "Slot %d"},
        {"translateConstructorEmptySubSlot", "Sub-slot %d"},
        {"translateConstructorPredefinedSign", "*"},
        {"translateContructorButtonSave", "Predefined design"},
        {"translateContructorButtonDelete", "Delete the design"},
        {"translateContructorButtonMoveRight", "Move right"},
        {"translateContructorButtonMoveLeft", "Move left"},
        {"translateTabProductionMilitaryLong", "Military"},
        {"translateTabProductionMilitaryShort", "Mil"},
        {"translateTabProductionCivilLong", "Civil"},
        {"translateTabProductionCivilShort", "Civ"},
        {"translateTabProductionWaterLong", "Water"},
        {"translateTabProductionWaterShort", "Wtr"},
        {"translateTabProductionLandLong", "Land"},
        {"translateTabProductionLandShort", "Lnd"},
        {"translateTabProductionAirLong", "Air"},
        {"translateTabProductionAirShort", "Air"},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}

// The statistics lines (printf formats with the figure), the production time and the refit row's captions.
void AddDesignerStatisticsTexts(LanguagePairs& pairs)
{
    // The time has three formats: seconds alone, minutes with seconds, and whole minutes. The
    // middle one takes two integers already split: 125 s is 2 and 5, and %02d writes "2:05" where
    // %d would write "2:5". The anti-air line takes a string instead, and with "yes" it comes to
    // 13 characters, the full width of its column.
    const std::pair<const char*, const char*> texts[] = {
        {"translateConstructorHP", "Hit points: %d"},
        {"translateConstructorShield", "Shield: %d"},
        {"translateConstructorArmour", "Armour: %d"},
        {"translateConstructorSpeed", "Speed: %d"},
        {"translateConstructorDamage", "Damage: %d"},
        {"translateConstructorRange", "Range: %d"},
        // The statistics' second column holds about thirteen characters at 640 by 480.
        {"translateConstructorToAir", "Anti-air: %s"},
        {"translateConstructorShootToAirYes", "yes"},
        {"translateConstructorShootToAirNo", "no"},
        {"translateConstructorAmmo", "Ammunition: %d"},
        {"translateConstructorCost", "Cost: %d"},
        {"translateConstructorTimeSec", "Time: %d s"},
        {"translateConstructorTimeMinSec", "Time: %d:%02d"},
        {"translateConstructorTimeMin", "Time: %d min"},
        {"translateBuildingNoPower", "No power"},
        {"translateBuildingDisabled", "Disabled"},
        {"translateBuildingStateUpgrading", "Upgrading"},
    };
    // The texts are copied, not formatted, so their % fields reach the list unfilled.
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
