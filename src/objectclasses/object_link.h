// A connector stretched between two objects (class id 0x2100401). It does not move by itself: whoever holds it
// calls UpdateEnds when the ends may have moved. Each end sits at mesh point 45 of its object, turned by the
// object's direction.
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/connector.h"

#include <cstdint>

class CObjectLink : public CConnector
{
    DECLARE_BLOCK_POOL(CObjectLink, true)

public:
    static constexpr uint32_t kClassId = 0x2100401;

    ~CObjectLink() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the connector's: endA (object reference), offsetA (three 16-bit values), endB, offsetB.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    // Visible only to the players of the mask that see both ends; a link that lost an end is seen by nobody.
    uint16_t IsVisibleTo(uint16_t mask) override;

    // Takes both ends (counted) and places the link between them, heading from its start to its far end.
    void Link(CGameObject* a, CGameObject* b);
    // Follows the ends to where they are now, keeping the link's angles.
    void UpdateEnds();
    // Lets go of both ends and leaves the map.
    void Unlink();

    CGameObject* endA = nullptr; // counted
    CPoint3 offsetA;
    CGameObject* endB = nullptr; // counted
    CPoint3 offsetB;

private:
    void ReleaseEnds();
};
