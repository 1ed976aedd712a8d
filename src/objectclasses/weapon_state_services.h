// What buildings and the command panel ask of weapons before the weapon class exists: a weapon's state (1 ready,
// 9 waiting; anything else is busy). The weapon class installs the reader; without it every weapon is ready.
#pragma once
#include <cstdint>

class CActive;
class CGameObject;

using WeaponStateReader = int32_t (*)(CGameObject& weapon);
void SetWeaponStateReader(WeaponStateReader reader);
int32_t GetWeaponState(CGameObject& weapon);
// CActive::HasBusyWeapon: some mounted weapon (kind 0x102) is in a state other than 1 and 9.
bool HasBusyWeapon(CActive& active);
