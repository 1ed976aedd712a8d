// What object-list lines ask of active objects (class 0x101) before the active class exists: the kill count,
// the electronics counter and suspension. The active class installs its handlers; without them an object has
// no kills, its electronics are not set and it is never suspended.
#pragma once
#include <cstdint>

class CGameObject;

struct ActiveHandlers
{
    int32_t (*getKills)(CGameObject& active) = nullptr;
    void (*setKills)(CGameObject& active, int32_t kills) = nullptr;
    void (*setElectronics)(CGameObject& active, int32_t value) = nullptr;
    void (*suspend)(CGameObject& active) = nullptr;
};
void SetActiveHandlers(const ActiveHandlers& handlers);

int32_t GetActiveKills(CGameObject& active);
// The kill count, 0 to 1020.
void SetActiveKills(CGameObject& active, int32_t kills);
// The electronics counter, 0 to 1024.
void SetActiveElectronics(CGameObject& active, int32_t value);
// CActive::Suspend.
void SuspendActive(CGameObject& active);
