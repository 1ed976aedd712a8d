// Profile designs on their way into a running game: each waits until the side's technology lists every part
// of it, then goes to the side's design lists through the interface (the game view's order path).
#include "foundation/stream.h"
#include "objects/interface_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/profile_designs.h"
#include "shell/session_services.h"

#include <algorithm>
#include <cstring>

namespace {

// Any missing link gives null, and ApplyAll and OnResearchCompleted then leave the pending list as
// it is.
const CPlayerTechnology* CurrentTechnology()
{
    CWorldPlayer* part = GetInterfaceServices().GetCurrentPlayer();
    CPlayer* owner = part ? part->GetOwner() : nullptr;
    return owner ? owner->GetTechnology() : nullptr;
}

// A design whose script is not installed here takes the default script of its vehicle class.
void ResetDesignScript(CUnitDesign& design)
{
    bool armed = false, flying = false;
    const uint32_t classId = ClassifyDesign(design, armed, flying);
    // Cleared first, so that if the lookup writes nothing, the identity no longer names the script
    // that is not installed.
    std::memset(design.scriptIdentity, 0, 16);
    GetDefaultUnitScript(classId, armed, flying, design.scriptIdentity, true);
}

} // namespace

bool IsProfileDesign(int32_t race, const CUnitDesign& design)
{
    const auto& list = ProfileDesignList(race);
    return std::any_of(list.begin(), list.end(), [&](const CUnitDesign& d) { return IsSameDesignFamily(d, design); });
}

void ToggleProfileDesign(int32_t race, const CUnitDesign& design)
{
    auto& list = ProfileDesignList(race);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (IsSameDesignFamily(*it, design)) {
            // The erase makes the iterator invalid, so the function must leave at once.
            list.erase(it);
            return;
        }
    list.push_back(DesignFamilyForm(design));
}

bool CPendingDesignList::Save(CStream& stream)
{
    // The designs themselves are not written: Load takes them from the profile again by race. The
    // order of the four numbers must match Load.
    stream.WriteI32(loaded).WriteI32(reserved).WriteI32(active).WriteI32(race);
    return true;
}

bool CPendingDesignList::Load(CStream& stream)
{
    stream.ReadI32(loaded).ReadI32(reserved).ReadI32(active).ReadI32(race);
    // Race 0 leaves designs untouched. Any other race brings back the whole profile list,
    // including designs applied before the save.
    if (race != 0)
        designs = ProfileDesignList(race);
    return true;
}

void CPendingDesignList::Attach(int32_t profileRace, int32_t isActive)
{
    active = isActive;
    race = profileRace;
    loaded = 1;
    designs = ProfileDesignList(profileRace);
}

// One part that is not available fails the whole design. By then out may be partly filled, so a
// caller may use it only on true.
bool CPendingDesignList::ResolveDesign(const CPlayerTechnology& technology, const CUnitDesign& form, CUnitDesign& out)
{
    out = CUnitDesign();
    if (form.chassis == -1)
        return false;
    out.chassis = technology.FindAvailableChassis(form.chassis);
    if (out.chassis == -1)
        return false;
    const CParDatabase& db = ParDatabase();
    const CTypeRecord* chassis = db.GetRecord(out.chassis);
    if (!chassis)
        return false;
    if (form.shieldGenerator != -1) {
        if (chassis->Word(25) == -1)
            return false;
        // The low 16 bits of the found type are its number within the shield family and must reach
        // the number asked for: a found 0x00120002 serves a design asking for 2, but not one
        // asking for 3. -1 is tested first because its low half, 65535, would pass.
        const int32_t shield = technology.FindAvailableShield(chassis->Word(25));
        if (shield == -1 || (shield & 0xFFFF) < form.shieldGenerator)
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        const CUnitDesign::Place& wanted = form.places[i];
        if (wanted.equipment == -1)
            continue;
        // Words 27 to 30 of the chassis belong to places 0 to 3. A zero there means the place
        // cannot take equipment.
        if (chassis->Word(27 + i) == 0)
            return false;
        const int32_t item = technology.FindTypeInLists(wanted.equipment);
        if (item == -1)
            return false;
        out.places[i].equipment = item;
        if (wanted.subEquipment == -1)
            continue;
        const CTypeRecord* itemRecord = db.GetRecord(item);
        if (!itemRecord || itemRecord->Word(16) == 0)
            return false;
        const int32_t sub = technology.FindTypeInLists(wanted.subEquipment);
        if (sub == -1)
            return false;
        out.places[i].subEquipment = sub;
    }
    // The design keeps the shield number it asked for, even when the side already has a higher
    // one.
    out.shieldGenerator = form.shieldGenerator;
    std::memcpy(out.scriptIdentity, form.scriptIdentity, 16);
    out.name = form.name;
    return true;
}

// baseId carries a record class index in its high half and zero in its low half, as
// OnResearchCompleted builds it. A kind other than 1, 2 or 6 is matched as a shield.
bool CPendingDesignList::UsesFamily(int32_t baseId, int32_t kind, const CUnitDesign& design)
{
    if (kind == 1)
        return design.chassis == baseId;
    if (kind == 2 || kind == 6) {
        for (const CUnitDesign::Place& place : design.places)
            if (place.equipment == baseId || place.subEquipment == baseId)
                return true;
        return false;
    }
    if (design.chassis == -1 || design.shieldGenerator == -1)
        return false;
    const CTypeRecord* chassis = ParDatabase().GetRecord(design.chassis);
    // Masking off the low half compares families: a word 25 of 0x00120003 becomes 0x00120000, the
    // base id of record class 18.
    return chassis && chassis->Word(25) != -1 && int32_t(uint32_t(chassis->Word(25)) & 0xFFFF0000u) == baseId;
}

// On true the design at i is gone and the next one has moved into its index, so a caller advances
// i only on false.
bool CPendingDesignList::TryApply(const CPlayerTechnology& technology, size_t i)
{
    CUnitDesign resolved;
    if (!ResolveDesign(technology, designs[i], resolved))
        return false;
    GetInterfaceServices().ApplyUnitDesign(resolved);
    designs.erase(designs.begin() + std::ptrdiff_t(i));
    return true;
}

void CPendingDesignList::ApplyAll()
{
    const CPlayerTechnology* technology = CurrentTechnology();
    if (!technology)
        return;
    if (GetSessionTables().gameMode == kModeNetwork) {
        // Scripts are settled before the loop below, because an applied design takes its script
        // identity with it.
        const auto installed = ListUnitScriptFiles();
        for (CUnitDesign& design : designs) {
            const bool present = std::any_of(installed.begin(), installed.end(), [&](const auto& identity) {
                return std::memcmp(identity.data(), design.scriptIdentity, 16) == 0;
            });
            if (!present)
                ResetDesignScript(design);
        }
    }
    for (size_t i = 0; i < designs.size();)
        if (!TryApply(*technology, i))
            ++i;
}

void CPendingDesignList::OnResearchCompleted(int32_t research)
{
    if (!active || designs.empty())
        return;
    const CPlayerTechnology* technology = CurrentTechnology();
    if (!technology)
        return;
    const auto& sections = ParDatabase().RecordClasses();
    for (size_t s = 0; s < sections.size(); ++s) {
        const CRecordClass& section = sections[s];
        const int32_t kind = section.category;
        if (section.side != race || (kind != 1 && kind != 2 && kind != 6 && kind != 7) || section.records.empty())
            continue;
        const auto& need = section.records[0].research;
        if (std::find(need.begin(), need.end(), research) == need.end())
            continue;
        // The finished research must already be in researched when this runs, or the test fails
        // and the designs go on waiting.
        if (!std::all_of(need.begin(), need.end(),
                         [&](int32_t n) { return CPlayerTechnology::SortedFind(technology->researched, n) >= 0; }))
            continue;
        const int32_t baseId = int32_t(uint32_t(s) << 16);
        for (size_t i = 0; i < designs.size();) {
            // A design that uses this family may still lack another part. TryApply then leaves it
            // in the list for a later research.
            if (UsesFamily(baseId, kind, designs[i]) && TryApply(*technology, i))
                continue;
            ++i;
        }
    }
}
