// The game view's saved record: it reads back to the same bytes, older records take the defaults of the fields
// they lack, and values outside their ranges mark the stream as damaged.
#include "fixtures/memory_archive.h"
#include "fixtures/player_fixture.h"
#include "gameview/game_view.h"
#include "gameview/net_command_bytes.h"
#include "panels/panel_static_lists.h"
#include "shell/session_services.h"
#include "world/placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace view_record_test {

using Bytes = std::vector<uint8_t>;

// Saves a filled CGameView to a byte vector, loads the bytes into a second view and judges the
// outcome by the fields and by the state of the stream. Fill supplies the values, SaveBytes
// produces the record, and LoadBytes plays it back under a chosen save version. That version
// travels through the session's loadingSaveVersion, a shared value that has to be set before Load
// runs and is cleared afterwards. The tests compare whole records, cut bytes off the end or
// overwrite single values at computed offsets, so a change to the record's layout has to be
// followed here.
class ViewRecord : public SessionTest
{
protected:
    void TearDown() override
    {
        // The session tables are shared, so a version left here would make a later load treat its
        // data as an older save.
        GetSessionTables().loadingSaveVersion = 0;
        ReleasePanelStaticLists();
        SessionTest::TearDown();
    }

    // A view with a value in every saved field that holds no object.
    static void Fill(CGameView& view)
    {
        // Two slots get an array and the others are left alone, so that the round trip meets both
        // present and absent selections.
        view.selections[1] = new CObjectArray;
        view.selections[3] = new CObjectArray;
        view.currentWorld = 3;
        view.firstTickPending = 0;
        view.groups.SetSize(3, 4);
        view.groups[1].world = 2;
        view.lastGroupKey = 0x00020005;
        // The 51 entries stay within the kinds 0 to 41 that a load accepts: entry 41 gets 41,
        // entry 42 starts again at 0 and entry 50 gets 8.
        for (int i = 0; i < 51; ++i)
            view.modeTable.Set(i, i % 42);
        view.feedbackStart = -77;
        view.feedbackKind = 34;
        view.mode = 3;
        view.bandModifier = 2;
        view.modeActionKind = 17;
        view.placementValid = 1;
        view.placementKind = 7;
        view.pendingOrder = 292;
        view.workValues[0] = 5, view.workValues[1] = 6;
        view.placingType = TypeIdOf("Truck");
        view.bandStartCell[0] = 10, view.bandStartCell[1] = 11;
        view.bandStart = CPoint3{1, 2, 3};
        view.bandCurrent = CPoint3{4, 5, 0x2006};
        view.bandAngle = 90;
        view.rightPressed = 1;
        view.commandList.SetSize(2);
        view.commandList[0].code = 277;
        view.commandList[0].name = "translateCommandFormPlatoon";
        view.commandList[1].code = 142;
        view.commandList[1].icon = 256;
        view.commandList[1].description = "give";
        view.selectionCheckCountdown = 4;
        view.allianceRequestDelay = 2;
        view.commandRefreshCountdown = 8;
        view.scriptChanged = 1;
        view.recording = 2;
        view.currentTab = 3;
        view.keptAfterTab = 9;
        view.lastTalkPos = CPoint3{300, 400, 0};
        view.lastTalkIndex = 2;
        view.production.Attach(2, 1);
        view.consoleTexts[0] = "first";
        view.consoleTexts[2] = "third";
        view.music.race = 2;
        view.music.attackTick = 640;
        view.buildingRecords.SetSize(0, 3);
        view.ownershipChanged = 1;
        view.ownershipWorlds = 5;
        view.powerRefreshCountdown = 3;
        view.powerRefreshValue = 12;
        view.keptLast = 44;
    }

    // Returns a copy of the record, which outlives the local archive. The stream has to be usable
    // after the save, or the bytes mean nothing.
    static Bytes SaveBytes(CGameView& view)
    {
        MemoryArchive out;
        EXPECT_TRUE(view.Save(out.Writer()));
        EXPECT_TRUE(out.Reader().IsUsable());
        return Bytes(out.Bytes(), out.Bytes() + out.Size());
    }

    // Loads the bytes as a save of that format version; answers the stream's state at the end.
    static int32_t LoadBytes(const Bytes& bytes, uint32_t minorVersion, CGameView& view)
    {
        // The format version sits in the top byte: 17 becomes 0x11000000.
        GetSessionTables().loadingSaveVersion = minorVersion << 24;
        void* block = std::malloc(bytes.size());
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t size = int32_t(bytes.size());
        // Starts at a value the loader did not produce and is filled inside the scope, because the
        // reader is gone by the time it is returned.
        int32_t state = -1;
        {
            // The stream works on the block and size of this function, so the inner scope ends the
            // reader before the block is freed.
            CArchive reader(new CMemoryStream(&block, &size, kStreamRead));
            // Load is expected to return true for damaged and cut records too; only the stream's
            // state tells them apart.
            EXPECT_TRUE(view.Load(reader));
            state = reader.GetState();
            // One byte more must fail, which proves that Load consumed the whole record. The state
            // was taken before, since this read spoils it.
            if (state == kStreamOk) {
                uint8_t more = 0;
                reader.ReadU8(more);
                EXPECT_NE(reader.GetState(), kStreamOk) << "the record was read to its end";
            }
        }
        std::free(block);
        GetSessionTables().loadingSaveVersion = 0;
        return state;
    }
};

TEST_F(ViewRecord, SaveThenLoadGivesTheSameBytes)
{
    CGameView view;
    Fill(view);
    const Bytes first = SaveBytes(view);
    CGameView copy;
    ASSERT_EQ(LoadBytes(first, 17, copy), kStreamOk);
    EXPECT_EQ(copy.currentWorld, 3);
    EXPECT_EQ(copy.placingType, TypeIdOf("Truck"));
    EXPECT_STREQ(copy.consoleTexts[2].c_str(), "third");
    EXPECT_EQ(copy.GetSelectionSlot(0), nullptr);
    EXPECT_NE(copy.GetSelectionSlot(1), nullptr);
    EXPECT_EQ(copy.commandList.GetCount(), 2);
    // Comparing the second save with the first covers the record as a whole: a value that Load
    // drops or puts elsewhere changes the bytes, provided Fill gave it something other than its
    // default.
    EXPECT_EQ(SaveBytes(copy), first);
}

TEST_F(ViewRecord, OlderRecordsTakeTheDefaultsOfTheFieldsTheyLack)
{
    CGameView view;
    Fill(view);
    const Bytes current = SaveBytes(view);
    struct Case
    {
        uint32_t version;
        size_t missing; // bytes of the gated fields at the end
        int32_t ownershipChanged, ownershipWorlds, powerCountdown, powerValue, keptLast;
    };
    // The five gated fields take 4 bytes each. A version 11 record lacks all five (20 bytes),
    // version 12 has the two ownership fields, version 15 also the two power fields, and version
    // 17 has keptLast as well.
    const Case cases[] = {
        {11, 20, 0, 0, -1, 0, 0},
        {12, 12, 1, 5, -1, 0, 0},
        {15, 4, 1, 5, 3, 12, 0},
        {17, 0, 1, 5, 3, 12, 44},
    };
    for (const Case& c : cases) {
        const Bytes older(current.begin(), current.end() - long(c.missing));
        CGameView copy;
        // The 9s stand for leftovers: Load has to write the defaults itself, the countdown's being
        // -1, and not rely on a fresh view.
        copy.ownershipChanged = 9, copy.powerRefreshCountdown = 9, copy.keptLast = 9;
        EXPECT_EQ(LoadBytes(older, c.version, copy), kStreamOk) << c.version;
        EXPECT_EQ(copy.ownershipChanged, c.ownershipChanged) << c.version;
        EXPECT_EQ(copy.ownershipWorlds, c.ownershipWorlds) << c.version;
        EXPECT_EQ(copy.powerRefreshCountdown, c.powerCountdown) << c.version;
        EXPECT_EQ(copy.powerRefreshValue, c.powerValue) << c.version;
        EXPECT_EQ(copy.keptLast, c.keptLast) << c.version;
        EXPECT_STREQ(copy.consoleTexts[0].c_str(), "first") << c.version;
    }
}

TEST_F(ViewRecord, ValuesOutOfRangeMarkTheStreamDamaged)
{
    CGameView view;
    // The offsets below hold only if no selection list follows its presence byte.
    view.selections[0] = nullptr;
    const Bytes good = SaveBytes(view);
    // Offsets in a record without selections: flags 4, player reference 4, four presence bytes, then
    // currentWorld and firstTickPending; the empty group list, the key and the placement record follow.
    const size_t worldAt = 4 + 4 + 4;
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        int width;
    };
    // The placement's record stands between the group list and the mode table.
    MemoryArchive placement;
    ASSERT_TRUE(view.GetPlacement().Save(placement.Writer()));
    placement.Reader();
    // After the world and the first-tick flag (8 bytes) come the empty group list (8) and the
    // group key (4), then the placement record, whose size is measured rather than assumed.
    const size_t tableAt = worldAt + 8 + 8 + 4 + size_t(placement.Size());
    // Checks the computed offset before anything is patched; with a wrong one the cases would
    // damage other fields.
    ASSERT_EQ(GetU32(good.data(), tableAt + 6 * 4), 2u) << "a fresh table's seventh entry";
    // The table takes 51 * 4 = 204 bytes, and 8 more stand before the mode, which is a single
    // byte.
    const size_t modeAt = tableAt + 51 * 4 + 8;
    const Case cases[] = {
        {"world 4", worldAt, 4, 4},
        {"world -1", worldAt, 0xFFFFFFFF, 4},
        {"action kind 42", tableAt + 8, 42, 4},
        {"action kind -1", tableAt, 0xFFFFFFFF, 4},
        {"mode 5", modeAt, 5, 1},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        if (c.width == 4)
            PutU32(bad.data(), c.at, c.value);
        else
            bad[c.at] = uint8_t(c.value);
        CGameView copy;
        EXPECT_EQ(LoadBytes(bad, 17, copy), kStreamMisuse) << c.name;
        // Reporting the damage is not enough: the refused value must not stay in the view, where
        // it could be used as an index.
        EXPECT_GE(copy.currentWorld, 0) << c.name;
        EXPECT_LE(copy.currentWorld, 3) << c.name;
        EXPECT_LE(copy.mode, 4) << c.name;
    }
    CGameView copy;
    // The unpatched record loads, so the failures above come from the patched values alone.
    EXPECT_EQ(LoadBytes(good, 17, copy), kStreamOk);
    // A record cut short leaves the stream failed too (at its end); the view stands.
    const Bytes cut(good.begin(), good.end() - 30);
    CGameView partial;
    EXPECT_NE(LoadBytes(cut, 17, partial), kStreamOk);
}

} // namespace
