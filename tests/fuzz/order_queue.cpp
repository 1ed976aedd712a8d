// Random order records through a side's order queue: every code, argument, target and object list the
// network could deliver, run by the queue executor of one of several sides on two worlds.
//
// Input: records of 24 bytes: u8 queue owner, u8 kind, u16 code, 6 argument bytes, i32 value, i32 type id,
// i32 second type id, u8 target choice, u8 object choice (a bit per object). After every 8 records the owners'
// parts update, which runs their queues.
#include "objects/active.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class CFuzzObject : public CActive
{
public:
    explicit CFuzzObject(uint32_t id) : classId(id) {}
    uint32_t GetClassId() const override { return classId; }
    void ReceiveOrder(COrder* order) override
    {
        // Some objects give orders of their own to their side while the queue runs, or change sides.
        if (order && (order->code & 7) == 3 && player) {
            CObjectArray self;
            self.Add(this);
            COrder* next = COrder::COrderWithCode(uint16_t(order->code + 1));
            player->QueueOrder(next, self);
            next->Release();
        }
    }
    uint32_t classId;
};

int32_t ReadI32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order table as every session builds it: without it an order is kept by an object that found no entry
    // for its code, which no game gives it.
    static const bool described = [] {
        BuildOrderDescriptors();
        return true;
    }();
    (void)described;
    ResetSessionFlags();
    // Small worlds: every input builds and takes down both, and taking one down clears every cell it has.
    auto* w0 = new CWorld;
    w0->CreateGrids(16, 16, 0, 0);
    auto* w1 = new CWorld;
    w1->CreateGrids(16, 16, 16, 0);
    AddWorld(w0, 0, -1);
    AddWorld(w1, 1, 0);
    CPlayer* players[3] = {CreatePlayer(0, 1, 0, 1, 0, "A"), CreatePlayer(1, 2, 16, 0, 0, "B"),
                           CreatePlayer(5, 3, 0, 0, 0, "C")};
    players[0]->AddAllies(players[1]->sideMask);
    players[1]->AddAllies(players[0]->sideMask);
    players[0]->GetWorldPlayer(0)->money = 5000;

    const uint32_t classes[] = {0xC00101, 0x10101, 0x400101, 0x8C00101, 0x101, 0xC00101, 0x10101, 0xC00101};
    std::vector<CActive*> objects;
    for (int i = 0; i < 8; ++i) {
        CActive* object = nullptr;
        if (i == 7)
            object = new CPlatoon;
        else
            object = new CFuzzObject(classes[i]);
        object->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        object->militaryFlags = uint8_t(i & 1);
        CWorldPlayer* part = players[i % 3]->GetWorldPlayer(i % 2);
        object->SetPlayer(part);
        if ((classes[i] & 0xC00101) == 0xC00101)
            part->InsertObject(object, 0, 0);
        objects.push_back(object);
    }

    for (size_t at = 0, n = 0; at + 24 <= size; at += 24, ++n) {
        const uint8_t* r = data + at;
        CWorldPlayer* part = players[r[0] % 3]->GetWorldPlayer((r[0] >> 2) & 1);
        if (!part)
            continue;
        int32_t kind = r[1] % 5;
        if (kind == 1 || kind == 2) {
            CUnitDesign design;
            design.number = r[4] % 4;
            design.chassis = ReadI32(r + 10);
            if (kind == 1)
                part->QueueDesignAdded(design);
            else
                part->QueueDesignEdited(design);
        } else {
            COrder* order = COrder::COrderWithCode(uint16_t(r[2] | r[3] << 8));
            std::memcpy(order->args, r + 4, 6);
            order->value = ReadI32(r + 10);
            order->typeId = ReadI32(r + 14);
            order->secondTypeId = ReadI32(r + 18);
            if (r[22] < objects.size())
                order->SetTarget(objects[r[22]]);
            CObjectArray list;
            for (size_t i = 0; i < objects.size(); ++i)
                if (r[23] & (1u << i))
                    list.Add(objects[i]);
            if (kind >= 3)
                part->orderQueue.emplace_back().kind = kind; // kinds the queue ignores
            part->QueueOrder(order, list);
            order->Release();
        }
        if (n % 8 == 7)
            for (CPlayer* player : players)
                player->Tick(0);
    }
    for (CPlayer* player : players)
        player->Tick(0);

    RemoveWorld(nullptr, 1);
    DestroyPlayer(nullptr);
    for (CActive* object : objects)
        object->Release();
    return 0;
}
