// What object searches ask of buildings before the building classes exist: the ready flag (searches prefer
// buildings where it is set) and whether a building is a factory. The building classes install the reader;
// without it no building is ready.
#pragma once

class CGameObject;

using BuildingReadyReader = bool (*)(CGameObject& building);
void SetBuildingReadyReader(BuildingReadyReader reader);
bool IsBuildingReady(CGameObject& building);
// CBuilding::IsFactory: building kind 5, 6, 7 or 32.
bool IsBuildingFactory(CGameObject& building);
