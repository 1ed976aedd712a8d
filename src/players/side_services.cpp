// What a side's objects ask of their part for the whole side on a world: switches that reach every building,
// the computer player's features, and the plain forwards to the owner and to the view.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "players/world_player.h"

namespace {

// The computer-player feature that a headquarters' type flag stands for.
int32_t FeatureOfBits(int32_t bits)
{
    // Just the low byte is looked at, and it must be exactly one of the four flags: 8 gives
    // 0x2000, while a combination such as 3 matches no case and gives 0.
    switch (bits & 0xFF) {
    case 1:
        return 0x1000;
    case 2:
        return 2;
    case 4:
        return 0x20000000;
    case 8:
        return 0x2000;
    default:
        return 0;
    }
}

} // namespace

void CWorldPlayer::SetSendingToBase(int32_t on)
{
    // The setting is stored before the list is checked, so a part without buildings still
    // remembers it.
    sendingToBase = on;
    if (!buildings)
        return;
    DropDeadObjects(*buildings);
    // The list pointer and its size are read again on each pass, so the loop stays valid if a
    // building's reaction shortens or frees the list.
    for (int32_t i = 0; buildings && i < buildings->GetSize(); ++i)
        if (auto* building = dynamic_cast<CBuilding*>((*buildings)[i]))
            building->SetSendingToBase(on);
}

// Adds up the chain totals of the buildings that stand in the network list. Entries that are not
// buildings are skipped, and a part without networks gives 0.
int32_t CWorldPlayer::SumBuildingValue()
{
    if (!powerNetworks)
        return 0;
    DropDeadObjects(*powerNetworks);
    int32_t sum = 0;
    for (CRefPersistentObject* item : *powerNetworks)
        if (auto* head = dynamic_cast<CBuilding*>(item))
            sum += head->GetChainTotal();
    return sum;
}

// Setting flags just records them; clearing them also tells the computer player, which receives
// the translated feature with the value 0. Both ways return 1.
int32_t CWorldPlayer::SetObjectTypeFlags(int32_t bits, int32_t on)
{
    if (on) {
        // The cast keeps the low eight bits. With 0x01 blocked, setting 0x04 gives 0x05; clearing
        // 0x01 then leaves 0x04 and reports feature 0x1000.
        blockedFeatures = uint8_t(blockedFeatures | bits);
        return 1;
    }
    blockedFeatures = uint8_t(blockedFeatures & ~bits);
    if (controller)
        controller->OnFeatureLifted(FeatureOfBits(bits), 0);
    return 1;
}

// Uses the same translation as SetObjectTypeFlags but leaves blockedFeatures alone and passes the
// caller's value on.
int32_t CWorldPlayer::NotifyControllerFeature(int32_t bits, int32_t value)
{
    if (controller)
        controller->OnFeatureLifted(FeatureOfBits(bits), value);
    return 1;
}

void CWorldPlayer::RequestCarrier(CGameObject* building)
{
    if (owner)
        owner->RequestCarrier(building);
}

void CWorldPlayer::OnCarrierUnloaded(CGameObject* carrier, CGameObject* building, int32_t loaded)
{
    if (owner)
        owner->OnCarrierUnloaded(carrier, building, loaded);
}

void CWorldPlayer::OnServiceCraftRemoved(CGameObject* craft)
{
    if (owner)
        owner->OnServiceCraftRemoved(craft);
}

void CWorldPlayer::OnCarrierFinished(CGameObject* carrier)
{
    if (owner)
        owner->OnCarrierFinished(carrier);
}

void CWorldPlayer::AddOrbitDelivery(CGameObject* craft)
{
    if (owner)
        owner->AddOrbitDelivery(craft);
}

void CWorldPlayer::OnStationStockReady(CGameObject* station)
{
    if (owner)
        owner->OnStationStockReady(station);
}

void CWorldPlayer::OnSitesFinished(CGameObject* builder, int32_t count)
{
    if (owner)
        owner->OnSitesFinished(builder, count);
}

void CWorldPlayer::RemoveRunningConstruction(int32_t x, int32_t y, int32_t layer, int32_t direction,
                                             int32_t buildingType)
{
    // The part adds itself to the arguments, so the owner can tell on which world the construction
    // ran.
    if (owner)
        owner->RemoveRunningConstruction(x, y, layer, direction, buildingType, this);
}

void CWorldPlayer::AddTickedObject(CGameObject* object)
{
    if (owner)
        owner->AddTickedObject(object);
}

int32_t CWorldPlayer::GetTravelTime(CGameObject* a, CGameObject* b)
{
    return owner ? owner->GetTravelTime(a, b) : 0;
}

// The result points into the owner, so the caller must not delete it and must expect null when the
// part has no owner.
RecordList<CPlayerCommandRecord>* CWorldPlayer::GetConstructionOrders()
{
    return owner ? &owner->constructionOrders : nullptr;
}

void CWorldPlayer::RefreshView()
{
    if (CPlayerNotifications* notifications = Notifications())
        notifications->RequestListRefresh();
}

void CWorldPlayer::NotifyViewObject(CGameObject* building, int32_t on)
{
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnPowerChanged(building, on);
}

int32_t CWorldPlayer::NotifyInterface(CGameObject* object, int32_t value)
{
    if (object)
        object->MarkChanged();
    // The counter goes up even when there is no view to notify.
    ++interfaceNotices;
    if (CPlayerNotifications* notifications = Notifications())
        notifications->OnObjectEquipmentChanged(object, value);
    return 0;
}
