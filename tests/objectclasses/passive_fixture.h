// Passive types for the passive, joining and touch suites, on the active suites' session (a 64 by 64 world on a
// flat map at height 2048).
#pragma once
#include "fixtures/active_fixture.h"
#include "objectclasses/passive.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "world/world.h"

#include <string>
#include <vector>

// Scenery: "Tree" (every variation: random direction, scale 0xC0, offset 0x300, sinking 0x30; kind 8), "Stone"
// (none; kind 2, a wall-like kind nobody sees at first), "Hut" (a 2 by 2 footprint with a height table; kind
// 16), "Crate" (a container), "Slab" (a flat piece), "Ghost" (occupies no cells), "Pier" (a bridge piece of its
// own kind leaving "Slab" as remains), "Mine" (reacts to touch), "Lamp" (carries the emitter "Glow"); "Boat" and
// "Truck" vehicles, the boat amphibious. Wall kind: "Wall0" to "Wall5"; bridge kind: "Deck0" to "Deck6" (the shapes as
// entries); a wall kind with only a post and an end: "Fence0", "Fence1".
inline std::string PassiveTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"Tree\"\n" + ParTypeWords(0x201, 24, "Meshes\\Tree", {{14, "10"}, {20, "0x3F4"}, {21, "8"}});
    s += "record \"Stone\"\n" + ParTypeWords(0x201, 24, "Meshes\\Stone", {{14, "10"}, {21, "2"}});
    s += "record \"Hut\"\n" + ParTypeWords(0x201, 24, "Meshes\\Hut", {{14, "10"}, {21, "16"}});
    s += "record \"Crate\"\n" + ParTypeWords(0x201, 24, "Meshes\\Crate", {{14, "10"}, {21, "0x20"}});
    s += "record \"Slab\"\n" + ParTypeWords(0x201, 24, "Meshes\\Slab", {{14, "10"}, {21, "0x200"}});
    s += "record \"Ghost\"\n" + ParTypeWords(0x201, 24, "Meshes\\Ghost", {{14, "10"}, {21, "0x8008"}});
    s += "record \"Pier\"\n" + ParTypeWords(0x201, 24, "Meshes\\Deck", {{12, "\"Slab\""}, {14, "10"}, {21, "0x100"}});
    s += "record \"Glow\"\n" + ParTypeWords(0x80401, 33, "Meshes\\Glow", {});
    s += "record \"Lamp\"\n" + ParTypeWords(0x201, 24, "Meshes\\Lamp", {{8, "\"Glow\""}, {14, "10"}, {21, "0x88"}});
    s += "record \"Mine\"\n" + ParTypeWords(0x20201, 24, "Meshes\\Mine", {{14, "10"}, {21, "8"}});
    s += "record \"Boat\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Boat", {{14, "100"}, {38, "8"}});
    s += "record \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Truck", {{14, "100"}, {38, "0"}});
    s += "class 0 6\n";
    for (int k = 0; k < 6; ++k)
        s += "record \"Wall" + std::to_string(k) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Wall", {{14, "10"}, {21, "2"}});
    s += "class 0 6\n";
    for (int k = 0; k < 7; ++k)
        s += "record \"Deck" + std::to_string(k) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Deck", {{14, "10"}, {21, "0x100"}});
    s += "class 0 6\n";
    for (int k = 0; k < 2; ++k)
        s += "record \"Fence" + std::to_string(k) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Wall", {{14, "10"}, {21, "2"}});
    return s;
}

class PassiveTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return PassiveTypes(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        hut = CMesh::Get("Meshes\\Hut");
        // Two by two cells anchored at the top left, the same for every quarter turn; heights 10 * index.
        for (uint32_t& word : hut->footprint)
            word = 0xCC00;
        hut->heightProfile.resize(16);
        for (int k = 0; k < 16; ++k)
            hut->heightProfile[size_t(k)] = uint16_t(10 * k);
        tree = CMesh::Get("Meshes\\Tree");
        tree->heightProfile.assign(16, 0);
        tree->heightProfile[0] = 90;
    }
    void TearDown() override
    {
        for (CPassive* piece : pieces) {
            if (piece->flags & kGameObjectOnMap)
                piece->RemoveFromMap(1);
            piece->Release();
        }
        pieces.clear();
        hut->Release();
        tree->Release();
        ActiveTest::TearDown();
    }

    static int32_t Id(const std::string& name) { return ParDatabase().FindId(name.c_str()); }

    // A passive of the type, not yet placed; the test's reference is kept and dropped at the end.
    CPassive* Make(const std::string& type)
    {
        auto* piece = dynamic_cast<CPassive*>(CreateObjectOfType(Id(type), nullptr, true));
        EXPECT_NE(piece, nullptr) << type;
        if (piece)
            pieces.push_back(piece);
        return piece;
    }
    CPassive* Put(const std::string& type, int32_t x, int32_t y, uint8_t direction = 0)
    {
        CPassive* piece = Make(type);
        piece->MoveToCell(x, y, 0, direction, 1);
        return piece;
    }
    CPassive* Bridge(const std::string& type, int32_t x, int32_t y, int32_t deck, int32_t code = -1,
                     uint8_t direction = 0)
    {
        CPassive* piece = Make(type);
        EXPECT_EQ(piece->PlaceOnCell(x, y, direction, deck, code), 1);
        return piece;
    }

    // What the world does for an area whose cells changed, as far as the objects on it go: each structure
    // writes its footprint (bridge pieces their joins). The suites' world holds its own updates.
    static void RefreshFootprints(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        UpdateFootprintsInRect(CellRect{left, top, right, bottom}, 0);
    }

    CMesh* hut = nullptr;
    CMesh* tree = nullptr;
    std::vector<CPassive*> pieces;
};
