// The research tree's shape and values from plain records: the cells before and after compaction, the order of
// roots and children, what stays out, and the cost and time summed over the unresearched path.
#include "dialogs/research_tree_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace research_tree_layout_test {

// A research section written by name: each record's category, prerequisites by name, cost and time.
class Section
{
public:
    // Each need must have been added before, since ids.at throws on an unknown name. The returned
    // id is the record's index in records, the same number that prerequisites and the tree use.
    int32_t Add(const std::string& name, int32_t tab = 0, std::vector<std::string> needs = {}, int32_t cost = 100,
                int32_t time = 2, int32_t side = 0)
    {
        CTechRecord r;
        r.name = name;
        r.hasName = true;
        r.Tab = tab;
        r.Side = side;
        // The single-world and multi-world values are set alike, so the expectations hold
        // whichever pair the getters read.
        r.CostSingleWorld = r.CostMultiWorld = cost;
        r.TimeSingleWorld = r.TimeMultiWorld = time;
        for (const std::string& need : needs)
            r.Required.push_back(ids.at(need));
        r.RequiredCount = int32_t(r.Required.size());
        ids[name] = int32_t(records.size());
        records.push_back(r);
        return ids[name];
    }
    // A record whose only prerequisite is itself.
    int32_t AddSelfNeeding(const std::string& name)
    {
        // The id is known only after Add returns, so the prerequisite and its count are filled in
        // afterwards, together.
        const int32_t id = Add(name);
        records[size_t(id)].Required = {id};
        records[size_t(id)].RequiredCount = 1;
        return id;
    }
    int32_t operator[](const std::string& name) const { return ids.at(name); }

    std::vector<CTechRecord> records;
    std::map<std::string, int32_t> ids;
};

class Layout : public ::testing::Test
{
protected:
    // source keeps a pointer to the section's records, not a copy. Tests fill section and source
    // first and call Build last; after a later change they call it again.
    void Build()
    {
        source.records = &section.records;
        tree.BuildTree(source);
    }
    std::pair<int32_t, int32_t> Cell(const std::string& name) const
    {
        // A name without a node gives (-1, -1), so a missing node fails a comparison instead of
        // crashing. The pair is column first, then row.
        const ResearchTreeNode* node = tree.FindNode(section[name]);
        return node ? std::make_pair(node->column, node->row) : std::make_pair(-1, -1);
    }
    // Use this only for names that are in the tree: FindNode's result is dereferenced without a
    // null check.
    const ResearchTreeNode& Node(const std::string& name) const { return *tree.FindNode(section[name]); }
    std::vector<int32_t> RootIds() const
    {
        std::vector<int32_t> out;
        for (const auto& root : tree.roots)
            out.push_back(root->researchId);
        return out;
    }

    Section section;
    ResearchTreeSource source;
    CResearchTreeLayout tree;
};

TEST_F(Layout, ALaterChildRisesIntoTheRowItsBrotherLeftFree)
{
    // A's subtree takes rows 0 and 1, so B is first placed at row 2. In column 1 only row 0 is
    // occupied, so compaction lifts B to row 1 and the tree shrinks from three rows to two.
    section.Add("P");
    section.Add("A", 0, {"P"});
    section.Add("A1", 0, {"A"});
    section.Add("A2", 0, {"A"});
    section.Add("B", 0, {"P"});
    source.records = &section.records;
    // Before compaction, as the children were placed.
    CResearchTreeLayout placed;
    // BuildNode is called directly here, without BuildTree, so the layout needs its source set by
    // hand. The returned root belongs to the caller, hence the unique_ptr.
    placed.source = source;
    std::unique_ptr<ResearchTreeNode> p(placed.BuildNode(nullptr, section["P"], 0, 0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->children.size(), 2u);
    EXPECT_EQ(p->children[0]->children[1]->row, 1) << "A2";
    EXPECT_EQ(p->children[1]->row, 2) << "B first stands below A's subtree";
    Build();
    EXPECT_EQ(Cell("P"), std::make_pair(0, 0));
    EXPECT_EQ(Cell("A"), std::make_pair(1, 0));
    EXPECT_EQ(Cell("A1"), std::make_pair(2, 0));
    EXPECT_EQ(Cell("A2"), std::make_pair(2, 1));
    EXPECT_EQ(Cell("B"), std::make_pair(1, 1));
    EXPECT_EQ(tree.totalRows, 2);
    EXPECT_EQ(tree.totalColumns, 3);
}

TEST_F(Layout, ARootNeverRisesAboveTheRowAfterThePreviousRootsSubtree)
{
    section.Add("R1");
    section.Add("R2");
    // C stays at row 1 beside its parent although column 1 is empty in row 0: R1 has no children,
    // but its row is still not shared with the next root.
    section.Add("C", 0, {"R2"});
    Build();
    EXPECT_EQ(Cell("R1"), std::make_pair(0, 0));
    EXPECT_EQ(Cell("R2"), std::make_pair(0, 1));
    EXPECT_EQ(Cell("C"), std::make_pair(1, 1));
    EXPECT_EQ(tree.totalRows, 2);
}

TEST_F(Layout, ASubtreeLiftsOnlyWhenEveryChildFindsRoom)
{
    // Q's second child X has a child in column 2 whose cell above is taken by Y's child: X cannot rise by two,
    // only by one.
    section.Add("Q");
    // Y1 and Y2 fill rows 0 and 1 of column 2, so Z and Z1 start at row 2. Cell (1, 1) is free for
    // Z, but the move would take Z1 to (2, 1), where Y2 stands, so both stay and three rows
    // remain.
    section.Add("Y", 0, {"Q"});
    section.Add("Y1", 0, {"Y"});
    section.Add("Y2", 0, {"Y"});
    section.Add("Z", 0, {"Q"});
    section.Add("Z1", 0, {"Z"});
    Build();
    EXPECT_EQ(Cell("Y2"), std::make_pair(2, 1));
    EXPECT_EQ(Cell("Z"), std::make_pair(1, 2)) << "its child would land on Y2";
    EXPECT_EQ(Cell("Z1"), std::make_pair(2, 2));
    EXPECT_EQ(tree.totalRows, 3);
}

TEST_F(Layout, RootsComeByCategoryThenInSectionOrder)
{
    // The sections are added out of category order. Chassis2 has index 2 and Chassis1 index 4, so
    // within category 0 the index decides, not the name.
    section.Add("Special", 3);
    section.Add("Ammo", 2);
    section.Add("Chassis2", 0);
    section.Add("Weapon", 1);
    section.Add("Chassis1", 0);
    Build();
    EXPECT_EQ(RootIds(), (std::vector<int32_t>{section["Chassis2"], section["Chassis1"], section["Weapon"],
                                               section["Ammo"], section["Special"]}));
}

TEST_F(Layout, WhatStaysOutOfTheTree)
{
    // With side 2 chosen, records of side 0 such as Root still enter the tree beside those of side
    // 2; only side 3 is left out.
    source.side = 2;
    section.Add("Root");
    section.Add("Other", 0, {}, 100, 2, 3);
    section.Add("Mine", 0, {}, 100, 2, 2);
    section.Add("Two", 0, {"Root", "Mine"});
    section.AddSelfNeeding("Self");
    const int32_t off = section.Add("Off", 0, {"Root"});
    source.disabled = {off};
    Build();
    EXPECT_EQ(RootIds(), (std::vector<int32_t>{section["Root"], section["Mine"]}))
        << "another side's record and a self-needing one are no roots";
    EXPECT_EQ(tree.FindNode(section["Two"]), nullptr) << "two prerequisites";
    EXPECT_EQ(tree.FindNode(section["Self"]), nullptr) << "not its own child either";
    EXPECT_EQ(tree.FindNode(off), nullptr) << "switched off";
    // Two and Off both name Root as a prerequisite, so an empty child list shows that neither was
    // hung below it.
    EXPECT_TRUE(Node("Root").children.empty());
}

TEST_F(Layout, AChainIsCutAtFiftyColumns)
{
    section.Add("C0");
    // Each record needs the one before it, which is already in ids by then. Columns run from 0 to
    // 49, so C49 is the last one kept. An only child shares its parent's row, so the whole chain
    // takes one row.
    for (int i = 1; i < 60; ++i)
        section.Add("C" + std::to_string(i), 0, {"C" + std::to_string(i - 1)});
    Build();
    EXPECT_EQ(tree.totalColumns, 50);
    EXPECT_NE(tree.FindNode(section["C49"]), nullptr);
    EXPECT_EQ(tree.FindNode(section["C50"]), nullptr);
    EXPECT_EQ(tree.totalRows, 1);
}

TEST_F(Layout, TheNamedPairStandsInItsOrderAndTheFirstNeedsTheSecond)
{
    section.Add("Base", 3);
    // The spelling differs in case from the other name on purpose. In section order this record
    // comes first, yet it must end up last, behind its sibling.
    section.Add("res_kor_ua31", 3, {"Base"});
    section.Add("Middle", 3, {"Base"});
    section.Add("RES_KOR_UA42", 3, {"Base"});
    Build();
    const auto& children = Node("Base").children;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->researchId, section["Middle"]);
    EXPECT_EQ(children[1]->researchId, section["RES_KOR_UA42"]);
    EXPECT_EQ(children[2]->researchId, section["res_kor_ua31"]) << "names compare without case";

    Section alone;
    alone.Add("Base", 3);
    alone.Add("RES_KOR_UA31", 3, {"Base"});
    // Assigning replaces the contents of the member, whose address Build passes to source again.
    // The old sibling is gone with the old records.
    section = alone;
    Build();
    EXPECT_TRUE(Node("Base").children.empty()) << "without its sibling the first stays out";
}

TEST_F(Layout, CostAndTimeAddUpOverTheUnresearchedPath)
{
    // The costs 100, 200 and 400 give a different sum for every combination, so a wrongly included
    // or skipped record shows up.
    section.Add("A", 0, {}, 100, 2);
    section.Add("B", 0, {"A"}, 200, 3);
    section.Add("C", 0, {"B"}, 400, 5);
    source.timeFactor = 1.5f;
    Build();
    const int32_t a = section.records[0].GetTimeTicks(), b = section.records[1].GetTimeTicks(),
                  c = section.records[2].GetTimeTicks();
    // Each record's time is scaled and cut to whole ticks before the sum. Two records of 3 ticks
    // at 1.5 give 4 + 4 = 8, while scaling their sum would give 9.
    auto scaled = [](int32_t t) { return int32_t(float(t) * 1.5f); };
    EXPECT_EQ(Node("A").cost, section.records[0].GetCost());
    EXPECT_EQ(Node("B").cost, section.records[0].GetCost() + section.records[1].GetCost());
    EXPECT_EQ(Node("C").cost,
              section.records[0].GetCost() + section.records[1].GetCost() + section.records[2].GetCost());
    EXPECT_EQ(Node("C").time, scaled(a) + scaled(b) + scaled(c));

    // With A researched, B's sum starts at B itself, and C's falls by exactly A's share.
    source.researched = {section["A"]};
    Build();
    EXPECT_EQ(Node("A").researched, 1);
    EXPECT_EQ(Node("A").cost, 0);
    EXPECT_EQ(Node("A").time, 0);
    EXPECT_EQ(Node("B").cost, section.records[1].GetCost()) << "a researched parent adds nothing";
    EXPECT_EQ(Node("C").cost, section.records[1].GetCost() + section.records[2].GetCost());
    EXPECT_EQ(Node("C").time, scaled(b) + scaled(c));
}

TEST_F(Layout, AQueuedResearchShowsWhatItsRecordStillNeeds)
{
    section.Add("A", 0, {}, 100, 2);
    section.Add("B", 0, {"A"}, 200, 3);
    ResearchQueueRecord record;
    // What is still to pay is cost less paidTotal, 200 - 70 = 130, and the time is timeLeft, 11,
    // not timeTotal, 60. The unresearched parent's own cost and time are added on top.
    record.key = section["B"];
    record.state = 2;
    record.cost = 200;
    record.paidTotal = 70;
    record.timeLeft = 11;
    record.timeTotal = 60;
    record.displayNumber = 1;
    source.queue = {record};
    Build();
    EXPECT_EQ(Node("B").state, 2);
    EXPECT_EQ(Node("B").queueNumber, 1);
    EXPECT_EQ(Node("B").cost, 130 + Node("A").cost);
    EXPECT_EQ(Node("B").time, 11 + Node("A").time);
    // For a research without a queue record, both state and queue number are -1.
    EXPECT_EQ(Node("A").state, -1);
    EXPECT_EQ(Node("A").queueNumber, -1);
    ASSERT_EQ(tree.queueCopy.size(), 1u);
    EXPECT_TRUE(SameQueueRecord(tree.queueCopy[0], record));
}

TEST(QueueRecords, CompareByEveryFieldAndFindByResearch)
{
    ResearchQueueRecord a;
    a.key = 4;
    a.paidPerWorld[3] = 9;
    ResearchQueueRecord b = a;
    EXPECT_TRUE(SameQueueRecord(a, b));
    // One differing element of the per-world array is enough to make two records unequal.
    b.paidPerWorld[3] = 8;
    EXPECT_FALSE(SameQueueRecord(a, b));
    b = a;
    b.displayNumber = 2;
    EXPECT_FALSE(SameQueueRecords({a}, {b}));
    EXPECT_FALSE(SameQueueRecords({a}, {a, a}));
    // Both records have key 4, so the result is the index of the first match; -1 means none.
    EXPECT_EQ(FindQueueRecord(4, {b, a}), 0);
    EXPECT_EQ(FindQueueRecord(5, {b, a}), -1);
}

} // namespace research_tree_layout_test
