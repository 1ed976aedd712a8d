/*
 * Keeps what a side has researched, what it may research next and which unit parts and buildings
 * it may use, as sorted id lists. Init seeds the lists with entries that need no research.
 * ApplyResearch then records a finished research, opens the researches and type versions whose
 * needs are now met, and has the designs upgraded to match. Buildings are listed once for the side
 * and again for each active world, where a type can be switched off. Lookups are binary searches,
 * so changes must keep the lists in order.
 */
#include "players/player_technology.h"

#include <algorithm>

#include "foundation/stream.h"
#include "objects/par_database.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "players/player_records.h"
#include "shell/session_services.h"

void CPlayerTechnology::Init(CPlayer* player, int32_t playerRace)
{
    Init(player, playerRace, ParDatabase());
}

namespace {

void MarkIfFailed(CStream& stream, bool ok)
{
    if (!ok)
        stream.SetState(kStreamMisuse);
}

} // namespace

// The order of the writes is the saved format and Load mirrors it step by step, so a field added
// or moved in one must be added or moved in the other.
bool CPlayerTechnology::Save(CStream& stream)
{
    WriteObjectRef(stream, owner);
    stream.WriteI32(race);
    for (CDwordArray* list : {&researched, &researchAvailable, &researchBlocked, &researchDisabled})
        list->Save(stream);
    WriteTypeIdArray(stream, buildingsAvailable);
    for (int32_t active : worldActive)
        stream.WriteI32(active);
    for (CDwordArray* group : {worldBuildings, worldBuildingsBlocked, worldBuildingsDisabled})
        for (int w = 0; w < 4; ++w)
            WriteTypeIdArray(stream, group[w]);
    for (CDwordArray& list : typeLists)
        WriteTypeIdArray(stream, list);
    stream.WriteI32(nextDesignNumber);
    for (DesignList& list : designLists) {
        stream.WriteU32(uint32_t(list.designs.size())).WriteI32(list.growBy);
        for (CUnitDesign& design : list.designs)
            design.Save(stream);
    }
    return true;
}

bool CPlayerTechnology::Load(CStream& stream)
{
    CStreamable* object = nullptr;
    ReadObjectRefUncounted(stream, object, 0x404);
    // The cast leaves the owner null when the saved reference is null or names an object of
    // another class.
    owner = dynamic_cast<CPlayer*>(object);
    stream.ReadI32(race);
    for (CDwordArray* list : {&researched, &researchAvailable, &researchBlocked, &researchDisabled})
        MarkIfFailed(stream, list->Load(stream));
    MarkIfFailed(stream, ReadTypeIdArray(stream, buildingsAvailable));
    for (int32_t& active : worldActive)
        stream.ReadI32(active);
    for (CDwordArray* group : {worldBuildings, worldBuildingsBlocked, worldBuildingsDisabled})
        for (int w = 0; w < 4; ++w)
            MarkIfFailed(stream, ReadTypeIdArray(stream, group[w]));
    for (CDwordArray& list : typeLists)
        MarkIfFailed(stream, ReadTypeIdArray(stream, list));
    stream.ReadI32(nextDesignNumber);
    for (DesignList& list : designLists) {
        list.designs.clear();
        uint32_t count = 0;
        if (!ReadListHeader(stream, count, list.growBy, 8))
            break;
        // The state is tested before each design, so a damaged count stops adding entries once one
        // design has failed and marked the stream.
        for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i)
            MarkIfFailed(stream, list.designs.emplace_back().Load(stream));
    }
    return true;
}

// Sorted lists: ascending signed values, an insert goes in front of equal values.
namespace {

// Binary search for the first index whose value is not below the one sought, or the size when
// there is none. In the list 3, 5, 5, 9 a search for 5 gives 1 and a search for 10 gives 4.
int32_t LowerBound(const CDwordArray& list, int32_t value)
{
    int32_t lo = 0, hi = list.GetSize();
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (int32_t(list[mid]) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CopyList(CDwordArray& to, const CDwordArray& from)
{
    to.SetSize(0);
    for (uint32_t v : from)
        to.Add(v);
}

// These values index typeLists and so fix its saved order. The inline lookups in the header use 5
// and 6 as plain numbers, so ammunition and shields must keep their places.
enum TypeList { kLand, kWater, kAir, kWeapons, kEquipment, kAmmunition, kShields };

} // namespace

int32_t CPlayerTechnology::SortedFind(const CDwordArray& list, int32_t value)
{
    int32_t i = LowerBound(list, value);
    return i < list.GetSize() && !(value < int32_t(list[i])) ? i : -1;
}

// Equal values are kept, not merged, and SortedRemove takes out one entry per call.
void CPlayerTechnology::SortedInsert(CDwordArray& list, int32_t value)
{
    list.InsertAt(LowerBound(list, value), uint32_t(value));
}

bool CPlayerTechnology::SortedRemove(CDwordArray& list, int32_t value)
{
    int32_t i = SortedFind(list, value);
    if (i < 0)
        return false;
    for (int32_t k = i; k + 1 < list.GetSize(); ++k)
        list[k] = list[k + 1];
    list.SetSize(list.GetSize() - 1, -1, false);
    return true;
}

// A type id holds its family in the high 16 bits and its version in the low 16. The search starts
// at version 0 of the family and takes the first entry found there: with 0x00050002 listed, asking
// for 0x00050000 returns 0x00050002. The id -1 is turned away first, as its high half would
// otherwise be taken for a family.
int32_t CPlayerTechnology::FindFamily(const CDwordArray& list, int32_t typeId)
{
    if (typeId == -1)
        return -1;
    int32_t i = LowerBound(list, int32_t(uint32_t(typeId) & 0xFFFF0000u));
    if (i < list.GetSize() && (list[i] >> 16) == (uint32_t(typeId) >> 16))
        return int32_t(list[i]);
    return -1;
}

// Version 0 enters the list as a new family; a later version overwrites its direct predecessor in
// place, which keeps the order and one entry per family. 0x00050001 becomes 0x00050002, but if the
// list holds 0x00050000 then 0x00050002 changes nothing.
void CPlayerTechnology::AddTypeVersion(CDwordArray& list, int32_t typeId)
{
    if ((typeId & 0xFFFF) == 0) {
        SortedInsert(list, typeId);
        return;
    }
    int32_t i = SortedFind(list, typeId - 1);
    if (i >= 0)
        list[i] = uint32_t(typeId);
}

bool CPlayerTechnology::PassesRaceTest(const CRecordClass& section) const
{
    if (section.side == race)
        return true;
    // Sections of no side (0) are shared by the races for ammunition and shields alone, the two
    // categories ListOfKind maps to those lists.
    return section.side == 0 && (section.category == 3 || section.category == 7);
}

// Returns null for an unknown section, category or move class, and the callers then skip the type.
// The pointer is to the live list, so UnlockTypes can compare it with a member's address to learn
// which kind it got.
CDwordArray* CPlayerTechnology::ListOfKind(const CParDatabase& db, int32_t typeId)
{
    const CRecordClass* section = db.GetRecordClass(typeId);
    if (!section)
        return nullptr;
    switch (section->category) {
    case 1:
        switch (section->GetMoveClass(typeId)) {
        case 1:
            return &typeLists[kLand];
        case 2:
            return &typeLists[kWater];
        case 3:
            return &typeLists[kAir];
        default:
            return nullptr;
        }
    case 2:
        return &typeLists[kWeapons];
    case 3:
        return &typeLists[kAmmunition];
    case 4:
        return &buildingsAvailable;
    case 6:
        return &typeLists[kEquipment];
    case 7:
        return &typeLists[kShields];
    default:
        return nullptr;
    }
}

void CPlayerTechnology::Init(CPlayer* player, int32_t playerRace, const CParDatabase& db)
{
    owner = player;
    race = playerRace;
    researched.SetSize(0);
    researchAvailable.SetSize(0);
    buildingsAvailable.SetSize(0);
    for (int w = 0; w < 4; ++w) {
        worldActive[w] = 0;
        worldBuildings[w].SetSize(0);
        worldBuildingsBlocked[w].SetSize(0);
        worldBuildingsDisabled[w].SetSize(0);
    }
    for (CDwordArray& list : typeLists)
        list.SetSize(0);
    for (DesignList& list : designLists)
        list.designs.clear();

    const auto& researches = db.ResearchRecords();
    for (size_t r = 0; r < researches.size(); ++r) {
        const CTechRecord& record = researches[r];
        // Researches of this race or of no side that require nothing are open from the start; the
        // others wait for UpdateResearchLists.
        if ((record.Side != 0 && record.Side != race) || !record.Required.empty())
            continue;
        // A disabled research goes to the blocked list, from which EnableResearch can later move
        // it to the available one.
        SortedInsert(SortedFind(researchDisabled, int32_t(r)) >= 0 ? researchBlocked : researchAvailable, int32_t(r));
    }
    const auto& sections = db.RecordClasses();
    for (size_t s = 0; s < sections.size(); ++s) {
        // Version 0 alone is looked at, since later versions come in through UnlockTypes. The test
        // for an empty section must stand before the read of its first record.
        if (!PassesRaceTest(sections[s]) || sections[s].records.empty() || !sections[s].records[0].research.empty())
            continue;
        // The section index becomes the family half of the id with version 0, so section 5 gives
        // 0x00050000.
        int32_t id = int32_t(uint32_t(s) << 16);
        if (CDwordArray* list = ListOfKind(db, id))
            SortedInsert(*list, id);
    }
}

bool CPlayerTechnology::ArePrerequisitesResearched(int32_t research, const CParDatabase& db) const
{
    const auto& researches = db.ResearchRecords();
    if (research < 0 || size_t(research) >= researches.size())
        return false;
    for (int32_t need : researches[size_t(research)].Required)
        if (need != research && SortedFind(researched, need) < 0)
            return false;
    return true;
}

void CPlayerTechnology::UpdateResearchLists(int32_t research, const CParDatabase& db)
{
    // The research may be in neither list, as when a start research is applied before its
    // requirements; both removals then do nothing.
    if (!SortedRemove(researchAvailable, research))
        SortedRemove(researchBlocked, research);
    // This has to come before the loop, because the test of the other records must count the
    // research just finished.
    SortedInsert(researched, research);
    const auto& researches = db.ResearchRecords();
    for (size_t i = 0; i < researches.size(); ++i) {
        const CTechRecord& record = researches[i];
        if (int32_t(i) == research || (record.Side != 0 && record.Side != race))
            continue;
        const auto& need = record.Required;
        // Looking at records that need this research, and no others, keeps those opened earlier
        // from being inserted again. A record needing 3 and 7 stays closed when 3 is done and
        // opens when 7 follows.
        if (std::find(need.begin(), need.end(), research) == need.end())
            continue;
        bool all = std::all_of(need.begin(), need.end(), [&](int32_t n) { return SortedFind(researched, n) >= 0; });
        if (all)
            SortedInsert(SortedFind(researchDisabled, int32_t(i)) >= 0 ? researchBlocked : researchAvailable,
                         int32_t(i));
    }
}

void CPlayerTechnology::UnlockTypes(int32_t research, const CParDatabase& db)
{
    const auto& sections = db.RecordClasses();
    for (size_t s = 0; s < sections.size(); ++s) {
        if (!PassesRaceTest(sections[s]))
            continue;
        const auto& versions = sections[s].records;
        // Versions are walked upwards, so when one research opens versions 1 and 2 together,
        // AddTypeVersion can step from 0 to 1 and then to 2.
        for (size_t e = 0; e < versions.size(); ++e) {
            const auto& need = versions[e].research;
            if (std::find(need.begin(), need.end(), research) == need.end())
                continue;
            if (!std::all_of(need.begin(), need.end(), [&](int32_t n) { return SortedFind(researched, n) >= 0; }))
                continue;
            int32_t id = int32_t(uint32_t(s) << 16 | uint32_t(e));
            CDwordArray* list = ListOfKind(db, id);
            if (!list)
                continue;
            AddTypeVersion(*list, id);
            const int32_t kind = sections[s].category;
            if (kind == 1) {
                // Water chassis occur in the water designs; a land or air chassis may be used by
                // military and civil designs alike, so both lists are gone through.
                if (list == &typeLists[kWater]) {
                    UpgradeDesigns(kWaterDesigns, id, kind);
                } else {
                    UpgradeDesigns(kMilitaryDesigns, id, kind);
                    UpgradeDesigns(kCivilDesigns, id, kind);
                }
            } else if (kind == 2 || kind == 6) {
                // Weapons and equipment can be mounted in designs of the three lists in use; the
                // removed designs are left as they are.
                for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns})
                    UpgradeDesigns(k, id, kind);
            }
            if (list != &buildingsAvailable)
                continue;
            for (int w = 0; w < 4; ++w) {
                // An inactive world needs nothing here, because ActivateWorld copies the side's
                // whole building list later.
                if (!worldActive[w])
                    continue;
                // A type switched off on this world is parked as blocked, so that switching it on
                // again can bring it into the world's list.
                if (SortedFind(worldBuildingsDisabled[w], id) >= 0)
                    SortedInsert(worldBuildingsBlocked[w], id);
                else
                    AddTypeVersion(worldBuildings[w], id);
            }
        }
    }
}

// Indices out of range, such as -1 from a failed name lookup, and researches already done are
// ignored, so applying one twice does not list it twice. The lists must be updated first, since
// UnlockTypes tests the requirements against the researched list.
void CPlayerTechnology::ApplyResearch(int32_t research, const CParDatabase& db)
{
    if (research < 0 || size_t(research) >= db.ResearchRecords().size() || SortedFind(researched, research) >= 0)
        return;
    UpdateResearchLists(research, db);
    UnlockTypes(research, db);
}

void CPlayerTechnology::CompleteResearch(int32_t research, const CParDatabase& db)
{
    ApplyResearch(research, db);
}

void CPlayerTechnology::ApplyStartResearch(const char* const startNames[4], bool worldBeyondFirst, bool networkGame,
                                           const CParDatabase& db)
{
    // Start researches are numbered from 1, hence the shift by one. A null or empty name is
    // skipped, and one the database does not know is dropped by ApplyResearch.
    auto apply = [&](int n) {
        const char* name = startNames[n - 1];
        if (name && *name)
            ApplyResearch(db.FindResearch(name), db);
    };
    if (worldBeyondFirst) {
        apply(1);
        return;
    }
    apply(2);
    apply(networkGame ? 3 : 4);
}

void CPlayerTechnology::ApplyStartResearch()
{
    const CParDatabase& db = ParDatabase();
    const char* names[4] = {};
    for (int i = 1; i <= 4; ++i)
        names[i - 1] = db.GetSecondListName(i);
    const SessionTables& session = GetSessionTables();
    // The first slot is left out of the test: a session with a world in slot 0 alone counts as not
    // beyond the first.
    const bool beyondFirst = session.worlds[1] || session.worlds[2] || session.worlds[3];
    ApplyStartResearch(names, beyondFirst, session.gameMode == kModeNetwork, db);
}

void CPlayerTechnology::EnableResearch(const char* name, bool enable, const CParDatabase& db)
{
    int32_t r = name ? db.FindResearch(name) : -1;
    if (r < 0)
        return;
    // The disabled list remembers the switch even while the research is not open, and
    // UpdateResearchLists consults it when the research opens. The research moves between
    // available and blocked if it is in one of them; otherwise its mark alone changes.
    if (enable) {
        SortedRemove(researchDisabled, r);
        if (SortedRemove(researchBlocked, r))
            SortedInsert(researchAvailable, r);
    } else {
        SortedInsert(researchDisabled, r);
        if (SortedRemove(researchAvailable, r))
            SortedInsert(researchBlocked, r);
    }
}

void CPlayerTechnology::EnableBuilding(int32_t w, const char* typeName, bool enable, const CParDatabase& db)
{
    int32_t id = typeName ? db.FindId(typeName) : -1;
    // The world index is checked before it reaches the arrays of four. An unknown type name leaves
    // the lists as they are.
    if (id == -1 || w < 0 || w >= 4)
        return;
    if (enable) {
        SortedRemove(worldBuildingsDisabled[w], id);
        if (SortedRemove(worldBuildingsBlocked[w], id))
            SortedInsert(worldBuildings[w], id);
    } else {
        SortedInsert(worldBuildingsDisabled[w], id);
        if (SortedRemove(worldBuildings[w], id))
            SortedInsert(worldBuildingsBlocked[w], id);
    }
}

// Gives the world a fresh copy of the side's buildings and forgets the switches made on it, also
// when the world was already active.
void CPlayerTechnology::ActivateWorld(int32_t w)
{
    if (w < 0 || w >= 4)
        return;
    worldActive[w] = 1;
    CopyList(worldBuildings[w], buildingsAvailable);
    worldBuildingsBlocked[w].SetSize(0);
    worldBuildingsDisabled[w].SetSize(0);
}

void CPlayerTechnology::DeactivateWorld(int32_t w)
{
    // An index other than -1 and 0 to 3 matches no slot and changes nothing.
    for (int i = 0; i < 4; ++i) {
        if (w != -1 && w != i)
            continue;
        worldActive[i] = 0;
        worldBuildings[i].SetSize(0);
        worldBuildingsBlocked[i].SetSize(0);
        worldBuildingsDisabled[i].SetSize(0);
    }
}

// Takes over research, buildings and type lists. The owner, the active flags, the designs and
// their numbering remain this side's own.
void CPlayerTechnology::CopyFrom(const CPlayerTechnology* other)
{
    if (!other || other == this || other->race != race)
        return;
    CopyList(researched, other->researched);
    CopyList(researchAvailable, other->researchAvailable);
    CopyList(researchBlocked, other->researchBlocked);
    CopyList(researchDisabled, other->researchDisabled);
    CopyList(buildingsAvailable, other->buildingsAvailable);
    // The side's building list must be copied before this, because ActivateWorld refills the world
    // from it. The switches made on these worlds are reset on the way.
    for (int w = 0; w < 4; ++w)
        if (worldActive[w])
            ActivateWorld(w);
    for (int k = 0; k < 7; ++k)
        CopyList(typeLists[k], other->typeLists[k]);
}

int32_t CPlayerTechnology::FindTypeInLists(int32_t typeId) const
{
    int32_t found = FindFamily(typeLists[kWeapons], typeId);
    return found != -1 ? found : FindFamily(typeLists[kEquipment], typeId);
}

int32_t CPlayerTechnology::FindAvailableChassis(int32_t typeId) const
{
    for (int k : {kLand, kAir, kWater}) {
        int32_t found = FindFamily(typeLists[k], typeId);
        if (found != -1)
            return found;
    }
    return -1;
}

// Word 25 of the chassis record names its shield family, or is -1 for none, and word 26 caps the
// level. The level is the version half of the listed shield: version 3 with a cap of 2 gives 2.
// The result -1 means no shield, while 0 is a valid level.
int32_t CPlayerTechnology::GetMaxShieldLevel(int32_t chassisId, const CParDatabase& db) const
{
    const CTypeRecord* chassis = db.GetRecord(chassisId);
    if (!chassis || chassis->Word(25) == -1)
        return -1;
    int32_t shield = FindFamily(typeLists[kShields], chassis->Word(25));
    if (shield == -1)
        return -1;
    return std::min(shield & 0xFFFF, chassis->Word(26));
}

// Masks 6 and 2 fit, as bit 0 is clear in both and bit 1 is shared. Masks 7 and 6 differ in bit 0,
// and 3 and 5 share nothing but bit 0, so neither pair fits.
bool IsMountCompatible(int32_t a, int32_t b)
{
    return (a & 1) == (b & 1) && (a & b & ~1) != 0;
}

// The output is emptied first, then filled with weapons followed by equipment, each group in
// ascending order. The whole is therefore not one sorted list and must not be given to SortedFind.
void CPlayerTechnology::ListMountableEquipment(int32_t slotMask, CDwordArray& out, const CParDatabase& db) const
{
    out.SetSize(0);
    for (int k : {kWeapons, kEquipment})
        for (uint32_t id : typeLists[k]) {
            const CTypeRecord* record = db.GetRecord(int32_t(id));
            if (record && IsMountCompatible(record->Word(15), slotMask))
                out.Add(id);
        }
}
