// The player natives on a small world with two sides: money and counters, limits, diplomacy, the script slots,
// hand-over, counting with the kind and movement mask, the computer player's switches, settings and point
// lists, start points and what a side sees, names, research, and the reports of misuse.
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "foundation/translation.h"
#include "gameview/game_view_services.h"
#include "natives/player_native_calls.h"
#include "natives/player_natives.h"
#include "natives/player_natives_fixture.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "script/native_list.h"
#include "script/script_cpu.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace player_natives_test {

// An unscoped enum over uint32_t lets the names go straight into Call and lets a test step through
// neighbouring indexes with ordinary arithmetic, as the one for 410 to 415 does. The values must
// match the native table.
enum : uint32_t {
    kGetAIPeriod = 401,
    kSetAIPeriod = 402,
    kClearAIList = 403,
    kAddAIListValue = 404,
    kReleaseAIObjects = 405,
    kAddAIObject = 406,
    kSetPlayerScriptValue = 408,
    kSetAIBitA = 410,
    kSetAIBitF = 415,
    kSetAIValueC = 416,
    kSetAIValueB = 417,
    kSetAIValueA = 418,
    kChooseEnemy = 419,
    kRussianAttackObject = 420,
    kAttackObject = 421,
    kAttackPoint = 422,
    kRussianAttackPoint = 423,
    kGetRace = 425,
    kAddResearch = 428,
    kGetNumber = 430,
    kGetIFF = 431,
    kSetPointToQuarter = 432,
    kSetPointToGuard = 434,
    kSetPointToAssemble = 435,
    kGetMilitaryUnitsLimit = 436,
    kSetMilitaryUnitsLimit = 437,
    kEnableMilitaryUnitsLimit = 438,
    kEnableSendingToBase = 439,
    kMoneySentToOrbitTotal = 440,
    kGetMoneySentToBase = 441,
    kGetMoneyCollectedByNow = 442,
    kGetName = 443,
    kSetName = 444,
    kIsPointLocated2 = 449,
    kIsPointLocated3 = 450,
    kGetStartingPointY = 451,
    kGetStartingPointX = 452,
    kAIEnableFeatures2 = 453,
    kAIEnableFeatures = 454,
    kAIEnable = 455,
    kBuildingsThree = 456,
    kBuildingsOfType = 457,
    kBuildings = 458,
    kUnitsThree = 459,
    kUnitsOfMask = 460,
    kUnits = 461,
    kGiveTo = 462,
    kGiveAllBuildingsThree = 463,
    kGiveAllBuildingsTo = 464,
    kGiveAllUnitsThree = 465,
    kGiveAllUnitsTo = 466,
    kGetScriptUnit = 467,
    kSetScriptUnit = 468,
    kGetScriptData = 469,
    kSetScriptData = 470,
    kSetAlly = 471,
    kSetNeutral = 472,
    kSetEnemy = 473,
    kGetMoney = 474,
    kSetMoney = 475,
    kAddMoney = 476,
    kMoneySentToOrbitShipments = 1003,
    kIsNeutral = 1004,
    kIsAlly = 1005,
    kIsEnemy = 1006,
    kIsAIActive = 1007,
    kGetPlayerScriptValue1 = 1226,
    kSetPlayerScriptValue1 = 1227,
    kGetAITarget = 1229,
    kGetPlayerScriptValue2 = 1232,
};

// Script arguments travel as unsigned 32-bit words, so a negative number goes in as its two's
// complement pattern: -1 becomes 0xFFFFFFFF.
uint32_t U(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// A unit whose weapons and area-effect equipment the test chooses.
class CCountedUnit : public CTestActive
{
public:
    using CTestActive::CTestActive;
    int32_t GetWeaponCount() override { return weapons; }
    // Bit n of `modes` answers for equipment mode n, so 0x4 | 0x8 is a unit with modes 2 and 3.
    // The comparison reduces the result to 0 or 1.
    int32_t HasEquipmentMode1() override { return (modes & 0x2) != 0; }
    int32_t HasEquipmentMode2() override { return (modes & 0x4) != 0; }
    int32_t HasEquipmentMode3() override { return (modes & 0x8) != 0; }
    int32_t weapons = 0;
    uint32_t modes = 0;
};

// Adds hand-built buildings, units and platoons to the player-native fixture. Objects in `extra`
// are released by this class, units made by PlaceCounted are left to the base fixture.
class PlayerNatives : public PlayerNativesTest
{
protected:
    void SetUp() override
    {
        PlayerNativesTest::SetUp();
        a = H(firstPart);
        b = H(secondPart);
    }
    // The controller's groups are emptied first, so that none of them still lists a platoon when
    // its reference in `extra` is released.
    void TearDown() override
    {
        for (CObjectArray& group : firstPart->GetController()->groups)
            group.SetSize(0);
        // The stand-ins go without their game's tear-down: they were never on a map of their own.
        for (CRefPersistentObject* object : extra) {
            object->flags &= ~kGameObjectInitialized;
            object->Release();
        }
        extra.clear();
        PlayerNativesTest::TearDown();
    }
    // A building of the part's list with a building type, money and add-ons of the given types.
    CBuilding* AddBuilding(CWorldPlayer* part, uint32_t type, int32_t money = 0, std::vector<uint32_t> addOns = {})
    {
        // Built by hand and never put on the map: the natives under test walk the side's building
        // list, so list membership, type, money and flags are what they see.
        auto* building = new CBuilding();
        building->flags |= kGameObjectInitialized | kGameObjectInPlay;
        building->buildingType = type;
        building->resources = money;
        for (uint32_t addOnType : addOns) {
            auto* addOn = new CBuilding();
            addOn->flags |= kGameObjectInitialized | kGameObjectInPlay;
            addOn->buildingType = addOnType;
            // An add-on hangs on its building and does not enter the side's list, which is why the
            // plain building count leaves add-ons out.
            building->addOns.Add(addOn);
            extra.push_back(addOn);
        }
        // A side has no building list until it gets its first building, so the append has to cope
        // with a list that does not exist yet.
        AppendToOptional(part->buildings, building);
        extra.push_back(building);
        return building;
    }
    CCountedUnit* PlaceCounted(const char* type, int32_t x, int32_t y, uint32_t classId = 0xC00101)
    {
        // `classId` decides the kind of unit and the type record its movement; weapons and modes
        // are set by the caller afterwards, since they are asked for at the time of counting.
        auto* unit = new CCountedUnit(classId);
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId(type))) << type;
        unit->SetPlayer(firstPart);
        unit->InitForPlayer(-1);
        unit->MoveToCell(x, y, 0, 0, 1);
        // Goes into the base fixture's list rather than `extra`, because this unit really is on
        // the map and must not have its initialised flag stripped by TearDown.
        made.push_back(unit);
        return unit;
    }
    // A platoon that keeps the last order it was given instead of working it.
    class CRecordingPlatoon : public CPlatoon
    {
    public:
        // Copies the code and the six arguments out of the order instead of keeping a pointer to
        // it, so the record stays readable after the order is gone. Nothing is handed to the
        // members.
        int32_t ExecuteOrder(COrder* order) override
        {
            pendingCode = order->code;
            for (int i = 0; i < 6; ++i)
                pendingArgs[i] = order->args[i];
            return 0;
        }
        // -1 stands for no order received; tests set it back before each case.
        int32_t pendingCode = -1;
        int32_t pendingArgs[6] = {};
    };
    CRecordingPlatoon* AddPlatoon(int32_t group, std::vector<CTestActive*> members)
    {
        auto* platoon = new CRecordingPlatoon();
        platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
        for (CTestActive* member : members) {
            // The member list is filled directly, past the usual joining call, so the reference
            // for this entry has to be taken by hand.
            member->AddRef();
            platoon->members.push_back(PlatoonMember{member});
        }
        firstPart->GetController()->groups[group].Add(platoon);
        extra.push_back(platoon);
        return platoon;
    }

    uint32_t a = 0, b = 0;
    // One reference per entry, given up in TearDown.
    std::vector<CRefPersistentObject*> extra;
};

// A declared native without an implementation still has a table entry, pointing to NativeNotBuilt,
// so a non-null entry is not enough and the function itself is compared.
TEST_F(PlayerNatives, EveryMemberOfThePlayerTypeIsBound)
{
    int bound = 0;
    for (const SScriptNativeRecord& r : ScriptNativeRecords()) {
        if (r.owner != EScriptTypeId::Player)
            continue;
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(r.index);
        ASSERT_NE(entry, nullptr) << r.index;
        EXPECT_EQ(entry->name, r.name);
        EXPECT_NE(entry->function, &NativeNotBuilt) << r.index << " " << r.name;
        ++bound;
    }
    // The parts add up to 91. Declaring or removing a native of the player type changes the count,
    // and this sum has to follow.
    EXPECT_EQ(bound, 79 + 5 + 1 + 4 + 2);
}

// The steps build on each other: the counters run on through the first half, so later expected
// values include the earlier calls.
TEST_F(PlayerNatives, MoneyAndItsCounters)
{
    firstPart->money = 300;
    // 300 - 500 = -200 on the account, and both counter words move by the same -500.
    Call(kAddMoney, a, {U(-500)});
    EXPECT_EQ(firstPart->money, -200) << "nothing keeps the account from going below 0";
    EXPECT_EQ(firstPart->counters.Word(0), -500);
    EXPECT_EQ(firstPart->counters.Word(2), -500);

    firstPart->money = 300;
    // The counters go from -500 to 500, which is the full amount set, whereas the account rose by
    // just 700 from 300 to 1000.
    Call(kSetMoney, a, {1000});
    EXPECT_EQ(firstPart->money, 1000);
    EXPECT_EQ(firstPart->counters.Word(0), 500) << "counted as 1000 received, not 700";
    EXPECT_EQ(firstPart->counters.Word(2), 500);

    // Transport bases (types 11 and 31) hold money that counts; a mine's does not; a dead base drops out.
    firstPart->money = 2000;
    AddBuilding(firstPart, kResourceTransportBase, 500);
    AddBuilding(firstPart, kMine, 700);
    AddBuilding(firstPart, kMineWithTransportBase, 40);
    // Clearing the initialised flag makes the entry count as dead while it still stands in the
    // list.
    CBuilding* dead = AddBuilding(firstPart, kResourceTransportBase, 9000);
    dead->flags &= ~kGameObjectInitialized;
    // 2000 on the account plus 500 and 40 from the two transport bases; the mine's 700 and the
    // dead base's 9000 stay out.
    EXPECT_EQ(Call(kGetMoney, a), 2540u);
    EXPECT_EQ(firstPart->buildings->GetSize(), 3) << "the walk drops the dead entry";

    firstPart->counters.Word(14) = 77;
    first->moneySentToOrbit = 123;
    // The shipments are summed, 40 + 2 = 42, and are separate from the running total of 123 set
    // above.
    first->orbitShipments.items = {OrbitShipment{40}, OrbitShipment{2}};
    EXPECT_EQ(Call(kGetMoneyCollectedByNow, a), 500u);
    EXPECT_EQ(Call(kGetMoneySentToBase, a), 77u);
    EXPECT_EQ(Call(kMoneySentToOrbitTotal, a), 123u);
    EXPECT_EQ(Call(kMoneySentToOrbitShipments, a), 42u);

    Call(kEnableMilitaryUnitsLimit, a, {0});
    Call(kSetMilitaryUnitsLimit, a, {U(-5)});
    EXPECT_EQ(first->unitsLimitEnabled, 0);
    EXPECT_EQ(Call(kGetMilitaryUnitsLimit, a), U(-5)) << "stored without a check";
    Call(kEnableSendingToBase, a, {0});
    EXPECT_EQ(firstPart->sendingToBase, 0);
    EXPECT_TRUE(Reports().empty());

    // No player: a report with a zero object and a neutral answer.
    EXPECT_EQ(Call(kGetMoney, 0), 0u);
    Call(kAddMoney, 0, {7});
    // 12345 is no player's handle, and it is reported as a zero object in the same way as the null
    // one.
    Call(kSetMoney, 12345, {8});
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (00000000)->GetMoney()",
                                                   "Error in script -> (00000000)->AddMoney(7)",
                                                   "Error in script -> (00000000)->SetMoney(8)"}));
}

// A hostile script's amounts at the ends of the range: the account and what the natives report stop there
// (the sanitizer build stops on a signed overflow).
TEST_F(PlayerNatives, MoneyNativesSaturateAtTheEndsOfTheRange)
{
    constexpr int32_t kMax = 0x7FFFFFFF;
    // Written as -kMax - 1 because the positive value 2147483648 does not fit an int32_t, so it
    // cannot simply be negated.
    constexpr int32_t kMin = -kMax - 1;
    struct Case
    {
        const char* name;
        // Native and amount, run in this order.
        std::vector<std::pair<uint32_t, int32_t>> calls;
        // `received` is what the collected-money native must answer after the calls; it saturates
        // separately from the account.
        int32_t money, received;
    };
    // The third case: setting the least leaves both at -2147483648; setting the most then replaces
    // the account but adds 2147483647 to the counter, giving -1. In the fourth, the first addition
    // brings both to -1, the second to 2147483646, and the third would pass the end and stops at
    // it.
    const Case cases[] = {
        {"set then add the most", {{kSetMoney, kMax}, {kAddMoney, kMax}}, kMax, kMax},
        {"add the least twice", {{kAddMoney, kMin}, {kAddMoney, kMin}}, kMin, kMin},
        {"set the least, then the most", {{kSetMoney, kMin}, {kSetMoney, kMax}}, kMax, -1},
        {"add the most to a set least", {{kSetMoney, kMin}, {kAddMoney, kMax}, {kAddMoney, kMax}, {kAddMoney, kMax}},
         kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Account and counter start from 0 in each case, since the expected values are worked out
        // from there.
        firstPart->money = 0;
        firstPart->counters.Word(0) = 0;
        for (const auto& [native, amount] : c.calls)
            Call(native, a, {U(amount)});
        EXPECT_EQ(firstPart->money, c.money);
        EXPECT_EQ(Call(kGetMoney, a), U(c.money));
        EXPECT_EQ(Call(kGetMoneyCollectedByNow, a), U(c.received));
    }
    // Transport bases' money on top of a full account still reads as the most.
    firstPart->money = kMax;
    AddBuilding(firstPart, kResourceTransportBase, kMax);
    // Added without a limit, the two amounts would wrap round to -2.
    EXPECT_EQ(Call(kGetMoney, a), U(kMax));
    EXPECT_TRUE(Reports().empty());
}

// Follows one pair of sides through the states request, enemy, refused, allied and neutral; each
// step starts from what the one before it left.
TEST_F(PlayerNatives, DiplomacyGoesThroughTheSidesOwnOrders)
{
    // Toward a side a human plays: the request is recorded on both sides and nothing else changes.
    first->kind = 0;
    // Kind 0 is a side played by a person, so nobody answers the request within the call.
    second->kind = 0;
    const uint16_t allies = first->allies;
    Call(kSetAlly, a, {b});
    EXPECT_EQ(first->allies, allies);
    // The offer is noted on the asking side and the matching request on the asked one, each as the
    // bit of the other side.
    EXPECT_NE(first->allianceOffers & second->sideMask, 0);
    EXPECT_NE(second->allianceRequests & first->sideMask, 0);

    // SetEnemy withdraws the request.
    Call(kSetEnemy, a, {b});
    EXPECT_EQ(first->allianceOffers & second->sideMask, 0);
    EXPECT_NE(first->enemies & second->sideMask, 0);

    // Toward a computer side the answer comes within the call: refused while its controllers turn requests of
    // people down, as they do from the start...
    second->kind = 2;
    Call(kSetAlly, a, {b});
    EXPECT_EQ(first->allies & second->sideMask, 0);
    // ... made when one takes them.
    secondPart->GetController()->features &= ~CAIPlayer::kFeatureRefuseRequests;
    Call(kSetAlly, a, {b});
    // Both sides' masks must change: an alliance recorded on one side alone would let the two
    // disagree about it.
    EXPECT_NE(first->allies & second->sideMask, 0);
    EXPECT_NE(second->allies & first->sideMask, 0);
    // The relations answer the mask's bits of the other side, not a truth value.
    EXPECT_EQ(Call(kIsAlly, a, {b}), second->sideMask);
    EXPECT_EQ(Call(kIsEnemy, a, {b}), 0u);

    Call(kSetNeutral, a, {b});
    EXPECT_EQ(Call(kIsNeutral, a, {b}), second->sideMask);
    EXPECT_EQ(Call(kIsAlly, a, {b}), 0u);
    EXPECT_TRUE(Reports().empty());

    // Toward a side within this side's own mask SetEnemy only withdraws the request.
    const uint16_t ownMask = first->sideMask;
    // The first side's own mask now includes the second's bit. The offer is set by hand so that
    // its withdrawal can be seen while the neutral relation from the step above must survive.
    first->sideMask = uint16_t(ownMask | second->sideMask);
    first->allianceOffers = second->sideMask;
    Call(kSetEnemy, a, {b});
    EXPECT_EQ(first->allianceOffers, 0);
    EXPECT_EQ(Call(kIsEnemy, a, {b}), 0u);
    EXPECT_EQ(Call(kIsNeutral, a, {b}), second->sideMask);
    // Put back before the reports are provoked, so the rest of the test and the tear-down see the
    // side as it was made.
    first->sideMask = ownMask;

    Call(kSetAlly, a, {0});
    Call(kSetEnemy, 0, {b});
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->SetAlly(00000000)",
                                                   "Error in script -> (00000000)->SetEnemy(" + Hex(b) + ")"}));
}

// The choice is stored as the slot number 1 and read back as a handle. Naming the side itself or
// nobody is reported and must leave the earlier choice standing.
TEST_F(PlayerNatives, ChoosingAnEnemyAndReadingItBack)
{
    Call(kChooseEnemy, a, {b});
    EXPECT_EQ(firstPart->GetController()->enemy, 1);
    EXPECT_EQ(Call(kGetAITarget, a), b);
    Call(kChooseEnemy, a, {a});
    Call(kChooseEnemy, a, {0});
    EXPECT_EQ(Reports().size(), 2u) << "itself and none are misuse";
    EXPECT_EQ(firstPart->GetController()->enemy, 1);
}

// Covers both ends of the valid range, 0 and 19, their direct neighbours, and values far outside
// that would reach foreign memory if they were used as an index.
TEST_F(PlayerNatives, ScriptDataSlotsTakeTwentyIndexes)
{
    struct Case
    {
        int32_t index;
        bool inside;
    } cases[] = {{0, true}, {19, true}, {20, false}, {-1, false}, {INT32_MIN, false}, {1000000, false}};
    for (const Case& c : cases) {
        // Setting and getting each check the index on their own, so a bad one gives two reports
        // and a read of 0.
        Call(kSetScriptData, a, {U(c.index), 77});
        const uint32_t read = Call(kGetScriptData, a, {U(c.index)});
        EXPECT_EQ(read, c.inside ? 77u : 0u) << c.index;
        EXPECT_EQ(Reports().size(), c.inside ? 0u : 2u) << c.index;
    }
    // Slots 0 and 19 hold 77 from the valid cases; the ones between them were not addressed and
    // must still be 0.
    for (int32_t i = 1; i < 19; ++i)
        EXPECT_EQ(first->scriptData[i], 0) << "no stray write";
    EXPECT_EQ(second->scriptData[0], 0) << "the slots are the side's own";
}

// The slot keeps a pointer to the unit itself, so the test also covers what happens when that unit
// leaves the game.
TEST_F(PlayerNatives, ScriptUnitSlots)
{
    CTestActive* unit = Place("Scout", firstPart, 10, 10);
    const uint32_t u = H(unit);
    Call(kSetScriptUnit, a, {3, u});
    EXPECT_EQ(Call(kGetScriptUnit, a, {3}), u);
    EXPECT_EQ(first->scriptUnits[3], unit);

    // Slot 25 and unfit objects are refused without a word; a negative index is reported.
    Call(kSetScriptUnit, a, {25, u});
    // The Depot has class 0x10101, a building's, and is not taken as a script unit; the slot stays
    // empty.
    Call(kSetScriptUnit, a, {4, H(Place("Depot", firstPart, 20, 20, 0x10101))});
    EXPECT_EQ(first->scriptUnits[4], nullptr);
    EXPECT_TRUE(Reports().empty());
    Call(kSetScriptUnit, a, {U(-1), u});
    // 20 is the first index past the slots, and the getter reports it.
    EXPECT_EQ(Call(kGetScriptUnit, a, {20}), 0u);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (00000000)->GetScriptUnit(-1)",
                                                   "Error in script -> (00000000)->GetScriptUnit(20)"}));

    // A unit that left the map is dropped from its slot when asked for.
    unit->RemoveFromMap(1);
    // Being off the map and out of play is what makes the entry stale. The slot is cleaned when it
    // is read, not at the moment of removal, so the getter has to come before the null check.
    unit->flags &= ~kGameObjectInPlay;
    EXPECT_EQ(Call(kGetScriptUnit, a, {3}), 0u);
    EXPECT_EQ(first->scriptUnits[3], nullptr);
}

// The two scouts stand in opposite corners, so a hand-over limited to some area would miss one of
// them.
TEST_F(PlayerNatives, HandOverOfEveryUnitOrBuildingOnTheWorld)
{
    CTestActive* u1 = Place("Scout", firstPart, 2, 2);
    CTestActive* u2 = Place("Scout", firstPart, 60, 60);
    CTestActive* depot = Place("Depot", firstPart, 30, 30, 0x10101);
    CTestActive* theirs = Place("Scout", secondPart, 31, 31);

    // The three-integer forms carry nothing but their checks.
    Call(kGiveAllUnitsThree, a, {b, 1, 2, 3});
    Call(kGiveAllBuildingsThree, a, {b, 1, 2, 3});
    EXPECT_EQ(u1->GetPlayer(), firstPart);
    EXPECT_TRUE(Reports().empty());
    // The missing receiver is checked even in the form that transfers nothing, and the report uses
    // the name without the three numbers.
    Call(kGiveAllUnitsThree, a, {0, 1, 2, 3});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->GiveAllUnitsTo(00000000)"});

    // Units and buildings are separated by class: the depot stays behind here and follows with the
    // buildings call.
    Call(kGiveAllUnitsTo, a, {b});
    EXPECT_EQ(u1->GetPlayer(), secondPart);
    EXPECT_EQ(u2->GetPlayer(), secondPart);
    EXPECT_EQ(depot->GetPlayer(), firstPart);
    Call(kGiveAllBuildingsTo, a, {b});
    EXPECT_EQ(depot->GetPlayer(), secondPart);

    // GiveTo takes any active object, whoever owns it; not an active object is misuse.
    Call(kGiveTo, b, {a, H(theirs)});
    EXPECT_EQ(theirs->GetPlayer(), firstPart);
    // Class 0x201 is not an active object, so the native must refuse it although its handle is
    // valid.
    CTestActive* rock = Make("Rock", firstPart, 0x201);
    Call(kGiveTo, a, {b, H(rock)});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->GiveTo(" + Hex(b) + "," +
                                                  Hex(H(rock)) + ")"});
}

// Each unit reduces to a word with one movement bit in the low part and one kind bit above it. The
// test first checks that word per unit, then the counts a mask selects.
TEST_F(PlayerNatives, CountingUnitsByKindAndMovement)
{
    struct Unit
    {
        const char* type;
        uint32_t classId;
        int32_t weapons;
        uint32_t modes;
        // The rows fix the precedence. Special class bits give their own kind. Otherwise mode 2
        // (0x8000) wins over mode 3 (0x4000), which wins over mode 1 (0x10000), and each of them
        // wins over weapons. Without modes it is 0x2000 with weapons and 0x1000 without.
        uint32_t bits;
    } units[] = {
        {"Walker", 0xC00101, 0, 0, 0x1001},         {"Walker", 0xC00101, 2, 0, 0x2001},
        {"Walker", 0x8C00101, 1, 0, 0x101},         {"Walker", 0x2C00101, 0, 0, 0x201},
        {"Walker", 0x4C00101, 0, 0, 0x401},         {"Walker", 0x1C00101, 0, 0, 0x801},
        {"Walker", 0x10C00101, 0, 0, 0x20001},      {"Walker", 0x20C00101, 0, 0, 0x40001},
        {"Walker", 0xC00101, 1, 0x4 | 0x8, 0x8001}, {"Walker", 0xC00101, 0, 0x8 | 0x2, 0x4001},
        {"Walker", 0xC00101, 1, 0x2, 0x10001},      {"Flier", 0xC00101, 0, 0, 0x1008},
        {"Swimmer", 0xC00101, 0, 0, 0x1002},
    };
    int32_t x = 4;
    for (const Unit& u : units) {
        CCountedUnit* unit = PlaceCounted(u.type, x, 8, u.classId);
        unit->weapons = u.weapons;
        unit->modes = u.modes;
        EXPECT_EQ(GetUnitCountBits(unit), u.bits) << x;
        // Four cells apart, the thirteen units take columns 4 to 52 and stay inside the 64 cells
        // of the world.
        x += 4;
    }
    // Neither may enter the counts below: one is a building, the other belongs to the second side.
    Place("Depot", firstPart, 40, 40, 0x10101);
    Place("Scout", secondPart, 41, 41);

    // A unit passes when the mask holds both of its bits. 0x100F has kind 0x1000 with four
    // movements and finds the Walker, the Flier and the Swimmer; 0x8 has no kind and 0xFF00 no
    // movement, so both find nothing.
    const std::pair<uint32_t, uint32_t> masks[] = {
        {0, 0}, {0x1001, 1}, {0x100F, 3}, {0x3001, 2}, {0xFFFFFFFF, 13}, {0x8, 0}, {0x1008, 1}, {0xFF00, 0},
    };
    for (const auto& [mask, count] : masks)
        EXPECT_EQ(Call(kUnitsOfMask, a, {mask}), count) << std::hex << mask;
    EXPECT_EQ(Call(kUnits, a), 13u);
    EXPECT_EQ(Call(kUnits, b), 1u);
    EXPECT_EQ(Call(kUnitsThree, a, {1, 2, 3}), 0u);

    // A unit whose movement class is 6 or 7 never passes a filter, yet counts among all units.
    PlaceCounted("Crawler", 50, 50);
    EXPECT_EQ(Call(kUnitsOfMask, a, {0xFFFFFFFF}), 13u);
    EXPECT_EQ(Call(kUnits, a), 14u);
    EXPECT_TRUE(Reports().empty());
}

// The order of the calls matters: the plain count reads the list's size, while the typed count
// walks the list and drops dead entries on the way, which changes the next plain count.
TEST_F(PlayerNatives, CountingBuildingsAndTheirAddOns)
{
    AddBuilding(firstPart, kMine, 0, {kSiloAddOn, kSiloAddOn, kSolarAddOn});
    AddBuilding(firstPart, kSiloAddOn);
    CBuilding* dead = AddBuilding(firstPart, kSiloAddOn);
    dead->flags &= ~kGameObjectInitialized;
    EXPECT_EQ(Call(kBuildings, a), 3u) << "the list as it stands, dead entries included";
    // Two silos on the mine and one standing in the list by itself; the dead one is left out.
    EXPECT_EQ(Call(kBuildingsOfType, a, {kSiloAddOn}), 3u) << "two add-ons on one building count as two";
    EXPECT_EQ(Call(kBuildings, a), 2u) << "the typed count's walk dropped the dead entry";
    EXPECT_EQ(Call(kBuildingsOfType, a, {kMine}), 1u);
    // The three-argument form answers 0 although a mine exists.
    EXPECT_EQ(Call(kBuildingsThree, a, {kMine, 0, 0}), 0u);
    EXPECT_EQ(Call(kBuildings, b), 0u) << "no list yet";
}

// The two masked switches act on different words, `features` and `controls`, and each case checks
// that the other word is left as it was.
TEST_F(PlayerNatives, ComputerPlayerSwitches)
{
    CAIPlayer* ai = firstPart->GetController();
    struct Case
    {
        uint32_t native;
        // Not each bit asked for may change. In `features`, bits 0, 2 and 3 are kept, so 0xF on
        // gives just 0x2 and everything off leaves 0xD. In `controls`, bit 0 is kept, while bit 31
        // can be switched off but not on.
        uint32_t mask;
        uint32_t on;
        uint32_t features, features2; // before
        uint32_t expectFeatures, expectFeatures2;
    } cases[] = {
        {kAIEnableFeatures, 0xF, 1, 0, 0, 0x2, 0},       {kAIEnableFeatures, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xD, 0},
        {kAIEnableFeatures2, 0x80000001, 1, 0, 0, 0, 0}, {kAIEnableFeatures2, 0x80000001, 0, 0, 0x80000001, 0, 0x1},
        {kAIEnableFeatures2, 0xF0, 1, 0, 0, 0, 0xF0},
    };
    for (const Case& c : cases) {
        // Both words are set anew, so the cases do not depend on their order.
        ai->features = c.features;
        ai->controls = c.features2;
        Call(c.native, a, {c.mask, c.on});
        EXPECT_EQ(ai->features, c.expectFeatures) << std::hex << c.mask << " " << c.on;
        EXPECT_EQ(ai->controls, c.expectFeatures2) << std::hex << c.mask << " " << c.on;
    }
    ai->features = 1;
    // 5 counts simply as on. The call sets bit 20 (0x100000) beside bit 0, and switching off
    // clears bit 20 alone, so the controller itself stays active.
    Call(kAIEnable, a, {5});
    EXPECT_EQ(ai->features, 0x100001u);
    EXPECT_EQ(Call(kIsAIActive, a), 1u);
    Call(kAIEnable, a, {0});
    EXPECT_EQ(ai->features, 1u);
    Call(kAIEnable, 0, {1});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (00000000)->AIEnable(1)"});
}

// Values out of range are mixed in with valid ones: a refused value must leave the earlier setting
// and produce no report.
TEST_F(PlayerNatives, ComputerPlayerSettings)
{
    CAIPlayer* ai = firstPart->GetController();
    // The default is read rather than assumed, so the check holds whatever period a new controller
    // starts with.
    const int32_t period = ai->attackPeriod;
    Call(kSetAIPeriod, a, {200});
    EXPECT_EQ(Call(kGetAIPeriod, a), U(period)) << "200 keeps the old period";
    Call(kSetAIPeriod, a, {201});
    EXPECT_EQ(Call(kGetAIPeriod, a), 201u);

    // 410 to 415 resize the groups: flying, water and ground reserve, then flying, water and ground.
    // Only a computer side keeps platoon groups.
    firstPart->GetOwner()->kind = 2;
    // Native 410 gets 1, 411 gets 2 and so on up to 415 with 6, so each number in the result tells
    // which native wrote it.
    for (uint32_t native = kSetAIBitA; native <= kSetAIBitF; ++native)
        Call(native, a, {native - kSetAIBitA + 1});
    Call(kSetAIBitA, a, {32});
    Call(kSetAIBitA, a, {U(-1)});
    // Replaces the 6 from the loop with the largest count allowed; 32 and -1 above must leave
    // group 4 at 1.
    Call(kSetAIBitF, a, {31});
    std::vector<int32_t> sizes;
    for (int g = 0; g < 6; ++g)
        sizes.push_back(ai->groups[g].GetSize());
    // The groups are stored as ground, flying, water and then the three reserves in the same
    // order, which differs from the order of the natives: 415 writes group 0 and 410 writes group
    // 4.
    EXPECT_EQ(sizes, (std::vector<int32_t>{31, 4, 5, 3, 1, 2})) << "counts outside 0 to 31 change nothing";

    // 416 to 418: the water, flying and ground platoon sizes.
    Call(kSetAIValueA, a, {31});
    Call(kSetAIValueC, a, {32});
    Call(kSetAIValueB, a, {7});
    // Index 0 is ground, 1 flying and 2 water. The water size keeps its 10 because 32 is refused.
    EXPECT_EQ(ai->platoonSizes[0], 31);
    EXPECT_EQ(ai->platoonSizes[1], 7);
    EXPECT_EQ(ai->platoonSizes[2], 10);

    Call(kAddAIListValue, a, {11});
    Call(kAddAIListValue, a, {31});
    EXPECT_EQ(std::vector<uint32_t>(ai->targetKinds.begin(), ai->targetKinds.end()), (std::vector<uint32_t>{11, 31}));
    Call(kClearAIList, a);
    EXPECT_TRUE(ai->targetKinds.IsEmpty());

    CTestActive* target = Place("Scout", secondPart, 5, 5);
    Call(kAddAIObject, a, {H(target)});
    // A missing object adds no entry, so the size stays at 1.
    Call(kAddAIObject, a, {0});
    EXPECT_EQ(ai->targets.GetSize(), 1);
    Call(kReleaseAIObjects, a);
    EXPECT_EQ(ai->targets.GetSize(), 0);

    Call(kSetPlayerScriptValue, a, {0});
    // This native writes the world player's statistics flag, not one of the script values read
    // below.
    EXPECT_EQ(firstPart->inStatistics, 0);
    Call(kSetPlayerScriptValue1, a, {9});
    EXPECT_EQ(Call(kGetPlayerScriptValue1, a), 9u);
    EXPECT_EQ(Call(kGetPlayerScriptValue2, a), 1u);

    // None of these report a missing player; they answer 0.
    EXPECT_EQ(Call(kGetAIPeriod, 0), 0u);
    Call(kSetAIBitA, 0, {1});
    EXPECT_EQ(Call(kIsAIActive, 0), 0u);
    EXPECT_TRUE(Reports().empty());
}

// Recording platoons stand in for real ones, so the test sees which groups an order reaches
// without the order being carried out.
TEST_F(PlayerNatives, AttackGroupsGetTheirOrders)
{
    // One platoon with units in each of the six groups, and one empty platoon in the ground group.
    std::vector<CRecordingPlatoon*> platoons;
    // One unit per platoon, because a platoon without units is passed over.
    for (int32_t g = 0; g < CAIPlayer::kGroups; ++g)
        platoons.push_back(AddPlatoon(g, {Place("Scout", firstPart, 10 + g, 10)}));
    CRecordingPlatoon* empty = AddPlatoon(0, {});
    CTestActive* enemy = Place("Scout", secondPart, 40, 40);
    CAIPlayer* ai = firstPart->GetController();
    // Copied beforehand: an attack ordered by a script must not move the attack point the
    // controller keeps for itself.
    const int16_t attackPoint[3] = {ai->attackPoint[0], ai->attackPoint[1], ai->attackPoint[2]};

    struct Case
    {
        uint32_t native;
        std::vector<uint32_t> args;
        // 8 is the order to attack an object, 7 the move that a point target turns into.
        int32_t code;
        // Attack reaches groups 0 to 2; RussianAttack also sends the reserves in groups 3 to 5.
        int32_t groups; // the first groups that get the order
    } cases[] = {
        {kAttackObject, {H(enemy)}, 8, 3},
        {kRussianAttackObject, {H(enemy)}, 8, 6},
        {kAttackPoint, {20, 21, 1}, 7, 3},
        {kRussianAttackPoint, {20, 21, 0}, 7, 6},
    };
    for (const Case& c : cases) {
        // Without this reset an order left from the previous case would hide that a group got
        // nothing.
        for (CRecordingPlatoon* platoon : platoons)
            platoon->pendingCode = -1;
        Call(c.native, a, c.args);
        for (int32_t g = 0; g < CAIPlayer::kGroups; ++g)
            EXPECT_EQ(platoons[size_t(g)]->pendingCode, g < c.groups ? c.code : -1) << c.native << " group " << g;
        EXPECT_EQ(empty->pendingCode, -1) << "a platoon without units gets nothing";
        // The recording platoon hands nothing on, so an order found at a unit could only have come
        // straight from the native.
        for (CRecordingPlatoon* platoon : platoons)
            EXPECT_TRUE(static_cast<CTestActive*>(platoon->members[0].unit)->executed.empty())
                << "the platoon passes the order on, not the native";
    }
    // These are the arguments of the last case, the point (20, 21).
    EXPECT_EQ(platoons[0]->pendingArgs[0], 20);
    EXPECT_EQ(platoons[0]->pendingArgs[1], 21);
    EXPECT_EQ(std::vector<int16_t>(ai->attackPoint, ai->attackPoint + 3),
              std::vector<int16_t>(attackPoint, attackPoint + 3))
        << "the attack point stays";
    EXPECT_TRUE(Reports().empty());

    // A layer other than 0 or 1, a point off the world, or no target: reported, nothing issued.
    platoons[0]->pendingCode = -1;
    Call(kAttackPoint, a, {20, 21, 2});
    // The world is 64 cells wide, so 63 is the last valid coordinate and 64 the first one refused.
    Call(kAttackPoint, a, {64, 21, 0});
    Call(kRussianAttackPoint, a, {U(-1), 21, 0});
    Call(kRussianAttackPoint, a, {20, 64, 0});
    Call(kAttackObject, a, {0});
    Call(kRussianAttackObject, 0, {H(enemy)});
    EXPECT_EQ(platoons[0]->pendingCode, -1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->Attack(20,21,2)",
                                                   "Error in script -> (" + Hex(a) + ")->Attack(64,21,0)",
                                                   "Error in script -> (" + Hex(a) + ")->RussianAttack(-1,21,0)",
                                                   "Error in script -> (" + Hex(a) + ")->RussianAttack(20,64,0)",
                                                   "Error in script -> (" + Hex(a) + ")->Attack(00000000)",
                                                   "Error in script -> (00000000)->RussianAttack(" +
                                                       Hex(H(enemy)) + ")"}));
}

// The arguments are the index, x, y and layer. Writing at an index past the end makes the list
// longer, with default points in the gap.
TEST_F(PlayerNatives, PointListsGrowToTheIndexUpToTheirCap)
{
    CAIPlayer* ai = firstPart->GetController();
    Call(kSetPointToGuard, a, {5, 10, 20, 0});
    // Index 5 needs six entries, so 0 to 4 are filled with default points.
    ASSERT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints).GetSize(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints)[i], AIPoint{});
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints)[5], (AIPoint{10, 20, 0}));
    Call(kSetPointToAssemble, a, {0, 0x12345, 2, 1});
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kAssemblePoints)[0], (AIPoint{0x12345, 2, 1})) << "32-bit values kept whole";
    // The highest index allowed, which brings the list to its full size in one step.
    Call(kSetPointToQuarter, a, {CAIPlayer::kMaxPoints - 1, 1, 1, 0});
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kQuarterPoints).GetSize(), CAIPlayer::kMaxPoints);
    EXPECT_TRUE(Reports().empty());

    // The index is checked before the list grows: one past the cap, a negative one and a huge one
    // must leave both sizes unchanged.
    Call(kSetPointToQuarter, a, {CAIPlayer::kMaxPoints, 1, 1, 0});
    Call(kSetPointToGuard, a, {U(-1), 1, 1, 0});
    Call(kSetPointToGuard, a, {0x7FFFFFFF, 1, 1, 0});
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kQuarterPoints).GetSize(), CAIPlayer::kMaxPoints);
    EXPECT_EQ(ai->GetPoints(CAIPlayer::kGuardPoints).GetSize(), 6);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error in script -> (00000000)->SetPointToQuarter()",
                                                   "Error in script -> (00000000)->SetPointToGuard()",
                                                   "Error in script -> (00000000)->SetPointToGuard()"}));
}

// Fog is kept per sector of 4 by 4 cells and per layer, with one bit for each side. A set bit
// means covered, so the native answers 1 where the side's bit is clear.
TEST_F(PlayerNatives, StartPointsAndWhatTheSideSees)
{
    EXPECT_EQ(Call(kGetStartingPointX, a), U(-1)) << "an entry not set";
    EXPECT_EQ(Call(kGetStartingPointY, a), U(-1));
    // The slot entry belongs to player 0 and holds x = 12 and y = 34 after its first field.
    world->descriptor.slots[0] = LevelSlot{1, 12, 34};
    EXPECT_EQ(Call(kGetStartingPointX, a), 12u);
    EXPECT_EQ(Call(kGetStartingPointY, a), 34u);

    // Sector (3, 2) is covered for the first side on layer 0 only.
    for (int i = 0; i < 2 * 64 * 64; ++i)
        SectorFogMask(i / 4096, i / 64 % 64, i % 64) = 0;
    // The arguments are layer, row and column. Cell (12, 9) lies in column 12 / 4 = 3 and row 9 /
    // 4 = 2, while cell (16, 9) is in column 4 and stays visible.
    SectorFogMask(0, 2, 3) = first->sideMask;
    struct Case
    {
        uint32_t native;
        std::vector<uint32_t> args;
        uint32_t answer;
        // Points off the world and layers other than 0 and 1 answer 0 like a covered point, so the
        // report is what tells the two apart.
        bool reported;
    } cases[] = {
        {kIsPointLocated2, {12, 9}, 0, false}, {kIsPointLocated3, {12, 9, 1}, 1, false},
        {kIsPointLocated2, {16, 9}, 1, false}, {kIsPointLocated3, {12, 9, 2}, 0, true},
        {kIsPointLocated2, {64, 9}, 0, true},  {kIsPointLocated3, {U(-1), 9, 0}, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.native, a, c.args), c.answer) << c.args[0] << "," << c.args[1];
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u) << c.args[0] << "," << c.args[1];
    }
    EXPECT_EQ(Call(kIsPointLocated3, b, {12, 9, 0}), 1u) << "the other side sees it";
    // The form without a layer works on layer 0 and says so in its report.
    Call(kIsPointLocated2, a, {12, 90});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->IsPointLocated(12,90,0)"});
}

TEST_F(PlayerNatives, IdentityOfTheSide)
{
    EXPECT_EQ(Call(kGetNumber, b), 1u);
    EXPECT_EQ(Call(kGetIFF, b), uint32_t(second->sideMask));
    EXPECT_EQ(Call(kGetRace, b), uint32_t(second->race));
    // 0 is also the number of the first side, so a script cannot tell a missing player by the
    // answer; the report shows it.
    EXPECT_EQ(Call(kGetNumber, 0), 0u);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (00000000)->GetNumber()"});
}

// Compiled scripts read a name through an address in their own memory, so each side needs a copy
// there that follows every change of the name.
TEST_F(PlayerNatives, NamesAreTranslatedAndReadFromGuestMemory)
{
    TheTranslationMap().Set("translatePirates", "Pirates of the Rim");
    Call(kSetName, a, {T("translatePirates")});
    EXPECT_STREQ(first->GetNameText(), "Pirates of the Rim");
    const uint32_t address = Call(kGetName, a);
    ASSERT_NE(address, 0u);
    // Words from kTextBase upward are text handles. A value below it is a plain address, which
    // ScriptCpu can read.
    EXPECT_LT(address, CScriptHandles::kTextBase) << "a guest address, readable by compiled code";
    std::string read;
    ASSERT_TRUE(ScriptCpu().ReadString(address, read));
    EXPECT_EQ(read, "Pirates of the Rim");

    // Another name is written over the same copy; a text that is no key is kept as it is.
    Call(kSetName, a, {T("Rim")});
    // Read before GetName is called again: the new name must already stand at the old address.
    ASSERT_TRUE(ScriptCpu().ReadString(address, read));
    EXPECT_EQ(read, "Rim");
    EXPECT_EQ(Call(kGetName, a), address);
    EXPECT_NE(Call(kGetName, b), address) << "each side has its own copy";

    // A longer name moves to a larger block.
    const std::string longName(300, 'x');
    Call(kSetName, a, {T(longName)});
    ASSERT_TRUE(ScriptCpu().ReadString(Call(kGetName, a), read));
    EXPECT_EQ(read, longName);
    EXPECT_TRUE(Reports().empty());

    Call(kSetName, a, {0});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (" + Hex(a) + ")->SetName('(null)')"});
    // The null text is reported and the long name stays in place.
    EXPECT_EQ(first->GetNameText(), longName);
}

// Checks the paths that must do nothing: a name no research has, and a missing player. The side is
// made a computer one so that its analysis could react.
TEST_F(PlayerNatives, AddResearchCompletesANamedResearch)
{
    CAIAnalysis* analysis = second->GetAIAnalysis();
    ASSERT_NE(analysis, nullptr);
    second->kind = 2;
    // Serves as the witness: it would differ if the unknown name had set off a new analysis.
    const int32_t before = analysis->statisticsCount;
    Call(kAddResearch, b, {T("NoSuchResearch")});
    EXPECT_EQ(analysis->statisticsCount, before) << "an unknown name does nothing";
    EXPECT_TRUE(Reports().empty());
    Call(kAddResearch, 0, {T("x")});
    EXPECT_EQ(Reports(), std::vector<std::string>{"Error in script -> (00000000)->AddResearch('x')"});
}

// A native is bound as a plain function pointer and cannot capture anything, so the recorder and
// the test share this list. It lasts for the whole process and has to be cleared before use.
std::vector<std::vector<uint32_t>>& CameraCalls()
{
    static std::vector<std::vector<uint32_t>> calls;
    return calls;
}

uint32_t RecordCamera(const SScriptNativeCall& call)
{
    // The index goes first, so one list can hold calls of both camera natives in the order they
    // came.
    std::vector<uint32_t> words{call.index};
    words.insert(words.end(), call.args, call.args + call.argCount);
    CameraCalls().push_back(words);
    return 0;
}

TEST_F(PlayerNatives, CamerasMoveForTheLocalSideOnItsWorld)
{
    // The real functions are kept so that they can be bound again at the end; the bindings outlive
    // this test.
    const ScriptNativeFunction setCamera = ScriptNativeTable().Get(364)->function;
    const ScriptNativeFunction moveCamera = ScriptNativeTable().Get(362)->function;
    BindScriptNative(364, &RecordCamera);
    BindScriptNative(362, &RecordCamera);
    // The table has already been filled with the real functions, so it is emptied and registered
    // again for the recorders to take effect.
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
    ASSERT_TRUE(RegisterScriptNatives());
    CameraCalls().clear();
    // The natives compare the side they are called on with this one, so from here the first side
    // is the local one.
    SetGameViewCurrentPlayer(firstPart);

    Call(446, b, {1, 2, 3, 4, 5, 0});
    Call(445, b, {1, 2, 3, 4, 5, 0, 7, 1});
    EXPECT_TRUE(CameraCalls().empty()) << "another side's cameras are not ours";
    Call(446, a, {10, 20, 300, 64, 32, 1});
    Call(445, a, {10, 20, 300, 64, 32, 0, 16, 1});
    // The six arguments of 446 are passed on, followed by world 0. For 445 the world goes in
    // between: after the sixth argument and before the last two, 16 and 1.
    EXPECT_EQ(CameraCalls(), (std::vector<std::vector<uint32_t>>{{364, 10, 20, 300, 64, 32, 1, 0},
                                                                 {362, 10, 20, 300, 64, 32, 0, 0, 16, 1}}))
        << "the campaign's camera natives with the side's world after the layer flag";
    // Without a player nothing is passed on and nothing is reported.
    Call(446, 0, {1, 2, 3, 4, 5, 0});
    EXPECT_EQ(CameraCalls().size(), 2u);
    EXPECT_TRUE(Reports().empty());

    SetGameViewCurrentPlayer(nullptr);
    // Later tests register from these bindings and would otherwise get the recorder instead of the
    // real cameras.
    BindScriptNative(364, setCamera);
    BindScriptNative(362, moveCamera);
}

// Subfolders and single dots are fine. Refused are the empty name, ".." as a part of the path, a
// drive letter, and a leading slash of either kind, since each of the last three could lead out of
// the folder.
TEST_F(PlayerNatives, ScriptNamesStayInsideTheirFolder)
{
    using player_natives::IsNameInsideFolder;
    for (const char* name : {"Attack", "Hard\\Attack", "a.b"})
        EXPECT_TRUE(IsNameInsideFolder(name)) << name;
    for (const char* name : {"", "..\\..\\x", "a\\..\\b", "C:\\x", "Z:x", "\\abs", "/etc/passwd", ".."})
        EXPECT_FALSE(IsNameInsideFolder(name)) << name;
}

} // namespace
