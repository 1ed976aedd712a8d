// The texts of the message window and the interface: wind, clock, pause, diplomacy, chat, the end of a mission
// and the interface bar's tool-tips.
#include "foundation/language_file.h"

// Appends the message-window and interface-bar texts to the caller's list as key and English text,
// in table order and after whatever the list already holds. Keys are not looked up first, so a key
// that is already present, or a second call, leaves two entries for the same key.
void AddHudTexts(LanguagePairs& pairs)
{
    // Placeholders are stored unexpanded, and their number, order and type form a contract with
    // whatever fills them in: a reworded text has to keep them. In printf notation %02d pads the
    // minutes, so 9 and 5 give "9:05 AM" rather than "9:5 AM".
    const LanguagePairs texts = {
        {"translateWindFormat", "Wind %d"},
        {"translateWindDirectionS", "S"},
        {"translateWindDirectionSW", "SW"},
        {"translateWindDirectionW", "W"},
        {"translateWindDirectionNW", "NW"},
        {"translateWindDirectionN", "N"},
        {"translateWindDirectionNE", "NE"},
        {"translateWindDirectionE", "E"},
        {"translateWindDirectionSE", "SE"},
        {"translateClockTimeAM", "%d:%02d AM"},
        {"translateClockTimePM", "%d:%02d PM"},
        {"translatePauseMode", "Game paused"},
        {"translateDialogPlayerBecomeAlly", "%s is now your ally"},
        {"translateDialogPlayerBecomeNeutral", "%s is now neutral towards you"},
        {"translateDialogPlayerBecomeEnemy", "%s is now your enemy"},
        {"translateDialogAllianceRequest", "%s asks you for an alliance"},
        {"translateDialogAllianceRejected", "%s rejected your alliance request"},
        {"translateEndMissionQuestion", "End the mission?"},
        {"translateEndMissionQuestionGoodResources", "End the mission? You take %d resources along."},
        {"translateEndMissionQuestionResourcesNotSecure",
         "End the mission? %d resources are not secured and will be lost."},
        {"translateBuildingCopulaMoneyShort", "Money left: %d"},
        {"translateInterfaceBarMap", "Show or hide the map"},
        {"translateInterfaceBarPanel", "Show or hide the side panel"},
        {"translateInterfaceBarNextLand", "Go to the next world"},
        {"translateInterfaceBarTunnels", "Look into the tunnels or at the surface"},
        {"translateInterfaceBarView", "Show or hide the extra views"},
        {"translateInterfaceBarResearch", "Research"},
        {"translateInterfaceBarConstructor", "Unit designer"},
        {"translateInterfaceBarEnergy", "Energy"},
        {"translateInterfaceBarMoney", "Money"},
    };
    // The table is a const local, so its strings are copied into the list and stay valid after the
    // return.
    pairs.insert(pairs.end(), texts.begin(), texts.end());
}
