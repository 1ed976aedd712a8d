// The least of the side services that active objects call before the sides' report and fog code completes
// them: the side's talks and unit reports at a position, the under-attack notice, the unit bookkeeping, the
// unexplored-sector masks of the fog of war and the minimap refresh of an explored sector.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;
class CPlayer;
class CSoundHandle;
class CWorld;
class CWorldPlayer;

// CWorldPlayer::GetTalkController: whether the side has a talk controller (objects of sides without one never
// speak). Every part speaks through its own report throttle here.
bool HasTalkController(const CWorldPlayer& part);
// CWorldPlayer::PlayTalkAt: the side's talk, with the position recorded as the last event position.
void PlayTalkAt(CWorldPlayer& part, int32_t kind, const CPoint3& where, int32_t queue);
// CWorldPlayer::PlayReport and PlayObjectReport: a unit's own report in its voice; kind -1 and a missing
// voice are dropped, and a kind asked again before its interval passed is held back.
void PlayReport(CWorldPlayer& part, CSoundHandle* voice, int32_t kind, int32_t variant);
void PlayObjectReport(CWorldPlayer& part, CSoundHandle* voice, int32_t kind, const CPoint3& where, int32_t variant);
// CWorldPlayer::MarkUnderAttack: the local player hears that his side is under attack.
void MarkUnderAttack(CWorldPlayer& part);
// CWorldPlayer::CollectUnits: enters the object into the side's unit bookkeeping.
void CollectUnits(CWorldPlayer& part, CGameObject* object, int32_t value);

// The unexplored-sector mask of a sector and layer (a set bit: that side has not explored it); sectors outside
// the map read a scratch value that takes writes without effect.
uint16_t& UnexploredSectorMask(int32_t layer, int32_t sx, int32_t sy);
// CPlayer::MarkSector: an explored sector is shown again on the minimap: every live object of the sector shows
// its mark. The count of marked sectors is kept for the minimap and tests.
void MarkSector(CPlayer& player, int32_t sx, int32_t sy, int32_t layer);
int32_t MarkedSectorCount();
// CPlayer::ClearSectorBits: clears the player's side bits in the per-sector masks of a world's sectors, on both
// layers.
void ClearSectorBits(CPlayer& player, const CWorld* world);
