/*
 * Forwards calls on active objects through one shared table of function pointers, each tested for
 * null before its call.
 */
#include "objects/active_services.h"

namespace {

ActiveHandlers& Handlers()
{
    // Built on first use, so static initialisers elsewhere can already install or call handlers.
    static ActiveHandlers handlers;
    return handlers;
}

} // namespace

void SetActiveHandlers(const ActiveHandlers& handlers)
{
    // Replaces the whole table: a slot left null here drops its earlier handler.
    Handlers() = handlers;
}

int32_t GetActiveKills(CGameObject& active)
{
    return Handlers().getKills ? Handlers().getKills(active) : 0;
}

void SetActiveKills(CGameObject& active, int32_t kills)
{
    if (Handlers().setKills)
        Handlers().setKills(active, kills);
}

void SetActiveElectronics(CGameObject& active, int32_t value)
{
    if (Handlers().setElectronics)
        Handlers().setElectronics(active, value);
}

void SuspendActive(CGameObject& active)
{
    if (Handlers().suspend)
        Handlers().suspend(active);
}
