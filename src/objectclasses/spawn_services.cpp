#include "objectclasses/spawn_services.h"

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
    if (Handler())
        Handler()(request);
}
