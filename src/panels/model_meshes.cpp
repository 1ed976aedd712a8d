/*
 * Fills the nine model slots of a button from a live object, a unit design, a database type or a
 * special item, and returns the view record to draw them with. The builders look up the view
 * record first and return it even when a model then fails to load. SetModelSlot is the one place
 * that changes a slot, and it takes over a reference the caller already owns.
 * ReadViewParameterSets must have run before, or no view record is found.
 */
#include "panels/model_meshes.h"

#include "objectclasses/equipment_1002_services.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "scene/mesh.h"

#include <bit>

namespace {

constexpr uint32_t kClassActive = 0x101;
constexpr uint32_t kClassBuilding = 0x10101;
constexpr uint32_t kClassEquipment1002 = 0x1002;

// Index 0 holds special value 3 and index 1 special value 4. The -1 before the first read makes
// ViewRecord return null.
int32_t viewSets[2] = {-1, -1};

// All bits of the test must be present, so a building class (0x10101) also passes as active
// (0x101), while 0x1002 shares no bit with it and fails.
bool IsClass(uint32_t classId, uint32_t test)
{
    return (classId & test) == test;
}

const CTypeRecord* ViewRecord(int32_t set, int32_t index)
{
    const int32_t section = ViewParameterSet(set);
    // The index must fit in 16 bits, or it would spill into the section bits it is joined with
    // below.
    if (section == -1 || index < 0 || index > 0xFFFF)
        return nullptr;
    // The upper half comes from the section and the lower half from the index: section 0x00120007
    // with index 5 gives record 0x00120005.
    return ParDatabase().GetRecord(int32_t(uint32_t(section) & 0xFFFF0000u) | index);
}

// The model a type's objects are drawn with, named in word 1 of its record as the objects on the map load it; a
// record without that text names its model by its own name.
const char* TypeMeshName(int32_t typeId)
{
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    if (record == nullptr)
        return nullptr;
    const char* mesh = record->GetText(1);
    return mesh != nullptr ? mesh : record->GetName();
}

// Loads the model of a type into a slot: -1 empties it; false (slot untouched) when the model cannot be had.
bool LoadTypeInto(ModelSlots& slots, int32_t slot, int32_t typeId)
{
    if (typeId == -1) {
        SetModelSlot(slots, slot, nullptr);
        return true;
    }
    // The new model is fetched before the old one is let go, so a failure can still leave the slot
    // as it was.
    CMesh* mesh = CMesh::Get(TypeMeshName(typeId));
    if (mesh == nullptr)
        return false;
    SetModelSlot(slots, slot, mesh);
    return true;
}

// Both ends are included.
void EmptySlots(ModelSlots& slots, int32_t from, int32_t to)
{
    for (int32_t i = from; i <= to; ++i)
        SetModelSlot(slots, i, nullptr);
}

// Adds a reference to a model borrowed from a game object, because the slot will release it later.
// Models from CMesh::Get go into the slots without this step.
CMesh* Counted(CMesh* mesh)
{
    if (mesh != nullptr)
        mesh->AddRef();
    return mesh;
}

} // namespace

ViewRecordValues ReadViewRecord(const CTypeRecord* record)
{
    ViewRecordValues v;
    if (record == nullptr || record->FieldCount() < 5)
        return v;
    // The words hold the bits of floats, so they are reinterpreted, not converted: 0x3F800000
    // reads as 1.0.
    auto word = [record](int n) { return std::bit_cast<float>(record->Word(n)); };
    v.x = word(0);
    v.y = word(1);
    v.z = word(2);
    v.alpha = word(3);
    v.beta = word(4);
    return v;
}

void ReadViewParameterSets()
{
    viewSets[0] = ParDatabase().GetSpecialValue(3);
    viewSets[1] = ParDatabase().GetSpecialValue(4);
}

int32_t ViewParameterSet(int32_t set)
{
    // The order is swapped: any set but 0 reads index 0, and set 0 reads index 1.
    return viewSets[set != 0 ? 0 : 1];
}

// Adds no reference of its own; null empties the slot. The slot number is not checked and must be
// 0 to 8, and the slots must start out null or holding counted models, since the old pointer is
// released.
void SetModelSlot(ModelSlots& slots, int32_t slot, CMesh* mesh)
{
    if (slots[slot] != nullptr)
        slots[slot]->Release();
    slots[slot] = mesh;
}

void ReleaseModelSlots(ModelSlots& slots)
{
    EmptySlots(slots, 0, kModelSlots - 1);
}

const CTypeRecord* BuildObjectMeshes(CGameObject* object, ModelSlots& slots, int32_t set)
{
    const CTypeRecord* view = ViewRecord(set, ParDatabase().GetRecordWord(object->GetTypeId(), 3));
    SetModelSlot(slots, 0, Counted(object->GetMesh()));
    if (!IsClass(object->GetClassId(), kClassActive)) {
        EmptySlots(slots, 1, 8);
        return view;
    }
    // Place i fills slots 1 + i and 5 + i, so place 2 goes to slots 3 and 7. Both are set on every
    // path, so no model of a previously shown object stays behind.
    for (int32_t i = 0; i < 4; ++i) {
        CGameObject* equipment = object->GetEquipment(i);
        if (equipment == nullptr) {
            SetModelSlot(slots, 1 + i, nullptr);
            SetModelSlot(slots, 5 + i, nullptr);
        } else if (IsClass(equipment->GetClassId(), kClassEquipment1002)) {
            // This class of equipment is shown by the models of the two type ids linked to it, not
            // by its own mesh; -1 leaves the slot empty.
            const int32_t linkedId = Equipment1002GetLinkedId(*equipment);
            const int32_t linkedValue = Equipment1002GetLinkedValue(*equipment);
            SetModelSlot(slots, 1 + i, linkedId == -1 ? nullptr : CMesh::Get(TypeMeshName(linkedId)));
            SetModelSlot(slots, 5 + i, linkedValue == -1 ? nullptr : CMesh::Get(TypeMeshName(linkedValue)));
        } else {
            // What the equipment carries is found in its own place 0.
            CGameObject* held = equipment->GetEquipment(0);
            SetModelSlot(slots, 1 + i, Counted(equipment->GetMesh()));
            SetModelSlot(slots, 5 + i, held != nullptr ? Counted(held->GetMesh()) : nullptr);
        }
    }
    return view;
}

const CTypeRecord* BuildDesignMeshes(const CUnitDesign& design, ModelSlots& slots, int32_t set)
{
    if (design.chassis == -1) {
        ReleaseModelSlots(slots);
        return nullptr;
    }
    const CTypeRecord* view = ViewRecord(set, ParDatabase().GetRecordWord(design.chassis, 3));
    if (!LoadTypeInto(slots, 0, design.chassis))
        return view;
    // The slots are filled in the order 1, 5, 2, 6, 3, 7, 4, 8, and the first failure ends the
    // loop. If slot 2 fails, slots 1 and 5 are already new while 6, 3, 7, 4 and 8 keep their old
    // models.
    for (int32_t i = 0; i < 4; ++i) {
        if (!LoadTypeInto(slots, 1 + i, design.places[i].equipment) ||
            !LoadTypeInto(slots, 5 + i, design.places[i].subEquipment))
            break;
    }
    return view;
}

const CTypeRecord* BuildTypeMeshes(int32_t typeId, ModelSlots& slots, int32_t set)
{
    const CParDatabase& db = ParDatabase();
    const CTypeRecord* view = ViewRecord(set, db.GetRecordWord(typeId, 3));
    if (!LoadTypeInto(slots, 0, typeId))
        return view;
    // Word 0 of a type's record is tested as its class id.
    if (IsClass(uint32_t(db.GetRecordWord(typeId, 0)), kClassBuilding)) {
        // Words 35, 37, 39 and 41 name the types for slots 1 to 4; -1 empties the slot.
        for (int32_t i = 0; i < 4; ++i)
            if (!LoadTypeInto(slots, 1 + i, db.GetRecordWord(typeId, 35 + 2 * i)))
                return view;
        EmptySlots(slots, 5, 8);
    } else {
        EmptySlots(slots, 1, 8);
    }
    return view;
}

const CTypeRecord* BuildPlainTypeMeshes(int32_t typeId, ModelSlots& slots, int32_t set)
{
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    const CTypeRecord* view = ViewRecord(set, ParDatabase().GetRecordWord(typeId, 4));
    const char* name = record != nullptr ? record->GetText(3) : nullptr;
    // A type without this text shows an empty body and still clears the other slots, whereas a
    // name that fails to load leaves all slots alone.
    if (name == nullptr) {
        SetModelSlot(slots, 0, nullptr);
    } else {
        CMesh* mesh = CMesh::Get(name);
        if (mesh == nullptr)
            return view;
        SetModelSlot(slots, 0, mesh);
    }
    EmptySlots(slots, 1, 8);
    return view;
}

const CTypeRecord* BuildItemMeshes(int32_t index, ModelSlots& slots, int32_t set)
{
    const CParDatabase& db = ParDatabase();
    const CRecordClass* special = db.GetRecordClass(db.SpecialRecordId());
    // The index counts records within the special class, so it is checked against their number
    // before use.
    if (special == nullptr || index < 0 || size_t(index) >= special->records.size())
        return nullptr;
    const CTypeRecord& item = special->records[size_t(index)];
    const CTypeRecord* view = ViewRecord(set, item.Word(1));
    CMesh* mesh = CMesh::Get(item.GetText(0));
    if (mesh == nullptr)
        return view;
    SetModelSlot(slots, 0, mesh);
    EmptySlots(slots, 1, 8);
    return view;
}
