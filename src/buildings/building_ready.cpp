#include "buildings/building_ready.h"

#include "buildings/building_services.h"

namespace {

BuildingReadyReader& Reader()
{
    static BuildingReadyReader reader = nullptr;
    return reader;
}

} // namespace

void SetBuildingReadyReader(BuildingReadyReader reader)
{
    Reader() = reader;
}

bool IsBuildingReady(CGameObject& building)
{
    return Reader() && Reader()(building);
}

bool IsBuildingFactory(CGameObject& building)
{
    const int32_t kind = GetCurrentBuildingKind(building);
    return kind == 5 || kind == 6 || kind == 7 || kind == 32;
}
