// The unit designer's texts: its titles and captions, the action buttons, the category rows (the slot number in
// the placeholder) and the captions of its pages of stored designs.
#include "foundation/language_file.h"

void AddDesignerTexts(LanguagePairs& pairs)
{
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
        {"translateConstructorEmptySlot", "Slot <%1>"},
        {"translateConstructorEmptySubSlot", "Sub-slot <%1>"},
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
