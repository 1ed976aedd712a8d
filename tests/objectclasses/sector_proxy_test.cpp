#include "fixtures/memory_archive.h"
#include "fixtures/player_fixture.h"
#include "foundation/class_registry.h"
#include "objects/stream_values.h"
#include "objectclasses/map_object_80000000.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace sector_proxy_test {

// An owner with nothing but the counted base in its saved form.
// An owner whose saved form is the counted base and the proxy it holds: a loaded proxy keeps an owner that holds it.
class CProxyOwner : public CMapObject
{
public:
    static constexpr uint32_t kClassId = 0x7E200000;
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override
    {
        CRefPersistentObject::Load(stream);
        static_cast<CArchive&>(stream).ReadObjectAs(sectorProxies[0]);
        return StreamOk(stream);
    }
    bool Save(CStream& stream) override
    {
        CRefPersistentObject::Save(stream);
        static_cast<CArchive&>(stream).WriteObject(sectorProxies[0]);
        return StreamOk(stream);
    }
};
REGISTER_CLASS(CProxyOwner, CProxyOwner::kClassId);

class SectorProxy : public SessionTest
{
protected:
    void TearDown() override
    {
        ClearSectorGrid();
        SessionTest::TearDown();
    }
};

int32_t EntriesIn(int sx, int sy, const CGameObject* object)
{
    int32_t count = 0;
    if (CObjectArray* list = SectorGrid.Get(sx, sy))
        for (int32_t i = 0; i < list->GetSize(); ++i)
            count += (*list)[i] == object;
    return count;
}

// An owner holding `proxy` in slot 1, the proxy placed at cell (9, 5) in the grid.
CMapObject80000000* HeldProxy(CMapObject& owner)
{
    auto* proxy = new CMapObject80000000();
    owner.sectorProxies[1] = proxy;
    EXPECT_EQ(proxy->InitAsProxy(&owner), 1);
    EXPECT_EQ(proxy->MoveToCell(9, 5, 1, 0x40, 1), 0);
    return proxy;
}

std::vector<uint8_t> Bytes(MemoryArchive& archive)
{
    archive.Reader();
    return std::vector<uint8_t>(archive.Bytes(), archive.Bytes() + archive.Size());
}

TEST_F(SectorProxy, SavedFormIsTheCountedBasePositionAndOwner)
{
    auto* proxy = new CMapObject80000000();
    proxy->flags = 0x3;
    proxy->position = CPoint3{0x1280, 0x2280, 0x2000};
    MemoryArchive archive;
    archive.Writer().WriteObject(proxy);
    const std::vector<uint8_t> expected = {
        1,    0,    0,    0,                // the object's id in the archive
        0x00, 0x00, 0x00, 0x80,             // class id
        3,    0,    0,    0,                // flags
        1,    0,    0,    0,                // reference count
        0x80, 0x12, 0x80, 0x22, 0x00, 0x20, // position
        0,    0,    0,    0,                // no owner
    };
    EXPECT_EQ(Bytes(archive), expected);
    proxy->Release();
}

TEST_F(SectorProxy, OwnerComesBackAsTheSameObjectAndBytesRepeat)
{
    auto* owner = new CProxyOwner();
    auto* proxy = new CMapObject80000000();
    proxy->position = CPoint3{0x0180, 0x0280, 0};
    proxy->holder = owner;
    proxy->AddRef();
    owner->sectorProxies[0] = proxy;
    MemoryArchive first;
    first.Writer().WriteObject(owner).WriteObject(proxy);
    CArchive& reader = first.Reader();
    CStreamable* loadedOwner = nullptr;
    CStreamable* loadedProxy = nullptr;
    reader.ReadObject(loadedOwner).ReadObject(loadedProxy);
    auto* copy = dynamic_cast<CMapObject80000000*>(loadedProxy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->holder, loadedOwner);
    EXPECT_EQ(copy->position.y, 0x0280);
    MemoryArchive second;
    second.Writer().WriteObject(loadedOwner).WriteObject(copy);
    EXPECT_EQ(Bytes(second), std::vector<uint8_t>(first.Bytes(), first.Bytes() + first.Size()));
    // Each owner holds its proxy; dropping the owner drops it.
    copy->Release();
    dynamic_cast<CProxyOwner*>(loadedOwner)->Release();
    proxy->Release();
    owner->Release();
}

TEST_F(SectorProxy, PlacedByCellWithOrWithoutTheGrid)
{
    CObjectHolder ownerRef(nullptr);
    auto* ownerObject = new CMapObject;
    ownerRef.Adopt(ownerObject);
    CMapObject& owner = *ownerObject;
    auto* proxy = new CMapObject80000000();
    proxy->InitAsProxy(&owner);
    EXPECT_TRUE(proxy->IsInitialized());
    EXPECT_EQ(proxy->holder, &owner);
    EXPECT_EQ(proxy->GetCarrier(), nullptr) << "an owner that is not live answers none";
    proxy->orientation[0] = 0x33;
    EXPECT_EQ(proxy->MoveToCell(9, 5, 1, 0x40, 0), 0);
    EXPECT_EQ(proxy->position.x, 9 * 256 + 128);
    EXPECT_EQ(proxy->position.y, 5 * 256 + 128);
    EXPECT_EQ(proxy->position.z, 1 << 13);
    EXPECT_EQ(proxy->orientation[0], 0);
    EXPECT_EQ(proxy->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(EntriesIn(2, 1, proxy), 0);
    proxy->RemoveFromSectors(); // not in the grid: left alone
    EXPECT_EQ(proxy->refCount, 1);

    EXPECT_EQ(proxy->MoveToCell(9, 5, 1, 0, 1), 0);
    EXPECT_NE(proxy->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(EntriesIn(2, 1, proxy), 1);
    EXPECT_EQ(proxy->refCount, 2) << "the grid holds its own reference";
    // Moved on with the grid: the old sector's entry goes.
    proxy->MoveToCell(13, 5, 1, 0, 1);
    EXPECT_EQ(EntriesIn(2, 1, proxy), 0);
    EXPECT_EQ(EntriesIn(3, 1, proxy), 1);
    proxy->RemoveFromSectors();
    EXPECT_EQ(EntriesIn(3, 1, proxy), 0);
    EXPECT_EQ(proxy->refCount, 1);
    proxy->holder = nullptr;
    proxy->Release();
}

// Uninit with the owner still holding the proxy: the owner's slot is cleared, the proxy leaves the grid once,
// and neither the owner's release nor the last one runs the take-down a second time.
TEST_F(SectorProxy, UninitLetsTheOwnerDropItOnce)
{
    CObjectHolder ownerRef(nullptr);
    auto* ownerObject = new CMapObject;
    ownerRef.Adopt(ownerObject);
    CMapObject& owner = *ownerObject;
    CMapObject80000000* proxy = HeldProxy(owner);
    proxy->AddRef(); // the test's own reference
    ASSERT_EQ(proxy->refCount, 3);
    proxy->Uninit();
    EXPECT_EQ(owner.sectorProxies[1], nullptr);
    EXPECT_EQ(EntriesIn(2, 1, proxy), 0);
    EXPECT_EQ(proxy->refCount, 1);
    EXPECT_EQ(proxy->holder, nullptr);
    EXPECT_FALSE(proxy->IsInitialized());
    const int32_t alive = CGameObject::InstanceCount();
    EXPECT_EQ(proxy->Release(), 0);
    EXPECT_EQ(CGameObject::InstanceCount(), alive - 1);
}

// The same when the owner and the grid hold the only references: the owner's drop is the proxy's end.
TEST_F(SectorProxy, UninitWhoseDropIsTheLastRelease)
{
    CObjectHolder ownerRef(nullptr);
    auto* ownerObject = new CMapObject;
    ownerRef.Adopt(ownerObject);
    CMapObject& owner = *ownerObject;
    const int32_t before = CGameObject::InstanceCount();
    CMapObject80000000* proxy = HeldProxy(owner);
    ASSERT_EQ(proxy->refCount, 2);
    proxy->Uninit(); // deletes the proxy; ASan reports any later use
    EXPECT_EQ(owner.sectorProxies[1], nullptr);
    EXPECT_EQ(SectorGrid.Get(2, 1) ? SectorGrid.Get(2, 1)->GetSize() : 0, 0);
    EXPECT_EQ(CGameObject::InstanceCount(), before);
}

// The owner's ordinary drop: unlinked first, so the proxy's own last-release take-down does not call back.
TEST_F(SectorProxy, OwnerDropsItsProxies)
{
    const int32_t before = CGameObject::InstanceCount();
    {
        CObjectHolder ownerRef(nullptr);
        auto* ownerObject = new CMapObject;
        ownerRef.Adopt(ownerObject);
        CMapObject& owner = *ownerObject;
        HeldProxy(owner);
        owner.DropSectorProxies();
        EXPECT_EQ(owner.sectorProxies[1], nullptr);
        EXPECT_EQ(SectorGrid.Get(2, 1) ? SectorGrid.Get(2, 1)->GetSize() : 0, 0);
        EXPECT_EQ(CGameObject::InstanceCount(), before + 1) << "the owner";
        // A proxy that still names an owner which no longer holds it just goes.
        auto* stray = new CMapObject80000000();
        stray->InitAsProxy(&owner);
        stray->Release();
        EXPECT_EQ(CGameObject::InstanceCount(), before + 1);
    }
    EXPECT_EQ(CGameObject::InstanceCount(), before);
}

} // namespace
