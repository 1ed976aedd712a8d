// The unit natives: conditions with their maxima and restores, the owner's world, hand-over and repaint, and
// the reports of each for a missing (or stale, or inactive) object.
#include "fixtures/script_fixture.h"
#include "natives/natives_fixture.h"
#include "natives/unit_natives.h"
#include "players/world_player.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace unit_natives_test {

// The numbers are positions in the native table and must keep the order of the names listed in
// TheBlockIsBoundUnderItsNames, where index 982 goes with the first name and 999 with the last.
enum : uint32_t {
    kRepaint = 982,
    kChangePlayer = 983,
    kIsInWorld = 984,
    kRegenerateTemperature = 985,
    kGetMaxTemperature = 986,
    kGetTemperature = 987,
    kRegenerateElectronics = 988,
    kGetMaxElectronics = 989,
    kGetElectronics = 990,
    kRegenerateShield = 991,
    kGetMaxShield = 992,
    kGetShield = 993,
    kRegenerateAmmo = 994,
    kGetMaxAmmo = 995,
    kGetAmmo = 996,
    kRegenerateHP = 997,
    kGetMaxHP = 998,
    kGetHP = 999,
};

// Matches the handle format of the error reports: eight upper-case digits with leading zeros.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Calls the unit natives straight through their table entries, without a running script.
class UnitNatives : public NativesTest
{
protected:
    static uint32_t Call(uint32_t index, uint32_t object, std::vector<uint32_t> args = {})
    {
        // The object is the first word of each call. The vector is taken by value, so the
        // insertion does not touch the caller's list, and the count compared with argWords
        // includes the object.
        args.insert(args.begin(), object);
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function);
        EXPECT_EQ(entry->argWords, args.size()) << entry->name;
        return entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())});
    }
};

TEST_F(UnitNatives, TheBlockIsBoundUnderItsNames)
{
    const char* names[] = {"Repaint",
                           "ChangePlayer",
                           "IsInWorld",
                           "RegenerateTemperature",
                           "GetMaxTemperature",
                           "GetTemperature",
                           "RegenerateElectronics",
                           "GetMaxElectronics",
                           "GetElectronics",
                           "RegenerateShield",
                           "GetMaxShield",
                           "GetShield",
                           "RegenerateAmmo",
                           "GetMaxAmmo",
                           "GetAmmo",
                           "RegenerateHP",
                           "GetMaxHP",
                           "GetHP"};
    // Walks the block from its first to its last index, so the names array needs one entry for
    // each index, in table order.
    for (uint32_t i = kUnitNativeFirst; i <= kUnitNativeLast; ++i) {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, names[i - kUnitNativeFirst]);
        EXPECT_NE(entry->function, &NativeNotBuilt) << entry->name;
    }
}

// The values differ from one another where the test sets them, so a getter that reads the wrong
// field is noticed.
TEST_F(UnitNatives, GettersAnswerTheObjectsConditionsAsSixteenBitValues)
{
    CTestActive* unit = Make("Scout", firstPart, 0xC00101);
    unit->hitPoints = 150;
    unit->temperature = 40;
    unit->electronics = 300;
    unit->hasShield = 1;
    unit->shield = 20;
    unit->maxShield = 50;
    const uint32_t u = H(unit);
    // The ammo values pass through uint16_t first because the natives answer 16 bits widened with
    // zeros; a negative count would otherwise be compared as a full 32-bit number.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {kGetHP, 150},
        {kGetMaxHP, uint32_t(unit->GetMaxHP())},
        {kGetTemperature, 40},
        {kGetMaxTemperature, uint32_t(unit->GetMaxTemperature())},
        {kGetElectronics, 300},
        {kGetMaxElectronics, 1024},
        {kGetShield, 20},
        {kGetMaxShield, 50},
        {kGetAmmo, uint32_t(uint16_t(unit->GetAmmo()))},
        {kGetMaxAmmo, uint32_t(uint16_t(unit->GetMaxAmmo()))},
    };
    for (const auto& [index, value] : cases)
        EXPECT_EQ(Call(index, u), value) << ScriptNativeTable().Get(index)->name;
    // -1 is stored as 0xFFFF in 16 bits, and the script must see 65535 and not -1.
    unit->hitPoints = -1;
    EXPECT_EQ(Call(kGetHP, u), 0xFFFFu) << "zero-extended, not sign-extended";

    // Every active object of the base classes answers 1024; an object that is not active answers 0.
    for (uint32_t classId : {0x101u, 0x10101u, 0x400101u})
        EXPECT_EQ(Call(kGetMaxElectronics, H(Make("Scout", firstPart, classId))), 1024u) << std::hex << classId;
    auto* plain = new CGameObject();
    EXPECT_EQ(Call(kGetMaxElectronics, H(plain)), 0u);
    EXPECT_EQ(Call(kGetHP, H(plain)), 0u);
    plain->Release();

    // A unit without a shield generator has no shield, and restoring it changes nothing.
    CTestActive* runner = Make("Runner", firstPart);
    EXPECT_EQ(Call(kGetShield, H(runner)), 0u);
    EXPECT_EQ(Call(kGetMaxShield, H(runner)), 0u);
    Call(kRegenerateShield, H(runner));
    EXPECT_EQ(Call(kGetShield, H(runner)), 0u);
}

// Each restore has its own condition, and outside it the call leaves the value alone. Shield and
// temperature depend on a running countdown, not on how far the value is from its goal.
TEST_F(UnitNatives, RestoresActOnceAndOnlyWhenThereIsSomethingToRestore)
{
    CTestActive* unit = Make("Scout", firstPart);
    const uint32_t u = H(unit);

    unit->hitPoints = 10;
    Call(kRegenerateHP, u);
    EXPECT_EQ(Call(kGetHP, u), Call(kGetMaxHP, u));
    Call(kRegenerateHP, u);
    EXPECT_EQ(Call(kGetHP, u), Call(kGetMaxHP, u));

    unit->hasShield = 1;
    unit->maxShield = 50;
    unit->shield = 20;
    unit->shieldCountdown = 0;
    Call(kRegenerateShield, u);
    EXPECT_EQ(Call(kGetShield, u), 20u) << "not recharging: left as it is";
    unit->shield = 50;
    Call(kRegenerateShield, u);
    EXPECT_EQ(Call(kGetShield, u), 50u) << "full";
    // With the countdown at 3 the shield jumps from 5 to its maximum of 50, and the countdown is
    // cleared, so the recharge counts as finished.
    unit->shield = 5;
    unit->shieldCountdown = 3;
    Call(kRegenerateShield, u);
    EXPECT_EQ(Call(kGetShield, u), 50u);
    EXPECT_EQ(unit->shieldCountdown, 0);

    unit->temperature = 80;
    unit->ambientTemperature = 10;
    unit->coolingCountdown = 0;
    Call(kRegenerateTemperature, u);
    EXPECT_EQ(Call(kGetTemperature, u), 80u) << "not cooling down";
    unit->coolingCountdown = 4;
    Call(kRegenerateTemperature, u);
    EXPECT_EQ(Call(kGetTemperature, u), 10u) << "back to the base at once";

    // Electronics runs the other way from hit points: restoring brings it down to 0, here from
    // 700. It also lifts the suspension, so both effects are set up before the call.
    unit->electronics = 700;
    unit->Suspend();
    ASSERT_TRUE(unit->flags & kGameObjectSuspended);
    Call(kRegenerateElectronics, u);
    EXPECT_EQ(Call(kGetElectronics, u), 0u);
    EXPECT_FALSE(unit->flags & kGameObjectSuspended) << "the unit acts again";

    const uint32_t ammo = Call(kGetAmmo, u);
    Call(kRegenerateAmmo, u);
    // Asks only that ammunition does not fall, so the check also holds for a unit that is already
    // full or carries none.
    EXPECT_GE(Call(kGetAmmo, u), ammo);
}

// The native looks up the place of the owner's world in the session's world table and compares it
// with the number given. The unit itself is not asked for a world.
TEST_F(UnitNatives, IsInWorldAnswersForTheOwnersWorld)
{
    CTestActive* unit = Make("Scout", firstPart);
    const uint32_t u = H(unit);
    EXPECT_EQ(Call(kIsInWorld, u, {0}), 1u);
    EXPECT_EQ(Call(kIsInWorld, u, {1}), 0u);
    EXPECT_EQ(Call(kIsInWorld, u, {uint32_t(-1)}), 0u);

    SessionTables& tables = GetSessionTables();
    // Only the table changes; unit, owner and world stay the same. The swap is undone below
    // because the table is shared by the session.
    std::swap(tables.worlds[0], tables.worlds[2]);
    EXPECT_EQ(Call(kIsInWorld, u, {2}), 1u) << "the world's place in the session's table counts";
    EXPECT_EQ(Call(kIsInWorld, u, {0}), 0u);
    std::swap(tables.worlds[0], tables.worlds[2]);

    CWorld* world = firstPart->world;
    firstPart->world = nullptr;
    // The lookup gives -1 for a world it does not find, and the native compares this like any
    // other number, so asking for -1 answers 1. An object without an owner answers 0 to the same
    // question, since it is turned away before the comparison.
    EXPECT_EQ(Call(kIsInWorld, u, {uint32_t(-1)}), 1u) << "a world not in the table is -1";
    firstPart->world = world;

    // Not active, or without an owner: 0 and no report.
    ClearTextConsole();
    auto* plain = new CGameObject();
    EXPECT_EQ(Call(kIsInWorld, H(plain), {0}), 0u);
    CTestActive* ownerless = Make("Scout", nullptr);
    EXPECT_EQ(Call(kIsInWorld, H(ownerless), {uint32_t(-1)}), 0u);
    EXPECT_EQ(LastConsoleLine(), "");
    plain->Release();
}

// Repaint changes the colour only, while ChangePlayer also changes the owner; hit points survive
// both.
TEST_F(UnitNatives, ChangePlayerHandsTheUnitOverAndRepaintOnlyPaintsIt)
{
    CTestActive* unit = Make("Scout", firstPart);
    const uint32_t u = H(unit);
    unit->hitPoints = 77;
    const int32_t secondColour = LowestSideIndex(secondPart->sideMask);
    // The colours have to differ at the start, otherwise a Repaint that did nothing would pass.
    ASSERT_NE(unit->colour, secondColour);

    Call(kRepaint, u, {H(secondPart)});
    EXPECT_EQ(unit->colour, secondColour);
    EXPECT_EQ(unit->player, firstPart) << "the owner stays";
    EXPECT_EQ(Call(kGetHP, u), 77u);

    Call(kChangePlayer, u, {H(secondPart)});
    EXPECT_EQ(unit->player, secondPart);
    EXPECT_EQ(Call(kGetHP, u), 77u);
    EXPECT_EQ(unit->refCount, 1) << "no hold is left on the unit";
    // IsInWorld now answers for the new owner.
    CWorld* world = secondPart->world;
    // Takes the world away from the new owner only. The first player's world is still at place 0,
    // so the answer 1 for -1 can come only from the second player.
    secondPart->world = nullptr;
    EXPECT_EQ(Call(kIsInWorld, u, {uint32_t(-1)}), 1u);
    EXPECT_EQ(Call(kIsInWorld, u, {0}), 0u);
    secondPart->world = world;

    // Objects of the kind that keeps its owner stay, without a report.
    CTestActive* kept = Make("Scout", firstPart, kUnitKeepsOwnerKind);
    ClearTextConsole();
    Call(kChangePlayer, H(kept), {H(secondPart)});
    EXPECT_EQ(kept->player, firstPart);
    EXPECT_EQ(LastConsoleLine(), "");
}

// Every refused call answers 0 and leaves one report with the native's name.
TEST_F(UnitNatives, MissingObjectsAndPlayersAreReportedWithTheNativesName)
{
    CTestActive* unit = Make("Scout", firstPart);
    auto* plain = new CGameObject();
    auto* gone = new CTestActive();
    // The handle has to be taken while the object exists; after the release below it is stale,
    // which is the case wanted here.
    const uint32_t goneHandle = H(gone);
    gone->Release();
    const uint32_t u = H(unit), p = H(secondPart), passive = H(plain);
    struct Case
    {
        uint32_t index;
        uint32_t object;
        std::vector<uint32_t> args;
        std::string line;
    };
    // For a stale handle the getter prints 00000000, while the restore prints the handle it was
    // given. IsInWorld leaves its argument out of the report, whereas ChangePlayer and Repaint
    // print the player's handle. Repaint is also given the unit itself as the player, which is
    // refused as an object of the wrong type.
    const Case cases[] = {
        {kGetHP, 0, {}, "Error in script -> (00000000)->GetHP()"},
        {kGetMaxTemperature, goneHandle, {}, "Error in script -> (00000000)->GetMaxTemperature()"},
        {kRegenerateHP, 0, {}, "Error in script -> (00000000)->RegenerateHP()"},
        {kRegenerateAmmo, passive, {}, "Error in script -> (" + Hex(passive) + ")->RegenerateAmmo()"},
        {kRegenerateShield, goneHandle, {}, "Error in script -> (" + Hex(goneHandle) + ")->RegenerateShield()"},
        {kIsInWorld, 0, {3}, "Error in script -> (00000000)->IsInWorld()"},
        {kChangePlayer, 0, {p}, "Error in script -> (00000000)->ChangePlayer(" + Hex(p) + ")"},
        {kChangePlayer, u, {0}, "Error in script -> (" + Hex(u) + ")->ChangePlayer(00000000)"},
        {kChangePlayer, passive, {p}, "Error in script -> (" + Hex(passive) + ")->ChangePlayer(" + Hex(p) + ")"},
        {kRepaint, u, {u}, "Error in script -> (" + Hex(u) + ")->Repaint(" + Hex(u) + ")"},
        {kRepaint, passive, {p}, "Error in script -> (" + Hex(passive) + ")->Repaint(" + Hex(p) + ")"},
    };
    for (const Case& c : cases) {
        ClearTextConsole();
        EXPECT_EQ(Call(c.index, c.object, c.args), 0u);
        EXPECT_EQ(LastConsoleLine(), c.line);
    }
    // None of the refused calls may have moved the unit to another player.
    EXPECT_EQ(unit->player, firstPart);
    plain->Release();
}

} // namespace
