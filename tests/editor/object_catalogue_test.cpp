// The editor's object catalogue read from objdef lines: lists by class and race, groups by kind bits and the
// line's number, bridges, markers, and the lines refused because they do not fit the catalogue.
#include "editor/object_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace object_catalogue_test {

// A database of a few types: name -> class id, race, passive kind bits, marker kind.
const std::map<std::string, CatalogueTypeInfo>& Types()
{
    // The lambda runs once, on the first call, and hands out type ids in the order of the rows:
    // Hall2 gets 0, Hall0 gets 1. A row put in the middle shifts the ids after it, so the tests
    // ask for ids by name.
    static const std::map<std::string, CatalogueTypeInfo> types = [] {
        std::map<std::string, CatalogueTypeInfo> t;
        int32_t id = 0;
        // Every row left without a marker kind carries 0, the same value as Start. The kind alone
        // therefore cannot tell a marker; the class id must be looked at too.
        auto add = [&](const char* name, uint32_t classId, int32_t race, int32_t kind, int32_t marker = 0) {
            t[name] = CatalogueTypeInfo{classId, race, kind, marker, id++};
        };
        add("Hall2", 0x10101, 2, 0);
        add("Hall0", 0x110101, 0, 0);
        add("Hall5", 0x10101, 5, 0);
        add("Rover1", 0xC00101, 1, 0);
        add("Rover0", 0xC00101, 0, 0);
        add("Tree", 0x201, 0, 0x8);
        add("Stone", 0x201, 0, 0x10);
        add("Fence", 0x201, 2, 0x4);
        add("Wall", 0x201, -1, 0x2);
        add("FarWall", 0x201, 4, 0x2);
        add("Wreck0", 0x201, 0, 0x80);
        add("Wreck3", 0x201, 3, 0x80);
        add("Wreck4", 0x201, 4, 0x80);
        add("Beacon", 0x201, 1, 0x400);
        add("Bridge", 0x201, 0, 0x100);
        add("Bridge2", 0x201, 2, 0x100);
        add("Relic", 0x201, 0, 0x800);
        add("Plain", 0x201, 0, 0x20);
        add("Start", 0x80101, 0, 0, 0);
        add("Mark", 0x80101, 0, 0, 1);
        add("Nothing", 0xFFFFFFFFu, 1, 0);
        // Same class and kind bits as Tree, so only the length of the name can get its line
        // refused.
        add("Long12345678", 0x201, 0, 0x8);
        return t;
    }();
    return types;
}

// An unknown name returns false and leaves info as it was, which is the answer the "Unknown" line
// gets.
bool Lookup(const std::string& name, CatalogueTypeInfo& info)
{
    auto it = Types().find(name);
    if (it == Types().end())
        return false;
    info = it->second;
    return true;
}

// The length is passed along, so the reader gets the exact extent of the text and need not look
// for a closing zero.
CObjectCatalogue Read(const std::string& text)
{
    CObjectCatalogue catalogue;
    ReadObjectCatalogue(catalogue, reinterpret_cast<const uint8_t*>(text.data()), text.size(), Lookup);
    return catalogue;
}

TEST(ObjectCatalogue, TheTreeLineLosesItsBlanksAndCarriageReturnAndGoesToItsGroup)
{
    // The number picks the group by its tens, counted from 1: 20 gives group 2, which is index 1.
    CObjectCatalogue c = Read("  Tree 20\r\n");
    EXPECT_EQ(c.trees[1].count, 1);
    EXPECT_EQ(c.trees[1].names[0], "Tree 20");
    EXPECT_EQ(c.trees[0].count, 0);
    EXPECT_EQ(c.refusedLines, 0);
}

struct ListCase
{
    const char* line;
    int32_t list; // -1: in no list
};

TEST(ObjectCatalogue, ClassAndRaceChooseTheList)
{
    // Races count from 1 within a run of lists, so Hall2 of race 2 lands at kListBuildings1 + 1.
    // Race 0 is neutral for a building but leaves a unit in no list. In the last row only the name
    // before "#" is looked up.
    const ListCase cases[] = {
        {"Hall2", kListBuildings1 + 1},
        {"Hall0", kListNeutral},
        {"Hall5", -1},
        {"Rover1", kListUnits1},
        {"Rover0", -1},
        {"Fence", kListBuildings1 + 1},
        {"Wall", kListNeutral},
        {"FarWall", -1},
        {"Beacon", kListNeutral},
        {"Relic", kListArtefacts},
        {"Plain", -1},
        {"Nothing", -1},
        {"Unknown", -1},
        {"Hall2 # Rover1 x", kListBuildings1 + 1},
    };
    for (const ListCase& c : cases) {
        CObjectCatalogue catalogue = Read(std::string(c.line) + "\n");
        for (int32_t list = 0; list < kCatalogueLists; ++list) {
            const size_t expected = list == c.list ? 1u : 0u;
            // This has to be an ASSERT: a missing entry ends the test here, before the check below
            // reads element 0 of an empty list.
            ASSERT_EQ(catalogue.lists[size_t(list)].size(), expected) << c.line << " list " << list;
        }
        if (c.list >= 0) {
            EXPECT_EQ(catalogue.lists[size_t(c.list)][0], c.line) << "the whole line is kept";
        }
    }
}

TEST(ObjectCatalogue, WrecksGoByRaceAndBridgesFromTheirRaceOn)
{
    // Bridge2 has race 2 and starts at slot 2; the second one finds that taken and moves to slot
    // 3. Bridge, of race 0, still gets slot 0 although it comes last.
    CObjectCatalogue c = Read("Wreck0\nWreck3\nBridge2\nBridge2\nBridge\n");
    EXPECT_EQ(c.wrecks[0].names[0], "Wreck0") << "a race of 0 counts as 1";
    EXPECT_EQ(c.wrecks[2].names[0], "Wreck3");
    EXPECT_EQ(c.bridges[2], "Bridge2");
    EXPECT_EQ(c.bridges[3], "Bridge2");
    EXPECT_EQ(c.bridges[0], "Bridge");
    EXPECT_EQ(c.refusedLines, 0);
}

TEST(ObjectCatalogue, MarkersOfKindZeroAndOne)
{
    CObjectCatalogue both = Read("Start\nMark\n");
    EXPECT_EQ(both.startPointType, Types().at("Start").typeId);
    EXPECT_EQ(both.markPointType, Types().at("Mark").typeId);
    EXPECT_NE(both.startPointType, both.markPointType);

    // With only one marker line read, its type serves as both the start and the mark point.
    CObjectCatalogue one = Read("Start\n");
    EXPECT_EQ(one.startPointType, one.markPointType);

    CObjectCatalogue none = Read("Tree 10\n");
    EXPECT_EQ(none.startPointType, -1) << "no marker line: no type (0 would be a real type)";
}

struct RefusedCase
{
    const char* text;
    const char* why;
};

TEST(ObjectCatalogue, LinesBeyondTheFixedPartsAreRefusedAndCounted)
{
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "Stone 30\n";
    // Each text must yield exactly one refusal, so the ten stones and four bridges before the last
    // line have to be accepted, repeated names included.
    const RefusedCase cases[] = {
        {"Tree 60\n", "group 6"},
        {"Tree 05\n", "group 0"},
        {"Tree\n", "no number"},
        {"Tree 1x\n", "not a number"},
        {"Long12345678 10\n", "longer than a group name"},
        {"Wreck4\n", "wreck group 4"},
        {eleven.c_str(), "an eleventh name"},
        {"Bridge\nBridge\nBridge\nBridge\nBridge\n", "a fifth bridge"},
    };
    for (const RefusedCase& c : cases) {
        CObjectCatalogue catalogue = Read(c.text);
        EXPECT_EQ(catalogue.refusedLines, 1) << c.why;
    }
    CObjectCatalogue full = Read(eleven);
    EXPECT_EQ(full.stones[2].count, 10);
}

TEST(ObjectCatalogue, AnOverLongLineIsRefusedWhole)
{
    // The first line is 306 characters long. Its tail must not be read as a line of its own, which
    // would raise the count of refusals, and the short line after it must still be read.
    const std::string line = "Hall2 " + std::string(300, 'x') + "\nHall2\n";
    CObjectCatalogue c = Read(line);
    EXPECT_EQ(c.refusedLines, 1);
    ASSERT_EQ(c.lists[kListBuildings1 + 1].size(), 1u);
    EXPECT_EQ(c.lists[kListBuildings1 + 1][0], "Hall2");
}

TEST(ObjectCatalogue, ClearingGroupsKeepsTheLists)
{
    CObjectCatalogue c = Read("Tree 10\nStone 10\nWreck0\nBridge\nHall2\n");
    c.ClearGroups();
    EXPECT_EQ(c.trees[0].count, 0);
    EXPECT_EQ(c.stones[0].count, 0);
    EXPECT_EQ(c.wrecks[0].count, 0);
    EXPECT_TRUE(c.bridges[0].empty());
    EXPECT_EQ(c.lists[kListBuildings1 + 1].size(), 1u);
}

} // namespace object_catalogue_test
