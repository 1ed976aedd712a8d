// The saved form of a side's part on one world and of its order queue.
#include "ai/ai_player.h"
#include "foundation/stream.h"
#include "objects/game_object.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_records.h"
#include "shell/session_services.h"
#include "sound/sound_handle.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <utility>

// Writes and reads a side's part on one world as a plain sequence of fields without tags, so a
// load has to read in the same order and widths as the save wrote. Object links go out as
// references, lists through their own save or the optional-list helpers, and the order queue as a
// count followed by one record per entry. A bad value or a failed list marks the stream with
// kStreamMisuse while the part's load reads on and still returns true, so its caller must look at
// the stream state too. The last two fields depend on the save version.
bool CQueuedOrder::Save(CStream& stream)
{
    stream.WriteI32(kind);
    WriteObjectRef(stream, order);
    if (!objects.Save(stream) || !design.Save(stream))
        stream.SetState(kStreamMisuse);
    return stream.GetState() == kStreamOk;
}

bool CQueuedOrder::Load(CStream& stream)
{
    stream.ReadI32(kind);
    // The entry holds a counted reference to its order. The old one is released and the pointer
    // cleared before the read, so loading over a filled entry does not leak it.
    if (COrder* old = std::exchange(order, nullptr))
        old->Release();
    ReadObjectRefAs(stream, order, COrder::kClassId);
    if (!objects.Load(stream) || !design.Load(stream))
        stream.SetState(kStreamMisuse);
    return stream.GetState() == kStreamOk;
}

bool CWorldPlayer::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    WriteObjectRef(stream, owner);
    WriteObjectRef(stream, world);
    stream.WriteI32(worldIndex);
    WriteObjectRef(stream, view);
    stream.WriteU16(sideMask).WriteI32(index).WriteI32(colourIndex).WriteU16(friends).WriteU8(worldRole);
    for (CObjectArray* list : {powerNetworks, buildings, addOns, constructionSites, platoons})
        SaveOptionalList(stream, list);
    stream.WriteI32(spareWord);
    SaveOptionalList(stream, units);
    // The pools are saved as a chain without a count: a leading word says whether there is a
    // first, and a word after each says whether another follows. Two pools give 1, pool, 1, pool,
    // 0; none gives a single 0.
    stream.WriteI32(buildingNumbers.empty() ? 0 : 1);
    for (size_t i = 0; i < buildingNumbers.size(); ++i) {
        WriteTypeName(stream, buildingNumbers[i]->typeId);
        buildingNumbers[i]->numbers.Save(stream);
        stream.WriteI32(i + 1 < buildingNumbers.size() ? 1 : 0);
    }
    stream.WriteI32(money).WriteI32(dayPhase);
    reportTimers.Save(stream);
    stream.WriteI32(lastTalkTick);
    pendingTalks.Save(stream);
    supplyWaiting.Save(stream);
    stream.WriteI32(queuePending);
    stream.WriteU32(uint32_t(orderQueue.size())).WriteI32(orderQueueGrowBy);
    for (CQueuedOrder& entry : orderQueue)
        entry.Save(stream);
    WriteObjectRef(stream, transportCenter);
    stream.WriteI32(sendingToBase).WriteU8(blockedFeatures);
    WriteObjectRef(stream, controller);
    stream.WriteI32(inStatistics);
    counters.Save(stream);
    stream.WriteI32(objectCounter);
    SaveOptionalList(stream, laserWallTowers);
    return true;
}

bool CWorldPlayer::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    CStreamable* object = nullptr;
    ReadObjectRefUncounted(stream, object, CPlayer::kClassId);
    owner = dynamic_cast<CPlayer*>(object);
    ReadObjectRefUncounted(stream, object, 0x4004);
    world = dynamic_cast<CWorld*>(object);
    stream.ReadI32(worldIndex);
    // Accepts -1 to 3. A 4, for example, marks the stream and becomes -1, for which
    // GetWorldBuildings answers null instead of indexing its table.
    if (worldIndex < -1 || worldIndex > 3) {
        stream.SetState(kStreamMisuse);
        worldIndex = -1;
    }
    ReadObjectRefUncounted(stream, object, kViewClassId);
    view = dynamic_cast<CPersistentObject*>(object);
    stream.ReadU16(sideMask).ReadI32(index).ReadI32(colourIndex).ReadU16(friends).ReadU8(worldRole);
    // A side index outside 0 to 15 is replaced by 0, so the field stays in range while the stream
    // carries the failure.
    if (index < 0 || index >= 16) {
        stream.SetState(kStreamMisuse);
        index = 0;
    }
    for (CObjectArray** list : {&powerNetworks, &buildings, &addOns, &constructionSites, &platoons})
        LoadOptionalList(stream, *list);
    stream.ReadI32(spareWord);
    LoadOptionalList(stream, units);
    buildingNumbers.clear();
    int32_t more = 0;
    stream.ReadI32(more);
    // Every pool takes at least its name length, its array header and its follow word.
    while (more != 0 && stream.GetState() == kStreamOk && stream.CheckReadCount(1, 16, 1)) {
        auto pool = std::make_unique<BuildingNumberPool>();
        ReadTypeName(stream, pool->typeId);
        if (!pool->numbers.Load(stream))
            stream.SetState(kStreamMisuse);
        buildingNumbers.push_back(std::move(pool));
        // The follow word read here decides on another pass; a failed stream ends the loop
        // whatever it holds.
        stream.ReadI32(more);
    }
    stream.ReadI32(money).ReadI32(dayPhase);
    reportTimers.Load(stream);
    ChooseVoice();
    stream.ReadI32(lastTalkTick);
    if (!pendingTalks.Load(stream) || !supplyWaiting.Load(stream))
        stream.SetState(kStreamMisuse);
    stream.ReadI32(queuePending);
    orderQueue.clear();
    uint32_t count = 0;
    // A saved entry takes at least 16 bytes: 4 for the kind, 4 for the order reference and 8 for
    // its two lists.
    if (ReadListHeader(stream, count, orderQueueGrowBy, 4 + 4 + 8)) {
        // Entries are loaded in place. One that fails sets the stream state, which ends the loop
        // and leaves that entry last in the queue.
        for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i)
            orderQueue.emplace_back().Load(stream);
    }
    if (transportCenter) {
        transportCenter->Release();
        transportCenter = nullptr;
    }
    ReadObjectRefAs(stream, transportCenter);
    stream.ReadI32(sendingToBase).ReadU8(blockedFeatures);
    if (CAIPlayer* made = std::exchange(controller, nullptr))
        made->Release();
    ReadObjectRefAs(stream, controller, CAIPlayer::kClassId);
    // The link back to this part is set by hand, as the reference read above only fills the
    // controller pointer.
    if (controller)
        controller->worldPlayer = this;
    stream.ReadI32(inStatistics);
    counters.Load(stream);
    // Saves before 0.6 have no counter, so it starts from 0 instead of keeping the value held
    // before the load.
    objectCounter = 0;
    if (IsSaveVersionAtLeast(0, 6))
        stream.ReadI32(objectCounter);
    if (IsSaveVersionAtLeast(0, 9))
        LoadOptionalList(stream, laserWallTowers);
    else
        FreeOptional(laserWallTowers);
    return true;
}
