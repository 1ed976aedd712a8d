/*
 * Tests how players' relations change and what follows from them on the map. Sides are bits in
 * 16-bit masks, and relations are kept per player, so an alliance may hold in one direction only.
 * Declarations, offers and answers go through static calls that take side numbers, and their
 * messages end up in a recording view. The later tests turn to the fog, where each sector has a
 * mask of the sides it is covered for, on two layers, and to the redraws and saved bitmap that
 * depend on it.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/technology_fixture.h"
#include "foundation/memory_stream.h"
#include "gameview/game_view.h"
#include "objects/map_object.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "world/world.h"
#include "world/world_grids.h"
#include "world/world_map_area.h"
#include "world/world_map_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace alliances_test {

// Keeps the messages in the order they arrive, as (from, to, type), so a test can compare the
// whole list and also notice messages that should not be there.
class RecordingView : public CGameView
{
public:
    void ShowAllianceMessage(int32_t from, int32_t to, int32_t type) override { messages.push_back({from, to, type}); }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> messages;
};

// Gives each test one 64 by 64 world and four players whose side masks are 1, 2, 4 and 8 for A to
// D. C and D are created with 16 where A and B have 0; an offer between those two is accepted at
// once, while one from A to B waits in a queue.
class Alliances : public TechnologySessionTest
{
protected:
    void SetUp() override
    {
        TechnologySessionTest::SetUp();
        // Both layers start uncovered, so that after CoverWorld only sectors inside the world are
        // covered. The fog tests rely on sectors beyond it staying 0.
        SectorCoverGrid[0].Fill(0);
        SectorCoverGrid[1].Fill(0);
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        a = CreatePlayer(0, 1, 0, 0, 0, "A");
        b = CreatePlayer(1, 1, 0, 0, 0, "B");
        c = CreatePlayer(2, 1, 16, 0, 0, "C");
        d = CreatePlayer(3, 1, 16, 0, 0, "D");
        for (CPlayer* p : {a, b, c, d})
            p->CoverWorld(GetSessionTables().worlds[0]);
        view = new RecordingView;
        GetSessionTables().gameView = view;
        InstallPlayerNotifications(view);
    }
    void TearDown() override
    {
        // Undoes the map state, including the shown player that a test may have set, before the
        // base class takes down the session.
        WorldMapClear();
        WorldMapClearPlayer();
        TechnologySessionTest::TearDown();
    }

    CPlayer *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    RecordingView* view = nullptr;
};

using Message = std::tuple<int32_t, int32_t, int32_t>;

// Records the flag of each visibility refresh, so a test can tell both how often it was called and
// with what.
class Watcher : public CMapObject
{
public:
    void UpdateVisibility(int32_t flag) override { refreshes.push_back(flag); }
    std::vector<int32_t> refreshes;
};

TEST_F(Alliances, BrokenAlliancesBreakOnBothSidesOneSidedOnesDoNot)
{
    // A's allies become 2 | 4 = 6. Turning neutral towards B takes out the 2 and leaves 4, which
    // is C.
    a->AddAllies(b->sideMask | c->sideMask);
    b->AddAllies(a->sideMask);
    c->AddAllies(a->sideMask);
    CPlayer::DeclareNeutral(0, 1);
    EXPECT_EQ(a->neutrals & 2, 2);
    EXPECT_EQ(b->neutrals & 1, 1) << "both now see each other as neutral";
    EXPECT_EQ(a->allies, 4) << "A's other ally is unaffected";
    EXPECT_EQ(c->allies, 1);
    d->AddAllies(a->sideMask); // D trusts A, A does not trust D
    // The alliance is D's alone, so A's declaration does not break it on D's side. The message is
    // sent all the same.
    CPlayer::DeclareEnemy(0, 3);
    EXPECT_EQ(d->allies, 1) << "D keeps A as an ally";
    EXPECT_EQ(a->enemies & 8, 8);
    EXPECT_EQ(view->messages, (std::vector<Message>{{0, 1, 1}, {0, 3, 2}}));
    a->AddAllies(a->sideMask);
    EXPECT_EQ(a->allies, 4) << "never its own ally";
}

TEST_F(Alliances, OffersQueueOnceAndAnAnswerAfterAWarComesToNothing)
{
    CPlayer::OfferAlliance(0, 1);
    CPlayer::OfferAlliance(0, 1);
    EXPECT_EQ(b->requestQueue.GetSize(), 1) << "B's queue holds A once";
    EXPECT_EQ(b->GetFirstAllianceRequest(), 0);
    // War also withdraws the waiting offer, so B's queue reports -1 for empty.
    CPlayer::DeclareEnemy(0, 1);
    EXPECT_EQ(b->GetFirstAllianceRequest(), -1);
    view->messages.clear();
    // The side that made the offer comes first, the one answering second; the last argument is 1
    // to accept and 0 to refuse. Accepting needs an offer that still stands, but a refusal is
    // reported even without one.
    CPlayer::AnswerAlliance(0, 1, 1);
    EXPECT_EQ(a->allies, 0);
    EXPECT_EQ(b->allies, 0);
    EXPECT_TRUE(view->messages.empty()) << "no alliance and no message";
    CPlayer::AnswerAlliance(0, 1, 0);
    EXPECT_EQ(view->messages, (std::vector<Message>{{0, 1, 4}}));
}

TEST_F(Alliances, ComputerSidesAcceptComputerOffersAtOnce)
{
    // Cleared first, so that a nonzero value afterwards must come from the new alliance.
    GetSessionTables().fullUpdateRequest = 0;
    CPlayer::OfferAlliance(2, 3);
    EXPECT_EQ(c->allies, 8);
    EXPECT_EQ(d->allies, 4);
    EXPECT_NE(GetSessionTables().fullUpdateRequest, 0);
    EXPECT_EQ(view->messages, (std::vector<Message>{{2, 3, 0}}));
    // The friends mask includes the side itself: 4 for C plus 8 for D gives 0xC.
    EXPECT_EQ(c->GetWorldPlayer(0)->friends, 0xC) << "friends reach the parts";
}

TEST_F(Alliances, OrdersNamingAMissingSideChangeNothing)
{
    // 5 and 15 fit in the 16-bit masks but have no player; 16, -1 and 255 lie outside the masks
    // altogether. Each is tried in both the first and the second position.
    for (int32_t missing : {5, 15, 16, -1, 255}) {
        CPlayer::DeclareEnemy(0, missing);
        CPlayer::DeclareNeutral(missing, 0);
        CPlayer::OfferAlliance(0, missing);
        CPlayer::AnswerAlliance(missing, 0, 1);
    }
    // Every side's bit except A's own, bit 0.
    EXPECT_EQ(a->enemies, 0xFFFE);
    EXPECT_EQ(a->allianceOffers, 0);
    EXPECT_EQ(a->requestQueue.GetSize(), 0);
    EXPECT_TRUE(view->messages.empty());
}

TEST_F(Alliances, SharingMakesAlliesBothWaysAndIgnoresItsOwnBit)
{
    a->ShareWith(uint16_t(b->sideMask | 0x100)); // side 8 does not exist
    // The bit of the absent side is kept in A's mask, 0x100 | 2, though there is no player to
    // return the alliance.
    EXPECT_EQ(a->allies, 0x102);
    EXPECT_EQ(b->allies, 1);
    a->ShareWith(uint16_t(a->sideMask | c->sideMask));
    EXPECT_EQ(c->allies, 0);
    EXPECT_TRUE(view->messages.empty());
}

TEST_F(Alliances, UncoveringClearsTheSideAndItsAlliesOnOneLayerOnly)
{
    CWorld* world = GetSessionTables().worlds[0];
    a->AddAllies(b->sideMask);
    // Makes B the shown side. A's uncovering reaches B as an ally, and that is why it causes
    // redraws here.
    WorldMapSetPlayer(b);
    const int32_t before = WorldMapAreaUpdateCount();
    a->UncoverWorld(world, 0);
    // A sector is 4 by 4 cells, so the 64-cell world spans sectors 0 to 15 and these are its
    // corners.
    for (int row : {0, 15})
        for (int column : {0, 15}) {
            EXPECT_EQ(SectorFogMask(0, row, column) & 3, 0) << "uncovered for A and its ally B";
            EXPECT_EQ(SectorFogMask(0, row, column) & 0xC, 0xC) << "covered for the others";
            EXPECT_EQ(SectorFogMask(1, row, column) & 3, 3) << "the tunnels stay covered";
        }
    EXPECT_EQ(SectorFogMask(0, 16, 0) & 3, 0) << "outside the world: never covered";
    // 16 by 16 sectors with 16 cells each, 4096 updates.
    EXPECT_EQ(WorldMapAreaUpdateCount() - before, 16 * 16 * 16) << "every sector the shown side lost is redrawn";
    const int32_t again = WorldMapAreaUpdateCount();
    a->UncoverWorld(world, 0);
    EXPECT_EQ(WorldMapAreaUpdateCount(), again) << "nothing left to uncover";
    c->UncoverWorld(world, 1);
    // 0xF without C's 4 is 0xB: C has no allies, so nobody else gains sight.
    EXPECT_EQ(SectorFogMask(1, 3, 3) & 0xF, 0xB);
    EXPECT_EQ(WorldMapAreaUpdateCount(), again) << "C's sectors are not the shown side's";
}

TEST_F(Alliances, RedrawingASectorRefreshesItsCellsAndItsLiveObjects)
{
    auto* live = new Watcher;
    auto* dead = new Watcher;
    // Only live gets this flag; dead goes into the sector without it.
    live->flags |= kGameObjectInitialized;
    ASSERT_EQ(SectorGridAdd(dead, 2, 3), 1);
    ASSERT_EQ(SectorGridAdd(live, 2, 3), 1);
    dead->Release();
    const int32_t before = WorldMapAreaUpdateCount();
    a->RedrawSector(2, 3, 1);
    EXPECT_EQ(WorldMapAreaUpdateCount() - before, 16);
    EXPECT_EQ(live->refreshes, (std::vector<int32_t>{1}));
    ASSERT_NE(SectorGrid.Get(2, 3), nullptr);
    EXPECT_EQ(SectorGrid.Get(2, 3)->GetSize(), 1) << "the dead entry is released and removed";
    // Valid sector indices run from 0 to 63, so 64 and -1 are the nearest ones outside.
    a->RedrawSector(64, 0, 0);
    a->RedrawSector(0, -1, 0);
    EXPECT_EQ(WorldMapAreaUpdateCount() - before, 16) << "outside the grid: nothing";
    live->flags = 0;
    live->Release();
    ClearSectorGrid();
}

TEST_F(Alliances, TheFogBitmapRoundTripsByteForByte)
{
    // A pattern on both layers for A, with B's bits set everywhere so that loading must keep them.
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                SectorFogMask(layer, row, column) =
                    uint16_t(2 | ((row * 7 + column * 3 + layer) % 5 == 0 ? a->sideMask : 0));
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        a->SaveFogBits(out);
        // The stream hands its buffer over through block and size, so it is closed before either
        // is read. The test then owns the buffer and frees it at the end.
        ASSERT_TRUE(out.Close());
    }
    // One bit per sector: 2 layers of 64 by 64 make 8192 bits, or 1024 bytes.
    ASSERT_EQ(size, 1024);
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    // Bit i of the bitmap is mask i in (layer, row, column) order, in little-endian words.
    const int i = (1 * 64 + 5) * 64 + 5; // layer 1, row 5, column 5: not in the pattern
    // i is 4421, so byte 552, bit 5. The pattern value there is 35 + 15 + 1 = 51, which leaves 1
    // when divided by 5, so the bit is clear.
    EXPECT_EQ((saved[size_t(i / 8)] >> (i % 8)) & 1, 0);
    const int j = (0 * 64 + 0) * 64 + 5; // layer 0, row 0, column 5: in it
    EXPECT_EQ((saved[size_t(j / 8)] >> (j % 8)) & 1, 1);
    // A's bit is now set on odd rows and clear on even ones, whatever the pattern, so loading has
    // to both set and clear it. B's bit is set throughout and must survive.
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                SectorFogMask(layer, row, column) = uint16_t(row % 2 ? 3 : 2);
    {
        CMemoryStream in(&block, &size, kStreamRead);
        a->LoadFogBits(in);
        EXPECT_EQ(in.GetState(), kStreamOk);
    }
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column) {
                const bool covered = (row * 7 + column * 3 + layer) % 5 == 0;
                ASSERT_EQ(SectorFogMask(layer, row, column), covered ? 3 : 2) << layer << " " << row << " " << column;
            }
    void* again = nullptr;
    int32_t againSize = 0;
    {
        CMemoryStream out(&again, &againSize, kStreamWrite);
        a->SaveFogBits(out);
        ASSERT_TRUE(out.Close());
    }
    ASSERT_EQ(againSize, 1024);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + againSize), saved);
    // A short bitmap changes nothing.
    int32_t shortSize = 1000;
    {
        // 24 bytes short of the 1024 that a bitmap takes, so the read must leave the stream in an
        // error state.
        CMemoryStream in(&block, &shortSize, kStreamRead);
        b->LoadFogBits(in);
        EXPECT_NE(in.GetState(), kStreamOk);
    }
    EXPECT_EQ(SectorFogMask(0, 0, 0) & 2, 2);
    std::free(block);
    std::free(again);
}

} // namespace
