// The mission choice: in a campaign a button at the edge of the game screen offers to choose the next mission
// or to end the running one; choosing opens the full-screen dialog with the turning globe, the mission list, the
// description and the computer players' difficulty, whose result goes to the campaign.
#pragma once
#include <cstdint>
#include <vector>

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

// Control ids.
enum : int32_t {
    kMissionButton = 1374,
    kMissionStarSphere = 1375,
    kMissionDescription = 1376,
    kMissionList = 1377,
    kMissionDifficulty = 1378,
    kMissionOk = 1379,
    kMissionCancel = 1380,
    kMissionGlobe = 1381,
    kMissionGlow = 1382,
};

namespace MissionDialog {

// Once a frame from the in-game interface: 1 in a campaign, 0 outside it.
int32_t Update();
void ShowButton();
void Relayout(int32_t keep, int32_t choose);
void ClearButtonFlags();
int32_t ButtonProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);
int32_t MainProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);

// The table indexes of the listed missions, in list order.
std::vector<int32_t> ListedMissions();
// The pointer moved by (dx, dy) pixels while turning the globe with the right button.
void DragGlobe(int32_t dx, int32_t dy);
float GlobeYaw();
float GlobeTilt();
// The mission chosen in the last full-screen dialog (-1 none) and the button dialog on screen.
int32_t ChosenMission();
CDialog* ButtonDialog();

} // namespace MissionDialog
