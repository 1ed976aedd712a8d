/*
 * Walks every sector the world touches and finds objects that the cell under them cannot carry,
 * then either takes them off the map or puts one question to the user. A pass reseats the objects
 * first and then tests each with StandsWrong, which weighs liquid level, ground height and cell
 * kind against the object's movement bits. Buildings leave through EditorRemoveBuilding, so that
 * their add-ons go with them and the owner's links are rechecked. Reporting sets
 * kToolObjectsQuestion, and while it is set a call returns 0 at once, even with remove set, so the
 * flag has to be cleared before the removing call.
 */
#include "editor/object_check.h"

#include "editor/objects_page.h"
#include "gameview/campaign_interface.h"
#include "world/placement.h"

#include "buildings/building.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/liquid_kinds.h"
#include "editor/reseat.h"
#include "foundation/translation.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "shell/session_tables.h"
#include "ui/message_box.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <vector>

namespace {

constexpr uint32_t kOkCancel = 1;

// Keeps bits 3 to 5 of the movement word without shifting them down, so results are multiples of 8
// from 0 to 56: a word of 0x1A gives 0x18, that is 24. A missing type record gives 0, which
// matches none of the exceptions in StandsWrong.
int32_t MovementKind(const CGameObject& vehicle)
{
    const CRecordField* record = vehicle.GetTypeRecord();
    return record ? record->Word(kVehicleMoveWord) & 0x38 : 0;
}

// Whether the object cannot stay where it stands.
bool StandsWrong(CGameObject& object)
{
    auto* placed = dynamic_cast<CMapObject*>(&object);
    if (!placed)
        return false;
    const int32_t x = placed->position.x >> kCellShift, y = placed->position.y >> kCellShift;
    // One layer is 8192 units of z: 8191 is still layer 0, 8192 is layer 1.
    const int32_t layer = placed->position.z >> 13;
    const uint32_t classId = object.GetClassId();
    const bool vehicle = IsKindOf(classId, kKindVehicle);
    // A liquid level equal to the ground height already counts as covered.
    if (LiquidLevel(x, y) >= HeightGrid.Get(x, y)) {
        if (auto* building = dynamic_cast<CBuilding*>(&object))
            return building->buildingType != kShipyard;
        // Objects that are neither building nor vehicle get 8, which passes the next test, so
        // liquid never makes them wrong.
        const int32_t move = vehicle ? MovementKind(object) : 8;
        return move != 8 && move != 16;
    }
    if (!vehicle || layer != 0)
        return false;
    const int32_t move = MovementKind(object);
    const int32_t kind = CellKind(CellGrid.Get(x, y));
    return move != 24 && move != 32 && move != 40 && (kind == 11 || kind == 12);
}

} // namespace

void EditorRemoveBuilding(CEditorView& view, CGameObject* object)
{
    auto* building = dynamic_cast<CBuilding*>(object);
    if (!building)
        return;
    // The add-ons are copied first: each one leaving the map takes itself out of the building's list.
    std::vector<CGameObject*> attached;
    for (CRefPersistentObject* entry : building->addOns)
        if (auto* addOn = dynamic_cast<CGameObject*>(entry)) {
            // The extra reference keeps the add-on alive through its own removal, until the
            // Release below.
            addOn->AddRef();
            attached.push_back(addOn);
        }
    building->CancelWork();
    for (CGameObject* addOn : attached) {
        if (auto* attachedBuilding = dynamic_cast<CBuilding*>(addOn))
            attachedBuilding->CancelWork();
        addOn->RemoveFromMap(0);
        addOn->Release();
    }
    // The owner is read before the building leaves, and its links are rechecked afterwards, when
    // the building no longer stands on the map.
    CWorldPlayer* part = building->GetPlayer();
    building->RemoveFromMap(0);
    EditorRecheckPlayerLinks(view, part);
    // The placement outline follows the cursor again over the freed cells.
    const bool placing = (EditorToolFlags & kModeBits) == kModeObjects && view.objectCategory > 0 && view.paletteEntry >= 0 &&
                         view.heldObject && IsKindOf(view.heldObject->GetClassId(), kKindBuilding);
    if (view.linePlacementActive || placing)
        view.placementRestart = view.GetPlacement().Update(view.cursorCellX, view.cursorCellY,
                                                           GetViewLayer(-1) == 1 ? 1 : 0, 1, view.startPointPlayer) != 0
                                    ? 1
                                    : 0;
}

int32_t EditorCheckObjects(CEditorView& view, int32_t remove)
{
    if (EditorToolFlags & kToolObjectsQuestion)
        return 0;
    SessionTables& session = GetSessionTables();
    CWorld* world = session.currentWorld ? session.currentWorld : session.worlds[0];
    if (!world)
        return 1;
    int32_t x0 = world->left, y0 = world->top, x1 = world->right, y1 = world->bottom;
    EditorReseatObjects(*world, x0, y0, x1, y1);
    bool wrong = false;
    // Every sector the world touches, the last partial one included.
    for (int32_t sy = world->top / kSectorSize; sy < (world->bottom + kSectorSize - 1) / kSectorSize; ++sy)
        for (int32_t sx = world->left / kSectorSize; sx < (world->right + kSectorSize - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                if (!StandsWrong(*object))
                    return true;
                wrong = true;
                if (!remove)
                    return true;
                if (IsKindOf(object->GetClassId(), kKindBuilding))
                    EditorRemoveBuilding(view, object);
                else
                    object->RemoveFromMap(0);
                return true;
            });
    if (remove || !wrong)
        return 1;
    // Reset before the box is shown, so the answer to an earlier question cannot be taken for this
    // one.
    view.objectCheckAnswer = -1;
    ShowMessageBox(Translate(kWrongObjectsText), kOkCancel, nullptr, &view.objectCheckAnswer, nullptr, nullptr, 0);
    EditorToolFlags |= kToolObjectsQuestion;
    return 0;
}
