// CMoveTarget: where and on what an order or a placement acts, as the world's order set-up and the placement
// tool fill it: the order that caused it, a target object or point, and the placement tool's working values.
#pragma once
#include "world/point3.h"

#include <cstdint>

class CGameObject;
class COrder;
class CStream;

class CMoveTarget
{
public:
    static constexpr int32_t kKindObject = 9;
    static constexpr int32_t kKindPoint = 10;

    CMoveTarget() = default;
    CMoveTarget(const CMoveTarget& other) { *this = other; }
    CMoveTarget& operator=(const CMoveTarget& other);
    ~CMoveTarget();

    // Through the object archive. References held before a load are released first; a failed array or point
    // marks the stream (state 2) and the remaining fields are still moved.
    bool Load(CStream& stream);
    bool Save(CStream& stream);

    // Each holds one counted reference and releases the one held before.
    void SetOrder(COrder* newOrder);
    void SetSource(CGameObject* object);
    void SetTargetObject(CGameObject* object);
    COrder* GetOrder() const { return order; }
    CGameObject* GetSource() const { return source; }
    CGameObject* GetTargetObject() const { return targetObject; }

    int32_t kind = 0;
    int32_t mode = 0;
    int32_t params[7] = {};
    CPoint3Array points;
    int32_t value = 0;
    uint8_t flag = 0;
    CPoint3 corners[3];
    int32_t value2 = 0;
    CPoint3 targetPoint;

private:
    void ReleaseAll();

    COrder* order = nullptr;             // counted
    CGameObject* source = nullptr;       // counted
    CGameObject* targetObject = nullptr; // counted
};
