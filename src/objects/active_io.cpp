// The saved form of an active object, after the map object's.
#include "objects/active.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <utility>

namespace {

// Writes the value's bytes just as they lie in memory, so changing a field's type also changes the
// saved layout.
template <class T> void WriteField(CStream& stream, const T& value)
{
    WriteBytes(stream, &value, int32_t(sizeof value));
}

template <class T> void ReadField(CStream& stream, T& value)
{
    ReadBytes(stream, &value, int32_t(sizeof value));
}

// Reads a counted reference into a slot, releasing what it held; an object of another kind than expected
// marks the stream.
template <class T> void ReadCounted(CStream& stream, T*& slot, uint32_t kind)
{
    // The slot is emptied before the read, so the old reference is given up whatever the stream
    // then delivers.
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot, kind);
}

} // namespace

// The order of the writes is the format, and Load has to read the same fields in the same order
// and sizes. A failure in the map object's part or the player reference ends the save at once,
// while a failing order queue marks the stream and the rest is still written.
bool CActive::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    if (!WritePlayerRef(stream, player))
        return false;
    WriteObjectRef(stream, platoon);
    for (CGameObject* item : equipment)
        WriteObjectRef(stream, item);
    for (CGameObject* item : held)
        WriteObjectRef(stream, item);
    WriteField(stream, designNumber);
    WriteField(stream, colour);
    WriteField(stream, electronics);
    WriteField(stream, maxTemperature);
    WriteField(stream, temperature);
    WriteField(stream, ambientTemperature);
    WriteField(stream, coolingCountdown);
    WriteField(stream, hasShield);
    WriteField(stream, shieldGenerator);
    WriteField(stream, shield);
    WriteField(stream, maxShield);
    WriteField(stream, shieldPeriod);
    WriteField(stream, shieldCountdown);
    WriteField(stream, shieldMoney);
    WriteField(stream, kills);
    WriteField(stream, experienceLevel);
    WriteField(stream, previousVisibilityMask);
    WriteField(stream, detectionMask);
    WriteField(stream, previousDetectionMask);
    WriteField(stream, equipmentFlags);
    WriteField(stream, boostFlags);
    WriteField(stream, boostValues);
    WriteField(stream, lightMode);
    WriteField(stream, parkedStateBits);
    WriteObjectRef(stream, lastAttacker);
    WriteObjectRef(stream, nextOrder);
    WriteField(stream, queueFlags);
    if (!orderQueue.Save(stream))
        FailStream(stream);
    WriteField(stream, queueIndex);
    return true;
}

// Returns false only when the map object's part or the voice fails. Other bad content marks the
// stream and reading goes on, so a true result does not by itself mean that the stream is
// unmarked.
bool CActive::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    ReadPlayerRef(stream, player);
    CStreamable* loaded = nullptr;
    ReadObjectRefUncounted(stream, loaded, CPlatoon::kClassId); // the platoon counts its members
    // The cast gives null for anything that is not a platoon, and a loaded object of another kind
    // then marks the stream.
    platoon = dynamic_cast<CPlatoon*>(loaded);
    if (loaded && !platoon)
        FailStream(stream);
    for (CGameObject*& item : equipment)
        ReadCounted(stream, item, 0);
    for (CGameObject*& item : held)
        ReadCounted(stream, item, 0);
    // An object carries other objects, never itself; the reference to itself goes with the refusal.
    for (CGameObject*& item : equipment)
        if (item == this) {
            // The slot is nulled before the release, so nothing that runs during the release can
            // still find the object in it.
            ReleaseRef(std::exchange(item, nullptr));
            FailStream(stream);
        }
    for (CGameObject*& item : held)
        if (item == this) {
            ReleaseRef(std::exchange(item, nullptr));
            FailStream(stream);
        }
    ReadField(stream, designNumber);
    // Save writes no voice here; it is acquired anew once the design number is known, and failing
    // to get it ends the load.
    if (!AcquireVoice())
        return false;
    ReadField(stream, colour);
    ReadField(stream, electronics);
    ReadField(stream, maxTemperature);
    ReadField(stream, temperature);
    ReadField(stream, ambientTemperature);
    ReadField(stream, coolingCountdown);
    ReadField(stream, hasShield);
    ReadField(stream, shieldGenerator);
    ReadField(stream, shield);
    ReadField(stream, maxShield);
    ReadField(stream, shieldPeriod);
    ReadField(stream, shieldCountdown);
    ReadField(stream, shieldMoney);
    ReadField(stream, kills);
    ReadField(stream, experienceLevel);
    ReadField(stream, previousVisibilityMask);
    ReadField(stream, detectionMask);
    ReadField(stream, previousDetectionMask);
    ReadField(stream, equipmentFlags);
    ReadField(stream, boostFlags);
    ReadField(stream, boostValues);
    ReadField(stream, lightMode);
    ReadField(stream, parkedStateBits);
    // Values a file may carry out of range are brought back into it.
    if (electronics > kMaxElectronics)
        electronics = kMaxElectronics;
    // The level picks a row of the experience table, so it must not exceed the highest one.
    if (experienceLevel > kMaxExperienceLevel)
        experienceLevel = kMaxExperienceLevel;
    ReadCounted(stream, lastAttacker, 0);
    // No object is its own attacker; the reference to itself goes with the refusal.
    if (lastAttacker == this) {
        ReleaseRef(std::exchange(lastAttacker, nullptr));
        FailStream(stream);
    }
    // The next order is read with the order class as its expected kind, unlike the attacker and
    // the carried objects, which are read with kind 0.
    ReadCounted(stream, nextOrder, COrder::kClassId);
    ReadField(stream, queueFlags);
    if (!orderQueue.Load(stream))
        FailStream(stream);
    // Only orders may stand in the queue: anything else a file put there is dropped.
    for (int32_t i = 0; i < orderQueue.GetSize();) {
        // The order code casts queue entries to COrder without a check, so a foreign object must
        // not remain. Null entries are kept. The index moves on only when nothing was removed,
        // because a removal brings the following entry to the same place.
        if (orderQueue[i] && !dynamic_cast<COrder*>(orderQueue[i])) {
            RemoveObjectAt(orderQueue, i);
            FailStream(stream);
        } else {
            ++i;
        }
    }
    ReadField(stream, queueIndex);
    // This check needs the final queue size, so it comes after the clean-up above. For a queue of
    // three, -2 to 2 are accepted and 3 becomes -1; -2 stands for waiting on the present activity
    // and -1 for no current entry.
    if (queueIndex < -2 || queueIndex >= orderQueue.GetSize())
        queueIndex = -1;
    return true;
}
