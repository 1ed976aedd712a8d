// The texts of the side panel's pages: tab captions and tips, the value lines of units and platoons, the order
// lines and the transporter's status. The formats take their values in the order the panels pass them (the
// integers and texts noted beside each).
#include "foundation/language_file.h"

void AddPanelTexts(LanguagePairs& pairs)
{
    const std::pair<const char*, const char*> texts[] = {
        {"translateTabUnitsLong", "Units"},
        {"translateTabUnitsShort", "Unt"},
        // Never shown: its width in the command buttons' font is every command button's width, so it is as wide
        // as the widest command name with the button's frame ("Ask for supplies"), and no wider, or a building's
        // commands no longer stand in two columns beside the map at 640 by 480.
        {"translateInterfaceButtonWidth", "Command: width"},
        {"translateCommandGroupDefault", "Mixed"},
        {"translateCommandRecordDescription", "Record the orders you give"},
        {"translateCommandQuickRecordDescription", "Record orders while the key is held"},
        {"translateCommandRepeatRecordDescription", "Repeat the recorded orders"},
        {"translateCommandExecuteRecordDescription", "Carry out the recorded orders"},
        {"translateTabBuildLong", "Build"},
        {"translateTabBuildShort", "Bld"},
        {"translateTabUnitsTip", "The selected units and their orders"},
        {"translateTabBuildTip", "Buildings to place"},
        {"translateTabBuildingsTip", "Your buildings"},
        {"translateTabPlatoonsTip", "Your platoons"},
        {"translateTabSelectionTip", "Units by kind"},
        {"translateInterfaceUnitComplitelyDisabled", "Disabled completely"},
        {"translateInterfaceUnitDisabled", "Disabled"},
        {"translateInterfaceOrderListRepeat", "(repeat)"},
        {"translateInterfaceOurBasePrefix", "Base "},
        // One integer each.
        {"translateUnitsHPFormat", "Hit points: %d"},
        {"translateUnitsShieldFormat", "Shield: %d"},
        {"translateUnitsArmourFormat", "Armour: %d"},
        {"translateUnitsDamageFormat", "Damage: %d"},
        {"translateUnitsAmmoFormat", "Ammunition: %d"},
        {"translateUnitsRangeFormat", "Range: %d"},
        {"translateUnitsResourcesFormat", "Resources: %d"},
        {"translateUnitsCountFormat", "Units: %d"},
        {"translateUnitsTotalHPFormat", "Hit points: %d"},
        {"translateUnitsTotalDamageFormat", "Damage: %d"},
        // Command name, then target name and/or points.
        {"translateCommandDefault", "Order"},
        {"translateCommandFormatObject", "%s %s"},
        {"translateCommandFormatPoint", "%s (%d, %d)"},
        {"translateCommandFormatObjectAtPoint", "%s %s (%d, %d)"},
        {"translateCommandFormatTwoPoints", "%s (%d, %d) - (%d, %d)"},
        // Units aboard and capacity; money aboard.
        {"translateTransporterWaitingLong", "Waiting for cargo"},
        {"translateTransporterWaitingShort", "Waiting"},
        {"translateTransporterUnloadingLong", "Unloading"},
        {"translateTransporterUnloadingShort", "Unload"},
        {"translateTransporterCountUnitsLong", "Units aboard: %d of %d"},
        {"translateTransporterCountUnitsShort", "%d/%d"},
        {"translateTransporterMoneyInsideLong", "Money aboard: %d"},
        {"translateTransporterMoneyInsideShort", "$%d"},
    };
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
