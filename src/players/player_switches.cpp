// Changes to a side's technology that every world the side plays on must hear of: designs added, edited,
// removed and moved, researches and building types switched by name, technology copied from another side;
// and the military units limit.
#include "ai/ai_player.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_technology.h"

#include <cstdint>

// Works in 64 bits because the difference of two 32-bit counts can leave the 32-bit range. A side
// over its limit gets 0, so a limit of 10 with 12 used gives 0 and not -2.
int32_t CPlayer::GetUnitsLimitLeft() const
{
    const int64_t left = int64_t(unitsLimit) - int64_t(unitsLimitUsed);
    return left > 0 ? int32_t(left > INT32_MAX ? INT32_MAX : left) : 0;
}

void CPlayer::AddDesign(const CUnitDesign& design)
{
    const int32_t number = technology->GetDesignNumber(design);
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyViewDesignAdded(number);
}

void CPlayer::UpdateDesign(const CUnitDesign& design)
{
    // The result, 1 or 2, goes on to the world parts as the code of the change. Removal sends 0
    // and a move sends 3, and the middle argument is -1 except for a move, where it is the target.
    const int32_t result = technology->UpdateDesign(design);
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyBuildingsOfTechnology(design.number, -1, result);
}

void CPlayer::RemoveDesign(int32_t number)
{
    technology->RemoveDesign(number);
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyBuildingsOfTechnology(number, -1, 0);
    if (analysis)
        analysis->ForgetDesign(number);
}

void CPlayer::MoveDesign(int32_t number, int32_t target)
{
    technology->MoveDesign(number, target);
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyBuildingsOfTechnology(number, target, 3);
}

void CPlayer::CopyTechnologyFrom(CPlayer* other)
{
    // A null source, the side itself and a side of another race are ignored; the null test has to
    // come first because the race is read through the pointer.
    if (other && other != this && other->race == race)
        technology->CopyFrom(other->technology);
}

void CPlayer::EnableResearch(const char* name, int32_t on)
{
    technology->EnableResearch(name, on != 0, ParDatabase());
    // The name is looked up again here because the table call returns nothing. An unknown name
    // changes no list and sends no notice.
    const int32_t research = name ? ParDatabase().FindResearch(name) : -1;
    if (research < 0)
        return;
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyViewResearchEnabled(research, on);
}

void CPlayer::EnableBuilding(int32_t worldIndex, const char* typeName, int32_t on)
{
    technology->EnableBuilding(worldIndex, typeName, on != 0, ParDatabase());
    const int32_t id = typeName ? ParDatabase().FindId(typeName) : -1;
    if (id == -1)
        return;
    // Building switches belong to one world, so one part is told.
    if (CWorldPlayer* part = GetWorldPlayer(worldIndex))
        part->NotifyViewBuildingEnabled(id, on);
}
