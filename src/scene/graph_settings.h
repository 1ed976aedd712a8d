// The scene renderer's "Graph." and "Stats." console entries: switches read by the drawing code, the light key
// commands, the video overlay's commands, debug aids, the outro text and the texture shown for inspection.
// One registration enters all 103 in a fixed order; a name already taken ends it there.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CConsole;

struct GraphSettingValues
{
    int32_t speedyClock = 0;
    int32_t objectShadows = 0;
    int32_t sunLightAngle = 43; // 0 to 64, 256ths of a turn
    int32_t showHitPoints = 0;
    int32_t showShield = 0;
    int32_t showElectronics = 0;
    int32_t showAmmo = 0;
    int32_t showExperience = 0;
    int32_t showTemperature = 0;
    int32_t selection = 0;
    int32_t oldMap = 1;
    int32_t extraReload = 0;
    int32_t extraPinwel = 0;
    int32_t statsMem = 0;
    int32_t statsAuto = 0;
    int32_t selectionLeader = 0;
    int32_t mesh = 1;
    int32_t bedBright = 0;
    int32_t mousePointer = 1;
    float meshPerspective = 4.0f;
    int32_t zoomIn = 0;
    float shadowShip = 0.25f;
    int32_t meshSpots = 1;
    int32_t cursorForce = -1;
    int32_t viewCovers = 0;
    int32_t angle = -1;
    int32_t freeze = 0;
    int32_t strangeShadow = 0;
    int32_t banners = 0;
    int32_t placementTest = 0;
    int32_t showSidecolor = 0;
    int32_t cursorSize = 0;
};
extern GraphSettingValues GraphSettings;

// "Graph.Logo" sets it to 255; the logo overlay fades it.
extern int32_t LogoCounter;
// The time stamp "Stats.On" and "Stats.Clear" take, 0 after "Stats.Off".
extern uint64_t StatisticsStartTime;
// The texture drawn at the top left each frame ("Graph.Texture.Show"); empty: none.
CString& ShownTextureName();

// The 103 entries in their order; answers how many were registered.
int32_t RegisterGraphConsoleEntries(CConsole& console);

// The text the program's exit sequence shows ("Graph.Outro"); empty until set.
void SetOutroText(const char* text);
const CString& GetOutroText();
