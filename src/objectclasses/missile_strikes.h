// What a missile tells the objects around its strikes: the target that a missile comes for, and the firing
// weapon whose missile struck another object than its target.
#pragma once
#include <cstdint>

class CGameObject;
class CMissile;

// The target's equipment in slots 0 to 3 learns of the missile (anti-missile weapons may engage it).
void TellMissileIncoming(CGameObject* target, CMissile* missile);
// Slot code -1 (255) does nothing; else the weapon in slot code / 2 (its sub-weapon when the code is odd) of
// the owner learns that its missile struck `struck` instead of `target`; it stops firing at the target when
// the struck object is not an enemy. Codes beyond slot 3 are ignored.
void ReportMissileDiverted(CGameObject* owner, int8_t slotCode, CGameObject* target, CGameObject* struck);
