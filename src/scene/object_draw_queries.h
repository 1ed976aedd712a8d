// What the scene asks of a game object to draw it and its marks, in one place: the object model offers these
// under other names or not yet at all, and a missing answer must stay neutral (no colour, no mark, no shake).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

// Class kinds: an object is of kind K when (class id & K) == K.
constexpr uint32_t kKindActive = 0x101;
constexpr uint32_t kKindBuilding = 0x10101;
constexpr uint32_t kKindVehicle = 0xC00101;
constexpr uint32_t kKindFlying = 0x401;
constexpr uint32_t kKindAttachedEffect = 0x80401;
constexpr uint32_t kKindLink = 0x1100401;
constexpr uint32_t kKindConnector = 0x100401;
constexpr uint32_t kKindHovering = 0x40101;

bool IsOfKind(CGameObject* object, uint32_t kind);

int32_t ObjectSideColour(CGameObject* object);
bool ObjectIsSelected(CGameObject* object);
bool ObjectIsHoverable(CGameObject* object);
bool ObjectIsPickable(CGameObject* object);
bool ObjectShowsNoiseFor(CGameObject* object, uint16_t sideMask);
uint8_t ObjectStatusByte(CGameObject* object);
uint8_t ObjectRotorAngle(CGameObject* object);
// The high four bits of the display byte: the snow copy's level.
uint32_t ObjectOverlayCode(CGameObject* object);
int32_t ObjectShakeStrength(CGameObject* object);
// The other end of a link; false for objects that are no links.
bool ObjectLinkEnd(CGameObject* object, CPoint3& out);
// The four animation-frame bytes packed with channel 0 highest.
uint32_t ObjectFrames(CGameObject* object);
// 1 when the object leads its platoon (a vehicle that is the first member).
bool ObjectLeadsPlatoon(CGameObject* object);
// 1 unless the object has an owner whose side is in the alliance mask.
bool ObjectIsForeign(CGameObject* object, uint16_t allianceMask);
