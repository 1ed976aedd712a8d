/*
 * Gives both calls empty bodies, so making them changes nothing.
 */
#include "objectclasses/effect_calls.h"

void AttachEffectVariant(CGameObject&, CGameObject*) {}

void FlagEffectCell(CGameObject&) {}
