// The action kind of every target under the pointer for the current selection, the mode table the selected
// objects fill, and the cursor ids built from them.
#include "buildings/building.h"
#include "gameview/game_view.h"
#include "gameview/selection_rules.h"
#include "objectclasses/hovering_object.h"
#include "objectclasses/service_craft_services.h"
#include "objectclasses/transporter.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

// The object's own table of action kinds; classes that fill none keep the defaults.
void FillActionKinds(CRefPersistentObject* object, CModeTable& table)
{
    if (auto* vehicle = dynamic_cast<CVehicle*>(object))
        vehicle->FillModeTable(table);
    else if (auto* platoon = dynamic_cast<CPlatoon*>(object))
        platoon->FillModeTable(table);
    else if (auto* flying = dynamic_cast<CActive40101*>(object))
        flying->FillModeTable(table);
}

// Word 21 of the type's parameter record; a negative type id has no record and reads as no flags.
// Callers test single bits and take the movement number from bits 3 to 5.
int32_t TypeFlags(CGameObject* object)
{
    return object->GetTypeId() < 0 ? 0 : ParDatabase().GetRecordWord(object->GetTypeId(), 21);
}

// True on flag 8 even at full hit points, or on any lost hit points.
bool Harmed(CGameObject* object)
{
    return (object->flags & 8) != 0 || object->GetHP() < object->GetMaxHP();
}

} // namespace

// Rebuilds the table that GetCellActionKind and GetObjectActionKind read, so it must run after the
// mode, the selection or placementValid changes. Modes 1 to 4 give every entry one kind; an
// unlisted mode leaves the table as it was.
void CGameView::RecomputeModeTable()
{
    switch (mode) {
    case 0: {
        // Only the first selected object's side is compared: with nothing selected, or a first
        // object of another side, the selection contributes no kinds.
        CGameObject* first = GetFirstSelected();
        if (!first || !currentPlayer || SideOf(first) != currentPlayer->GetOwner()) {
            modeTable.SetNormalDefaults();
            return;
        }
        modeTable.SetObjectFillDefaults();
        for (CRefPersistentObject* entry : *selections[currentWorld & 3]) {
            if (!IsLive(entry))
                continue;
            // Each object fills a table of its own from the same defaults, so one object's entries
            // reach another's only through Merge.
            CModeTable own;
            own.SetObjectFillDefaults();
            FillActionKinds(entry, own);
            modeTable.Merge(own);
        }
        return;
    }
    case 1:
        modeTable.Fill(2);
        return;
    case 2:
    case 3:
        modeTable.Fill(modeActionKind);
        return;
    case 4:
        modeTable.Fill(placementValid ? modeActionKind : 1);
        return;
    default:
        return;
    }
}

// Picks a table entry from the ground under a cell. Kind 1 is the answer without a world, and kind
// 13 ground also gives 1 without reading the table.
int32_t CGameView::GetCellActionKind(int32_t x, int32_t y)
{
    const CWorld* world = currentPlayer ? currentPlayer->GetWorld() : nullptr;
    if (!world)
        return 1;
    const int32_t border = world->border;
    // The border and one more cell on each side are refused: with left 0, right 64 and border 2, x
    // from 3 to 60 passes.
    if (x <= world->left + border || x >= world->right - border - 1 || y <= world->top + border ||
        y >= world->bottom - border - 1)
        return 1;
    const int32_t layer = CurrentCamera.tunnelView ? 1 : 0;
    const CPlayer* side = currentPlayer->GetOwner();
    const uint16_t sideBit = side ? side->sideMask : 0;
    // The cover grid has one entry per 4 by 4 cells, hence the shifts. This comes before the
    // ground test, so in a sector with the side's bit, kind 8 in entry 0 or 3 is given to every
    // cell whatever its ground.
    if ((SectorCoverGrid.Get(layer, x >> 2, y >> 2) & sideBit) && (modeTable.Get(0) == 8 || modeTable.Get(3) == 8))
        return 8;
    const uint32_t word = CellGrid.Get(x, y);
    // In the tunnels a cell with the tunnel bit acts as kind 0 and ends at entry 0; any other cell
    // becomes 15 and shares entry 1 with several surface kinds.
    const int32_t kind = layer == 0 ? CellKind(word) : (word & kCellTunnelLevel) ? 0 : 15;
    switch (kind) {
    case 5:
    case 11:
    case 12:
    case 14:
    case 15:
        return modeTable.Get(1);
    case 6:
        return modeTable.Get(2);
    case 8:
    case 10:
        return modeTable.Get(3);
    case 9:
        return modeTable.Get(4);
    case 13:
        return 1;
    default:
        // Entry 5 is where a harvester takes the click as its harvest point: ground that holds resources.
        return layer == 0 && DetailGrid.Get(x, y) != 0 ? modeTable.Get(5) : modeTable.Get(0);
    }
}

// Picks a table entry from the object's class, its side's relation to the local side and its
// condition. The order of the class tests matters, since the first that fits answers. A null
// object gives 0.
int32_t CGameView::GetObjectActionKind(CGameObject* object)
{
    if (!object)
        return 0;
    const CPlayer* local = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    const CPlayer* side = SideOf(object);
    const uint16_t bit = side ? side->sideMask : 0;
    // All three relations stay false when there is no local side or the object has none, so such a
    // building falls to the test for not friendly.
    const bool friendly = local && side && (local->friends & bit);
    const bool enemy = local && side && (local->enemies & bit);
    const bool neutral = local && side && (local->neutrals & bit);
    const int32_t harmed = Harmed(object) ? 1 : 0;
    // Many entries come in twos, the sound object first and the harmed one next: pair(13) reads 13
    // or 14.
    auto pair = [&](int32_t first) { return modeTable.Get(first + harmed); };

    if (auto* building = dynamic_cast<CBuilding*>(object)) {
        const bool firstSelected = GetFirstSelected() == object;
        const uint32_t kind = building->buildingType;
        // Teleports and passages are answered before the enemy test, so an enemy teleport with a
        // destination gives entry 22 and not 16. A friendly one that is not first selected reads
        // 18 or 20 with a destination and 19 or 21 without. One that is neither friendly nor has a
        // destination goes on to the general tests.
        if (kind == kTeleport) {
            if (building->HasDestinationPoint()) {
                if (!side || !friendly)
                    return modeTable.Get(22);
                return firstSelected ? pair(13) : modeTable.Get(18 + 2 * harmed);
            }
            if (friendly)
                return firstSelected ? pair(13) : modeTable.Get(19 + 2 * harmed);
        }
        if (kind == kPassage)
            return friendly && harmed ? modeTable.Get(24) : modeTable.Get(23);
        if (enemy)
            return modeTable.Get(harmed ? 17 : 16);
        if (neutral || !friendly)
            return modeTable.Get(15);
        const int32_t flags = TypeFlags(object);
        switch (kind) {
        case kSupplyCenter:
            return SideOf(object) == local ? pair(39) : pair(13);
        case kMine:
            return (flags & 0x11) ? pair(25) : pair(27);
        case kRefinery:
        // Flags 0x11 win over 0x20 when a type has both.
        case kMineWithRefinery:
            return (flags & 0x11) ? pair(29) : (flags & 0x20) ? pair(31) : pair(13);
        case kResourceTransportBase:
        case kMineWithTransportBase:
            return (flags & 0x11) ? pair(35) : (flags & 0x20) ? pair(37) : pair(33);
        case kLaserWallTower:
            return firstSelected ? pair(13) : pair(41);
        default:
            return pair(13);
        }
    }
    if (auto* vehicle = dynamic_cast<CVehicle*>(object)) {
        // Movement numbers 3 to 5 count as aircraft: flags of 0x20 give 4.
        const int32_t movement = (TypeFlags(object) >> 3) & 7;
        const bool aircraft = movement >= 3 && movement <= 5;
        const bool flagged = (object->flags & 8) != 0;
        const bool waterClass = vehicle->GetMovementClass() == 2;
        // A grounded aircraft is judged by relation alone; its damage changes nothing.
        if (aircraft && !object->IsAirborne())
            return modeTable.Get(enemy ? 10 : neutral ? 9 : 6);
        // An enemy's damage shows only through flag 8, so one that merely lost hit points stays at
        // entry 10, while a friendly one moves from 6 to 7 or 8.
        if (enemy)
            return modeTable.Get(flagged ? (waterClass ? 12 : 11) : 10);
        if (neutral)
            return modeTable.Get(9);
        return modeTable.Get(harmed ? (waterClass ? 8 : 7) : 6);
    }
    // Reached by platoons and by objects with the vehicle bit that are not a CVehicle; only the
    // relation counts here.
    if (HasClassBits(object, kClassPlatoon) || HasClassBits(object, kClassVehicle))
        return modeTable.Get(enemy ? 10 : neutral ? 9 : 6);
    if (HasClassBits(object, kClassPassive)) {
        const int32_t flags = TypeFlags(object);
        return modeTable.Get((flags & 0x20) ? 48 : (flags & 0x100) ? 50 : 49);
    }
    if (auto* transporter = dynamic_cast<CTransporter*>(object)) {
        if (enemy)
            return modeTable.Get(47);
        if (side && side == local)
            return modeTable.Get(transporter->transporterState == kTransporterLanded ? 43 : 44);
        return modeTable.Get(46);
    }
    if (!HasClassBits(object, kClassFlyingService))
        return modeTable.Get(49);
    return modeTable.Get(enemy ? 47 : neutral ? 46 : 45);
}

namespace {

// Packs the click action's image, what is selected and the feedback kind into one number, the last
// from bit 24 up. One live building selected adds 29 << 8, or 7424.
uint32_t ComposeCursor(CGameView& view, int32_t kind)
{
    uint32_t image = uint32_t(GetClickAction(kind).cursorImage);
    int32_t shift = 8;
    // Adding 7168 pushes the image past its low 8 bits, so the selection part moves up to bit 16
    // to stay clear of it.
    if (view.recording) {
        image += 7168;
        shift = 16;
    }
    uint32_t selectionBits = 0;
    int32_t live = 0;
    CRefPersistentObject* only = nullptr;
    // Dead entries are not counted, so a selection of three with one left alive still gets the
    // cursor for a single object.
    if (CObjectArray* slot = view.GetSelectionSlot(view.currentWorld))
        for (CRefPersistentObject* entry : *slot)
            if (IsLive(entry) && ++live == 1)
                only = entry;
    if (live == 1)
        selectionBits = HasClassBits(only, kClassPlatoon) ? 31 : HasClassBits(only, kClassBuilding) ? 29 : 0;
    else if (live > 1)
        selectionBits = 30;
    return image + (selectionBits << shift) + (uint32_t(view.feedbackKind) << 24);
}

} // namespace

uint32_t CGameView::GetCellCursor(int32_t x, int32_t y)
{
    // No object under the pointer: a tool-tip shown goes.
    UpdateHoverTooltip(nullptr);
    return ComposeCursor(*this, GetCellActionKind(x, y));
}

uint32_t CGameView::GetObjectCursor(CGameObject* object)
{
    UpdateHoverTooltip(object);
    return ComposeCursor(*this, GetObjectActionKind(object));
}
