/*
 * Fills unit designs from a list entry, an existing unit or a stream, and turns a design into an
 * annotated list entry. A `CUnitDesign` holds bare ids, while the `CUnitDesignEntry` constructor
 * looks up the chassis and equipment records to add what each place allows. `IsEqual` and
 * `Matches` compare the same parts, so a change to one belongs in the other. `Load` must read the
 * fields in the order in which `Save` writes them.
 */
#include "objects/unit_design.h"

#include "objectclasses/equipment_1002_services.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"

#include <cstring>

namespace {

constexpr int kPlaceKindWord = 27;
constexpr int kCarriesWord = 16;
constexpr int32_t kMaxDesignNameLength = 4096;

} // namespace

CUnitDesign::CUnitDesign() = default;

// Takes over the ids, script identity and name only. The entry's flags, kinds and `carries` are
// left behind, since the entry constructor derives them again from the records.
void CUnitDesign::InitFromRecord(const CUnitDesignEntry& entry)
{
    number = -1;
    further[0] = further[1] = further[2] = 0;
    chassis = entry.chassis;
    shieldGenerator = entry.shieldGenerator;
    std::memcpy(scriptIdentity, entry.scriptIdentity, 16);
    for (int i = 0; i < 4; ++i) {
        places[i].equipment = entry.places[i].equipment;
        places[i].subEquipment = entry.places[i].subEquipment;
    }
    name = entry.name;
}

void CUnitDesign::InitFromObject(CGameObject* unit)
{
    if (!unit) {
        *this = CUnitDesign();
        return;
    }
    number = -1;
    further[0] = further[1] = further[2] = 0;
    chassis = unit->GetTypeId();
    shieldGenerator = unit->GetShieldGenerator();
    // Neither script nor name is taken from the unit, so `HasScriptIdentity` answers false
    // afterwards.
    std::memset(scriptIdentity, 0, 16);
    name = CString();
    for (int i = 0; i < 4; ++i) {
        CGameObject* equipment = unit->GetEquipment(i);
        if (!equipment) {
            // Reset explicitly, because the design may still hold ids from an earlier use.
            places[i] = Place();
        } else if (IsKindOf(equipment->GetClassId(), kKindEquipment1002)) {
            // Equipment of this kind supplies both ids through its linked values, not through its
            // own type id.
            places[i].equipment = Equipment1002GetLinkedId(*equipment);
            places[i].subEquipment = Equipment1002GetLinkedValue(*equipment);
        } else {
            // Other equipment gives its own type id, and whatever sits in its slot 0 becomes the
            // sub-equipment.
            CGameObject* carried = equipment->GetEquipment(0);
            places[i].equipment = equipment->GetTypeId();
            places[i].subEquipment = carried ? carried->GetTypeId() : -1;
        }
    }
}

bool CUnitDesign::IsEqual(const CUnitDesign& other) const
{
    if (chassis != other.chassis || shieldGenerator != other.shieldGenerator)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!(places[i] == other.places[i]))
            return false;
    return std::memcmp(scriptIdentity, other.scriptIdentity, 16) == 0;
}

bool CUnitDesign::HasScriptIdentity() const
{
    for (uint8_t b : scriptIdentity)
        if (b)
            return true;
    return false;
}

bool CUnitDesign::Save(CStream& stream)
{
    WriteInt32(stream, number);
    WriteTypeName(stream, chassis);
    for (int32_t word : further)
        WriteInt32(stream, word);
    WriteInt32(stream, shieldGenerator);
    WriteBytes(stream, scriptIdentity, 16);
    for (const Place& place : places) {
        WriteTypeName(stream, place.equipment);
        WriteTypeName(stream, place.subEquipment);
    }
    WriteInt32(stream, name.GetLength());
    WriteBytes(stream, name.c_str(), name.GetLength());
    return true;
}

// Returns true even when the stream fails midway; a caller learns of that from the stream's state.
bool CUnitDesign::Load(CStream& stream)
{
    ReadInt32(stream, number);
    ReadTypeName(stream, chassis);
    for (int32_t& word : further)
        ReadInt32(stream, word);
    ReadInt32(stream, shieldGenerator);
    ReadBytes(stream, scriptIdentity, 16);
    for (Place& place : places) {
        ReadTypeName(stream, place.equipment);
        ReadTypeName(stream, place.subEquipment);
    }
    int32_t length = 0;
    // Cleared before the length is read, so each early exit leaves an empty name and not the
    // previous one.
    name = CString();
    if (!ReadInt32(stream, length))
        return true;
    // Designs come from other players too; a name longer than any design's is a broken form.
    if (length < 0 || length > kMaxDesignNameLength) {
        FailStream(stream);
        return true;
    }
    std::string text(size_t(length), '\0');
    if (ReadBytes(stream, text.data(), length))
        name = CString(text.c_str(), length);
    return true;
}

CUnitDesignEntry::CUnitDesignEntry(const CUnitDesign& design)
    : chassis(design.chassis), shieldGenerator(design.shieldGenerator), name(design.name)
{
    std::memcpy(scriptIdentity, design.scriptIdentity, 16);
    const CRecordField* chassisRecord = ParDatabase().GetRecord(design.chassis);
    // Without a chassis record the places keep their defaults: no flags and both ids at -1,
    // whatever equipment the design names.
    if (design.chassis == -1 || !chassisRecord)
        return;
    for (int i = 0; i < 4; ++i) {
        Place& place = places[i];
        place.equipment = design.places[i].equipment;
        place.subEquipment = design.places[i].subEquipment;
        // The kinds lie in consecutive words, so place 2 reads chassis word 29.
        place.kind = chassisRecord->Word(kPlaceKindWord + i);
        if (place.kind != 0)
            place.flags |= kChassisHasPlace;
        // An empty place keeps its kind and chassis flag, but has no equipment record to look up.
        if (place.equipment == -1)
            continue;
        place.flags |= kHasEquipment;
        const CRecordField* equipmentRecord = ParDatabase().GetRecord(place.equipment);
        // Equipment without a record counts as unable to carry.
        place.carries = equipmentRecord ? equipmentRecord->Word(kCarriesWord) : 0;
        if (place.carries != 0) {
            place.flags |= kCanCarry;
            // Nested, so this flag never stands without `kCanCarry`. In a place the chassis has, a
            // loaded carrier ends at 1 + 4 + 2 + 8 = 15, and equipment that cannot carry at 1 + 4
            // = 5, even if `subEquipment` holds an id.
            if (place.subEquipment != -1)
                place.flags |= kHasSubEquipment;
        }
    }
}

bool CUnitDesignEntry::Matches(const CUnitDesign& design) const
{
    if (chassis != design.chassis || shieldGenerator != design.shieldGenerator)
        return false;
    for (int i = 0; i < 4; ++i)
        if (places[i].equipment != design.places[i].equipment ||
            places[i].subEquipment != design.places[i].subEquipment)
            return false;
    return std::memcmp(scriptIdentity, design.scriptIdentity, 16) == 0;
}
