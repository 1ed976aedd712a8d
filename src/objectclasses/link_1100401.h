// The beam between two laser wall posts (class id 0x1100401). A post that connects to a neighbouring post makes
// two of them, one for each of its link points, and links them: the beam stands at the first post's link point
// and reaches to the second post's point of the same index. It counts a short cycle for its animation and is
// seen by a player only while both posts are. The posts, not the beam, harm what crosses the line.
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
    static constexpr int32_t kCycle = 10;

    CLink1100401();
    ~CLink1100401() override;
    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the connector's: the two posts as object references.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) override { return 0; }
    // The cycle counter runs 10, 9, ..., 0 and starts again.
    int32_t Tick(int32_t flags) override;
    uint16_t IsVisibleTo(uint16_t mask) override;

    // Joins the two posts at link point `index` (0 or 1) and puts the beam on the map; SetPosition's answer.
    int32_t Link(CBuilding* first, CBuilding* second, int32_t index);
    // Takes the beam off the map when it is on it.
    void Remove();
    // The post's end of a connection: off the map, and both posts let go so that post and beam don't hold each
    // other alive.
    void LetGo();
    void Detach() override;

    CGameObject* linkEnds[2] = {}; // counted

private:
    void ReleaseEnds();
};

// Connects two posts with a beam at each of their two link points. A beam the pool cannot give is skipped.
// The number of beams linked.
int32_t MakeWallLinks(CBuilding* first, CBuilding* second, int32_t linkTypeId);
