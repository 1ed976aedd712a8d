// The saved form of a player.
#include "ai/ai_player.h"
#include "foundation/archive.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_services.h"

#include <cstring>
#include <utility>

namespace {

void WritePoint(CStream& stream, const CPoint3& point)
{
    stream.WriteU16(point.x).WriteU16(point.y).WriteU16(point.z);
}

void ReadPoint(CStream& stream, CPoint3& point)
{
    stream.ReadU16(point.x).ReadU16(point.y).ReadU16(point.z);
}

// Replaces the counted object in the slot by the one the stream refers to. The slot is emptied
// before the old reference is released, so code run by that release can't reach the old object
// through it.
template <class T> void ReadCounted(CStream& stream, T*& slot, uint32_t kind = 0)
{
    if (T* old = std::exchange(slot, nullptr))
        old->Release();
    // The reference the read handed out is this holder's.
    ReadObjectRefAs(stream, slot, kind);
}

} // namespace

// The order of the writes is the format: no field carries a tag, so a change here needs the same
// change at the same place in Load. True means just that the base part was written; later failures
// live in the stream's state, which the caller has to look at.
bool CPlayer::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    WriteString(stream, name);
    stream.Write(bannerGuid, 16);
    stream.WriteI32(race).WriteU16(sideMask).WriteI32(index).WriteI32(colourIndex);
    for (uint16_t mask : {allies, friends, nonFriends, neutrals, enemies})
        stream.WriteU16(mask);
    stream.WriteI32(kind).WriteI32(persistent).WriteI32(isLocal);
    for (CWorldPlayer* part : worldPlayers)
        WriteObjectRef(stream, part);
    if (!technology->Save(stream))
        stream.SetState(kStreamMisuse);
    WriteObjectRef(stream, analysis);
    stream.WriteI32(technologyDirty).WriteI32(unitsLimitEnabled).WriteI32(unitsLimit).WriteI32(unitsLimitUsed);
    stream.WriteU16(allianceOffers).WriteU16(allianceRequests);
    requestQueue.Save(stream);
    SaveFogBits(stream);
    stream.WriteI32(moneySentToOrbit).WriteI32(orbitDeliveries).WriteI32(deliveriesAtLastVideo);
    stream.WriteI32(nextOrbitVideo);
    WriteObjectRef(stream, spaceStation);
    SaveOptionalList(stream, waitingForCarrier);
    SaveOptionalList(stream, servedByCarrier);
    stream.WriteI32(carriersActive);
    for (int32_t count : carriersPerWorld)
        stream.WriteI32(count);
    stream.WriteI32(stationCarrierBusy);
    SaveOptionalList(stream, idleCarriers);
    stream.WriteI32(stationCarrierMade);
    SaveShipments(stream, orbitShipments);
    SaveCommandRecords(stream, constructionOrders);
    SaveCommandRecords(stream, constructionsRunning);
    stream.WriteI32(sitesInProgress);
    for (int32_t count : sitesPerWorld)
        stream.WriteI32(count);
    stream.WriteI32(constructionCountdown);
    SaveResearchQueue(stream, researchQueue);
    stream.WriteI32(currentResearch);
    SaveOptionalList(stream, researchCentres);
    stream.WriteI32(researchCentreCount);
    for (int32_t count : researchCentresPerWorld)
        stream.WriteI32(count);
    // The speed is stored as its four raw bytes in a 32-bit word, so it comes back bit for bit,
    // without rounding.
    uint32_t speedBits = 0;
    std::memcpy(&speedBits, &researchSpeed, 4);
    stream.WriteU32(speedBits);
    stream.WriteI32(researchCountdown).WriteI32(researchStalled).WriteI32(researchPayment);
    stream.WriteI32(researchPayOrder);
    WriteObjectRef(stream, transporter);
    SaveOptionalList(stream, tickedObjects);
    for (const CPoint3& point : reportPositions)
        WritePoint(stream, point);
    for (int32_t timer : reportTimers)
        stream.WriteI32(timer);
    stream.WriteI32(reportNext);
    for (int32_t word : scriptData)
        stream.WriteI32(word);
    for (CGameObject* unit : scriptUnits)
        WriteObjectRef(stream, unit);
    // These two stay last, in this order: Load reads them by save version, and an older save holds
    // one or neither.
    stream.WriteI32(giveUnitsToAllies).WriteI32(giveMoneyToAllies);
    return true;
}

// Reads in the order Save writes. A value that fails its check marks the stream and the reading
// goes on, so true doesn't mean a good load: the caller must check the stream's state as well.
bool CPlayer::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    ReadString(stream, name);
    stream.Read(bannerGuid, 16);
    stream.ReadI32(race).ReadU16(sideMask).ReadI32(index).ReadI32(colourIndex);
    for (uint16_t* mask : {&allies, &friends, &nonFriends, &neutrals, &enemies})
        stream.ReadU16(*mask);
    stream.ReadI32(kind).ReadI32(persistent).ReadI32(isLocal);
    if (index < 0 || index >= 16) {
        // The index keys the session's player table.
        stream.SetState(kStreamMisuse);
        index = 0;
    }
    for (int w = 0; w < 4; ++w) {
        CStreamable* object = nullptr;
        // The parts are freed with delete, not Release, so the pointer is read without taking a
        // reference. An object of another class becomes null in the cast and leaves the slot
        // empty.
        ReadObjectRefUncounted(stream, object, CWorldPlayer::kClassId);
        auto* loaded = dynamic_cast<CWorldPlayer*>(object);
        // A player owns its parts outright: a part that names another owner, or one already taken by an
        // earlier slot, would be freed twice, so the file is refused instead. A part read first (through an
        // object it owns) is still reading its owner, this player, and names none yet; the session checks
        // the finished parts.
        bool taken = false;
        // Slots below w are already filled by this pass. With the same part in slots 0 and 2, w =
        // 2 finds it at earlier = 0 and refuses it. Empty slots don't count as repeats, since
        // loaded must be non-null.
        for (int earlier = 0; earlier < w; ++earlier)
            taken = taken || (loaded && worldPlayers[earlier] == loaded);
        if (loaded && ((loaded->owner != this && loaded->owner != nullptr) || taken)) {
            stream.SetState(kStreamMisuse);
            // Null empties the slot below and skips Adopt, so this player doesn't take over the
            // refused part.
            loaded = nullptr;
        }
        // The slot may already hold this very part; deleting it then would leave the slot pointing
        // at freed memory.
        if (loaded != worldPlayers[w]) {
            delete worldPlayers[w];
            worldPlayers[w] = loaded;
        }
        // This player frees the part from now on, also when the load fails.
        if (auto* archive = stream.AsArchive(); archive && loaded)
            archive->Adopt(loaded);
    }
    // The technology object is filled in place, so it must exist before Load runs.
    if (!technology->Load(stream))
        stream.SetState(kStreamMisuse);
    ReadCounted(stream, analysis, CAIAnalysis::kClassId);
    stream.ReadI32(technologyDirty).ReadI32(unitsLimitEnabled).ReadI32(unitsLimit).ReadI32(unitsLimitUsed);
    stream.ReadU16(allianceOffers).ReadU16(allianceRequests);
    if (!requestQueue.Load(stream))
        stream.SetState(kStreamMisuse);
    for (int32_t i = 0; i < requestQueue.GetSize(); ++i)
        if (requestQueue[i] >= 16)
            stream.SetState(kStreamMisuse); // side indexes only
    LoadFogBits(stream);
    stream.ReadI32(moneySentToOrbit).ReadI32(orbitDeliveries).ReadI32(deliveriesAtLastVideo);
    stream.ReadI32(nextOrbitVideo);
    ReadCounted(stream, spaceStation);
    LoadOptionalList(stream, waitingForCarrier);
    LoadOptionalList(stream, servedByCarrier);
    stream.ReadI32(carriersActive);
    for (int32_t& count : carriersPerWorld)
        stream.ReadI32(count);
    stream.ReadI32(stationCarrierBusy);
    LoadOptionalList(stream, idleCarriers);
    stream.ReadI32(stationCarrierMade);
    // The || stops at the first list that fails, and the lists behind it are not read. What
    // follows in the stream then no longer lines up with the reads below, and the marked state is
    // what tells the caller.
    if (!LoadShipments(stream, orbitShipments) || !LoadCommandRecords(stream, constructionOrders) ||
        !LoadCommandRecords(stream, constructionsRunning))
        stream.SetState(kStreamMisuse);
    stream.ReadI32(sitesInProgress);
    for (int32_t& count : sitesPerWorld)
        stream.ReadI32(count);
    stream.ReadI32(constructionCountdown);
    if (!LoadResearchQueue(stream, researchQueue))
        stream.SetState(kStreamMisuse);
    stream.ReadI32(currentResearch);
    // The queue must be loaded first, because its size is the bound: with three orders -1 to 2
    // pass, with none just -1. The cast keeps the comparison signed; unsigned, -1 would turn into
    // a huge index and be refused.
    if (currentResearch < -1 || currentResearch >= int32_t(researchQueue.items.size())) {
        stream.SetState(kStreamMisuse);
        currentResearch = -1;
    }
    LoadOptionalList(stream, researchCentres);
    stream.ReadI32(researchCentreCount);
    for (int32_t& count : researchCentresPerWorld)
        stream.ReadI32(count);
    uint32_t speedBits = 0;
    stream.ReadU32(speedBits);
    std::memcpy(&researchSpeed, &speedBits, 4);
    stream.ReadI32(researchCountdown).ReadI32(researchStalled).ReadI32(researchPayment);
    stream.ReadI32(researchPayOrder);
    ReadCounted(stream, transporter);
    LoadOptionalList(stream, tickedObjects);
    for (CPoint3& point : reportPositions)
        ReadPoint(stream, point);
    for (int32_t& timer : reportTimers)
        stream.ReadI32(timer);
    stream.ReadI32(reportNext);
    if (reportNext < 0 || reportNext > 2) {
        // The ring index picks one of three slots.
        stream.SetState(kStreamMisuse);
        reportNext = 0;
    }
    for (int32_t& word : scriptData)
        stream.ReadI32(word);
    for (CGameObject*& unit : scriptUnits)
        ReadCounted(stream, unit);
    // Both switches start at 1, for saves that lack them. A save at 0, 7 replaces the first and
    // leaves the money switch at 1; from 0, 8 on both are read.
    giveUnitsToAllies = 1;
    giveMoneyToAllies = 1;
    if (IsSaveVersionAtLeast(0, 7))
        stream.ReadI32(giveUnitsToAllies);
    if (IsSaveVersionAtLeast(0, 8))
        stream.ReadI32(giveMoneyToAllies);
    return true;
}
