// A building handed an incoming missile (a diving rocket warns the defences near its target): the first of its
// four equipment slots that holds a weapon able to engage missiles takes it as its target; nothing when none.
#pragma once

class CGameObject;

void OfferMissile(CGameObject& building, CGameObject* missile);
