// The beam of a laser wall (class id 0x1100401): it stands at one tower's link point and reaches to the
// other's, and is seen only by those who see both towers. The towers decide when a beam is made and taken
// down, and strike what stands in its line; the beam itself only joins them and follows its counter.
#pragma once
#include "foundation/block_pool.h"
#include "objectclasses/connector.h"

#include <cstdint>

class CBuilding;

class CLink1100401 : public CConnector
{
    DECLARE_BLOCK_POOL(CLink1100401, true)

public:
    static constexpr uint32_t kClassId = 0x1100401;

    CLink1100401();
    ~CLink1100401() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the connector's: the two towers (object references).
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    // The animation counter runs 10, 9, ..., 0 and starts again.
    int32_t Tick(int32_t) override;
    uint16_t IsVisibleTo(uint16_t mask) override;

    // Takes both towers (counted), registers with the first for the second and stands between their link points
    // of the given index. The answer is the placing's.
    int32_t Join(CBuilding* first, CBuilding* second, int32_t index);
    // Lets go of both towers and leaves the map.
    void LetGo();

    CGameObject* ends[2] = {}; // counted

private:
    void ReleaseEnds();
};
