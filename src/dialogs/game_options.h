// The options of the options dialog that no subsystem keeps a variable for yet: the interface panels' and icon
// lists' display options, the game view's information line and selection shape, the dialogs' pause options,
// the message window's size, scrolling speeds, the video flags, the gamma triple and the interface scheme name.
// Their users read them here; the settings record moves them with everything else.
#pragma once
#include <cstdint>
#include <string>

struct GameOptionValues
{
    float gamma[3] = {1.0f, 1.0f, 1.0f};
    int32_t sideColourLights = 0;
    int32_t messageLines = 1;
    int32_t messageTime = 8; // frames a removed line stays
    int32_t commandList = 1;
    int32_t selectionIsometric = 1;
    int32_t dynamicSelection = 1;
    int32_t commandToolTips = 1;
    int32_t researchToolTips = 1;
    int32_t scrollersOnlyIfNeeded = 0;
    int32_t descriptionAsToolTip = 0;
    int32_t pauseInDesigner = 1;
    int32_t pauseInResearch = 0;
    int32_t pauseInUpgrade = 1;
    int32_t showClock = 1;
    int32_t showTemperature = 0;
    int32_t hitPointProgress = 1;
    int32_t shieldProgress = 1;
    int32_t buildingToolTips = 1;
    float mouseScrollSpeed = 1.0f;
    float keyboardScrollSpeed = 1.0f;
    uint32_t videoFlags = 0; // 0x01 double-size videos, 0x02 subtitles
    std::string schemeName = "InterfaceAUR";
    // Set when the game view must redraw its information line (clock or temperature switched).
    int32_t infoLineChanged = 0;
};

extern GameOptionValues GameOptions;
