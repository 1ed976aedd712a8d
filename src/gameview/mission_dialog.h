// The mission choice: in a campaign a button at the edge of the game screen offers to choose the next mission
// or to end the running one; choosing opens the full-screen dialog with the turning globe, the mission list, the
// description and the computer players' difficulty, whose result goes to the campaign.
#pragma once
#include <cstdint>

class CDialog;

enum : uint32_t {
    kMissionDialogOpened = 0x01,
    kMissionDialogChoose = 0x02,
    kMissionDialogEnd = 0x04,
    kMissionDialogWanted = 0x08,
    kMissionDialogPinAngle = 0x10,
    kMissionDialogPinSecondAngle = 0x20,
    kMissionDialogTurning = 0x40,
    kMissionDialogTilting = 0x80,
    kMissionDialogPausedGame = 0x100,
    kMissionDialogTurnPending = 0x200,
    kMissionDialogBlinking = 0x400,
};
extern uint32_t MissionDialogFlags;
