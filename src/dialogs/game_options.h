// The options of the options dialog that no subsystem keeps a variable for yet: the interface panels' and icon
// lists' display options, the message window's size, the gamma triple and the interface scheme name. Their users
// read them here; the settings record moves them with everything else. (The game view keeps its own,
// gameview/hud_options.h; the scrolling speeds and the message time are the frame input's.)
#pragma once
#include <cstdint>
#include <string>

struct GameOptionValues
{
    float gamma[3] = {1.0f, 1.0f, 1.0f};
    int32_t messageLines = 1;
    int32_t commandList = 1;
    int32_t dynamicSelection = 1;
    int32_t commandToolTips = 1;
    int32_t researchToolTips = 1;
    int32_t scrollersOnlyIfNeeded = 0;
    int32_t descriptionAsToolTip = 0;
    int32_t hitPointProgress = 1;
    int32_t shieldProgress = 1;
    std::string schemeName = "InterfaceAUR";
};

extern GameOptionValues GameOptions;
