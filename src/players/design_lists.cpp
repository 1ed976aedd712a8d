// A side's unit design lists: the category, price, time and default name of a design, adding, editing,
// removing and reordering designs, and moving them to the better versions of their parts that research opens.
#include "players/design_lists.h"
#include "foundation/translation.h"
#include "objects/par_database.h"
#include "objects/weapon_type_stats.h"
#include "players/player_technology.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// These are sets of bits compared with word 0 of a type record: a type belongs to the class only
// when all the bits are set, so test with == and not with a plain &.
constexpr uint32_t kMilitaryVehicle = 0x8C00101;
constexpr uint32_t kWeaponClass = 0x102;

const CRecordClass* FamilyOf(int32_t typeId)
{
    return typeId == -1 ? nullptr : ParDatabase().GetRecordClass(typeId);
}

// The upper 16 bits of a type number are the family, the lower 16 the version: 0x00030002 and
// 0x00030005 match. -1 means no part and matches only itself; without the first check it would
// pass for a member of family 0xFFFF.
bool SameFamily(int32_t a, int32_t b)
{
    if (a == -1 || b == -1)
        return a == b;
    return (uint32_t(a) >> 16) == (uint32_t(b) >> 16);
}

bool IsWeaponFamily(int32_t typeId)
{
    const CRecordClass* family = FamilyOf(typeId);
    return family && family->category == 2;
}

// A missing translation gives an empty string, which lets DisplayName leave out the weapon's part
// of the name.
std::string TranslatedOrEmpty(const std::string& key)
{
    CString text;
    if (!TryTranslate(text, key.c_str()))
        return std::string();
    return std::string(text.c_str(), size_t(text.GetLength()));
}

std::string DisplayName(int32_t chassis, int32_t firstItem)
{
    const CParDatabase& db = ParDatabase();
    if (chassis == -1)
        return std::string();
    std::string name;
    if (const CTypeRecord* record = db.GetRecord(chassis); record && record->HasName())
        name = TranslatedOrEmpty("translate" + record->Name());
    if (firstItem != -1 && db.GetRecord(firstItem)) {
        // The short name comes from the family's base record, with the version bits cleared, so a
        // better version of the same item does not alter this half of the name.
        const CTypeRecord* base = db.GetRecord(int32_t(uint32_t(firstItem) & 0xFFFF0000u));
        if (base && base->HasName()) {
            std::string shortName = TranslatedOrEmpty("translateShort" + base->Name());
            if (!shortName.empty())
                name += " " + shortName;
        }
    }
    return name;
}

bool NameEquals(const CString& name, const std::string& text)
{
    return size_t(name.GetLength()) == text.size() && text.compare(0, text.size(), name.c_str(), text.size()) == 0;
}

CString ToCString(const std::string& text)
{
    return CString(text.c_str(), int32_t(text.size()));
}

} // namespace

// The low bits tell how the chassis moves (1, 2 or 4), and exactly one of the military and civil
// bits is added. ListForCategory picks the list from the result, so it must be worked out again
// whenever parts change. Without a chassis the category is 0, which has no list.
int32_t GetDesignCategory(const CUnitDesign& design)
{
    if (design.chassis == -1)
        return 0;
    const CParDatabase& db = ParDatabase();
    const CRecordClass* family = db.GetRecordClass(design.chassis);
    const int moveClass = family ? family->GetMoveClass(design.chassis) : 1;
    int32_t category = moveClass == 2 ? 2 : moveClass == 3 ? 4 : 1;
    const CTypeRecord* record = db.GetRecord(design.chassis);
    const bool military = record && (uint32_t(record->Word(0)) & kMilitaryVehicle) == kMilitaryVehicle;
    category |= military ? kDesignMilitary : kDesignCivil;
    // A single weapon in any place turns a civil chassis into a military design. Sub-equipment
    // counts only where the place itself is filled.
    for (const CUnitDesign::Place& place : design.places) {
        if (place.equipment == -1)
            continue;
        for (int32_t item : {place.equipment, place.subEquipment})
            if (item != -1 && IsWeaponFamily(item))
                category = (category & ~kDesignCivil) | kDesignMilitary;
    }
    return category;
}

// The totals are built anew from the parts, so calling it again does not add up. If the chassis
// has no record, the old price and time stay.
void UpdateDesignCostAndTime(CUnitDesign& design)
{
    const CParDatabase& db = ParDatabase();
    const CTypeRecord* chassis = design.chassis == -1 ? nullptr : db.GetRecord(design.chassis);
    if (!chassis)
        return;
    int32_t time = chassis->Word(5);
    int32_t price = chassis->Word(4);
    for (const CUnitDesign::Place& place : design.places)
        for (int32_t item : {place.equipment, place.subEquipment})
            if (const CTypeRecord* record = item == -1 ? nullptr : db.GetRecord(item)) {
                time += record->Word(5);
                price += record->Word(4);
            }
    // The design stores only the generator's number within a family, and the chassis names the
    // family: family 0x00070000 with generator 3 gives type 0x00070003. A family of 0 or -1 means
    // no generator is priced. The generator adds to the price but not to the time.
    const int32_t shieldFamily = chassis->Word(25);
    if (design.shieldGenerator != -1 && shieldFamily != 0 && shieldFamily != -1 && design.shieldGenerator >= 0 &&
        design.shieldGenerator <= 0xFFFF) {
        const int32_t shield = int32_t((uint32_t(shieldFamily) & 0xFFFF0000u) | uint32_t(design.shieldGenerator));
        if (const CTypeRecord* record = db.GetRecord(shield))
            price += record->Word(0);
    }
    DesignTime(design) = time;
    DesignPrice(design) = price;
}

CString GetDesignDisplayName(const CUnitDesign& design)
{
    return ToCString(DisplayName(design.chassis, design.places[0].equipment));
}

CString GetEditorDesignDisplayName(const CUnitDesignEntry& entry)
{
    return ToCString(DisplayName(entry.chassis, entry.places[0].equipment));
}

void SetEditorDesignDefaultName(CUnitDesignEntry& entry)
{
    entry.name = GetEditorDesignDisplayName(entry);
}

// Versions of chassis and equipment are ignored, but the shield generator, script identity and
// name must match exactly.
bool IsSameDesignFamily(const CUnitDesign& a, const CUnitDesign& b)
{
    if (!SameFamily(a.chassis, b.chassis) || a.shieldGenerator != b.shieldGenerator)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameFamily(a.places[i].equipment, b.places[i].equipment) ||
            !SameFamily(a.places[i].subEquipment, b.places[i].subEquipment))
            return false;
    if (std::memcmp(a.scriptIdentity, b.scriptIdentity, 16) != 0)
        return false;
    // Comparing the lengths first keeps memcmp inside both names.
    return a.name.GetLength() == b.name.GetLength() &&
           std::memcmp(a.name.c_str(), b.name.c_str(), size_t(a.name.GetLength())) == 0;
}

// Clears the versions, number and computed values, so designs that differ only in those come out
// alike. Name, shield generator and script identity are kept.
CUnitDesign DesignFamilyForm(const CUnitDesign& design)
{
    auto base = [](int32_t id) { return id == -1 ? -1 : int32_t(uint32_t(id) & 0xFFFF0000u); };
    CUnitDesign form = design;
    form.number = -1;
    DesignCategory(form) = DesignTime(form) = DesignPrice(form) = 0;
    form.chassis = base(design.chassis);
    for (CUnitDesign::Place& place : form.places) {
        place.equipment = base(place.equipment);
        place.subEquipment = base(place.subEquipment);
    }
    return form;
}

// --- the lists of the technology tables ---

std::vector<CUnitDesign>* CPlayerTechnology::ListForCategory(int32_t category)
{
    // The low four bits are the movement part of the category. Designs with 1 or 4 are split into
    // military and civil lists; those with 2 share one list whether armed or not.
    switch (category & 0xF) {
    case 1:
    case 4:
        if (category & kDesignMilitary)
            return &designLists[kMilitaryDesigns].designs;
        if (category & kDesignCivil)
            return &designLists[kCivilDesigns].designs;
        return nullptr;
    case 2:
        return &designLists[kWaterDesigns].designs;
    default:
        return nullptr;
    }
}

// Works on its own copy and returns the new number. The category has to be set before the list is
// chosen, and the newest design goes to the front. A design without a list still uses up a number
// but is not stored.
int32_t CPlayerTechnology::AddDesign(CUnitDesign design)
{
    if (design.name.GetLength() == 0)
        design.name = GetDesignDisplayName(design);
    design.number = nextDesignNumber++;
    UpdateDesignCostAndTime(design);
    DesignCategory(design) = GetDesignCategory(design);
    if (std::vector<CUnitDesign>* list = ListForCategory(DesignCategory(design)))
        list->insert(list->begin(), design);
    return design.number;
}

// Looks only in the three lists in use, so a removed design is not found and an equal one can be
// added again.
CUnitDesign* CPlayerTechnology::FindEqualDesign(const CUnitDesign& design)
{
    for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns})
        for (CUnitDesign& listed : designLists[k].designs)
            if (listed.IsEqual(design))
                return &listed;
    return nullptr;
}

CUnitDesign* CPlayerTechnology::FindEqualEditorDesign(const CUnitDesignEntry& entry)
{
    CUnitDesign design;
    design.InitFromRecord(entry);
    return FindEqualDesign(design);
}

// Reuses the number of an equal listed design, so asking twice for the same design does not fill
// the lists with copies.
int32_t CPlayerTechnology::GetDesignNumber(const CUnitDesign& design)
{
    if (const CUnitDesign* listed = FindEqualDesign(design))
        return listed->number;
    return AddDesign(design);
}

// The pointer leads into a vector: adding, removing or moving designs in that list can make it
// invalid, so don't keep it across such calls.
CUnitDesign* CPlayerTechnology::FindInList(int list, int32_t number)
{
    for (CUnitDesign& design : designLists[list].designs)
        if (design.number == number)
            return &design;
    return nullptr;
}

CUnitDesign* CPlayerTechnology::FindEntry(int32_t number)
{
    for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns})
        if (CUnitDesign* found = FindInList(k, number))
            return found;
    return nullptr;
}

// Returns 2 when the design changed lists and 1 otherwise, which includes a number that is not
// listed. The number is the key and stays the same; category, price and time are worked out again
// from the parts.
int32_t CPlayerTechnology::UpdateDesign(CUnitDesign design)
{
    // Indexed by the list constant, so the bits must stand in the same order as the military,
    // civil and water lists.
    static constexpr int32_t kListBits[3] = {kDesignMilitary, kDesignCivil, 2};
    for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns}) {
        auto& list = designLists[k].designs;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].number != design.number)
                continue;
            DesignCategory(design) = GetDesignCategory(design);
            UpdateDesignCostAndTime(design);
            if (DesignCategory(design) & kListBits[k]) {
                list[i] = design;
                return 1;
            }
            // The new category belongs elsewhere: the old entry goes, and the changed design is
            // put at the front of its new list.
            list.erase(list.begin() + std::ptrdiff_t(i));
            if (std::vector<CUnitDesign>* target = ListForCategory(DesignCategory(design)))
                target->insert(target->begin(), design);
            return 2;
        }
    }
    return 1;
}

void CPlayerTechnology::RemoveDesign(int32_t number)
{
    for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns}) {
        auto& list = designLists[k].designs;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].number != number)
                continue;
            // The design is copied to the removed list, with its number, before the erase destroys
            // the entry.
            designLists[kRemovedDesigns].designs.push_back(list[i]);
            list.erase(list.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

// Places the design directly behind the target. Both must be in the same list; if the target is
// missing there or is the design itself, nothing changes.
void CPlayerTechnology::MoveDesign(int32_t number, int32_t target)
{
    for (int k : {kMilitaryDesigns, kCivilDesigns, kWaterDesigns}) {
        auto& list = designLists[k].designs;
        auto at = [&list](int32_t n) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].number == n)
                    return int32_t(i);
            return -1;
        };
        const int32_t from = at(number);
        if (from < 0)
            continue;
        const int32_t to = at(target);
        if (to < 0 || to == from)
            return;
        // Copied out first, since the erase destroys the entry. In A B C D, moving D to B erases
        // index 3 and inserts at 2: A B D C. Moving A to C erases index 0, which shifts C to 1,
        // and inserts at 2: B C A D.
        CUnitDesign moving = list[size_t(from)];
        list.erase(list.begin() + from);
        // Behind the target it goes to the target's index + 1; in front of it the target moved down by one.
        const int32_t place = from > to ? to + 1 : to;
        list.insert(list.begin() + place, moving);
        return;
    }
}

// Puts the given version into every design of one list that uses its family: the chassis for kind
// 1, the equipment for any other kind. A version of 0 is the family's base and is ignored. The
// present version is not compared with the new one, so the caller has to pass the one that is
// wanted.
void CPlayerTechnology::UpgradeDesigns(int list, int32_t typeId, int32_t kind)
{
    if ((typeId & 0xFFFF) == 0 || list < 0 || list >= 4)
        return;
    for (CUnitDesign& design : designLists[list].designs) {
        if (kind == 1) {
            if (!SameFamily(design.chassis, typeId))
                continue;
            // The default name must be taken before the chassis changes. A design still bearing it
            // gets the new default name, while a name that differs from it is kept.
            const CString remembered = GetDesignDisplayName(design);
            design.chassis = typeId;
            UpdateDesignCostAndTime(design);
            if (NameEquals(design.name, std::string(remembered.c_str(), size_t(remembered.GetLength()))))
                design.name = GetDesignDisplayName(design);
            continue;
        }
        bool changed = false, firstChanged = false;
        CString remembered;
        for (int i = 0; i < 4; ++i) {
            CUnitDesign::Place& place = design.places[i];
            // The -1 test guards empty places, so that an upgrade never fills one.
            if (SameFamily(place.equipment, typeId) && place.equipment != -1) {
                if (i == 0) {
                    // Only the first place's equipment enters the display name, so only its change
                    // can make the name outdated. As above, the old default is taken before the
                    // part is replaced.
                    remembered = GetDesignDisplayName(design);
                    firstChanged = true;
                }
                place.equipment = typeId;
                changed = true;
            }
            if (SameFamily(place.subEquipment, typeId) && place.subEquipment != -1) {
                place.subEquipment = typeId;
                changed = true;
            }
        }
        if (!changed)
            continue;
        UpdateDesignCostAndTime(design);
        if (firstChanged && NameEquals(design.name, std::string(remembered.c_str(), size_t(remembered.GetLength()))))
            design.name = GetDesignDisplayName(design);
    }
}

void CPlayerTechnology::GetDesignWeaponStats(const CUnitDesign& design, int32_t& damage, int32_t& range,
                                             int32_t& antiAir, int32_t& ammunition) const
{
    // -1 means that no part supplied a value, which callers can tell apart from a real 0.
    damage = range = antiAir = ammunition = -1;
    const CParDatabase& db = ParDatabase();
    const CTypeRecord* chassis = design.chassis == -1 ? nullptr : db.GetRecord(design.chassis);
    if (!chassis)
        return;
    // A military chassis brings ammunition of its own, and the weapons' ammunition is added to it
    // below.
    if ((uint32_t(chassis->Word(0)) & kMilitaryVehicle) == kMilitaryVehicle)
        ammunition = chassis->Word(52);
    for (const CUnitDesign::Place& place : design.places)
        for (int32_t item : {place.equipment, place.subEquipment}) {
            const CTypeRecord* record = item == -1 ? nullptr : db.GetRecord(item);
            if (!record || (uint32_t(record->Word(0)) & kWeaponClass) != kWeaponClass)
                continue;
            WeaponTypeStats stats = GetWeaponTypeStats(*record, *this);
            // Damage adds up over the weapons, while range and anti-air keep the best single
            // value. Weapons with damage 30 and 20 and ranges 6 and 9 give damage 50 and range 9.
            // The -1 checks keep the "no value" mark out of the sum, which would otherwise start
            // one too low.
            if (stats.damage != -1)
                damage = damage == -1 ? stats.damage : damage + stats.damage;
            ammunition = ammunition == -1 ? stats.ammunition : ammunition + stats.ammunition;
            range = std::max(range, stats.range);
            antiAir = std::max(antiAir, stats.antiAir);
        }
}
