/*
 * Feeds entries into a command list and checks when a new entry merges into one already there and
 * when it stands apart. Entries are matched by their code, and an integer argument splits them
 * only if the order descriptor of that code carries one. Flags, argument texts and the sort order
 * are checked on the merged result.
 */
#include "objects/command_list.h"
#include "vehicles/order_descriptor.h"

#include <gtest/gtest.h>

namespace command_list_test {

CCommandEntry Entry(int32_t code, int32_t argument = 0, const char* name = "")
{
    CCommandEntry entry;
    entry.code = code;
    entry.argument = argument;
    entry.name = name;
    return entry;
}

TEST(CommandList, FreshEntries)
{
    CCommandList list;
    list.SetSize(2);
    EXPECT_EQ(list[1].code, 2);
    EXPECT_EQ(list[1].icon, -1);
    EXPECT_TRUE(list[1].name.IsEmpty());
    // Both fresh entries have code 2; Find answers with the first match, and with -1 when there is
    // none.
    EXPECT_EQ(list.Find(2), 0);
    EXPECT_EQ(list.Find(3), -1);
    list.SetSize(0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CommandList, MergesFlagsOfOneCommand)
{
    CCommandList list;
    CCommandEntry all = Entry(10);
    all.allFlag = 1;
    list.Add(all);
    // The two flags merge in opposite ways: allFlag survives only if every merged entry has it,
    // anyFlag as soon as one has it. Entry leaves both at their defaults, so this second entry
    // clears allFlag.
    list.Add(Entry(10));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].allFlag, 0) << "not every entry had it";
    CCommandEntry any = Entry(10);
    any.anyFlag = 1;
    list.Add(any);
    EXPECT_EQ(list[0].anyFlag, 1) << "one entry had it";
    list.Add(Entry(10));
    EXPECT_EQ(list[0].anyFlag, 1);
    list.Add(Entry(11));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(11), 1);
}

TEST(CommandList, ArgumentTextsMixWhenTheirNamesDiffer)
{
    CCommandList list;
    CCommandEntry text = Entry(20, 0, "Tank");
    text.hasArgumentText = 1;
    list.Add(text);
    // The argument changes from 0 to 5 but the name stays, so the entry is not mixed. Only the
    // differing name below sets the mark, and still no second entry appears.
    list.Add(Entry(20, 5, "Tank"));
    EXPECT_EQ(list[0].mixed, 0);
    list.Add(Entry(20, 5, "Tanks"));
    EXPECT_EQ(list[0].mixed, 1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(CommandList, DifferentIntegerArgumentsStandApart)
{
    // Has to come before the entries are added, because Add decides by descriptor whether
    // differing arguments keep two entries apart.
    BuildOrderDescriptors();
    CCommandList list; // 21 carries a choice byte, 8 an object, 1 has no descriptor
    list.Add(Entry(21, 7));
    list.Add(Entry(21, 7));
    EXPECT_EQ(list.GetCount(), 1);
    list.Add(Entry(21, 8));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[1].argument, 8);
    list.Add(Entry(8, 1));
    list.Add(Entry(8, 2));
    EXPECT_EQ(list.GetCount(), 3) << "an object argument does not split the command";
    list.Add(Entry(1, 1));
    list.Add(Entry(1, 2));
    EXPECT_EQ(list.GetCount(), 4) << "no descriptor: no split";
}

TEST(CommandList, SortsWithTheOwnersComparisonAndClears)
{
    CCommandList list;
    // Ten codes with 3 given twice: the second 3 merges into the first, so nine entries are left
    // to be sorted into 1 to 9.
    for (int32_t code : {9, 3, 7, 1, 8, 2, 6, 4, 5, 3})
        list.Add(Entry(code, 0, "x"));
    list.Sort(); // no comparison yet: nothing moves
    EXPECT_EQ(list[0].code, 9);
    list.SetCompare([](const CCommandEntry& a, const CCommandEntry& b) { return a.code < b.code; });
    list.Sort();
    ASSERT_EQ(list.GetCount(), 9);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(list[i].code, i + 1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(Entry(5));
    EXPECT_EQ(list.Find(5), 0);
}

} // namespace
