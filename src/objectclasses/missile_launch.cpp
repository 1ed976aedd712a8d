#include "objectclasses/missile_launch.h"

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
    if (Launcher() && launch.typeId != -1)
        Launcher()(launch);
}
