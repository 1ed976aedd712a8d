/*
 * Routes a spawn request by its effect flag: effects are made directly, without the request's
 * world, and other types go to an object spawner.
 */
#include "objectclasses/spawn_services.h"

#include "objectclasses/effect.h"
#include "objectclasses/object_spawner.h"

void RequestSpawn(const SpawnRequest& request)
{
    if (request.effect) {
        MakeEffect(request.typeId, request.position, request.orientation, request.visibilityMask);
        return;
    }
    StartObjectSpawner(request.typeId, request.world, request.position, request.orientation, request.visibilityMask);
}
