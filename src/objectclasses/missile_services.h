// What a map object asks of a missile that hits it: its damage type (1 laser heat, 3 and 12 the electronics
// types, others plain). An installed reader (tests' stand-in missiles) answers instead of the missile class.
#pragma once
#include <cstdint>

class CGameObject;

using MissileDamageTypeReader = int32_t (*)(CGameObject& missile);
void SetMissileDamageTypeReader(MissileDamageTypeReader reader);
// CMissile::GetDamageType; 0 for no missile.
int32_t GetMissileDamageType(CGameObject* missile);
