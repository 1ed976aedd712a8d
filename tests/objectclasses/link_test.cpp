/*
 * Checks the two beam-like map objects: CObjectLink, which spans two other objects, and
 * CConnector, which has just a position and a far end. Link takes a reference on both ends and
 * stores their mesh offsets and the heading between them; UpdateEnds later reuses those offsets,
 * and Unlink or leaving the map lets the ends go. The tests follow this through reference counts,
 * visibility masks and a save and load. A fresh test world is installed before each test.
 */
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/object_fixture.h"
#include "objectclasses/connector.h"
#include "objectclasses/object_link.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace link_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Three records for the tests: "Cable" for links, "Beam" for connectors and "Mast" for the objects
// that serve as ends.
std::string LinkTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"Cable\"\n" + ParTypeWords(0x2100401, 21, "Meshes\\Cable", {});
    s += "record \"Beam\"\n" + ParTypeWords(0x100401, 21, "Meshes\\Beam", {});
    s += "record \"Mast\"\n" + ParTypeWords(0x1, 21, "Meshes\\Mast", {{14, "10"}});
    return s;
}

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallTestWorld(LinkTypes()); }

    // A mast on the map at a cell, facing `direction`; the test holds one reference.
    CMapObject* Mast(int x, int y, uint8_t direction)
    {
        auto* mast = dynamic_cast<CMapObject*>(CreateObjectByType(Id("Mast")));
        EXPECT_NE(mast, nullptr);
        // Placing gives the map a reference of its own besides the one the caller must release.
        mast->MoveToCell(x, y, 0, direction, 1);
        return mast;
    }

    // Being a member, it is built before SetUp runs and destroyed after the test body.
    ScopedMapSpace map;
};

CPoint3 Plus(const CPoint3& a, const CPoint3& b)
{
    // The sums are made in int and cut back to 16 bits, the width of a coordinate.
    return CPoint3{uint16_t(a.x + b.x), uint16_t(a.y + b.y), uint16_t(a.z + b.z)};
}

TEST_F(LinkTest, ALinkSpansBetweenTheMeshPointsOfItsEnds)
{
    CMapObject* a = Mast(10, 10, 0);
    CMapObject* b = Mast(10, 14, 0);
    auto* cable = new CObjectLink;
    ASSERT_TRUE(cable->InitFromType(Id("Cable")));
    cable->Link(a, b);
    CPoint3 offset;
    // The expected offset is read from the same mesh point 45 at direction 0. Both masts face 0
    // and share a type, so one offset serves for both ends.
    ASSERT_TRUE(CMesh::GetSlotTransformed(a->mesh, 45, 0, offset));
    EXPECT_EQ(cable->offsetA, offset);
    EXPECT_EQ(cable->offsetB, offset);
    EXPECT_EQ(cable->position, Plus(a->position, offset));
    EXPECT_EQ(cable->farEnd, Plus(b->position, offset));
    // A full turn is 256: 64 is east, 128 south and 192 west.
    EXPECT_EQ(cable->orientation[0], 128) << "b lies south of a";
    EXPECT_TRUE(cable->flags & kGameObjectOnMap);
    CPoint3 aim;
    cable->GetAimPosition(aim);
    EXPECT_EQ(aim, cable->farEnd);

    // The ends moved: the link follows them when told to, keeping its angles.
    b->Relocate(14, 14, 0, 64);
    // Relocate alone does not touch the link. b now stands south-east and faces 64, yet the
    // heading and the offset from Link are kept; the far end is simply b's new position plus the
    // old offset.
    cable->UpdateEnds();
    EXPECT_EQ(cable->farEnd, Plus(b->position, offset)) << "the offset taken at Link stays";
    EXPECT_EQ(cable->orientation[0], 128);
    a->Relocate(11, 10, 0, 0);
    cable->UpdateEnds();
    EXPECT_EQ(cable->position, Plus(a->position, offset));

    // Seen by a player only when that player sees both ends.
    a->SetVisibilityMask(0x0003);
    // The masks 3 and 1 share bit 0. Asking for 0x0002 fails on b, while 0x0003 succeeds because
    // one of the players asked for sees both ends.
    b->SetVisibilityMask(0x0001);
    EXPECT_EQ(cable->IsVisibleTo(0x0002), 0);
    EXPECT_EQ(cable->IsVisibleTo(0x0001), 1);
    EXPECT_EQ(cable->IsVisibleTo(0x0003), 1);

    // Read just before Unlink, so the difference of 1 is the link's reference and nothing else.
    const int32_t aRefs = a->refCount;
    cable->Unlink();
    EXPECT_EQ(cable->endA, nullptr);
    EXPECT_EQ(cable->endB, nullptr);
    EXPECT_EQ(a->refCount, aRefs - 1);
    EXPECT_FALSE(cable->flags & kGameObjectOnMap);
    EXPECT_EQ(cable->IsVisibleTo(0xFFFF), 0) << "a link without its ends is seen by nobody";
    cable->Release();
    a->Release();
    b->Release();
}

TEST_F(LinkTest, ALinkBetweenEndsAtOnePointHeadsEast)
{
    CMapObject* a = Mast(20, 20, 0);
    CMapObject* b = Mast(20, 20, 0);
    auto* cable = new CObjectLink;
    ASSERT_TRUE(cable->InitFromType(Id("Cable")));
    cable->Link(a, b);
    // With no distance between the ends there is no direction to compute, so a fixed heading of 64
    // is used.
    EXPECT_EQ(cable->orientation[0], 64);
    // Linking again takes the new ends and lets the old ones go.
    CMapObject* c = Mast(24, 20, 0);
    const int32_t aRefs = a->refCount;
    // b is an end before and after this call and must survive the change; a loses the link's
    // reference.
    cable->Link(c, b);
    EXPECT_EQ(cable->endA, c);
    EXPECT_EQ(a->refCount, aRefs - 1);
    EXPECT_EQ(cable->orientation[0], 192) << "b lies west of c";
    cable->RemoveFromMap(0);
    EXPECT_EQ(cable->endA, nullptr) << "leaving the map detaches the ends";
    cable->Release();
    for (CMapObject* mast : {a, b, c})
        mast->Release();
}

TEST_F(LinkTest, AConnectorStaysAndIsNeverAHitTarget)
{
    auto* beam = new CConnector;
    EXPECT_EQ(beam->lifetime, 0);
    EXPECT_EQ(beam->lifetimeStart, 2);
    ASSERT_TRUE(beam->InitFromType(Id("Beam")));
    beam->farEnd = CPoint3{100, 200, 300};
    const uint8_t angles[3] = {0, 0, 0};
    beam->SetPosition(CPoint3{1000, 1000, 2048}, angles, 1);
    // Fifty ticks are far more than the lifetimeStart of 2, so a connector that aged would be gone
    // by the end.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(beam->Tick(0), 1);
    EXPECT_TRUE(beam->flags & kGameObjectOnMap);
    EXPECT_EQ(beam->IsTargetable() + beam->IsSolid() + beam->IsDestructible(), 0);
    beam->RemoveFromMap(0);
    beam->Release();
}

TEST_F(LinkTest, SavedFormsComeBackWithTheirEnds)
{
    CMapObject* a = Mast(10, 10, 0);
    CMapObject* b = Mast(12, 10, 0);
    auto* cable = new CObjectLink;
    ASSERT_TRUE(cable->InitFromType(Id("Cable")));
    cable->Link(a, b);
    cable->lifetime = 77; // not part of a connector's saved form
    auto* beam = new CConnector;
    ASSERT_TRUE(beam->InitFromType(Id("Beam")));
    beam->farEnd = CPoint3{100, 200, 300};

    MemoryArchive archive;
    // The stream has no names to look up: the objects must be read back in the order they were
    // written.
    archive.Writer().WriteObject(cable).WriteObject(beam);
    CArchive& reader = archive.Reader();
    CObjectLink* cable2 = nullptr;
    CConnector* beam2 = nullptr;
    reader.ReadObjectAs(cable2).ReadObjectAs(beam2);
    ASSERT_TRUE(reader.IsUsable());
    ASSERT_NE(cable2, nullptr);
    ASSERT_NE(beam2, nullptr);
    // The inner parentheses keep the commas within the braces from splitting the macro's argument.
    EXPECT_EQ(beam2->farEnd, (CPoint3{100, 200, 300}));
    EXPECT_EQ(beam2->lifetime, 0);
    EXPECT_EQ(beam2->lifetimeStart, 2) << "the constructor's values";
    EXPECT_EQ(cable2->lifetime, 0);
    EXPECT_EQ(cable2->farEnd, cable->farEnd);
    EXPECT_EQ(cable2->position, cable->position);
    EXPECT_EQ(cable2->offsetA, cable->offsetA);
    EXPECT_EQ(cable2->offsetB, cable->offsetB);
    ASSERT_NE(cable2->endA, nullptr);
    ASSERT_NE(cable2->endB, nullptr);
    // The loaded ends are new objects, not a and b, so they are compared by position and not by
    // pointer.
    EXPECT_EQ(cable2->endA->position, a->position);
    EXPECT_EQ(cable2->endB->position, b->position);
    // Each copy has its holders' references alone (the saved counts, which counted the map's and the test's
    // references too, are not taken): the test holds the link and the beam, the link its ends.
    EXPECT_EQ(cable2->refCount, 1);
    EXPECT_EQ(beam2->refCount, 1);
    EXPECT_EQ(cable2->endA->refCount, 1);
    EXPECT_EQ(cable2->endB->refCount, 1);
    EXPECT_EQ(ReleaseRef(cable2), 0);
    EXPECT_EQ(ReleaseRef(beam2), 0);
    // Taking the cable off the map also detaches a and b, so their releases below no longer
    // compete with the link's references. The beam was never placed and needs no removal.
    cable->RemoveFromMap(0);
    cable->Release();
    beam->Release();
    a->Release();
    b->Release();
}

TEST_F(LinkTest, ATruncatedFarEndFailsTheRead)
{
    auto* beam = new CConnector;
    ASSERT_TRUE(beam->InitFromType(Id("Beam")));
    MemoryArchive archive;
    CArchive& writer = archive.Writer();
    // The qualified call writes the base part alone. The two bytes after it cover one of the far
    // end's three 16-bit coordinates, so Load runs out of data there.
    beam->CMapObject::Save(writer);
    writer.WriteU16(5);
    CArchive& reader = archive.Reader();
    auto* loaded = new CConnector;
    // The test made this object itself and calls Load on it directly, so it still owns it after
    // the failed read and must release it.
    loaded->Load(reader);
    EXPECT_FALSE(reader.IsUsable());
    loaded->Release();
    beam->Release();
}

} // namespace
