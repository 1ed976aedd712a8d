#include "players/player_notifications.h"

namespace {

// The game-tick thread reads it and the main thread changes it, both under the frame semaphore.
CPlayerNotifications*& Installed()
{
    static CPlayerNotifications* installed = nullptr;
    return installed;
}

} // namespace

CPlayerNotifications* GetPlayerNotifications()
{
    return Installed();
}

void InstallPlayerNotifications(CPlayerNotifications* notifications)
{
    Installed() = notifications;
}

void UninstallPlayerNotifications(CPlayerNotifications* notifications)
{
    if (notifications != nullptr && Installed() == notifications)
        Installed() = nullptr;
}
