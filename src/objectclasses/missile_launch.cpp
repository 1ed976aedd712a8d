/*
 * Turns a launch description into a flying missile. An installed launcher receives the whole
 * description instead; otherwise the object is created, checked to be a missile, then masked,
 * launched, placed and aimed in that order.
 */
#include "objectclasses/missile_launch.h"

#include "objectclasses/missile.h"
#include "objects/object_creation.h"

namespace {

MissileLauncher& Launcher()
{
    static MissileLauncher launcher = nullptr;
    return launcher;
}

} // namespace

void SetMissileLauncher(MissileLauncher launcher)
{
    Launcher() = launcher;
}

void LaunchMissile(const MissileLaunch& launch)
{
    if (launch.typeId == -1)
        return;
    if (Launcher()) {
        Launcher()(launch);
        return;
    }
    CGameObject* made = CreateObjectOfType(launch.typeId, nullptr, true);
    auto* missile = dynamic_cast<CMissile*>(made);
    if (!missile) {
        // An object of some other class is given up here, because creation handed its reference to
        // this function.
        ReleaseRef(made);
        return;
    }
    missile->SetVisibilityMask(launch.visibilityMask);
    missile->Launch(0, launch.launchValue, nullptr, 0, 0);
    missile->SetPosition(launch.position, launch.orientation, 1);
    if (launch.target)
        missile->AimAt(launch.target, launch.targetPoint, 0, launch.hitsShield);
    else
        missile->LaunchAtPoint(launch.targetPoint);
    // The map keeps the missile alive once it is placed.
    missile->Release();
}
