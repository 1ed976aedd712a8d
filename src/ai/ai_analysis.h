// A side's analysis for the computer player: the unit design it produces for each of 14 roles, the weapons it
// fits into designs and building slots, and the research it picks next by scoring what the side may research.
// Everything here is game logic: the only random numbers are draws of the game's shared generator.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>
#include <utility>
#include <vector>

class CGameObject;
class CPlayer;
class CPlayerTechnology;
class CStream;
class CUnitDesign;
class CWorldPlayer;

// Research list elements; the fields in saved order, the type first.
struct AIWeaponResearch
{
    int32_t type = -1, time = 0, rate = 0, burstRate = 0, damage = 0, ammunitionType = 0, word29 = 0, cost = 0,
            mountMask = 0, subMountMask = 0;
};
struct AIAmmunitionResearch
{
    int32_t type = -1, time = 0, kind = 0, hit = 0, fire = 0, cost = 0;
};
// Class flags: low byte 1, 2, 4 or 8 by movement value 0, 1, 2 or 3 to 5; second byte 1, 2, 4, 8 for the scout,
// builder, harvester and supply classes, 16 for another chassis without weapon slots.
struct AIChassisResearch
{
    int32_t type = -1, time = 0, cost = 0, classFlags = 0, slotCount = 0, slotMask0 = 0, slotMask1 = 0, strength = 0,
            protection = 0;
};
// The equipment list keeps the class kind (1 for held equipment) and record words 15 and 16; the support list
// the support mask and two zero words.
struct AIEquipmentResearch
{
    int32_t type = -1, time = 0, cost = 0, word0 = 0, word1 = 0, word2 = 0;
};
struct AIPlainResearch
{
    int32_t type = -1, time = 0, cost = 0;
};

template <class T> struct AIResearchList
{
    std::vector<T> items;
    int32_t growBy = 0;
};

// The computer-player controls the analysis reads, reached through a side's part on a world so that the
// analysis does not depend on the controller's layout: the control word, and whether the side's controller
// takes alliance requests from sides that people play.
uint32_t AIControlWordOf(const CWorldPlayer* part);
bool AIAcceptsAllianceRequests(const CWorldPlayer* part);
// Whether the side of a world part takes part in diplomacy and gifts: a human part (no controller) does, a
// controlled one only while its controller has flag 0x01.
bool AITakesPartInDiplomacy(const CWorldPlayer* part);

class CAIAnalysis : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x1004;
    static constexpr int32_t kRoles = 14;
    // A research time of this or more: the side cannot research it.
    static constexpr int32_t kNotAvailable = 0x10000;
    enum : uint32_t { kResetDesigns = 0x1, kRebuildLists = 0x2 };
    // Control bit: generated combat designs take the side's current shield of the chassis's family.
    static constexpr uint32_t kControlNewestShield = 0x80;

    CAIAnalysis() = default;
    explicit CAIAnalysis(CPlayer* analysed) : player(analysed) {}

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // Rebuilds the research lists and resets the designs when the flags ask for it.
    virtual void Update(int32_t tick = 0);
    // The role's design id; with refresh the role's design is made afresh first (-1 when none can be made).
    int32_t GetDesign(int32_t role, int32_t refresh);
    void RefreshAllDesigns();
    // A computer side refreshes its designs and picks its next research.
    void OnResearchDone();
    void ForgetDesign(int32_t id);
    int32_t IsAirGroupDesign(int32_t role);
    int32_t AcceptsAllianceFrom(int32_t playerIndex) const;

    // The best weapon of the side's weapon list for a slot mask: its index in the list (-1 none) and score. A
    // random percentage above 0 scatters the scores; with the preference flag weapons without it score 1.
    std::pair<int32_t, uint32_t> ScoreWeapons(int32_t mask, int32_t randomPercent, bool preferFlag);
    // The best combat design for role 8 (ground), 11 (air group) or 13 (water group); false when none.
    bool BestCombatDesign(int32_t role, CUnitDesign& out);
    // The first and mounted weapon types for a slot of a building type; -1 for none.
    std::pair<int32_t, int32_t> ChooseWeapons(int32_t buildingType, int32_t slot, bool preferOdd);
    std::pair<int32_t, int32_t> ChooseWeapons(CGameObject* building, int32_t slot, bool preferOdd);

    // Research time of a research (0 researched, kNotAvailable or more: not available); its cost is added.
    int32_t ResearchTime(int32_t research, int32_t& cost) const;
    int32_t TypeResearchTime(int32_t type, int32_t& cost) const;
    // The research to start next on the way to a type: -1 when nothing is open, -2 for a broken prerequisite chain.
    int32_t NextResearchStep(int32_t type) const;
    void RebuildLists();
    void ChooseResearch();

    // The names the players' code calls these by.
    int32_t AcceptsAlliance(int32_t offeringIndex) { return AcceptsAllianceFrom(offeringIndex); }
    void RefreshChoices(int32_t)
    {
        ++refreshCount;
        OnResearchDone();
    }
    void RecomputeStatistics()
    {
        ++statisticsCount;
        RefreshAllDesigns();
    }
    // The side the analysis compares this one with; a computer side's analysis is refreshed at once.
    void SetPartner(CPlayer* other);

    CPlayer* player = nullptr; // not counted: the player owns the analysis
    uint32_t analysisFlags = kResetDesigns | kRebuildLists;
    int32_t designs[kRoles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    AIResearchList<AIWeaponResearch> weapons;
    AIResearchList<AIAmmunitionResearch> ammunition;
    AIResearchList<AIChassisResearch> chassis;
    AIResearchList<AIEquipmentResearch> equipment;
    AIResearchList<AIEquipmentResearch> support;
    AIResearchList<AIPlainResearch> kind7;
    AIResearchList<AIPlainResearch> kind4;
    // Bit 0 equipment and other research, 1 water chassis, 2 flying chassis, 3 ground chassis, 4 special chassis.
    int32_t researchKindMask = -1;

    CPlayer* partner = nullptr; // not counted
    int32_t refreshCount = 0;
    int32_t statisticsCount = 0;

private:
    bool MakeDesign(int32_t role, CUnitDesign& out);
    bool IsComputerSide() const;
    CPlayerTechnology* Technology() const;
    int32_t BestHit(int32_t weaponType) const;
    bool IsResearched(int32_t research) const;
    bool IsDisabled(int32_t research) const;
    int32_t ResearchTimeOn(int32_t research, int32_t& cost, std::vector<int32_t>& path) const;
    int32_t OpenStepOn(int32_t research, std::vector<int32_t>& path) const;
    void StartResearchFor(int32_t type);
};
