// The debug console commands that make weather on the current world. They pass their numbers unchanged; the
// weather bounds them. Cheat mode only, since a network game would lose step with the other machines.
#include "foundation/console_entry.h"
#include "shell/cheat_switches.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstdio>

namespace {

// The current world when the commands may act on it.
CWorld* TargetWorld()
{
    // Asked anew for each command, so a change of the cheat switch or of the current world counts
    // at once. The null covers both refusals, and the commands answer 0 for it.
    return CheatCommandsAllowed() ? GetSessionTables().currentWorld : nullptr;
}

// Needs all seven numbers: sscanf answers how many it converted, so "1, 2, 3" gives 3, the world
// stays untouched and the result is 0. Text after the seventh number is not looked at.
int32_t AddRainCommand(const char* text)
{
    int32_t v[7];
    CWorld* world = TargetWorld();
    // World and text are tested first because sscanf must not be given a null text. In the format
    // a comma has to follow its number directly, while blanks after it are optional: "1,2" reads
    // two numbers, "1 ,2" only one.
    if (!world || !text ||
        std::sscanf(text, "%d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
        return 0;
    world->Rain(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    return 1;
}

// Read exactly as for rain, with seven numbers, but handed to Snow.
int32_t AddSnowCommand(const char* text)
{
    int32_t v[7];
    CWorld* world = TargetWorld();
    if (!world || !text ||
        std::sscanf(text, "%d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
        return 0;
    world->Snow(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    return 1;
}

// Eight numbers, handed to AddStorm; the world's Storm belongs to the rain storm command below.
int32_t AddStormCommand(const char* text)
{
    int32_t v[8];
    CWorld* world = TargetWorld();
    if (!world || !text ||
        std::sscanf(text, "%d, %d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) !=
            8)
        return 0;
    world->AddStorm(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return 1;
}

// Nine numbers, handed to Storm, which takes one more than AddStorm. Mixing up the two calls would
// not compile, as their argument counts differ here.
int32_t AddRainStormCommand(const char* text)
{
    int32_t v[9];
    CWorld* world = TargetWorld();
    if (!world || !text ||
        std::sscanf(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                    &v[8]) != 9)
        return 0;
    world->Storm(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    return 1;
}

// Ten numbers; the array size, the format and the compared count must change together, or sscanf
// would write past v or leave entries unset.
int32_t AddMeteorRainCommand(const char* text)
{
    int32_t v[10];
    CWorld* world = TargetWorld();
    if (!world || !text ||
        std::sscanf(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9]) != 10)
        return 0;
    world->MeteorRain(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    return 1;
}

int32_t WeatherCommandsAddWindCommand(const char* text)
{
    int32_t v[5];
    CWorld* world = TargetWorld();
    if (!world || !text || std::sscanf(text, "%d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
        return 0;
    world->Wind(v[0], v[1], v[2], v[3], v[4]);
    return 1;
}

int32_t RemoveCloudCommand(const char* text)
{
    // Left unset until sscanf fills them; they are used only once both have been converted.
    int32_t x, y;
    CWorld* world = TargetWorld();
    if (!world || !text || std::sscanf(text, "%d, %d", &x, &y) != 2)
        return 0;
    world->RemoveCloud(x, y);
    return 1;
}

int32_t CreateMeteorCommand(const char* text)
{
    int32_t x, y, strength;
    CWorld* world = TargetWorld();
    // No comma before the third number.
    if (!world || !text || std::sscanf(text, "%d, %d %d", &x, &y, &strength) != 3)
        return 0;
    world->Meteor(x, y, strength);
    return 1;
}

// Registered from top to bottom while statics are built; the first failure keeps the entries after
// it from being registered.
const bool weatherCommandsRegistered = CConsoleEntry::InitCommandIntString("weather.addrain", AddRainCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.addsnow", AddSnowCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.addstorm", AddStormCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.addrainstorm", AddRainStormCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.addmeteorrain", AddMeteorRainCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.addwind", WeatherCommandsAddWindCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("weather.removecloud", RemoveCloudCommand).Register() &&
                        CConsoleEntry::InitCommandIntString("world.CreateMeteor", CreateMeteorCommand).Register();

} // namespace
