// What object searches ask of buildings: the ready flag (a building that is switched on and working; searches prefer
// buildings where it is set) and whether a building is a factory.
#pragma once

class CGameObject;

bool IsBuildingReady(CGameObject& building);
// CBuilding::IsFactory: building kind 5, 6, 7 or 32.
bool IsBuildingFactory(CGameObject& building);
