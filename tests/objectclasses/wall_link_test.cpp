/*
 * Tests the beam that joins two wall posts: where it runs, who sees it, its repeating counter, how
 * many a pair of posts gets, and what survives a save. Posts come from the building fixture with
 * two link points; Link joins a pair and notes the beam in a list. TearDown takes the listed beams
 * off the map before the base fixture cleans up.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "objectclasses/link_1100401.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

namespace wall_link_test {

class WallLinkTest : public BuildingTest
{
protected:
    void TearDown() override
    {
        // Remove comes before Release, while the list's reference still keeps the beam alive. It
        // also runs on beams a test has already removed or never linked, so Remove has to bear
        // both.
        for (CLink1100401* link : links) {
            link->Remove();
            link->Release();
        }
        links.clear();
        BuildingTest::TearDown();
    }

    // A wall post at a cell with its link points 0 and 1 at mesh points 4 and 5.
    CBuilding* Post(int32_t x, int32_t y)
    {
        CBuilding* post = Place("Wall", firstPart, x, y);
        // The link points differ in height alone, 40 and 80, so a beam put at the wrong index
        // shows in its end points.
        GiveMesh(*post, 1, 1, 10, {{4, CPoint3{0, 0, 40}}, {5, CPoint3{0, 0, 80}}});
        post->SetVisibilityMask(0xFFFF);
        return post;
    }
    // The beam enters the list before it is linked, so TearDown reaches it even when a check here
    // fails.
    CLink1100401* Link(CBuilding* a, CBuilding* b, int32_t index)
    {
        auto* link = new CLink1100401;
        EXPECT_TRUE(link->InitFromType(-1));
        links.push_back(link);
        EXPECT_NE(link->Link(a, b, index), 0);
        return link;
    }

    // Holds the reference from new; a test that adds a beam here must not release it as well.
    std::vector<CLink1100401*> links;
};

TEST_F(WallLinkTest, ABeamPointsFromTheFirstPostToTheSecond)
{
    struct Case
    {
        int32_t ax, ay, bx, by;
        uint8_t direction;
    };
    // A full turn is 256, so a quarter is 0x40: from 10, 10 to 12, 10 x grows and the byte is
    // 0x40, while falling y gives 0.
    for (const Case& c : {Case{10, 10, 12, 10, 0x40}, Case{10, 14, 10, 12, 0}, Case{14, 10, 12, 10, 0xC0},
                          Case{10, 16, 10, 18, 0x80}}) {
        CBuilding* a = Post(c.ax, c.ay);
        CBuilding* b = Post(c.bx, c.by);
        CLink1100401* beam = Link(a, b, 1);
        EXPECT_EQ(beam->GetDirection(), c.direction);
        CPoint3 start, end;
        a->GetLinkPoint(start, 1);
        b->GetLinkPoint(end, 1);
        EXPECT_EQ(beam->position, start);
        EXPECT_EQ(beam->farEnd, end);
        EXPECT_NE(beam->flags & kGameObjectOnMap, 0u);
        EXPECT_EQ(beam->linkEnds[0], a);
        EXPECT_EQ(beam->linkEnds[1], b);
        // Each post lists the beam under the other post.
        ASSERT_NE(a->linkCells[0], nullptr);
        EXPECT_EQ(a->linkObjects[0], b);
        EXPECT_EQ(b->linkObjects[0], a);
        beam->Remove();
        EXPECT_EQ(beam->flags & kGameObjectOnMap, 0u);
    }
}

TEST_F(WallLinkTest, ABeamIsSeenOnlyWhereBothPostsAre)
{
    CBuilding* a = Post(10, 10);
    CBuilding* b = Post(12, 10);
    CLink1100401* beam = Link(a, b, 0);
    // The beam is seen through the bits common to both masks: 3 and 1 share 1, so bit 2, held by
    // the first post alone, does not show it.
    a->SetVisibilityMask(0x0003);
    b->SetVisibilityMask(0x0001);
    EXPECT_NE(beam->IsVisibleTo(0x0001), 0);
    EXPECT_EQ(beam->IsVisibleTo(0x0002), 0);
    EXPECT_EQ(beam->IsVisibleTo(0x0004), 0);
    EXPECT_EQ(beam->IsTargetable(), 0);
    EXPECT_EQ(beam->IsSolid(), 0);
    EXPECT_EQ(beam->MoveToCell(1, 1, 0, 0, 1), 0);
}

TEST_F(WallLinkTest, TheCycleCountsDownFromTenAndStartsAgain)
{
    auto* beam = new CLink1100401;
    links.push_back(beam);
    std::vector<int32_t> seen;
    // Zero lasts a tick of its own: the tenth tick gives 0 and the eleventh 10, so the cycle is
    // eleven ticks long.
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(beam->Tick(0), 1);
        seen.push_back(beam->lifetime);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 9, 8}));
}

TEST_F(WallLinkTest, MakingLinksGivesOneBeamPerLinkPoint)
{
    CBuilding* a = Post(10, 10);
    CBuilding* b = Post(12, 10);
    // The posts' database has no beam type; any type serves the beam's saved form.
    EXPECT_EQ(MakeWallLinks(a, b, ParDatabase().FindId("Missile")), 2);
    ASSERT_NE(a->linkCells[0], nullptr);
    ASSERT_EQ(a->linkCells[0]->GetSize(), 2);
    auto* beam = dynamic_cast<CLink1100401*>((*a->linkCells[0])[1]);
    ASSERT_NE(beam, nullptr);
    CPoint3 point;
    a->GetLinkPoint(point, 1);
    EXPECT_EQ(beam->position, point);

    // These beams are not in links, so TearDown would not take them off the map.
    for (int k = 0; k < a->linkCells[0]->GetSize(); ++k)
        if (auto* made = dynamic_cast<CLink1100401*>((*a->linkCells[0])[k]))
            made->Remove();
}

TEST_F(WallLinkTest, TheSavedFormKeepsTheEndsAndTheFarEnd)
{
    // The posts' database has no beam type; any type serves the saved form, plain objects serve as ends.
    const int32_t type = ParDatabase().FindId("Missile");
    auto* beam = new CLink1100401;
    links.push_back(beam);
    ASSERT_TRUE(beam->InitFromType(type));
    beam->farEnd = CPoint3{100, 200, 300};
    // The ends are set by hand: the reference from creation passes to the beam, and the cells
    // differ so that swapped ends would be noticed.
    for (int k = 0; k < 2; ++k) {
        auto* end = dynamic_cast<CMapObject*>(CreateObjectByType(type));
        ASSERT_NE(end, nullptr);
        end->MoveToCell(10 + 2 * k, 10, 0, 0, 0);
        beam->linkEnds[k] = end;
    }
    MemoryArchive archive;
    archive.Writer().WriteObject(beam);
    CArchive& reader = archive.Reader();
    CLink1100401* loaded = nullptr;
    reader.ReadObjectAs(loaded);
    ASSERT_TRUE(reader.IsUsable());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->farEnd, (CPoint3{100, 200, 300}));
    ASSERT_NE(loaded->linkEnds[0], nullptr);
    ASSERT_NE(loaded->linkEnds[1], nullptr);
    EXPECT_EQ(loaded->linkEnds[0]->position, beam->linkEnds[0]->position);
    EXPECT_EQ(loaded->linkEnds[1]->position, beam->linkEnds[1]->position);
    // The ends were held by the beam alone: dropping the loaded beam drops them.
    EXPECT_EQ(loaded->linkEnds[0]->refCount, 1);
    EXPECT_EQ(loaded->linkEnds[1]->refCount, 1);
    EXPECT_EQ(ReleaseRef(loaded), 0) << "the test's reference alone: the saved count is not taken";
}

} // namespace
