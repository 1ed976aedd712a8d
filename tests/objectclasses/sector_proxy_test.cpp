#include "fixtures/memory_archive.h"
#include "fixtures/player_fixture.h"
#include "foundation/class_registry.h"
#include "objectclasses/map_object_80000000.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An owner with nothing but the counted base in its saved form.
class CProxyOwner : public CGameObject
{
public:
    static constexpr uint32_t kClassId = 0x7E200000;
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override { return CRefPersistentObject::Load(stream); }
    bool Save(CStream& stream) override { return CRefPersistentObject::Save(stream); }
};
REGISTER_CLASS(CProxyOwner, CProxyOwner::kClassId);

class SectorProxy : public SessionTest
{
};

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
    copy->holder = nullptr;
    copy->Release();
    dynamic_cast<CProxyOwner*>(loadedOwner)->Release();
    proxy->holder = nullptr;
    proxy->Release();
    owner->Release();
}

} // namespace
