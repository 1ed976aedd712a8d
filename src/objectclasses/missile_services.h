// What a map object asks of a missile that hits it: its damage type (1 laser heat, 3 and 12 the electronics
// types, others plain).
#pragma once
#include <cstdint>

class CGameObject;

// CMissile::GetDamageType; 0 for no missile.
int32_t GetMissileDamageType(CGameObject* missile);
