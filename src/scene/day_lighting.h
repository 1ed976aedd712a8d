// The light of the moment: once every camera pass the day cycle places the game time in a day of 516 steps,
// blends the two light keys around it and turns the sun's path into a direction, a shadow length and a shadow
// heading. The mesh transforms, the back ends, the terrain, its weather and the object drawing read the result.
#pragma once
#include <cstdint>

constexpr int32_t kDaySteps = 516;
constexpr int32_t kStepsPerKey = 86;
constexpr uint32_t kTicksPerDay = 16384;

struct DayLightingValues
{
    int32_t dayStep = 0; // 0 to 515
    float diffuse[3] = {};
    float ambient[3] = {};
    // The colours the mesh transforms blend towards below the terrain surface.
    float bedDiffuse[3] = {};
    float bedAmbient[3] = {};
    // Red, green, blue and alpha (0 to 255).
    float rainDrop[4] = {};
    float rainDropEnd[4] = {};
    float snowflake[4] = {};
    float snowflakeEnd[4] = {};
    float fogColour[3] = {}; // black after every level reset
    float fogA = 0, fogB = 0, fogC = 0;
    // A unit vector by day; underground the fixed underground direction, which is not.
    float sunDirection[3] = {0.0f, 0.0f, 1.0f};
    float shadowLength = 0;       // shadow length per unit of height
    int32_t shadowDirection = 0;  // 256ths of a turn
};
extern DayLightingValues DayLighting;

// The light as the terrain passes take it: ambient and sun colours (0 to 1) and the sun's direction.
struct SceneLightValues
{
    float ambient[3] = {};
    float sun[3] = {};
    float direction[3] = {0.0f, 0.0f, 1.0f};
};
extern SceneLightValues SceneLight;
// Sets it from two packed 0x00BBGGRR colours (each byte / 256) and a direction.
void SetSceneLight(uint32_t ambient, uint32_t sun, const float (&direction)[3]);

// Bed keys: all 0, set only by the graphics start.
extern float BedDiffuseKeys[6][3];
extern float BedAmbientKeys[6][3];
// The tunnel views' light: colour (an options setting of the terrain, "Graph.Tunnels.Ambient") and direction.
extern float UndergroundLightColour[3];
extern float UndergroundLightDirection[3];

// The day step of a game tick count ("Graph.SpeedyClock" off).
int32_t DayStepOfTick(uint32_t tickCounter);
// Recomputes DayLighting, SceneLight and the renderer's scene light from the keys at the current time.
void UpdateSceneLight();
// The same at a given day step (tests and the model views).
void UpdateSceneLightAt(int32_t dayStep, bool underground);
