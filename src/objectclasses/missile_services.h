// What a map object asks of a missile that hits it before the missile class exists: its damage type (1 laser
// heat, 3 and 12 the electronics types, others plain). The missile class installs the reader; without it every
// missile does plain damage (0).
#pragma once
#include <cstdint>

class CGameObject;

using MissileDamageTypeReader = int32_t (*)(CGameObject& missile);
void SetMissileDamageTypeReader(MissileDamageTypeReader reader);
// CMissile::GetDamageType; 0 for no missile.
int32_t GetMissileDamageType(CGameObject* missile);
