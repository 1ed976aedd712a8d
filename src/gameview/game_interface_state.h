// The in-game interface's state as its files share it (one copy for the program).
#pragma once
#include "foundation/string.h"
#include "gameview/game_interface.h"

class CDialog;
class CTexture;

enum InterfaceWindowIndex : int32_t {
    kWinBar = 0,
    kWinMap,
    kWinSidePanel,
    kWinListPanel,
    kWinFirstFrame,
    kWinSecondFrame,
    kWinMessage,
    kWinMenu,
    kWinScreen,
    kWinCount,
};

struct GameInterfaceData
{
    bool exists = false;
    int32_t mode = 5;
    int32_t width = 640;
    int32_t height = 480;
    CDialog* windows[kWinCount] = {}; // counted
    CInterfaceView* views[3] = {};    // owned
    int32_t currentView = -1;
    CTexture* compass = nullptr; // counted
    CPoint3 press[3];
    int32_t cursor = 36;
    UiRect compassRect{};
    int32_t musicCountdown = 0;
    int32_t chatRecipient = 0;
    int32_t exitAnswer = -1;
    int32_t endMissionAnswer = -1;
    CString schemeName;
    InterfaceLayout layout{};
    uint32_t lastSlideFrame = 0xFFFFFFFFu;
};

GameInterfaceData& InterfaceData();
// Deletes the three views; the current view index becomes -1 and the camera table empty.
void DeleteInterfaceViews();
// Releases a window after ending it.
void ReleaseInterfaceWindow(int32_t which);
// Builds the game windows for the layout word (steps of Create); 0 when one could not be built.
int32_t BuildGameWindows();
// The interface bar's buttons and texts, and what a button of it does (1 when it did something).
void BuildInterfaceBarItems(CDialog* bar);
int32_t InterfaceBarCommand(int32_t id);
