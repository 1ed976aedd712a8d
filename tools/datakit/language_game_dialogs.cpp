// The texts of the small dialogs over a game: alliances and the answer to an offer, gifts to an ally, the side
// colour of units, and the briefing dialog's page titles.
#include "foundation/language_file.h"

void AddGameDialogTexts(LanguagePairs& pairs)
{
    const char* const texts[][2] = {
        {"translateAlliancePlayers", "Players"},
        {"translateAllianceRace", "Race"},
        {"translateAllianceStatus", "Status"},
        {"translateAllianceStatusWaiting", "Waiting for answer"},
        {"translateAllianceStatusAlly", "Ally"},
        {"translateAllianceStatusNeutral", "Neutral"},
        {"translateAllianceStatusEnemy", "Enemy"},
        {"translateDialogAllianceAlly", "Offer alliance"},
        {"translateDialogAllianceNeutral", "Declare neutrality"},
        {"translateDialogAllianceEnemy", "Declare war"},
        {"translateAllianceAgree", "Agree"},
        {"translateAllianceReject", "Reject"},
        {"translateAllianceMessage", "offers you an alliance. Allies share their sight and do not fight each other."},
        {"translateAllianceMessageFromPlayer", "Alliance offer from "},
        {"translateGiveToAllyGive", "Give"},
        {"translateGiveToAllyAllies", "Allies"},
        {"translateGiveToAllyRace", "Race"},
        {"translateDialogGiveMoneyToAlly", "Give money to an ally"},
        {"translateDialogGiveUnitsToAlly", "Give the selected units to an ally"},
        {"translateInterfaceSelectNewSideColor", "Choose the new side colour of the units"},
        {"translateDialogBriefings", "Briefings"},
        {"translateDialogGoals", "Goals"},
    };
    for (const auto& text : texts)
        pairs.emplace_back(text[0], text[1]);
}
