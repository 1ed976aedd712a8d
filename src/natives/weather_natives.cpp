// The mission natives that make weather on the mission's world. Each passes its numbers unchanged to the
// world's weather operations. A call without its mission object reports the call with all its numbers; one
// whose mission has no world does nothing; a strike or meteor off the world is reported.
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "shell/mission_script_services.h"
#include "world/world.h"

namespace {

int32_t WeatherNativesArg(const SScriptNativeCall& call, uint32_t i)
{
    return 1 + i < call.argCount ? static_cast<int32_t>(call.args[1 + i]) : 0;
}

// The mission's world when the call carries the mission object and `count` numbers after it; a missing
// mission object is reported.
CWorld* MissionWorld(const SScriptNativeCall& call, uint32_t count)
{
    if (call.argCount < 1 + count)
        return nullptr;
    if (auto* mission = ScriptHandles().ToObjectAs<CMissionScript>(call.args[0]))
        return mission->world;
    const char* name = "";
    switch (call.index) {
    case 884:
        name = "Meteor";
        break;
    case 885:
        name = "Lighting";
        break;
    case 886:
        name = "Wind";
        break;
    case 887:
        name = "MeteorRain";
        break;
    case 888:
        name = "Storm";
        break;
    case 889:
        name = "Snow";
        break;
    case 890:
        name = "Rain";
        break;
    }
    int32_t a[9];
    for (uint32_t i = 0; i < 9; ++i)
        a[i] = WeatherNativesArg(call, i);
    switch (count) {
    case 3:
        ScriptErrorIII(name, 0, a[0], a[1], a[2]);
        break;
    case 5:
        ScriptErrorI5(name, 0, a[0], a[1], a[2], a[3], a[4]);
        break;
    case 7:
        ScriptErrorI7(name, 0, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        break;
    case 8:
        ScriptErrorI8(name, 0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        break;
    case 9:
        ScriptErrorI9(name, 0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        break;
    }
    return nullptr;
}

// A strike or a meteor off the world has no cell to hit: reported, nothing happens.
bool OnWorld(const SScriptNativeCall& call, const CWorld& world, const char* name)
{
    if (world.Contains(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1)))
        return true;
    ScriptErrorIII(name, call.args[0], WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2));
    return false;
}

uint32_t NativeMeteor(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 3); world && OnWorld(call, *world, "Meteor"))
        world->Meteor(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2));
    return 0;
}

uint32_t NativeLighting(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 3); world && OnWorld(call, *world, "Lighting"))
        world->Lightning(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2));
    return 0;
}

uint32_t NativeWind(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 5))
        world->Wind(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2), WeatherNativesArg(call, 3), WeatherNativesArg(call, 4));
    return 0;
}

// Eight numbers: the meteor rain's direction and angle are drawn (-1).
uint32_t NativeMeteorRain(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 8))
        world->MeteorRain(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2), WeatherNativesArg(call, 3), WeatherNativesArg(call, 4), WeatherNativesArg(call, 5),
                          WeatherNativesArg(call, 6), WeatherNativesArg(call, 7), -1, -1);
    return 0;
}

uint32_t NativeStorm(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 9))
        world->Storm(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2), WeatherNativesArg(call, 3), WeatherNativesArg(call, 4), WeatherNativesArg(call, 5), WeatherNativesArg(call, 6),
                     WeatherNativesArg(call, 7), WeatherNativesArg(call, 8));
    return 0;
}

uint32_t NativeSnow(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 7))
        world->Snow(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2), WeatherNativesArg(call, 3), WeatherNativesArg(call, 4), WeatherNativesArg(call, 5), WeatherNativesArg(call, 6));
    return 0;
}

uint32_t NativeRain(const SScriptNativeCall& call)
{
    if (CWorld* world = MissionWorld(call, 7))
        world->Rain(WeatherNativesArg(call, 0), WeatherNativesArg(call, 1), WeatherNativesArg(call, 2), WeatherNativesArg(call, 3), WeatherNativesArg(call, 4), WeatherNativesArg(call, 5), WeatherNativesArg(call, 6));
    return 0;
}

SCRIPT_NATIVE_BINDING(884, NativeMeteor);
SCRIPT_NATIVE_BINDING(885, NativeLighting);
SCRIPT_NATIVE_BINDING(886, NativeWind);
SCRIPT_NATIVE_BINDING(887, NativeMeteorRain);
SCRIPT_NATIVE_BINDING(888, NativeStorm);
SCRIPT_NATIVE_BINDING(889, NativeSnow);
SCRIPT_NATIVE_BINDING(890, NativeRain);

} // namespace
