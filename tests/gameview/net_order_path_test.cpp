// The network order path: the bytes of each command type and selection encoding, the checks a received command
// passes before it is used, the commands only the host may give, and two machines keeping their stored
// selections equal over many random orders.
#include "fixtures/fake_net_machines.h"
#include "fixtures/mounted_file.h"
#include "fixtures/player_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/banners.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/net_command_bytes.h"
#include "net/net_services.h"
#include "objects/object_id_table.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/session_scene_services.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace net_order_path_test {

using Bytes = std::vector<uint8_t>;

// Two views in one process stand in for two machines, one registered for each slot. Both work on
// the same two players and the same world, so a command that both views carry out in a turn lands
// twice in one world player's order queue. That is why the queue sizes the tests expect are double
// the orders given.
class NetPath : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetResetSession();
        ResetInterfaceTexts();
        ClearObjectIdTable();
        ResetObjectIds();
        // The open flag has to stand before the units get their ids: with a flags word of zero,
        // AssignObjectId leaves an object's id at -1.
        NetSessionFlags = kNetGameOpen;
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        for (int slot = 0; slot < 2; ++slot) {
            players[slot] = CreatePlayer(slot, 1, 0, 1, 0, slot ? "Bea" : "Al");
            parts[slot] = players[slot]->GetWorldPlayer(0);
        }
        for (int slot = 0; slot < 2; ++slot) {
            views[slot] = new CGameView;
            views[slot]->SetCurrentPlayer(parts[slot]);
            views[slot]->Init();
            NetRegisterView(views[slot], slot);
        }
        // Ownership alternates: even indexes belong to the player of slot 0, odd indexes to the
        // player of slot 1. The tests rely on this when they pick units for a selection.
        for (int i = 0; i < 12; ++i) {
            units.push_back(MakeUnit(parts[i % 2]));
            AssignObjectId(*units.back());
        }
    }
    void TearDown() override
    {
        for (CGameView*& view : views)
            delete view;
        // Units that a test makes itself are released here too, provided it adds them to this
        // list. Some have already left the id table by then through RemoveFromMap.
        for (CTestUnit* unit : units) {
            RemoveObjectId(*unit);
            unit->Release();
        }
        ClearObjectIdTable();
        NetResetSession();
        NetSessionFlags = 0;
        SessionTest::TearDown();
    }

    // The selection of view v becomes the units of the indexes.
    void Select(int v, std::initializer_list<int> indexes)
    {
        CObjectArray& selection = views[v]->GetCurrentSelection();
        // The array is emptied and refilled in the order of the indexes. The order matters,
        // because a reordered selection is encoded differently from an unchanged one.
        selection.SetSize(0);
        for (int i : indexes)
            selection.Add(units[size_t(i)]);
    }
    // Copies the bytes out of the view's own message buffer, so that they stay the same when the
    // view encodes its next command. The length must be the one the encoder has just returned.
    Bytes Message(int v, int32_t length) const
    {
        return Bytes(views[v]->GetMessage(), views[v]->GetMessage() + length);
    }
    // Rebuilds the ids of an order message. The count n is at byte 38, then come n low halves from
    // byte 40, then n high halves from byte 40 + 2n. With n = 3 the first id has its low half at
    // 40 and its high half at 46. The message must really hold 40 + 4n bytes, as nothing is
    // checked here.
    static std::vector<uint32_t> Ids(const Bytes& m)
    {
        const int n = GetU16(m.data(), 38);
        std::vector<uint32_t> ids;
        for (int k = 0; k < n; ++k)
            ids.push_back(uint32_t(GetU16(m.data(), size_t(n + k) * 2 + 40)) << 16 |
                          GetU16(m.data(), size_t(k) * 2 + 40));
        return ids;
    }
    uint32_t Id(int i) const { return uint32_t(units[size_t(i)]->objectId); }
    // Skips the exchange of player announcements that would otherwise set this flag. Without it,
    // designs and script changes are held back instead of being sent.
    void MarkAllReady()
    {
        for (CGameView* view : views)
            view->allPlayersReady = 1;
    }

    CPlayer* players[2] = {};
    CWorldPlayer* parts[2] = {};
    CGameView* views[2] = {};
    std::vector<CTestUnit*> units;
};

TEST_F(NetPath, AnOrderWithAFullSelectionHasTheseExactBytes)
{
    Select(0, {0, 2, 4});
    // The two bytes of this code differ, so the expected bytes 0x07, 0x01 also prove that the low
    // byte comes first. The first type id, 0x00010002, does the same for a 32-bit value.
    COrder* order = COrder::COrderWithCode(0x0107);
    const uint8_t args[6] = {1, 2, 3, 4, 5, 6};
    std::copy(args, args + 6, order->args);
    order->value = -2;
    order->typeId = 0x00010002;
    order->secondTypeId = -1;
    order->SetTarget(units[1]);
    const int32_t length = views[0]->EncodeOrder(order, nullptr);
    // 40 bytes of head plus four for each of the three selected units: 40 + 3 * 4 = 52.
    ASSERT_EQ(length, 52);
    // The code is at byte 12, the arguments at 14, the value at 20, the type ids at 24 and 28, the
    // target at 32, the encoding at 36 and the count at 38. Ids are given here by their lowest
    // byte alone with zeros for the rest, which holds because the ids were reset in SetUp and few
    // units exist.
    const Bytes expected = {
        0,
        0,
        0,
        0,
        52,
        0,
        0,
        0,
        0,
        0,
        0,
        0, // type 0, length, slot 0
        0x07,
        0x01,
        1,
        2,
        3,
        4,
        5,
        6, // code, argument bytes
        0xFE,
        0xFF,
        0xFF,
        0xFF,
        0x02,
        0,
        0x01,
        0, // value, first type id
        0xFF,
        0xFF,
        0xFF,
        0xFF,
        uint8_t(Id(1)),
        0,
        0,
        0, // second type id, target id
        0,
        0,
        3,
        0, // full list of three
        uint8_t(Id(0)),
        0,
        uint8_t(Id(2)),
        0,
        uint8_t(Id(4)),
        0,
        0,
        0,
        0,
        0,
        0,
        0, // low halves, then high halves
    };
    EXPECT_EQ(Message(0, length), expected);
    order->Release();
}

// Each step is encoded against the selection of the step before, so the rows depend on their
// order: moving or removing one changes what the next row should expect.
TEST_F(NetPath, EachSelectionChangeTravelsInItsEncoding)
{
    COrder* order = COrder::COrderWithCode(40);
    struct Step
    {
        const char* name;
        std::vector<int> selection;
        uint8_t encoding;
        std::vector<int> ids;
    };
    // In these rows a difference travels alone only if it has fewer ids than the smaller of the
    // two selections. From 5 to 8 units, 3 is below 5, so three ids go. From 5 to 11, 6 is not
    // below 5, and from 4 to 2, 2 is not below 2, so the full list goes. A changed order also
    // needs the full list, since a difference could not express it.
    const Step steps[] = {
        {"first order", {0, 1, 2, 3, 4}, kSelectionFull, {0, 1, 2, 3, 4}},
        {"same selection", {0, 1, 2, 3, 4}, kSelectionUnchanged, {}},
        {"three more", {0, 1, 2, 3, 4, 5, 6, 7}, kSelectionAppended, {5, 6, 7}},
        {"three removed at the end", {0, 1, 2, 3, 4}, kSelectionRemoved, {5, 6, 7}},
        {"six more is not below five",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         kSelectionFull,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"back to five again", {0, 1, 2, 3, 4}, kSelectionFull, {0, 1, 2, 3, 4}},
        {"one deselected", {0, 1, 3, 4}, kSelectionRemoved, {2}},
        {"reordered", {4, 3, 1, 0}, kSelectionFull, {4, 3, 1, 0}},
        {"two removed at the ends", {3, 1}, kSelectionFull, {3, 1}},
        {"nothing selected", {}, kSelectionFull, {}},
        {"still nothing", {}, kSelectionUnchanged, {}},
    };
    for (const Step& step : steps) {
        CObjectArray& selection = views[0]->GetCurrentSelection();
        // The selection passes through empty here, but only its state at the moment of encoding
        // counts: a refill with the same units still comes out as unchanged.
        selection.SetSize(0);
        for (int i : step.selection)
            selection.Add(units[size_t(i)]);
        // Nothing is posted or run in this test. Encoding alone moves the base that the next
        // selection is compared with, so a message that is encoded must also be sent, or the
        // receivers fall behind.
        const int32_t length = views[0]->EncodeOrder(order, nullptr);
        const Bytes m = Message(0, length);
        EXPECT_EQ(m[36], step.encoding) << step.name;
        EXPECT_EQ(length, int32_t(40 + 4 * step.ids.size())) << step.name;
        EXPECT_EQ(GetU32(m.data(), 4), uint32_t(length)) << step.name;
        std::vector<uint32_t> expected;
        for (int i : step.ids)
            expected.push_back(Id(i));
        EXPECT_EQ(Ids(m), expected) << step.name;
    }
    order->Release();
}

// Four orders that differ only in their target become one command, whose id list names the targets
// instead of a selection. The receiver splits it into single orders again.
TEST_F(NetPath, UpgradeOrdersWithEqualArgumentsTravelAsOneTargetList)
{
    MarkAllReady();
    std::vector<COrder*> orders;
    for (int i = 0; i < 4; ++i) {
        COrder* order = COrder::COrderWithCode(249);
        order->typeId = TypeIdOf("Booster");
        order->SetTarget(units[size_t(i) * 2]);
        orders.push_back(order);
    }
    views[0]->PostOrderList(orders);
    ASSERT_EQ(NetPendingCommandCount(), 1);
    NetRunTurn();
    // Each machine queued four copies, each with its own target and no objects.
    ASSERT_EQ(parts[0]->orderQueue.size(), 8u) << "two machines in this process, four orders each";
    // The first four entries come from one machine's run of the command, in the order of the list.
    // The other machine's four follow.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(parts[0]->orderQueue[k].order->GetTarget(), units[k * 2]);
        EXPECT_EQ(parts[0]->orderQueue[k].objects.GetSize(), 0);
        EXPECT_EQ(parts[0]->orderQueue[k].order->typeId, TypeIdOf("Booster"));
    }
    EXPECT_EQ(views[1]->storedSelections[0].GetCount(), 0) << "a target list leaves the stored selection";

    // Orders that differ in code form groups of their own: each goes alone, with its own target.
    orders[1]->code = 250;
    // Orders 0 and 2 keep code 249 and still share one command although order 1 stands between
    // them, so grouping does not need neighbours. That gives 249, 250 and 251: three commands.
    orders[3]->code = 251;
    views[0]->PostOrderList(orders);
    EXPECT_EQ(NetPendingCommandCount(), 3) << "249 twice, 250, 251";
    for (COrder* order : orders)
        order->Release();
}

// Fixes the layout of the two variable-length messages. A design has 88 bytes before its name and
// three after it: 88 + 2 + 3 = 93 for "Ab", and 88 + 257 + 3 = 348 for the longest name. Player
// info has 48 bytes before its script guids, which take 16 bytes apiece.
TEST_F(NetPath, UnitDesignAndPlayerInfoHaveTheseExactBytes)
{
    MarkAllReady();
    CUnitDesign design;
    design.number = 7;
    design.chassis = 0x00010000;
    design.further[0] = 1, design.further[1] = 2, design.further[2] = 3;
    design.shieldGenerator = -1;
    for (int i = 0; i < 16; ++i)
        design.scriptIdentity[i] = uint8_t(0xA0 + i);
    design.places[0] = {0x00020000, -1};
    design.name = "Ab";
    const int32_t length = views[1]->EncodeUnitDesign(design, kNetChangeDesign);
    ASSERT_EQ(length, 93);
    // The buffer already has room for the longest design, though this one needs only 93 bytes.
    EXPECT_GE(views[1]->GetMessageCapacity(), 348);
    Bytes expected(93, 0);
    expected[0] = 2, expected[4] = 93, expected[8] = 1;
    PutU32(expected.data(), 12, 7);
    PutU32(expected.data(), 16, 0x00010000);
    PutU32(expected.data(), 20, 1), PutU32(expected.data(), 24, 2), PutU32(expected.data(), 28, 3);
    PutU32(expected.data(), 32, 0xFFFFFFFF);
    for (int i = 0; i < 16; ++i)
        expected[36 + size_t(i)] = uint8_t(0xA0 + i);
    PutU32(expected.data(), 52, 0x00020000);
    // Seven words from 56 to 83 are -1: the second value of the first place, which the test sets,
    // and the places it leaves at their defaults.
    for (size_t at = 56; at < 84; at += 4)
        PutU32(expected.data(), at, 0xFFFFFFFF);
    PutU32(expected.data(), 84, 2);
    expected[88] = 'A', expected[89] = 'b';
    EXPECT_EQ(Message(1, length), expected);

    // A name past 257 characters is cut to fit the 348-byte message.
    design.name = CString(std::string(400, 'x').c_str());
    EXPECT_EQ(views[1]->EncodeUnitDesign(design, kNetAddDesign), 348);
    EXPECT_EQ(GetU32(views[1]->GetMessage(), 84), 257u);

    views[0]->playerInfo[0].scriptGuids = {GuidBytes{1, 2}, GuidBytes{3}};
    views[0]->playerInfo[0].bannerGuid[0] = 9;
    views[0]->playerInfo[0].statBannerGuid[15] = 8;
    const int32_t infoLength = views[0]->EncodePlayerInfo();
    ASSERT_EQ(infoLength, 80);
    Bytes info(80, 0);
    // The banner guid fills bytes 12 to 27 and the stat banner guid 28 to 43, so index 15 of the
    // latter is byte 43. The guid count is at 44 and the guids start at 48 and 64, which makes 48
    // + 2 * 16 = 80.
    info[0] = 3, info[4] = 80, info[12] = 9, info[43] = 8, info[44] = 2, info[48] = 1, info[49] = 2, info[64] = 3;
    EXPECT_EQ(Message(0, infoLength), info);
}

TEST_F(NetPath, AReceivedDesignReachesTheSendersQueue)
{
    MarkAllReady();
    CUnitDesign design;
    design.chassis = TypeIdOf("Tank");
    design.places[0].equipment = TypeIdOf("Cannon");
    design.name = "Runner";
    // The process has one local slot for both views, so it is switched to the machine that is
    // about to send.
    NetSetLocalSlot(1);
    views[1]->ApplyUnitDesign(design);
    NetSetLocalSlot(0);
    design.chassis = 0x7FFF0000; // no such type
    // The unknown chassis does not stop the sender. The design is refused when the command is
    // received, and so view 0 counts a drop for a command of its own.
    views[0]->UpdateUnitDesign(design);
    NetRunTurn();
    ASSERT_EQ(parts[1]->orderQueue.size(), 2u) << "queued by each of the two machines";
    EXPECT_EQ(parts[1]->orderQueue[0].kind, CQueuedOrder::kDesignAdded);
    EXPECT_STREQ(parts[1]->orderQueue[0].design.name.c_str(), "Runner");
    EXPECT_EQ(parts[1]->orderQueue[0].design.places[0].equipment, TypeIdOf("Cannon"));
    EXPECT_TRUE(parts[0]->orderQueue.empty()) << "a design naming an unknown type is dropped";
    EXPECT_EQ(views[0]->droppedCommands, 1u);
}

// Each malformed message must raise the drop count by exactly one and leave the queue empty. The
// well-formed messages at the end lie right on the limits, so a check that is made too strict
// fails here as well.
TEST_F(NetPath, ACommandThatDoesNotHoldTogetherIsDroppedAndCounted)
{
    // Builds an order message of the given size, filling in the fields only when the 40-byte head
    // fits. The id count n is independent of the length, so a message can claim more ids than it
    // carries. Both type ids are set to -1 so that they name no type and cannot be the cause of a
    // drop.
    auto order = [](uint16_t code, uint8_t encoding, uint16_t n, int32_t length) {
        Bytes m(size_t(std::max(length, 0)), 0);
        if (m.size() >= 40) {
            PutU32(m.data(), 4, uint32_t(length));
            PutU16(m.data(), 12, code);
            PutU32(m.data(), 24, 0xFFFFFFFF);
            PutU32(m.data(), 28, 0xFFFFFFFF);
            m[36] = encoding;
            PutU16(m.data(), 38, n);
        }
        return m;
    };
    Bytes design(88 + 300, 0);
    design[0] = 1;
    // The 300 name bytes are really present, so it is the limit of 257 that refuses this design,
    // not its length.
    PutU32(design.data(), 84, 300);
    Bytes shortDesign(90, 0);
    shortDesign[0] = 2;
    // A name of three characters ends at 88 + 3 = 91, one byte past the 90 given.
    PutU32(shortDesign.data(), 84, 3);
    Bytes info(64, 0);
    info[0] = 3;
    // Two guids would need 48 + 2 * 16 = 80 bytes, and only 64 are there.
    PutU32(info.data(), 44, 2);
    Bytes hugeInfo(48, 0);
    hugeInfo[0] = 3;
    // 0x10000001 guids of 16 bytes make 0x100000010, which does not fit in 32 bits and would wrap
    // to 16. A size computed from the count must not be taken at its wrapped value.
    PutU32(hugeInfo.data(), 44, 0x10000001);
    Bytes unknown(48, 0);
    unknown[0] = 4;
    struct Case
    {
        const char* name;
        Bytes bytes;
        int32_t slot;
    };
    // The three ids of the third case need 40 + 3 * 4 = 52 bytes against the 48 given. Slot 16 is
    // the first one too high: slot 15 passes further down.
    const Case cases[] = {
        {"shorter than a head", Bytes(8, 0), 0},           {"order shorter than 40", order(40, 0, 0, 39), 0},
        {"ids past the end", order(40, 0, 3, 48), 0},      {"code out of range", order(295, 1, 0, 40), 0},
        {"encoding out of range", order(40, 5, 0, 40), 0}, {"slot out of range", order(40, 1, 0, 40), 16},
        {"negative slot", order(40, 1, 0, 40), -1},        {"design name too long", design, 0},
        {"design name past the end", shortDesign, 0},      {"guids past the end", info, 0},
        {"guid count that overflows", hugeInfo, 0},        {"unknown type", unknown, 0},
    };
    for (const Case& c : cases) {
        const uint32_t before = views[0]->droppedCommands;
        views[0]->ExecuteNetCommand(c.bytes.data(), int32_t(c.bytes.size()), c.slot);
        EXPECT_EQ(views[0]->droppedCommands, before + 1) << c.name;
    }
    EXPECT_TRUE(parts[0]->orderQueue.empty());
    // The same shapes, well formed, pass.
    EXPECT_TRUE(CGameView::CheckNetCommand(order(40, 0, 2, 48).data(), 48, 0));
    EXPECT_TRUE(CGameView::CheckNetCommand(order(40, 1, 7, 40).data(), 40, 15)) << "encoding 1 carries no ids";
    // The length field at byte 4 stays zero here and in the design below, and both still pass: the
    // check measures by the length it is given, not by the one written in the message.
    Bytes fullInfo(80, 0);
    fullInfo[0] = 3;
    PutU32(fullInfo.data(), 44, 2);
    EXPECT_TRUE(CGameView::CheckNetCommand(fullInfo.data(), 80, 0));
    // 88 + 257 bytes is enough to pass. The three bytes that the encoder puts after the name are
    // not required on receipt.
    Bytes fullDesign(88 + 257, 0);
    fullDesign[0] = 1;
    PutU32(fullDesign.data(), 84, 257);
    EXPECT_TRUE(CGameView::CheckNetCommand(fullDesign.data(), int32_t(fullDesign.size()), 0));
}

TEST_F(NetPath, TimingAndLeavingCommandsAreTakenOnlyFromTheHost)
{
    NetSetHostSlot(0);
    // Encodes with the sender's view and hands the bytes straight to view 0, without a turn. The
    // slot argument says who sent it, and the bytes are copied first because for slot 0 the
    // sending view is also the one that executes.
    auto send = [&](int slot, uint16_t code, int32_t value, uint8_t byte0) {
        COrder* order = COrder::COrderWithCode(code);
        order->value = value;
        order->args[0] = byte0;
        const int32_t length = views[slot]->EncodeOrder(order, nullptr);
        Bytes m(views[slot]->GetMessage(), views[slot]->GetMessage() + length);
        order->Release();
        views[0]->ExecuteNetCommand(m.data(), length, slot);
    };
    const int32_t ticksPerTurn = NetGetTicksPerTurn();
    // Slot 1 is not the host, so these three commands must change nothing: the turn length, the
    // wait setting and the player of slot 0 stay as they were, and each command counts as dropped.
    send(1, 158, 7, 0);
    send(1, 159, 99, 0);
    send(1, 160, 0, 0);
    EXPECT_EQ(NetGetTicksPerTurn(), ticksPerTurn);
    EXPECT_EQ(NetWaitSetting, 40);
    EXPECT_EQ(views[0]->droppedCommands, 3u);
    EXPECT_NE(GetSessionTables().players[0], nullptr);
    send(0, 158, 7, 0);
    send(0, 159, 99, 0);
    EXPECT_EQ(NetGetTicksPerTurn(), 7);
    EXPECT_EQ(NetWaitSetting, 99);
    views[0]->playerInfo[1].takingPart = 1;
    // The text needs a place for the name, or the check for "Bea" below could not succeed. The map
    // is shared by the whole process, so the entry is set back to the bare key afterwards.
    TheTranslationMap().Set("translateNetworkPlayerXHasLeft", "%s has left");
    // The first argument byte names the slot that leaves, here 1. The sender is the host in slot
    // 0.
    send(0, 160, 0, 1);
    TheTranslationMap().Set("translateNetworkPlayerXHasLeft", "translateNetworkPlayerXHasLeft");
    EXPECT_EQ(views[0]->playerInfo[1].takingPart, 0) << "the slot that left takes no part";
    ASSERT_FALSE(InterfacePrintedMessages().empty());
    EXPECT_NE(InterfacePrintedMessages().back().find("Bea"), std::string::npos) << "names who left";
}

TEST_F(NetPath, SpeedCommandsPrintOnlyWhenTheRateChanges)
{
    struct Case
    {
        uint16_t code;
        uint32_t rateBefore;
        uint32_t rateAfter;
        bool printed;
    };
    // Code 155 adds 5 and stops at 50, code 156 takes off 5 and stops at 5, and code 157 goes back
    // to 20. At a limit, or when the rate is 20 already, the command still executes but prints
    // nothing.
    const Case cases[] = {{155, 20, 25, true}, {155, 50, 50, false}, {156, 20, 15, true},
                          {156, 5, 5, false},  {157, 30, 20, true},  {157, 20, 20, false}};
    for (const Case& c : cases) {
        SetGameRate(c.rateBefore);
        InterfacePrintedMessages().clear();
        COrder* order = COrder::COrderWithCode(c.code);
        const int32_t length = views[1]->EncodeOrder(order, nullptr);
        order->Release();
        views[0]->ExecuteNetCommand(views[1]->GetMessage(), length, 1);
        EXPECT_EQ(GameRate.load(), c.rateAfter) << c.code << " at " << c.rateBefore;
        EXPECT_EQ(!InterfacePrintedMessages().empty(), c.printed) << c.code << " at " << c.rateBefore;
    }
}

TEST_F(NetPath, DesignsAndScriptChangesWaitUntilEveryPlayerAnnouncedItself)
{
    // Both views must expect both slots. With a slot not marked as taking part, its announcement
    // would not be waited for.
    for (CGameView* view : views) {
        view->playerInfo[0].takingPart = 1;
        view->playerInfo[1].takingPart = 1;
    }
    CUnitDesign design;
    design.chassis = TypeIdOf("Tank");
    design.name = "Early";
    NetSetLocalSlot(0);
    views[0]->ApplyUnitDesign(design);
    Select(0, {0, 2});
    uint8_t guid[16] = {7};
    views[0]->PostChangeScriptOrder(guid);
    EXPECT_EQ(NetPendingCommandCount(), 0) << "nothing goes before the announcements";

    views[0]->SendPlayerInfo();
    NetSetLocalSlot(1);
    views[1]->SendPlayerInfo();
    NetSetLocalSlot(0);
    // The turn that delivers the second announcement sets the ready flag on both views and posts
    // what view 0 held back. Those two commands are only pending then, so a second turn is needed
    // to execute them.
    NetRunTurn();
    EXPECT_EQ(views[0]->allPlayersReady, 1);
    EXPECT_EQ(views[1]->allPlayersReady, 1);
    EXPECT_EQ(NetPendingCommandCount(), 2) << "the held design and script change follow";
    NetRunTurn();
    // Two commands on two machines make four entries. A command runs on both machines before the
    // next one starts, so the designs are at 0 and 1 and the script changes at 2 and 3.
    ASSERT_EQ(parts[0]->orderQueue.size(), 4u);
    EXPECT_EQ(parts[0]->orderQueue[0].kind, CQueuedOrder::kDesignAdded);
    EXPECT_EQ(parts[0]->orderQueue[2].order->code, COrder::kCodeSetScript);
    EXPECT_EQ(parts[0]->orderQueue[2].objects.GetSize(), 2) << "with the selection it was given for";
    EXPECT_EQ(views[1]->storedSelections[0], views[0]->lastSent);
}

TEST_F(NetPath, ABannerGuidColoursOnlyAFileReceivedAsABanner)
{
    ForgetColouredBannerTextures();
    CFileSystem& files = CFileSystem::Global();
    // Mounts a small file whose header carries a guid made from the first byte, and returns that
    // guid for use in a command. The flag in the header marks the guid as present.
    auto addFile = [&](const char* name, uint8_t first) {
        DataFileHeader header;
        header.flags = kFileGuid;
        const GuidBytes guid{first, 0x55, 0x71};
        header.guid = plat::Guid::FromBytes(guid.data());
        std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
        bytes.resize(bytes.size() + 8, 0);
        MountTestFile(name, bytes);
        return guid;
    };
    const GuidBytes received = addFile("Transfer\\Banner1.tex", 0x31);
    const GuidBytes level = addFile("Levels\\Plain.lnd", 0x32);
    // This texture lies in the same folder as the received banner, so the folder alone is not
    // enough: only a guid registered through NetAddReceivedBanner may be coloured.
    const GuidBytes notReceived = addFile("Transfer\\Other.tex", 0x33);
    NetAddReceivedBanner(received.data());
    struct Case
    {
        const char* name;
        GuidBytes guid;
        bool coloured;
    };
    const Case cases[] = {{"received banner", received, true},
                          {"a level file", level, false},
                          {"a texture not received as a banner", notReceived, false},
                          {"unknown file", GuidBytes{0x77}, false}};
    for (const Case& c : cases) {
        ForgetColouredBannerTextures();
        Bytes info(48, 0);
        info[0] = 3;
        std::copy(c.guid.begin(), c.guid.end(), info.begin() + 12);
        // The message has the bare 48 bytes with a guid count of zero. It is sent as slot 1, which
        // is why the colouring is recorded for 1 and player 1 takes the guid.
        views[0]->ExecuteNetCommand(info.data(), 48, 1);
        EXPECT_EQ(!ColouredBannerTextures().empty(), c.coloured) << c.name;
        if (c.coloured) {
            EXPECT_EQ(ColouredBannerTextures()[0].second, 1);
            EXPECT_TRUE(std::equal(c.guid.begin(), c.guid.end(), players[1]->GetBannerGuid()));
        }
    }
    files.RemoveEntry("Transfer\\Banner1.tex");
    files.RemoveEntry("Levels\\Plain.lnd");
    files.RemoveEntry("Transfer\\Other.tex");
    ForgetColouredBannerTextures();
}

// Two slots send random orders while their selections change in random ways. After each turn the
// two machines must hold the same stored selection for both slots, since a later difference can
// only be applied correctly to an equal base. The fixed seed makes a failure repeat in the same
// round.
TEST_F(NetPath, TwoMachinesKeepEqualStoredSelectionsOverManyRandomOrders)
{
    std::mt19937 random(71);
    const uint16_t codes[] = {3, 40, 41, 249, 261};
    for (int round = 0; round < 1000; ++round) {
        const int v = int(random() % 2);
        NetSetLocalSlot(v);
        CObjectArray& selection = views[v]->GetCurrentSelection();
        switch (random() % 6) {
        case 0: // a new selection
            selection.SetSize(0);
            for (size_t i = 0; i < units.size(); ++i)
                if (random() % 2)
                    selection.Add(units[i]);
            break;
        case 1: // a few added at the end
            // Adds one to three units, and may add one that is selected already, so duplicates are
            // part of what has to stay equal.
            for (int k = int(random() % 3); k >= 0; --k)
                selection.Add(units[random() % units.size()]);
            break;
        case 2: // one removed anywhere
            if (selection.GetSize() > 0)
                RemoveObjectAt(selection, int32_t(random() % uint32_t(selection.GetSize())));
            break;
        case 3: // emptied
            if (random() % 4 == 0)
                selection.SetSize(0);
            break;
        case 4: // a unit dies (and comes back to life a little later)
            units[random() % units.size()]->flags ^= 1;
            break;
        default: // unchanged
            break;
        }
        COrder* order = COrder::COrderWithCode(codes[random() % 5]);
        order->value = int32_t(random() % 100);
        views[v]->PostOrder(order, nullptr);
        order->Release();
        // Turns run in about one round of three, so several commands of either slot can pile up,
        // each a difference from the one sent before it. They only fit if they are executed in the
        // order they were sent.
        if (random() % 3 == 0) {
            NetRunTurn();
            for (int slot = 0; slot < 2; ++slot) {
                ASSERT_EQ(views[0]->storedSelections[slot], views[1]->storedSelections[slot])
                    << "round " << round << " slot " << slot;
                // Compared right after a turn, when nothing is pending. With commands still
                // waiting, lastSent would be ahead of the stored selection.
                ASSERT_EQ(views[slot]->storedSelections[slot], views[slot]->lastSent) << "round " << round;
            }
            for (CWorldPlayer* part : parts)
                part->orderQueue.clear();
        }
    }
    // Executes what was posted since the last turn in the loop, so the final comparison covers the
    // last orders as well.
    NetRunTurn();
    EXPECT_EQ(views[0]->storedSelections[0], views[1]->storedSelections[0]);
    EXPECT_EQ(views[0]->storedSelections[1], views[1]->storedSelections[1]);
    EXPECT_EQ(views[0]->droppedCommands + views[1]->droppedCommands, 0u);
    for (CTestUnit* unit : units)
        unit->flags |= 1;
}

// The flags word of a real session has more than the open bit: a client's role, a running game, a pause or a
// wait. Units placed under any of them are named by id, and a move given to them reaches them at the turn.
TEST_F(NetPath, UnitsPlacedUnderEveryWordOfAnOpenSessionGetIdsAndTheirOrdersReachThem)
{
    const uint32_t words[] = {
        kNetGameOpen,
        kNetGameOpen | kNetClient,
        kNetGameOpen | kNetGameRunning,
        kNetGameOpen | kNetGameRunning | kNetClient,
        kNetGameOpen | kNetGameRunning | kNetClient | kNetLimitReached,
        kNetGameOpen | kNetGameRunning | kNetPaused,
    };
    NetSetLocalSlot(1);
    for (const uint32_t word : words) {
        SCOPED_TRACE(word);
        NetSessionFlags = word;
        CTestUnit* unit = MakeUnit(parts[1]);
        units.push_back(unit);
        AssignObjectId(*unit);
        ASSERT_GT(unit->objectId, 0);
        EXPECT_EQ(FindObjectById(unit->objectId), unit);

        CObjectArray& selection = views[1]->GetCurrentSelection();
        selection.SetSize(0);
        selection.Add(unit);
        COrder* order = COrder::COrderWithCode(7);
        views[1]->PostOrder(order, nullptr);
        order->Release();
        NetRunTurn();
        ASSERT_FALSE(parts[1]->orderQueue.empty());
        // This reference points into the queue, so it must not be used after the clear below.
        const CQueuedOrder& queued = parts[1]->orderQueue.back();
        ASSERT_EQ(queued.objects.GetSize(), 1);
        EXPECT_EQ(queued.objects[0], unit);
        parts[1]->orderQueue.clear();

        // Taken off the map, it leaves the table.
        const int32_t id = unit->objectId;
        unit->RemoveFromMap(0);
        EXPECT_EQ(FindObjectById(id), nullptr);
    }
    // A game without a session names nothing.
    NetSessionFlags = 0;
    CTestUnit* unit = MakeUnit(parts[1]);
    units.push_back(unit);
    AssignObjectId(*unit);
    EXPECT_EQ(unit->objectId, -1);
    NetSessionFlags = kNetGameOpen;
}

// A value listed twice removes two entries, the earliest ones first. From 5 1 5 2 3 5, removing 5,
// 3, 5 leaves 1 2 5, and the 9, which is not in the list, is passed over.
TEST(IdList, RemoveValuesDropsOneEntryPerValueAndKeepsTheOrder)
{
    CIdList list;
    const uint32_t values[] = {5, 1, 5, 2, 3, 5};
    list.SetFrom(values, 6);
    const uint32_t gone[] = {5, 3, 5, 9};
    list.RemoveValues(gone, 4);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], 1u);
    EXPECT_EQ(list[1], 2u);
    EXPECT_EQ(list[2], 5u);
    list.Add(7);
    EXPECT_EQ(list.GetCount(), 4);
    // A null array with a count of 3 removes nothing, whatever the count says.
    list.RemoveValues(nullptr, 3);
    EXPECT_EQ(list.GetCount(), 4);
}

} // namespace net_order_path_test
