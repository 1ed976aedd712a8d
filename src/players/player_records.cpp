/*
 * Moves three kinds of record list to and from a stream and keeps the object references of a
 * command record balanced. Each save writes the item count, the growth step and then the records
 * field by field. Each load empties its list, lets ReadListHeader check the count against what the
 * stream still holds, then reads records until the count is reached or the stream fails. On false
 * the list may hold just some of the records.
 */
#include "players/player_records.h"

#include "foundation/array.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "vehicles/order.h"

#include <utility>

// Takes the new references before dropping the old, so a release can't end an object this record
// is about to hold. The copy constructor comes through here too and relies on order and issuer
// starting as null. worldPlayer is copied without a count.
CPlayerCommandRecord& CPlayerCommandRecord::operator=(const CPlayerCommandRecord& other)
{
    if (this == &other)
        return *this;
    if (other.order)
        other.order->AddRef();
    if (other.issuer)
        other.issuer->AddRef();
    if (order)
        order->Release();
    if (issuer)
        issuer->Release();
    order = other.order;
    issuer = other.issuer;
    worldPlayer = other.worldPlayer;
    weight = other.weight;
    cost = other.cost;
    paid = other.paid;
    moneyCategory = other.moneyCategory;
    delay = other.delay;
    prevX = other.prevX;
    prevY = other.prevY;
    nextX = other.nextX;
    nextY = other.nextY;
    return *this;
}

// Clears each pointer before its release, so code run by the release doesn't find it here.
CPlayerCommandRecord::~CPlayerCommandRecord()
{
    if (COrder* o = std::exchange(order, nullptr))
        o->Release();
    if (CGameObject* i = std::exchange(issuer, nullptr))
        i->Release();
}

bool ReadListHeader(CStream& stream, uint32_t& count, int32_t& growBy, uint32_t itemSize)
{
    int32_t step = -1;
    stream.ReadU32(count).ReadI32(step);
    if (stream.GetState() != kStreamOk)
        return false;
    // -1 leaves growBy alone; other steps must lie in 0 to kMaxLoadedGrowStep. The test comes
    // before growBy is set, so a refused step doesn't reach the list.
    if (step != -1 && (step < 0 || step > kMaxLoadedGrowStep)) {
        stream.SetState(kStreamError);
        return false;
    }
    if (step != -1)
        growBy = step;
    return stream.CheckReadCount(count, itemSize, kMaxLoadedArraySize);
}

bool SaveResearchQueue(CStream& stream, const RecordList<CResearchOrder>& list)
{
    stream.WriteU32(uint32_t(list.items.size())).WriteI32(list.growBy);
    for (const CResearchOrder& r : list.items) {
        stream.WriteI32(r.key).WriteU8(r.state).WriteI32(r.paidTotal);
        for (int32_t paid : r.paidPerWorld)
            stream.WriteI32(paid);
        stream.WriteI32(r.cost).WriteI32(r.timeLeft).WriteI32(r.timeTotal).WriteI32(r.displayNumber);
    }
    return stream.GetState() == kStreamOk;
}

bool LoadResearchQueue(CStream& stream, RecordList<CResearchOrder>& list)
{
    list.items.clear();
    uint32_t count = 0;
    // An order takes 41 bytes: key 4, state 1, paidTotal 4, the four worlds 16 and the last four
    // words 16. A count of 10 thus needs 410 bytes left in the stream.
    if (!ReadListHeader(stream, count, list.growBy, 41))
        return false;
    for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        CResearchOrder r;
        stream.ReadI32(r.key).ReadU8(r.state).ReadI32(r.paidTotal);
        for (int32_t& paid : r.paidPerWorld)
            stream.ReadI32(paid);
        stream.ReadI32(r.cost).ReadI32(r.timeLeft).ReadI32(r.timeTotal).ReadI32(r.displayNumber);
        list.items.push_back(r);
    }
    return stream.GetState() == kStreamOk;
}

bool SaveCommandRecords(CStream& stream, const RecordList<CPlayerCommandRecord>& list)
{
    stream.WriteU32(uint32_t(list.items.size())).WriteI32(list.growBy);
    for (const CPlayerCommandRecord& r : list.items) {
        WriteObjectRef(stream, r.order);
        WriteObjectRef(stream, r.worldPlayer);
        WriteObjectRef(stream, r.issuer);
        stream.WriteI32(r.weight).WriteI32(r.cost).WriteI32(r.paid).WriteU8(r.moneyCategory).WriteI32(r.delay);
        stream.WriteI32(r.prevX).WriteI32(r.prevY).WriteI32(r.nextX).WriteI32(r.nextY);
    }
    return stream.GetState() == kStreamOk;
}

bool LoadCommandRecords(CStream& stream, RecordList<CPlayerCommandRecord>& list)
{
    list.items.clear();
    uint32_t count = 0;
    if (!ReadListHeader(stream, count, list.growBy, 12 + 29))
        return false;
    for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        // The record is made in the list before it is read, so references it has already taken are
        // released with it when the stream fails halfway.
        CPlayerCommandRecord& r = list.items.emplace_back();
        ReadObjectRefAs(stream, r.order, COrder::kClassId);
        CStreamable* object = nullptr;
        // Read without a reference, since the record's destructor releases order and issuer but
        // not this pointer.
        ReadObjectRefUncounted(stream, object, CWorldPlayer::kClassId);
        r.worldPlayer = dynamic_cast<CWorldPlayer*>(object);
        ReadObjectRefAs(stream, r.issuer);
        stream.ReadI32(r.weight).ReadI32(r.cost).ReadI32(r.paid).ReadU8(r.moneyCategory).ReadI32(r.delay);
        stream.ReadI32(r.prevX).ReadI32(r.prevY).ReadI32(r.nextX).ReadI32(r.nextY);
    }
    return stream.GetState() == kStreamOk;
}

bool SaveShipments(CStream& stream, const RecordList<OrbitShipment>& list)
{
    stream.WriteU32(uint32_t(list.items.size())).WriteI32(list.growBy);
    for (const OrbitShipment& s : list.items)
        stream.WriteI32(s.amount).WriteI32(s.step).WriteI32(s.period).WriteI32(s.countdown);
    return stream.GetState() == kStreamOk;
}

bool LoadShipments(CStream& stream, RecordList<OrbitShipment>& list)
{
    list.items.clear();
    uint32_t count = 0;
    // Four 32-bit words make 16 bytes a shipment.
    if (!ReadListHeader(stream, count, list.growBy, 16))
        return false;
    for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        OrbitShipment& s = list.items.emplace_back();
        stream.ReadI32(s.amount).ReadI32(s.step).ReadI32(s.period).ReadI32(s.countdown);
    }
    return stream.GetState() == kStreamOk;
}
