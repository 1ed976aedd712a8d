// The mission natives of the world's numbered points, the money its resources are worth and the artefacts a
// mission puts on the map. Member natives: the mission object comes first.
#include "objectclasses/artefact.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "script/script_handles.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace {

int32_t PointNativesArg(const SScriptNativeCall& call, uint32_t i)
{
    return 1 + i < call.argCount ? static_cast<int32_t>(call.args[1 + i]) : 0;
}

uint32_t PointNativesObject(const SScriptNativeCall& call)
{
    return call.argCount > 0 ? call.args[0] : 0;
}

CMissionScript* PointNativesMission(const SScriptNativeCall& call)
{
    return ScriptHandles().ToObjectAs<CMissionScript>(PointNativesObject(call));
}

// ---- numbered points ------------------------------------------------------------------------------------------

struct SPoint
{
    int32_t x = 0, y = 0, layer = 0, value = 0;
};

bool FindPoint(const CMissionScript& mission, int32_t number, SPoint& point)
{
    return mission.world && mission.world->FindPoint(uint32_t(number), point.x, point.y, point.layer, point.value);
}

uint32_t NativePointExist(const SScriptNativeCall& call)
{
    CMissionScript* mission = PointNativesMission(call);
    if (!mission) {
        ScriptErrorI("PointExist", 0, PointNativesArg(call, 0));
        return 0;
    }
    SPoint point;
    return FindPoint(*mission, PointNativesArg(call, 0), point) ? 1 : 0;
}

enum class ECoordinate { X, Y, Z };

template <ECoordinate C> uint32_t NativeGetPoint(const SScriptNativeCall& call)
{
    static constexpr const char* kNames[] = {"GetPointX", "GetPointY", "GetPointZ"};
    const char* name = kNames[int(C)];
    CMissionScript* mission = PointNativesMission(call);
    const int32_t number = PointNativesArg(call, 0);
    if (!mission) {
        ScriptErrorI(name, 0, number);
        return 0;
    }
    SPoint point;
    if (FindPoint(*mission, number, point))
        return uint32_t(C == ECoordinate::X ? point.x : C == ECoordinate::Y ? point.y : point.layer);
    // A missing point answers the middle of the world, so that a script goes on with a usable cell.
    ScriptErrorI(name, PointNativesObject(call), number);
    const CWorld* world = mission->world;
    if (!world || C == ECoordinate::Z)
        return 0;
    const int64_t middle = C == ECoordinate::X ? (int64_t(world->left) + world->right) / 2
                                               : (int64_t(world->top) + world->bottom) / 2;
    return uint32_t(int32_t(middle));
}

// ---- resources ----------------------------------------------------------------------------------------------

uint32_t NativeResourcesLeftInMoney(const SScriptNativeCall& call)
{
    CMissionScript* mission = PointNativesMission(call);
    if (!mission) {
        ScriptError("ResourcesLeftInMoney", 0);
        return 0;
    }
    if (!mission->world)
        return 0;
    // In 64 bits: the product of two 32-bit values does not fit in 32, and the count stays above 0 whatever
    // was set before it was guarded.
    const int64_t left = int32_t(mission->world->descriptor.totalResources);
    const int64_t perContainer = std::max<int64_t>(ResourcesPerContainer(), 1);
    const int64_t money = left * MoneyPerContainer() / perContainer;
    return uint32_t(int32_t(std::clamp<int64_t>(money, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max())));
}

// ---- artefacts ----------------------------------------------------------------------------------------------

// name, x, y, layer, number, kind, then the player when `WithPlayer`.
template <bool WithPlayer> uint32_t NativeCreateArtefact(const SScriptNativeCall& call)
{
    const char* native = WithPlayer ? "CreateArtefact2" : "CreateArtefact";
    CMissionScript* mission = PointNativesMission(call);
    std::string name;
    const bool hasName = call.argCount > 1 && call.args[1] != 0 && ScriptHandles().ReadText(call.cpu, call.args[1], name);
    const int32_t x = PointNativesArg(call, 1), y = PointNativesArg(call, 2), layer = PointNativesArg(call, 3), number = PointNativesArg(call, 4),
                  kind = PointNativesArg(call, 5);
    const int32_t player = WithPlayer ? PointNativesArg(call, 6) : -1;
    // The cell must lie on a world: an artefact off the map would have no grid to stand in.
    const bool onMap = (mission && mission->world && mission->world->Contains(x, y)) || FindWorldAt(x, y);
    if (!mission || (layer != 0 && layer != 1) || !onMap) {
        ScriptErrorSI5(native, PointNativesObject(call), name.c_str(), x, y, layer, number, kind);
        return 0;
    }
    if (hasName)
        SpawnArtefactByName(name.c_str(), x, y, layer, number, kind, player);
    return 0;
}

SCRIPT_NATIVE_BINDING(861, NativeCreateArtefact<false>);
SCRIPT_NATIVE_BINDING(863, NativeResourcesLeftInMoney);
SCRIPT_NATIVE_BINDING(864, NativeGetPoint<ECoordinate::Z>);
SCRIPT_NATIVE_BINDING(865, NativeGetPoint<ECoordinate::Y>);
SCRIPT_NATIVE_BINDING(866, NativeGetPoint<ECoordinate::X>);
SCRIPT_NATIVE_BINDING(867, NativePointExist);
SCRIPT_NATIVE_BINDING(1235, NativeCreateArtefact<true>);

} // namespace
