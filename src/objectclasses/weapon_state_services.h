// What buildings and the command panel ask of weapons: a weapon's state (CWeapon's: 1 out of ammunition; any state
// but 1 and 9 counts as busy). An object of kind 0x102 that is not a CWeapon answers 1.
#pragma once
#include <cstdint>

class CActive;
class CGameObject;

int32_t GetWeaponState(CGameObject& weapon);
// CActive::HasBusyWeapon: some equipment item, or the item mounted on one, is a weapon (kind 0x102) in a state
// other than 1 and 9.
bool HasBusyWeapon(CActive& active);
