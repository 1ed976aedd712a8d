#include "objectclasses/spawn_services.h"

#include "objectclasses/effect.h"
#include "objectclasses/object_spawner.h"

namespace {

SpawnHandler& Handler()
{
    static SpawnHandler handler = nullptr;
    return handler;
}

} // namespace

void SetSpawnHandler(SpawnHandler handler)
{
    Handler() = handler;
}

void RequestSpawn(const SpawnRequest& request)
{
    if (request.effect) {
        MakeEffect(request.typeId, request.position, request.orientation, request.visibilityMask);
        return;
    }
    if (Handler())
        Handler()(request);
    else
        StartObjectSpawner(request.typeId, request.world, request.position, request.orientation,
                           request.visibilityMask);
}
