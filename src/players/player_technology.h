// The least of a side's technology tables that the player needs: its owner and race, the tables with their
// saved form, and the notices the player gives them. The technology code fills and reads the tables.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "objects/unit_design.h"

#include <cstdint>
#include <vector>

class CPlayer;

class CPlayerTechnology : public CRefStreamable
{
public:
    void Init(CPlayer* player, int32_t playerRace);
    void Refresh() {}
    void ActivateWorld(int32_t) {}
    // index -1: every world.
    void DeactivateWorld(int32_t) {}

    // A list or design that fails to load marks the stream (state 2) and loading goes on.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    struct DesignList
    {
        std::vector<CUnitDesign> designs;
        int32_t growBy = 0;
    };

    CPlayer* owner = nullptr;
    int32_t race = 0;
    CDwordArray researched, researchAvailable, researchBlocked, researchDisabled;
    CDwordArray buildingsAvailable;
    int32_t worldActive[4] = {};
    CDwordArray worldBuildings[4], worldBuildingsBlocked[4], worldBuildingsDisabled[4];
    CDwordArray typeLists[7]; // land, water and air chassis, weapons, equipment, ammunition, shields
    int32_t nextDesignNumber = 0;
    DesignList designLists[4]; // military, civil, water, removed
};
