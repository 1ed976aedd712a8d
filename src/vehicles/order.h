// COrder: the one message through which players, the interface, scripts and the network ask a game object or a
// side to do something. It carries a code and the arguments the code calls for, travels through a side's order
// queue and is shared by every object it is handed to.
#pragma once
#include "foundation/block_pool.h"
#include "foundation/object_base.h"

#include <cstdint>

class CGameObject;
class CStream;

class COrder : public CRefPersistentObject
{
    // Every click, script command and queued step makes one: they come from a pool, not the heap.
    DECLARE_BLOCK_POOL(COrder, true)

public:
    static constexpr uint32_t kClassId = 0x8004;
    // The code whose whole argument block is one 16-byte file identity.
    static constexpr uint16_t kCodeSetScript = 291;

    COrder() = default;
    explicit COrder(uint16_t orderCode) : code(orderCode) {}
    // Shares the target (one more reference to it).
    COrder(const COrder& other);
    COrder& operator=(const COrder&) = delete;
    ~COrder() override;

    // A new order with one reference, the caller's.
    static COrder* COrderWithCode(uint16_t orderCode) { return new COrder(orderCode); }

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // Holds the object (one reference) and releases the one held before.
    void SetTarget(CGameObject* object);
    CGameObject* GetTarget() const { return target; }

    // The argument block (six bytes, two spare bytes, value, typeId) as one 16-byte identity.
    void GetArgumentBlock(uint8_t block[16]) const;
    void SetArgumentBlock(const uint8_t block[16]);

    uint16_t code = 2;
    uint8_t args[6] = {};
    uint8_t spare[2] = {};
    int32_t value = 0;
    int32_t typeId = -1;
    int32_t secondTypeId = -1;

private:
    CGameObject* target = nullptr; // counted
};
