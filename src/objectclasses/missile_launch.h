// How the weather fires its lightning and meteors: one call carries what the missile is made from and how it
// is launched, placed and aimed. An installed launcher (tests) takes the call instead of the missile class.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;

struct MissileLaunch
{
    int32_t typeId = -1;           // the record the missile is made from
    uint16_t visibilityMask = 0;   // the missile's player mask
    int32_t launchValue = 0;       // CMissile::Launch(0, launchValue, no shooter, 0, 0)
    CPoint3 position;              // where it is placed
    uint8_t orientation[3] = {};   // the orientation it is placed with
    CGameObject* target = nullptr; // CMissile::AimAt, or none: LaunchAtPoint(targetPoint)
    CPoint3 targetPoint;           // the object's aim point, or the point aimed at
    int32_t hitsShield = 0;        // the target's shield takes the strike
};

using MissileLauncher = void (*)(const MissileLaunch& launch);
void SetMissileLauncher(MissileLauncher launcher);
// Creates, launches, places and aims the missile; nothing for a type id of -1.
void LaunchMissile(const MissileLaunch& launch);
