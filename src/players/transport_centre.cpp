// The side's current transport centre on a world, the making of one where the side may build it, and the
// transporter it sends between the base world and the mission worlds.
#include "buildings/building.h"
#include "objectclasses/service_craft_services.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "world/world.h"

#include <utility>

namespace {

// Gives null for a null, dead or different object, so callers can filter a list with one test.
CBuilding* AsCentre(CRefPersistentObject* object)
{
    auto* building = dynamic_cast<CBuilding*>(object);
    return building && IsLive(building) && building->buildingType == kTransportCenter ? building : nullptr;
}

// Any answer of the placement test but 0 will do: a place without power is still a place.
bool PlaceAt(CBuilding& building, int32_t x, int32_t y)
{
    if (building.TestPlacement(CPoint3{uint16_t(x), uint16_t(y), 0}, 0, 0) == 0)
        return false;
    // The building moves only once the cell has passed, so after a failed try the caller can go
    // straight on to the next cell.
    building.MoveToCell(x, y, 0, 0, 1);
    return true;
}

} // namespace

void CWorldPlayer::MarkCurrentCentre(CGameObject* object, uint32_t current)
{
    // A null object is ignored, which lets SetTransportCenter pass the current centre without
    // checking that there is one.
    if (auto* centre = dynamic_cast<CBuilding*>(object)) {
        centre->isCurrentTransportCentre = current;
        centre->MarkChanged();
    }
}

CGameObject* CWorldPlayer::GetTransportCenter() const
{
    return transportCenter;
}

int32_t CWorldPlayer::CountTransportCenters()
{
    if (!buildings)
        return 0;
    DropDeadObjects(*buildings);
    int32_t count = 0;
    for (CRefPersistentObject* item : *buildings)
        if (AsCentre(item))
            ++count;
    return count;
}

int32_t CWorldPlayer::SetTransportCenter(CGameObject* building, int32_t make)
{
    if (make) {
        // The outgoing centre loses its flag while transportCenter still points to it. A null
        // building is accepted and leaves the side with no current centre.
        MarkCurrentCentre(transportCenter, 0);
        // The new reference is taken before the old one is dropped; if both are the same building,
        // the reverse order could destroy it.
        if (building)
            building->AddRef();
        ReleaseRef(std::exchange(transportCenter, building));
        return 1;
    }
    if (buildings)
        for (CRefPersistentObject* item : *buildings) {
            CBuilding* other = AsCentre(item);
            // The building giving up the role must not get it back. If no other live centre
            // exists, transportCenter stays as it is and the result is 0.
            if (!other || other == building)
                continue;
            other->AddRef();
            ReleaseRef(std::exchange(transportCenter, static_cast<CGameObject*>(other)));
            MarkCurrentCentre(other, 1);
            return 1;
        }
    return 0;
}

CGameObject* CWorldPlayer::GetOrCreateTransportCenter()
{
    if (transportCenter)
        return transportCenter;
    CDwordArray* types = GetWorldBuildings();
    if (!types || !world)
        return nullptr;
    int32_t centreType = -1;
    // Takes the first transport centre type among the buildings available to the side; -1 means it
    // has none.
    for (int32_t i = 0; i < types->GetSize() && centreType == -1; ++i) {
        const CRecordField* record = ParDatabase().GetRecord(int32_t((*types)[i]));
        if (record && record->Word(kBuildingWordType) == kTransportCenter)
            centreType = int32_t((*types)[i]);
    }
    if (centreType == -1)
        return nullptr;
    auto* centre = dynamic_cast<CBuilding*>(CreateObjectOfType(centreType, this, true));
    if (!centre)
        return nullptr;
    // The mask keeps the side index within slots 0 to 15. Bit 0 of the slot's word decides whether
    // its start point is used, and its coordinates count from the world's left and top edges.
    const LevelSlot& start = world->descriptor.slots[size_t(index & 15)];
    if (start.word & 1) {
        const int32_t sx = world->left + start.x, sy = world->top + start.y;
        if (PlaceAt(*centre, sx, sy))
            return centre;
        // Tries the 15 other cells of a 4 by 4 block around the start point, row by row. For a
        // start at 10, 10 that runs from 8, 8 to 11, 11.
        for (int32_t j = -2; j <= 1; ++j)
            for (int32_t i = -2; i <= 1; ++i)
                if ((i != 0 || j != 0) && PlaceAt(*centre, sx + i, sy + j))
                    return centre;
    }
    // Last resort is a scan of the whole world inside the margin. With a border of 4, left 0 and
    // right 64, x runs from 6 to 57.
    const int32_t margin = world->border + 2;
    for (int32_t y = world->top + margin; y < world->bottom - margin; ++y)
        for (int32_t x = world->left + margin; x < world->right - margin; ++x)
            if (PlaceAt(*centre, x, y))
                return centre;
    // Nowhere to stand: the reference from creation is given up, as no caller will receive the
    // object.
    centre->Release();
    return nullptr;
}

void CWorldPlayer::CreateTransporter(CGameObject* centre)
{
    if (!centre || !centre->GetTypeRecord())
        return;
    // The centre's own type record names the transporter type, so different centre types can send
    // different craft.
    CGameObject* transporter = CreateObjectOfType(centre->GetTypeRecord()->Word(kBuildingWordCarrierType), this, true);
    if (!transporter)
        return;
    DockAtTransportCenter(*transporter, *centre);
    if (owner)
        owner->SetTransporter(transporter);
    // Drops the reference from creation; from here on the transporter lives by the references
    // others hold.
    transporter->Release();
}
