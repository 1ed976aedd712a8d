// The least of a side's technology tables that the player needs: its owner and race, the tables with their
// saved form, and the notices the player gives them. The technology code fills and reads the tables.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "objects/unit_design.h"

class CParDatabase;
class CRecordClass;

#include <cstdint>
#include <vector>

class CPlayer;

// Bit 0 equal and another bit shared: whether an equipment mount mask fits a slot mask.
bool IsMountCompatible(int32_t a, int32_t b);

class CPlayerTechnology : public CRefStreamable
{
public:
    void Init(CPlayer* player, int32_t playerRace);

    // Rebuilds the tables from the database; the disabled and blocked research lists and the design number stay.
    void Init(CPlayer* player, int32_t playerRace, const CParDatabase& db);
    void CompleteResearch(int32_t research, const CParDatabase& db);
    bool ArePrerequisitesResearched(int32_t research, const CParDatabase& db) const;
    void EnableResearch(const char* name, bool enable, const CParDatabase& db);
    void EnableBuilding(int32_t world, const char* typeName, bool enable, const CParDatabase& db);
    // Applies start research 1 when a world sits in any slot but the first, else 2 then 3 (network) or 4.
    void ApplyStartResearch(const char* const startNames[4], bool worldBeyondFirst, bool networkGame,
                            const CParDatabase& db);
    // The same with the database's start researches and the session's world table and game mode.
    void ApplyStartResearch();
    void CopyFrom(const CPlayerTechnology* other);

    // The listed version of the family of typeId, or -1.
    int32_t FindAvailableType(int32_t typeId) const { return FindFamily(typeLists[5], typeId); }
    int32_t FindAvailableShield(int32_t typeId) const { return FindFamily(typeLists[6], typeId); }
    int32_t FindTypeInLists(int32_t typeId) const;
    int32_t FindAvailableChassis(int32_t typeId) const;
    // The names the upgrades use: the buildable shield generator of a section, the researched chassis.
    int32_t IsBuildable(int32_t typeId) const { return FindAvailableShield(typeId); }
    int32_t IsResearched(int32_t typeId) const { return FindAvailableChassis(typeId); }
    int32_t GetMaxShieldLevel(int32_t chassisId, const CParDatabase& db) const;
    void ListMountableEquipment(int32_t slotMask, CDwordArray& out, const CParDatabase& db) const;

    // Design lists.
    enum : int { kMilitaryDesigns = 0, kCivilDesigns = 1, kWaterDesigns = 2, kRemovedDesigns = 3 };
    int32_t AddDesign(CUnitDesign design);
    int32_t GetDesignNumber(const CUnitDesign& design);
    CUnitDesign* FindEqualDesign(const CUnitDesign& design);
    CUnitDesign* FindEqualEditorDesign(const CUnitDesignEntry& entry);
    // 2 when the design moved to another list, else 1.
    int32_t UpdateDesign(CUnitDesign design);
    void RemoveDesign(int32_t number);
    void MoveDesign(int32_t number, int32_t target);
    CUnitDesign* FindEntry(int32_t number);
    CUnitDesign* FindMilitaryDesign(int32_t number) { return FindInList(kMilitaryDesigns, number); }
    CUnitDesign* FindCivilDesign(int32_t number) { return FindInList(kCivilDesigns, number); }
    CUnitDesign* FindWaterDesign(int32_t number) { return FindInList(kWaterDesigns, number); }
    // Moves the designs of a list to the improved version typeId of a chassis (kind 1) or equipment family.
    void UpgradeDesigns(int list, int32_t typeId, int32_t kind);
    void GetDesignWeaponStats(const CUnitDesign& design, int32_t& damage, int32_t& range, int32_t& antiAir,
                              int32_t& ammunition) const;

    static int32_t SortedFind(const CDwordArray& list, int32_t value);
    static void SortedInsert(CDwordArray& list, int32_t value);
    static bool SortedRemove(CDwordArray& list, int32_t value);
    static int32_t FindFamily(const CDwordArray& list, int32_t typeId);
    static void AddTypeVersion(CDwordArray& list, int32_t typeId);

private:
    std::vector<CUnitDesign>* ListForCategory(int32_t category);
    CUnitDesign* FindInList(int list, int32_t number);
    bool PassesRaceTest(const CRecordClass& section) const;
    CDwordArray* ListOfKind(const CParDatabase& db, int32_t typeId);
    void UpdateResearchLists(int32_t research, const CParDatabase& db);
    void UnlockTypes(int32_t research, const CParDatabase& db);
    void ApplyResearch(int32_t research, const CParDatabase& db);

public:
    void ActivateWorld(int32_t world);
    // index -1: every world.
    void DeactivateWorld(int32_t world);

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
