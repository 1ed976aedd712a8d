// What a weapon's muzzle flash asks of the effect classes beyond the common object interface: an effect variant
// attached to the airborne carrier it follows, and the effect's mark in its cell. These are the least forms,
// which do nothing; the effect classes take them over.
#pragma once

class CGameObject;

// The variant follows the anchor (counted by the variant).
void AttachEffectVariant(CGameObject& variant, CGameObject* anchor);
// The effect takes its mark in the effect grid of its cell.
void FlagEffectCell(CGameObject& effect);
