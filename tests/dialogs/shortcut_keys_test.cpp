#include "dialogs/key_names.h"
#include "dialogs/shortcut_table.h"
#include "foundation/translation.h"
#include "gameview/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace shortcut_keys_test {

// The key prefix is looked up on the first formatted shortcut and kept for the process, and several suites of this
// program format shortcuts: fix it before any test runs, to the text the cases below expect.
class ShortcutPrefixEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetTranslateHook(TranslateFromMapHook);
        TheTranslationMap().Set("translateShortcutKeyPrefix", "Key:");
        CString text;
        FormatShortcut(0, 0x1E, 0, text, true);
        SetTranslateHook(DefaultTranslateHook);
    }
};

testing::Environment* const ShortcutPrefixSet = testing::AddGlobalTestEnvironment(new ShortcutPrefixEnvironment);

class ShortcutKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every case of the suite sees the same texts: the prefix is looked up once and kept.
        SetTranslateHook(TranslateFromMapHook);
        TheTranslationMap().Set("translateShortcutKeyPrefix", "Key:");
        TheTranslationMap().Set("translateKeyLMENU", "Alt");
        TheTranslationMap().Set("translateKeyLSHIFT", "Shift");
        TheTranslationMap().Set("translateKeyF2", "F2");
        TheTranslationMap().Set("translateKeyA", "A");
        std::copy(std::begin(ShortcutBindings), std::end(ShortcutBindings), saved);
        std::memcpy(savedKeys, KeyState, sizeof savedKeys);
    }
    void TearDown() override
    {
        std::copy(std::begin(saved), std::end(saved), ShortcutBindings);
        std::memcpy(KeyState, savedKeys, sizeof savedKeys);
        SetTranslateHook(DefaultTranslateHook);
    }
    ShortcutBinding saved[kShortcutRowCount];
    uint8_t savedKeys[256];
};

TEST_F(ShortcutKeys, KeyNamesAreSortedAndFoundByCode)
{
    for (int32_t i = 1; i < kKeyNameCount; ++i)
        EXPECT_LT(KeyNameCode(i - 1), KeyNameCode(i)) << i;
    const struct
    {
        uint32_t code;
        const char* name;
    } cases[] = {{0x01, "translateKeyESCAPE"}, {0x0B, "translateKey0"},      {0x53, "translateKeyDECIMAL"},
                 {0x57, "translateKeyF11"},    {0x9C, "translateKeyNUMPADENTER"}, {0xDD, "translateKeyAPPS"},
                 {0x00, nullptr},              {0x54, nullptr},           {0xDE, nullptr},
                 {0x1E0, nullptr}};
    for (const auto& c : cases) {
        const char* found = FindKeyName(c.code);
        if (c.name == nullptr)
            EXPECT_EQ(found, nullptr) << c.code;
        else
            EXPECT_STREQ(found, c.name) << c.code;
    }
}

TEST_F(ShortcutKeys, ReservedKeysAndTheFirstHeldModifier)
{
    for (uint32_t code : {0x0Eu, 0x01u, 0xB7u, 0x1Cu, 0x38u, 0xB8u, 0x1Du, 0x9Du, 0x2Au, 0x36u, 0xDBu, 0xDCu})
        EXPECT_EQ(IsReservedKey(code), 1) << code;
    for (uint32_t code : {0x1Eu, 0x3Bu, 0xDDu, 0x00u, 0x39u})
        EXPECT_EQ(IsReservedKey(code), 0) << code;

    std::memset(KeyState, 0, sizeof KeyState);
    EXPECT_EQ(FindFirstHeldModifier(), 0u);
    KeyState[0x36] = 0x80; // right Shift
    EXPECT_EQ(FindFirstHeldModifier(), 0x36u);
    KeyState[0x9D] = 0x80; // right Control comes before the Shift keys
    EXPECT_EQ(FindFirstHeldModifier(), 0x9Du);
    KeyState[0x38] = 0x01; // a lock toggle bit is not a held key
    EXPECT_EQ(FindFirstHeldModifier(), 0x9Du);
    KeyState[0xB8] = 0x80;
    EXPECT_EQ(FindFirstHeldModifier(), 0xB8u);
}

TEST_F(ShortcutKeys, GetShortcutKeyAnswersOnlyBoundRowsOfKnownCommands)
{
    for (ShortcutBinding& b : ShortcutBindings)
        b = ShortcutBinding();
    EXPECT_EQ(GetShortcutKey(125), -1) << "no row present before the settings are applied";
    ShortcutBindings[0] = {1, 0xCB, 0};
    ShortcutBindings[1] = {0, 0xCD, 0};
    ShortcutBindings[2] = {1, 0, 0};
    EXPECT_EQ(GetShortcutKey(125), 0xCB);
    EXPECT_EQ(GetShortcutKey(126), -1) << "present word 0";
    EXPECT_EQ(GetShortcutKey(127), -1) << "unbound";
    EXPECT_EQ(GetShortcutKey(300), -1) << "no row has the command";
    EXPECT_EQ(GetShortcutKey(-1), -1);
    EXPECT_EQ(GetShortcutKey(341), -1);
    ShortcutBindings[88] = {1, 0x12, 0};
    EXPECT_EQ(GetShortcutKey(10), 0x12) << "a unit order's row";
}

TEST_F(ShortcutKeys, FormatShortcutWithAndWithoutPrefix)
{
    const struct
    {
        int32_t row;
        uint32_t key, modifier;
        bool prefix;
        const char* text;
    } cases[] = {
        {10, 0x3C, 0x38, false, "Alt + F2"},
        {10, 0x3C, 0x38, true, "Key: Alt + F2"},
        {87, 0x1E, 0, false, "A"},
        {87, 0x1E, 0, true, "Key: A"},
        {87, 0, 0x38, true, ""},             // key 0: nothing at all
        {0, 0x1E, 0x2A, false, "A"},          // row 0 takes any modifier: none shown
        {87, 0x1E, 0xFF, false, "A"},         // a modifier without a name shows nothing
        {87, 0xFF, 0x2A, false, "Shift + "}, // a key without a name is an empty part
        {87, 0xFF, 0, true, "Key: "},
    };
    for (const auto& c : cases) {
        CString text = "stale";
        FormatShortcut(c.row, c.key, c.modifier, text, c.prefix);
        EXPECT_STREQ(text.c_str(), c.text) << "row " << c.row << " key " << c.key << " modifier " << c.modifier;
    }
}

} // namespace shortcut_keys_test
