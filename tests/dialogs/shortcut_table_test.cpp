/*
 * Checks the fixed table of shortcut rows and the index from command code to row that is built
 * from it. Sample rows are compared field by field, then the whole table is walked for rules that
 * must hold between rows, above all that default keys do not clash. The last test fills the index
 * and follows it back into the table. The tests only read the table, so they can run in any order.
 */
#include "dialogs/shortcut_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace shortcut_table_test {

TEST(ShortcutTable, RowsHoldTheirCommandsFlagsNamesAndDefaultKeys)
{
    // The samples sit largely at the ends of runs of related rows, so a row inserted or dropped in
    // between shifts them and fails. Codes do not always rise with the row: row 65 has 197 and row
    // 66 has 196.
    const struct
    {
        int32_t row;
        int32_t code;
        uint32_t flags;
        const char* textKey;
        int32_t key;
        int32_t modifier;
    } cases[] = {
        {0, 125, 0x3D, "translateShortcutCameraLeft", 0xCB, 0},
        {9, 134, 0x3D, "translateShortcutCameraRotateRight", 0xD2, 0},
        {10, 135, 0x15, "translateShortcutSave", 0x3C, 0x38},
        {12, 137, 0x15, "translateShortcutQuickSave", 0x3B, 0x38},
        {31, 162, 0x17, "translateShortcutQuickRecord", 0x3A, 0},
        {34, 165, 0x15, "translateShortcutCreateGroup1", 0x02, 0x1D},
        {43, 174, 0x15, "translateShortcutCreateGroup10", 0x0B, 0x1D},
        {53, 184, 0x15, "translateShortcutSelectGroup10", 0x0B, 0},
        {54, 185, 0x15, "translateShortcutSelectPlatoon1", 0x02, 0x38},
        {65, 197, 0x1D, "translateShortcutSelectGroundVisible", 0x35, 0},
        {66, 196, 0x1D, "translateShortcutSelectAirVisible", 0x34, 0},
        {79, 122, 0x35, "translateShortcutRotateBuilding", 0x9C, 0},
        {86, 216, 0x35, "translateShortcutShowEdgeGrid", 0x22, 0x38},
        {87, 8, 0x11, "translateShortcutAttack", 0x1E, 0},
        {91, 26, 0x11, "translateShortcutSupplyRequest", 0x15, 0},
        {92, 27, 0x11, "translateShortcutFlyForReload", 0x15, 0},
        {100, 33, 0x11, "translateShortcutWideBridge", 0x30, 0x2A},
        {115, 47, 0x11, "translateShortcutPlatoonDispose", 0x2B, 0x2A},
        {118, 217, 0x15, "translateShortcutBuildPowerPlant", 0, 0},
        {142, 241, 0x15, "translateShortcutBuildLaserWall", 0, 0},
        {143, 336, 0x25, "translateShortcutEditorNew", 0x31, 0x38},
        {147, 340, 0x25, "translateShortcutEditorProperties", 0x19, 0x1D},
        {163, 327, 0x25, "translateShortcutEditorSelectModeTerrain", 0x14, 0},
        {169, 316, 0x25, "translateShortcutEditorRangeDown", 0x4A, 0},
    };
    for (const auto& c : cases) {
        const ShortcutRow* row = GetShortcutRow(c.row);
        // Stops before a null row is dereferenced; the row number tells which case failed.
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->commandCode, c.code) << c.row;
        EXPECT_EQ(row->flags, c.flags) << c.row;
        EXPECT_STREQ(row->textKey, c.textKey) << c.row;
        EXPECT_EQ(row->defaultKey, c.key) << c.row;
        EXPECT_EQ(row->defaultModifier, c.modifier) << c.row;
    }
    // Just outside either end there is no row, and the answer is null.
    EXPECT_EQ(GetShortcutRow(-1), nullptr);
    EXPECT_EQ(GetShortcutRow(kShortcutRowCount), nullptr);
}

// Every row runs on key down in the game, the editor or both, and only the unit-order rows are not global.
TEST(ShortcutTable, ScopesAndGlobalDefaultsDoNotCollide)
{
    for (int32_t r = 0; r < kShortcutRowCount; ++r) {
        const ShortcutRow& row = *GetShortcutRow(r);
        // 17 is the length of the prefix, so only the start of the key is compared.
        EXPECT_EQ(std::strncmp(row.textKey, "translateShortcut", 17), 0) << r;
        EXPECT_TRUE(row.flags & kShortcutOnKeyDown) << r;
        EXPECT_NE(row.flags & (kShortcutInGame | kShortcutInEditor), 0u) << r;
        // The unit-order block (rows 87 to 117) is the only one whose bindings may repeat.
        EXPECT_EQ(r >= 87 && r <= 117, !(row.flags & kShortcutGlobal)) << r;
    }
    // A global default binding is unique among the rows sharing a scope with it (a row ignoring modifiers claims every
    // modifier).
    for (int32_t a = 0; a < kShortcutRowCount; ++a)
        for (int32_t b = a + 1; b < kShortcutRowCount; ++b) {
            const ShortcutRow& x = *GetShortcutRow(a);
            const ShortcutRow& y = *GetShortcutRow(b);
            // Skips pairs that may share a key: unit orders, unbound rows and rows with no scope
            // in common. Testing only x for key 0 is enough, because a bound x never equals an
            // unbound y.
            if (!(x.flags & kShortcutGlobal) || !(y.flags & kShortcutGlobal) || x.defaultKey == 0 ||
                !(x.flags & y.flags & (kShortcutInGame | kShortcutInEditor)))
                continue;
            // One such row is enough for a clash. If a row ignoring modifiers used key 0x3B, it
            // would collide with row 12, which is 0x3B with modifier 0x38.
            const bool anyModifier = (x.flags | y.flags) & kShortcutAnyModifier;
            EXPECT_FALSE(x.defaultKey == y.defaultKey && (anyModifier || x.defaultModifier == y.defaultModifier))
                << "rows " << a << " and " << b;
        }
}

TEST(ShortcutTable, CommandRowsIndexTheTable)
{
    // Prefilled with 7, neither -1 nor cleared memory, so an entry the function failed to write
    // would show. The size is 341 because the highest code is 340, in row 147.
    std::vector<int32_t> rows(341, 7);
    FillShortcutCommandRows(rows.data(), 341);
    int32_t found = 0;
    for (int32_t code = 0; code < 341; ++code)
        if (rows[code] != -1) {
            // Two rows sharing a code would share one entry, and a code outside the index would
            // have none; either way the count falls below the number of rows.
            ++found;
            EXPECT_EQ(GetShortcutRow(rows[code])->commandCode, code);
        }
    EXPECT_EQ(found, kShortcutRowCount) << "every row has a command code of its own";
    // A short index takes only the codes that fit.
    std::vector<int32_t> shortRows(10, 7);
    // Larger codes, such as 125 in row 0, must be skipped and not written past the end of the ten
    // entries.
    FillShortcutCommandRows(shortRows.data(), 10);
    // Code 8 belongs to row 87, while 9 belongs to no row and must be overwritten with -1.
    EXPECT_EQ(shortRows[8], 87);
    EXPECT_EQ(shortRows[9], -1);
}

} // namespace
