// Registration of the script interface: the native table's order and pop counts, the types with their bases,
// numbers and member counts, handler numbering, the enumeration constants, and a teardown that frees it all.
#include "script/handler_list.h"
#include "script/native_list.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_sdk.h"
#include "script/script_type.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace native_registration_test {

using enum EScriptTypeId;

// Checks the process-wide script interface, reached through ScriptNativeTable, GetScriptType and
// ScriptTypeList, against counts and rows written out by hand. The fixture registers everything
// before a test and takes it down afterwards; emptying the native table is a step of its own,
// because UnregisterScriptNatives leaves that table filled. Natives are looked at from two sides,
// as records by index and as descriptors hanging on their types, and both must give the same
// totals. The last two tests work without the fixture, since they hold references across a
// teardown or bind a function before registering.
class NativeRegistrationTest : public testing::Test
{
protected:
    // The table is emptied first so that the checks see this registration alone. When the
    // assertion fails, the test framework skips the test body but still runs TearDown.
    void SetUp() override
    {
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }

    // Shortens an argument list to one letter per argument so that it compares as a string.
    // Everything other than int and string becomes 'o', so "io" says that the second argument is
    // of another type, not which one.
    static std::string Letters(const CScriptNative* d)
    {
        std::string out;
        for (const CScriptType* t : d->GetArgTypes())
            out += t == GetScriptType(Int) ? 'i' : t == GetScriptType(String) ? 's' : 'o';
        return out;
    }
    // A type without members of some sort may have no list at all, which counts as 0.
    static size_t Members(CScriptMemberList* list) { return list ? list->GetMembers().size() : 0; }
};

// A native is called by its index, so a row inserted or dropped in the middle would send later
// indexes to the wrong function. The test checks the sequence without gaps, then the totals per
// call form, then single rows.
TEST_F(NativeRegistrationTest, TheTableHoldsEveryNativeInItsFixedOrder)
{
    const CScriptNativeTable& table = ScriptNativeTable();
    ASSERT_EQ(table.GetSize(), 1240u);
    const auto& records = ScriptNativeRecords();
    ASSERT_EQ(records.size(), 1240u);
    int statics = 0, references = 0, support = 0;
    for (uint32_t i = 0; i < records.size(); ++i) {
        // Stops at the first wrong index, because after a gap each following row would fail too.
        ASSERT_EQ(records[i].index, i) << "the table has a gap or a repeat";
        EXPECT_EQ(table.Get(i)->argWords, records[i].PopWords()) << i;
        EXPECT_EQ(table.Get(i)->name, records[i].name) << i;
        // Adds a truth value, so the three sums count the rows of each sort.
        statics += records[i].call == EScriptCall::Static;
        references += records[i].reference;
        support += records[i].call == EScriptCall::Support;
    }
    EXPECT_EQ(statics, 68);
    EXPECT_EQ(references, 304);
    EXPECT_EQ(support, 46);

    // Spot rows written down apart from the table: index, name, words popped.
    struct SRow
    {
        uint32_t index;
        const char* name;
        uint32_t words;
    };
    for (const SRow& r : {SRow{0, "Distance", 4},
                          SRow{5, "Serialize", 1},
                          SRow{12, "AddRef", 1},
                          SRow{14, "IsInPlatoon", 1},
                          SRow{122, "CannonFireAtPoint", 6},
                          SRow{213, "CanObjectStandAt", 5},
                          SRow{349, "SetUnitCannonMode", 4},
                          SRow{361, "MoveCamera", 10},
                          SRow{398, "SetMission", 14},
                          SRow{426, "CreateUnitAtCell", 10},
                          SRow{481, "SetConsoleText2", 8},
                          SRow{606, "SetConsoleText2", 3},
                          SRow{733, "AddBriefing", 2},
                          SRow{734, "RegisterGoal", 9},
                          SRow{859, "RegisterGoal", 4},
                          SRow{862, "RegisterGoal", 3},
                          SRow{888, "Storm", 10},
                          SRow{900, "Serialize", 1},
                          SRow{901, "CommandUserArea9", 7},
                          SRow{940, "CommandUserPoint0", 4},
                          SRow{981, "CommandStop", 1},
                          SRow{1008, "SetConsoleTextCol", 3},
                          SRow{1009, "SetConsoleTextCol2", 9},
                          SRow{1134, "SetConsoleTextCol2", 4},
                          SRow{1135, "CallCampaignFunction", 5},
                          SRow{1137, "ScriptRand", 1},
                          SRow{1177, "CommandUserPoint0", 4},
                          SRow{1218, "CommandStop", 1},
                          SRow{1222, "NopArraySet", 3},
                          SRow{1228, "CreateUnit", 11},
                          SRow{1236, "IsPlayerPresent", 1},
                          SRow{1239, "IsOnBuilding", 1}}) {
        // The words popped are checked along with the name because several indexes share a name:
        // SetConsoleText2 pops 8 words at 481 and 3 at 606. In the rows whose arguments are
        // spelled out below, the pop count is one more than the number of letters.
        EXPECT_EQ(table.Get(r.index)->name, r.name) << r.index;
        EXPECT_EQ(table.Get(r.index)->argWords, r.words) << r.index;
    }
    // Family members: the first extra argument is the highest bit, 1 for a string.
    EXPECT_EQ(records[481].args, "sssssss");
    // Six extra arguments, each a string or an int, give 64 combinations. They run downward from
    // all strings, value 63 at index 481, to all ints, value 0, at 481 + 63 = 544. Index 545 then
    // starts the combinations of five.
    EXPECT_EQ(records[544].args, "siiiiii");
    EXPECT_EQ(records[545].args, "ssssss");
    EXPECT_EQ(records[605].args, "ss");
    // With one extra argument two rows remain, "ss" at 605 and "si" at 606.
    EXPECT_EQ(records[606].args, "si");
    EXPECT_EQ(records[734].args, "isssssss");
    EXPECT_EQ(records[1134].args, "isi");

    // Rows with different indexes may share one function, as the two CommandStop rows do.
    EXPECT_EQ(table.Get(981)->function, table.Get(1218)->function);
    EXPECT_EQ(table.Get(8)->function, table.Get(10)->function);
    EXPECT_EQ(table.Get(12)->function, table.Get(1220)->function);
    EXPECT_EQ(table.Get(11)->function, table.Get(105)->function);
    EXPECT_NE(table.Get(7)->function, table.Get(9)->function) << "Print of an int and of a text";
    // An index beyond the table gives null, not a read out of bounds.
    EXPECT_EQ(table.Get(2000), nullptr);
}

// Compares each type with a row of expected values, then the sums of the columns with fixed
// totals, and last the list of numbered types.
TEST_F(NativeRegistrationTest, TypesCarryTheirKindsBasesNumbersAndMembers)
{
    struct SType
    {
        EScriptTypeId id;
        int32_t kind;
        // Count, which is no type of its own, stands for "no base" in the rows below.
        EScriptTypeId base;
        // -1 marks a type without a number; the other 16 rows use each number from 0 to 15 once.
        int32_t number;
        size_t natives, events, functions, constants;
    };
    const SType types[] = {
        {Int, 1, Count, -1, 0, 0, 0, 0},
        {String, 2, Count, -1, 0, 0, 0, 0},
        {Void, 3, Count, -1, 0, 0, 0, 0},
        {IntArray, 5, Global, -1, 0, 0, 0, 0},
        {Global, 0, Count, -1, 14, 2, 0, 0},
        {Commandable, 0, Global, -1, 4, 123, 0, 45},
        {Object, 0, Commandable, 1, 99, 0, 9, 0},
        {Unit, 0, Object, 0, 102, 0, 0, 0},
        {PlatoonMember, 0, Object, 15, 84, 0, 0, 0},
        {BasicObject, 0, Object, 10, 3, 0, 0, 0},
        {Vehicle, 0, Object, 2, 20, 0, 0, 0},
        {BasicVehicle, 0, Vehicle, 9, 3, 0, 0, 0},
        {Vehicle8C00101, 0, Vehicle, 3, 24, 0, 0, 0},
        {Vehicle4C00101, 0, Vehicle, 4, 22, 0, 0, 0},
        {Vehicle10C00101, 0, Vehicle, 5, 26, 0, 0, 0},
        {Vehicle20C00101, 0, Vehicle, 6, 30, 0, 0, 0},
        {Vehicle1C00101, 0, Vehicle, 7, 26, 0, 0, 0},
        {BuilderVehicle, 0, Vehicle, 8, 23, 0, 0, 9},
        {Platoon, 0, Commandable, 11, 67, 0, 0, 6},
        {CampaignBase, 0, Global, -1, 18, 0, 0, 0},
        {Campaign, 0, CampaignBase, 12, 32, 1, 19, 0},
        {Mission, 0, CampaignBase, 14, 552, 8, 22, 0},
        {Player, 0, Global, 13, 91, 1, 0, 0},
    };
    size_t natives = 0, events = 0, functions = 0, constants = 0;
    for (const SType& t : types) {
        const CScriptType* type = GetScriptType(t.id);
        ASSERT_NE(type, nullptr) << GetScriptTypeInfo(t.id).name;
        EXPECT_EQ(type->GetKind(), t.kind) << type->GetName().c_str();
        EXPECT_EQ(type->GetValueSize(), 4);
        EXPECT_EQ(type->GetBaseType(), t.base == Count ? nullptr : GetScriptType(t.base)) << type->GetName().c_str();
        EXPECT_EQ(type->GetTypeNumber(), t.number) << type->GetName().c_str();
        EXPECT_EQ(Members(type->GetNatives()), t.natives) << type->GetName().c_str();
        EXPECT_EQ(Members(type->GetEvents()), t.events) << type->GetName().c_str();
        EXPECT_EQ(Members(type->GetMethods()), t.functions) << type->GetName().c_str();
        EXPECT_EQ(type->GetEnumConstants().size(), t.constants) << type->GetName().c_str();
        // Sums the expected columns, so the totals below guard the rows themselves: the natives
        // per type must add up to the 1240 entries of the native table.
        natives += t.natives, events += t.events, functions += t.functions, constants += t.constants;
    }
    EXPECT_EQ(natives, 1240u);
    EXPECT_EQ(events, 135u);
    EXPECT_EQ(functions, 50u);
    EXPECT_EQ(constants, 60u);
    EXPECT_EQ(GetScriptType(IntArray)->GetElementType(), GetScriptType(Int));

    // The global list: 16 numbered types in their append order.
    const EScriptTypeId listed[] = {Object,          Unit,           Platoon,        Campaign,
                                    Mission,         Player,         Vehicle8C00101, Vehicle4C00101,
                                    Vehicle1C00101,  BasicObject,    Vehicle,        Vehicle10C00101,
                                    Vehicle20C00101, BuilderVehicle, BasicVehicle,   PlatoonMember};
    ASSERT_EQ(ScriptTypeList().size(), 16u);
    // The order of the list differs from the type numbers: Object comes first with number 1, Unit
    // second with number 0.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(ScriptTypeList()[i], GetScriptType(listed[i])) << i;

    // Static flags and reference flags as the descriptors carry them.
    int statics = 0, references = 0;
    // A set, so a repeated index would leave fewer than 1240 entries. Together with the sum above
    // this shows that each native hangs on exactly one type.
    std::set<int32_t> indexes;
    for (uint32_t i = 0; i < kScriptTypeIdCount; ++i)
        if (CScriptMemberList* list = GetScriptType(EScriptTypeId(i))->GetNatives())
            for (const CScriptNative* n : list->GetMembers()) {
                // These totals match the ones counted from the records, which shows that the flags
                // survived the way from record to descriptor.
                statics += n->GetStaticFlag();
                references += n->referenceFlag;
                indexes.insert(n->GetNativeIndex());
            }
    EXPECT_EQ(statics, 68);
    EXPECT_EQ(references, 304);
    EXPECT_EQ(indexes.size(), 1240u);
}

// The position in the returned vector is the handler number. A base's handlers come before those
// of the derived type, so adding an event to a base would shift the numbers of the types below it.
TEST_F(NativeRegistrationTest, HandlersAreNumberedFromTheRootType)
{
    const std::vector<CScriptNative*> unit = GetScriptEvents(GetScriptType(Unit));
    // Global brings 2 and Commandable 123; Object and Unit add none of their own.
    ASSERT_EQ(unit.size(), 125u);
    EXPECT_EQ(Letters(unit[7]), "iii") << "Move";
    EXPECT_EQ(Letters(unit[8]), "o") << "Attack";
    EXPECT_EQ(Letters(unit[72]), "o") << "UserObject0";
    EXPECT_EQ(Letters(unit[82]), "iii") << "UserPoint0";
    EXPECT_EQ(Letters(unit[112]), "iiiiii") << "UserArea0";
    EXPECT_EQ(Letters(unit[28]), "iiiii");
    // Events are handlers that the script supplies, so their descriptors carry no place in the
    // native table.
    EXPECT_EQ(unit[0]->GetNativeIndex(), -1);
    // Compares descriptor pointers: both types take their events from Global and Commandable and
    // add none, so the vectors are the same entry by entry.
    EXPECT_EQ(GetScriptEvents(GetScriptType(Platoon)), GetScriptEvents(GetScriptType(Object)))
        << "a platoon runs orders by the same numbers as a unit";
    // The 2 events of Global plus the mission's own 8; CampaignBase has none. Campaign and Player
    // each add one, which makes 3.
    EXPECT_EQ(GetScriptEvents(GetScriptType(Mission)).size(), 10u);
    EXPECT_EQ(GetScriptEvents(GetScriptType(Campaign)).size(), 3u);
    EXPECT_EQ(GetScriptEvents(GetScriptType(Player)).size(), 3u);

    const std::vector<CScriptNative*> unitFunctions = GetScriptFunctions(GetScriptType(Vehicle8C00101));
    // All nine come from Object; neither Vehicle nor this type adds a function.
    ASSERT_EQ(unitFunctions.size(), 9u);
    EXPECT_EQ(Letters(unitFunctions[3]), "io");
    const std::vector<CScriptNative*> campaign = GetScriptFunctions(GetScriptType(Campaign));
    ASSERT_EQ(campaign.size(), 19u);
    EXPECT_EQ(Letters(campaign[2]), "iii");
    EXPECT_EQ(campaign[3]->GetReturnType(), GetScriptType(Void)) << "timer functions return nothing";
    EXPECT_EQ(Letters(campaign[11]), "iiii");
    EXPECT_EQ(campaign[11]->GetReturnType(), GetScriptType(Int));
    const std::vector<CScriptNative*> mission = GetScriptFunctions(GetScriptType(Mission));
    ASSERT_EQ(mission.size(), 22u);
    EXPECT_EQ(mission[10]->GetArgTypes().size(), 2u);
    // Checked by type, because Letters would show a plain 'o' for a player as for other objects.
    EXPECT_EQ(mission[10]->GetArgTypes()[1], GetScriptType(Player));
    EXPECT_EQ(Letters(mission[21]), "iiii");
}

// Collects the constants of Commandable by name, then spot-checks values on three types. The total
// of 60 is checked in the test of the types.
TEST_F(NativeRegistrationTest, ConstantsAreTheSixtyNamesOnce)
{
    const CScriptType* commandable = GetScriptType(Commandable);
    std::map<std::string, int32_t> byName;
    // The emplace reports false for a name already in the map, so a constant listed twice fails
    // here.
    for (const auto& c : commandable->GetEnumConstants())
        EXPECT_TRUE(byName.emplace(c.name.c_str(), c.value).second) << c.name.c_str();
    // Looking up a missing name creates it with 0, so these checks use constants whose value is
    // not 0.
    EXPECT_EQ(byName["findTargetAnyUnit"], 15);
    EXPECT_EQ(byName["endCannonFireNoAmmo"], 2);
    EXPECT_EQ(byName["cannonTypeSuperPlasma"], 14);
    EXPECT_EQ(GetScriptType(Platoon)->GetEnumConstants()[0].value, 0x40000000);
    EXPECT_STREQ(GetScriptType(BuilderVehicle)->GetEnumConstants()[8].name.c_str(), "buildNarrowTunnel");
    // Refused although the value differs; the name alone decides.
    EXPECT_FALSE(GetScriptType(Platoon)->AddEnumConstant("typeTanks", 9)) << "a name the type holds";
}

// A second registration must be refused while the first stands. After a teardown it must succeed,
// and without doubling the native table, which is still full at that point.
TEST_F(NativeRegistrationTest, RegisteringTwiceChangesNothingButASessionMayStartAgain)
{
    const CScriptType* object = GetScriptType(Object);
    EXPECT_FALSE(RegisterScriptNatives());
    EXPECT_EQ(ScriptNativeTable().GetSize(), 1240u);
    EXPECT_EQ(ScriptTypeList().size(), 16u);
    // The same pointer as before shows that the refused call did not rebuild the types, so
    // pointers held elsewhere stay valid.
    EXPECT_EQ(GetScriptType(Object), object);

    UnregisterScriptNatives();
    EXPECT_EQ(ScriptNativeTable().GetSize(), 1240u);
    ASSERT_TRUE(RegisterScriptNatives()) << "after a tear-down the next session start registers again";
    // Still 1240 and not 2480: registering again over the filled table adds no second set of rows.
    EXPECT_EQ(ScriptNativeTable().GetSize(), 1240u);
    EXPECT_EQ(ScriptNativeTable().Get(981)->name, "CommandStop");
    EXPECT_EQ(ScriptTypeList().size(), 16u);
}

// The handler header is a stored file that has to equal the generated text byte for byte, so a
// change to the tables requires writing it again. The SDK header is only sampled for a few lines.
TEST_F(NativeRegistrationTest, TheHandlerHeaderIsTheOneTheTableWrites)
{
    // Binary mode keeps line endings as they are in the file, since the comparison covers them
    // too.
    std::ifstream in(VANTREL_SOURCE_DIR "/src/script/script_handlers.h", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), WriteScriptHandlerHeader()) << "run: ecolink handlers src/script/script_handlers.h";
    const std::string sdk = WriteScriptSdkHeader();
    // Index 0 pops four words, so its declaration has four int parameters.
    EXPECT_NE(sdk.find("ECO_NATIVE int eco_native_0(int a0, int a1, int a2, int a3);"), std::string::npos);
    EXPECT_NE(sdk.find("#define Mission_SetTimer eco_native_897"), std::string::npos);
    EXPECT_NE(sdk.find("#define findTargetAnyUnit 15"), std::string::npos);
    EXPECT_NE(sdk.find("#define ECO_MISSION_FUNCTION_CALL0 14"), std::string::npos);
}

// Takes one reference to each type before the teardown, so that the types outlive it and their
// counts can still be read. Any count above the expected one then points to a holder that the
// teardown missed.
TEST(NativeRegistrationTeardown, FreesEveryTypeAndDescriptor)
{
    ScriptNativeTable().Clear();
    ASSERT_TRUE(RegisterScriptNatives());
    std::vector<CScriptType*> held;
    for (uint32_t i = 0; i < kScriptTypeIdCount; ++i) {
        CScriptType* type = GetScriptType(EScriptTypeId(i));
        ASSERT_NE(type, nullptr);
        type->AddRef();
        // Pushed in the order of the type ids, null types being ruled out above, so held can be
        // indexed by id further down.
        held.push_back(type);
    }
    UnregisterScriptNatives();
    EXPECT_EQ(GetScriptType(Object), nullptr);
    // These shared slots are emptied before the counts are read, because the checks below expect
    // this test to be the only outside holder.
    ScriptCommonTypes().intType = nullptr;
    ScriptCommonTypes().stringType = nullptr;
    ScriptCommonTypes().intArrayType = nullptr;
    EXPECT_EQ(ScriptNativeTable().GetSize(), 1240u) << "the native table outlives the teardown";
    // Only this test's references are left: no descriptor, list or link holds a type any more.
    for (CScriptType* type : held) {
        // intArray still links its element type int and its base global.
        const bool linked = type == held[uint32_t(Int)] || type == held[uint32_t(Global)];
        // Int and Global count 2, one for this test and one for the int array; the others count 1.
        EXPECT_EQ(type->refCount, linked ? 2 : 1) << type->GetName().c_str();
        // The lists must be gone although the type is still alive, since descriptors refer to
        // types and would keep them in a circle.
        EXPECT_EQ(type->GetNatives(), nullptr);
        EXPECT_EQ(type->GetEvents(), nullptr);
    }
    // Has to go before the loop, which expects 1 everywhere: releasing the array takes int and
    // global from 2 to 1. The emptied slot is then skipped.
    held[uint32_t(IntArray)]->Release(); // drops its links to int and global with it
    held[uint32_t(IntArray)] = nullptr;
    for (CScriptType* type : held)
        if (type) {
            EXPECT_EQ(type->refCount, 1) << type->GetName().c_str();
            type->Release();
        }
    ScriptNativeTable().Clear();
}

// Serves by its address alone; the tests here compare the pointer and do not call it, so the value
// returned plays no part.
uint32_t Answer(const SScriptNativeCall&)
{
    return 4242;
}

// Binding comes before registering, and the registration then puts the bound function into the
// table. The first register and teardown only serve to read which function index 285 has by
// itself.
TEST(NativeRegistrationBinding, ABoundFunctionTakesItsIndexAndTheRestSayNotBuilt)
{
    ScriptNativeTable().Clear();
    // Whatever the game binds to 285 comes back afterwards, for the tests that run later in this process.
    ASSERT_TRUE(RegisterScriptNatives());
    const ScriptNativeFunction own = ScriptNativeTable().Get(285)->function;
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
    ASSERT_TRUE(BindScriptNative(285, &Answer));
    // The valid indexes end at 1239, so this is the first one to be refused.
    EXPECT_FALSE(BindScriptNative(1240, &Answer));
    ASSERT_TRUE(RegisterScriptNatives());
    EXPECT_EQ(ScriptNativeTable().Get(285)->function, &Answer);
    // The other indexes keep their own functions or the stub; none took the test's.
    for (uint32_t index = 0; index < ScriptNativeTable().GetSize(); ++index)
        if (index != 285 && ScriptNativeTable().Get(index)) {
            EXPECT_NE(ScriptNativeTable().Get(index)->function, &Answer) << index;
        }
    // Without this step later registrations in the process would pick up the test's function
    // again. If the index showed the stub before, null is bound in place of the stub's address.
    BindScriptNative(285, own == &NativeNotBuilt ? nullptr : own);
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
}

} // namespace
