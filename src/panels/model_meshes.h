// The nine models and the view record of a model button, from a game object, a unit design or a database type.
// Slot 0 is the body, slots 1-4 the first model of equipment places 0-3, slots 5-8 what those carry. A builder
// releases what a slot held before it stores anything new; a model that cannot be loaded leaves that slot and
// the later ones as they were.
#pragma once
#include "objects/record_field.h"

#include <cstdint>

class CGameObject;
class CMesh;
class CUnitDesign;

constexpr int32_t kModelSlots = 9;
using ModelSlots = CMesh* [kModelSlots];

// A view record: five floats x, y, z, alpha, beta, read from a database record's first words.
struct ViewRecordValues
{
    float x = 0.0f, y = 0.0f, z = 2.0f, alpha = 0.0f, beta = 1.0f;
};
// The five values of a record; a record without five words gives the fixed values (z 2, beta 1).
ViewRecordValues ReadViewRecord(const CTypeRecord* record);

// The two view parameter sets (the database's special values 3 and 4; only their sections count). Read again
// whenever an interface panel is made.
void ReadViewParameterSets();
int32_t ViewParameterSet(int32_t set); // set 1 (not 0) or set 2 (0)

const CTypeRecord* BuildObjectMeshes(CGameObject* object, ModelSlots& slots, int32_t set);
// None for a design without chassis.
const CTypeRecord* BuildDesignMeshes(const CUnitDesign& design, ModelSlots& slots, int32_t set);
const CTypeRecord* BuildTypeMeshes(int32_t typeId, ModelSlots& slots, int32_t set);
// View record from word 4, the model named by word 3.
const CTypeRecord* BuildPlainTypeMeshes(int32_t typeId, ModelSlots& slots, int32_t set);
// An item of the special section: a model name and a view index.
const CTypeRecord* BuildItemMeshes(int32_t index, ModelSlots& slots, int32_t set);

// Stores a counted model in a slot, releasing the old one.
void SetModelSlot(ModelSlots& slots, int32_t slot, CMesh* mesh);
void ReleaseModelSlots(ModelSlots& slots);
