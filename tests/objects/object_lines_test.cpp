/*
 * Tests the text lines that place objects on a map, in three formats, and the writer that turns
 * objects back into lines of the third. Parsing is tested on its own first; the later tests create
 * objects from lines and read cell, layer, owner, condition, equipment and links back from them.
 * Those tests set up a LineScope first, then a current world where one is used, then the players
 * as Side objects, because creation looks all of these up in shared state. Second-format lines are
 * tested with the world's origin at 0, 0, third-format lines with an offset origin that is added
 * on reading and subtracted on writing.
 */
#include "buildings/building.h"
#include "buildings/building_services.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "gameview/game_view_services.h"
#include "objectclasses/passive_services.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace object_lines_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Each pair replaces one word of a type record by index. Word 14 holds the hit points that the
// percentages in the lines refer to, and word 31 of the building records holds the building kind.
// Cannon and Radar are not defined here, so the world installed with this text has to supply them.
std::string LineTypes()
{
    std::string s = "class 1 11\n";
    s += "record \"Rover\"\n" + ParTypeWords(0x10C00101, 49, "Meshes\\Rover",
                                             {{14, "120"},
                                              {18, "10"},
                                              {26, "0"},
                                              {27, "1"},
                                              {28, "1"},
                                              {29, "1"},
                                              {30, "1"},
                                              {31, "40"},
                                              {32, "40"},
                                              {33, "40"},
                                              {34, "40"},
                                              {35, "40"},
                                              {36, "40"},
                                              {37, "40"}});
    s += "class 1 12\n";
    // Word 34 gives the Depot a Cannon as built-in equipment. That is why a Depot has place 0
    // filled before its line adds anything, and why the writer leaves that Cannon out.
    s +=
        "record \"Depot\"\n" +
        ParTypeWords(0x10101, 82, "Meshes\\Depot", {{14, "500"}, {31, "4"}, {34, "\"Cannon\""}, {60, "80"}});
    s += "record \"Gate\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Gate", {{14, "500"}, {31, "16"}});
    s += "record \"Wall\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Wall", {{14, "500"}, {31, "27"}});
    s += "record \"Plant\"\n" +
         ParTypeWords(0x10101, 82, "Meshes\\Plant", {{14, "500"}, {31, "1"}, {54, "\"Dynamo\""}, {56, "1"}});
    s += "record \"Dynamo\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Dynamo", {{14, "500"}, {31, "22"}});
    s += "class 1 13\n";
    // The order of these two records matters: the surface takes entry 0 of the class and the
    // tunnel level the other. With HoleBottom first, the tests would find the two types on swapped
    // layers.
    s += "record \"HoleTop\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hole", {{14, "500"}, {31, "25"}});
    s += "record \"HoleBottom\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Hole", {{14, "500"}, {31, "25"}});
    s += "class 0 14\n";
    // Deck and Stone share class id 0x201, and Deck alone sets word 21. Both count as passive, so
    // the tests expect them to be created without an owner.
    s += "record \"Deck\"\n" + ParTypeWords(0x201, 24, "Meshes\\Deck", {{14, "100"}, {21, "256"}});
    s += "record \"Stone\"\n" + ParTypeWords(0x201, 24, "Meshes\\Stone", {{14, "80"}});
    s += "record \"Spark\"\n" + ParTypeWords(0x401, 21, "Meshes\\Spark", {});
    return s;
}

// The map, the test database with unit scripts for armed and unarmed vehicles, and the active stand-ins. The
// rover is of a vehicle class that the stand-ins play, so the lines' effects on it can be read back.
class LineScope
{
public:
    LineScope()
    {
        InstallTestWorld(LineTypes());
        for (uint32_t classId : {0xC00101u, 0x10C00101u})
            for (bool armed : {false, true}) {
                uint8_t identity[16];
                GetDefaultUnitScript(classId, armed, false, identity, true);
                AddTestScript(identity, ScriptKindForClass(classId, armed, false));
            }
        InstallActiveStandIns();
    }
    // Undoes the constructor's steps in reverse. The map space is a member, so it is created
    // before the constructor body runs and goes away after this body has finished.
    ~LineScope()
    {
        RemoveActiveStandIns();
        ClearTestScripts();
    }

private:
    ScopedMapSpace m_map;
};

// A player with a part on world 0 of the session.
struct Side
{
    // The session table stores a pointer to this object's own player member, so a Side has to stay
    // where it is while registered. The side mask has one bit per number: player 3 gets 1 << 3 =
    // 8. With 16 bits, 15 is the highest number that still has a bit. The world index decides on
    // which world the player has a part.
    explicit Side(int number, int worldIndex = 0) : number(number)
    {
        auto* part = new CWorldPlayer; // the player owns its parts
        part->owner = &player;
        part->index = number;
        part->sideMask = uint16_t(1 << number);
        player.sideMask = uint16_t(1 << number);
        player.race = 1;
        player.worldPlayers[worldIndex] = part;
        GetSessionTables().players[number] = &player;
    }
    // The slot is cleared before the player member is destroyed, so the session table does not
    // keep a pointer to a dead player.
    ~Side() { GetSessionTables().players[number] = nullptr; }
    // The constructor fills a single slot, so the first part found is the one it made, whichever
    // world index was passed.
    CWorldPlayer* Part() const
    {
        for (CWorldPlayer* part : player.worldPlayers)
            if (part)
                return part;
        return nullptr;
    }
    int number;
    CPlayer player;
};

CFakeObject* AsFake(CMapObject* object)
{
    return dynamic_cast<CFakeObject*>(object);
}

// A cell is 256 position units wide, so x positions 2560 to 2815 all lie in cell 10.
int CellX(const CMapObject* object)
{
    return object->position.x >> 8;
}
int CellY(const CMapObject* object)
{
    return object->position.y >> 8;
}
// A layer is 8192 height units: heights 0 to 8191 are layer 0, the surface, and 8192 to 16383
// layer 1, the tunnel level. A deck at height 300 is therefore still on the surface.
int Layer(const CMapObject* object)
{
    return object->position.z >> 13;
}

TEST(ObjectLines, ParsersNeedTheirFields)
{
    ObjectLine line;
    ASSERT_TRUE(ParseObjectLineV1("10, 12, 64 Rover # Cannon Radar", line));
    EXPECT_EQ(line.x, 10);
    EXPECT_EQ(line.direction, 64);
    EXPECT_EQ(line.type, "Rover");
    EXPECT_EQ(line.equipment[1], "Radar");
    // The same line object is parsed into again, so the 0 and the empty equipment prove that the
    // parser resets fields left by the previous call.
    ASSERT_TRUE(ParseObjectLineV1("10, 12 Rover", line));
    EXPECT_EQ(line.direction, 0);
    EXPECT_TRUE(line.equipment[0].empty());
    EXPECT_FALSE(ParseObjectLineV1("10, 12", line));
    EXPECT_FALSE(ParseObjectLineV1("10 ,12 Rover", line)) << "a separator exactly as in the format";
    EXPECT_FALSE(ParseObjectLineV1("", line));

    // Eight numbers are required here: x, y, direction, player, hit points in percent, kills,
    // electronics in percent and shield entry. With seven, the type name stands where the last
    // number is expected and the line fails.
    ASSERT_TRUE(ParseObjectLineV2("1, 2, 3, 4, 5, 6, 7, 8 Rover", line));
    EXPECT_EQ(line.shield, 8);
    EXPECT_FALSE(ParseObjectLineV2("1, 2, 3, 4, 5, 6, 7 Rover", line));
    // A second-format bridge gives its type by number, followed by x, y, direction, deck height
    // and end code. The third format puts the type's name there instead.
    ASSERT_TRUE(ParseObjectLineV2("bridge 7, 1, 2, 64, 300, 2", line));
    EXPECT_TRUE(line.bridge);
    EXPECT_EQ(line.bridgeTypeId, 7);
    EXPECT_EQ(line.variation, 2);
    EXPECT_FALSE(ParseObjectLineV2("bridge 7, 1, 2, 64, 300", line));

    // The third format inserts the layer after y, giving nine numbers, and a building may add four
    // more as two link cells. The parser has to tell nine from thirteen by where the name begins.
    ASSERT_TRUE(ParseObjectLineV3("1, 2, 0, 0, 3, 100, 0, 0, -1 Depot # Radar", line));
    EXPECT_EQ(line.links[0], -1);
    EXPECT_EQ(line.links[3], -1) << "a building line of 9 numbers has no links";
    EXPECT_EQ(line.equipment[0], "Radar");
    ASSERT_TRUE(ParseObjectLineV3("1, 2, 0, 0, 3, 100, 0, 0, -1, 5, 6, 7, 8 Wall", line));
    EXPECT_EQ(line.links[0], 5);
    EXPECT_EQ(line.links[3], 8);
    EXPECT_EQ(line.type, "Wall");
    ASSERT_TRUE(ParseObjectLineV3("bridge Deck 1, 2, 64, 300, 2", line));
    EXPECT_EQ(line.type, "Deck");
    EXPECT_EQ(line.height, 300);
    EXPECT_FALSE(ParseObjectLineV3("1, 2, 0, 0, 3, 100, 0, 0 Depot", line));

    // Every number and name is bounded.
    EXPECT_TRUE(ParseObjectLineV1("2147483647, -2147483648 Stone", line));
    EXPECT_FALSE(ParseObjectLineV1("2147483648, 1 Stone", line));
    EXPECT_FALSE(ParseObjectLineV1("99999999999999999999, 1 Stone", line));
    EXPECT_TRUE(ParseObjectLineV1(("1, 1 " + std::string(kMaxLineName, 'a')).c_str(), line));
    EXPECT_FALSE(ParseObjectLineV1(("1, 1 " + std::string(kMaxLineName + 1, 'a')).c_str(), line));
    // A type name that is too long fails the whole line, but an equipment name that is too long
    // only ends the list, so the object itself is still described.
    ASSERT_TRUE(ParseObjectLineV1(("1, 1 Stone # " + std::string(kMaxLineName + 1, 'a')).c_str(), line));
    EXPECT_TRUE(line.equipment[0].empty()) << "a name too long ends the parse there";
}

TEST(ObjectLines, FirstGenerationPlacesAtTheViewsLayerForTheCurrentPlayer)
{
    LineScope scope;
    Side side(2);
    // Lines of the first format carry neither owner nor layer, so both have to be set in the game
    // view before the object is created.
    SetGameViewCurrentPlayer(side.Part());
    SetCurrentViewLayer(0);
    CMapObject* rover = CreateObjectFromLineV1("10, 12, 64 Rover # Cannon");
    ASSERT_NE(rover, nullptr);
    EXPECT_EQ(CellX(rover), 10);
    EXPECT_EQ(CellY(rover), 12);
    EXPECT_EQ(Layer(rover), 0);
    EXPECT_EQ(rover->orientation[0], 64);
    EXPECT_EQ(rover->GetPlayer(), side.Part());
    // All sixteen mask bits are set, not just the owner's bit 2.
    EXPECT_EQ(rover->GetVisibilityMask(), 0xFFFF);
    EXPECT_TRUE(rover->flags & kGameObjectOnMap);
    EXPECT_EQ(rover->refCount, 1) << "only the map holds it";
    ASSERT_NE(rover->GetEquipment(0), nullptr);
    EXPECT_EQ(rover->GetEquipment(0)->GetTypeId(), Id("Cannon"));
    EXPECT_EQ(AsFake(rover)->shieldEntry, 0) << "the type's default shield entry";

    SetCurrentViewLayer(-1);
    CMapObject* stone = CreateObjectFromLineV1("3, 4 Stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(Layer(stone), 1) << "without a view record: the tunnel level";
    EXPECT_EQ(stone->orientation[0], 0);
    EXPECT_EQ(stone->GetPlayer(), nullptr) << "a type of no side has no owner";

    EXPECT_EQ(CreateObjectFromLineV1("3, 4 Nothing"), nullptr);
    // Cells off the map are refused on either axis and on either side of the range, while the last
    // line fails earlier, in the parser.
    EXPECT_EQ(CreateObjectFromLineV1("300, 4 Stone"), nullptr);
    EXPECT_EQ(CreateObjectFromLineV1("3, -1 Stone"), nullptr);
    EXPECT_EQ(CreateObjectFromLineV1("3 Stone"), nullptr);
}

TEST(ObjectLines, SecondGenerationTakesOwnerAndCondition)
{
    LineScope scope;
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    Side side(3);
    SetCurrentViewLayer(0);
    CMapObject* rover = CreateObjectFromLineV2("5, 6, 100, 3, 50, 40, 20, 1 Rover # Cannon@Radar");
    ASSERT_NE(rover, nullptr);
    EXPECT_EQ(rover->GetPlayer(), side.Part());
    EXPECT_EQ(rover->orientation[0], 100);
    // Half of the type's 120 hit points.
    EXPECT_EQ(rover->GetHP(), 60);
    EXPECT_EQ(AsFake(rover)->kills, 40);
    // Integer arithmetic: 20 * 1024 is 20480, and dividing by 100 gives 204.
    EXPECT_EQ(AsFake(rover)->electronics, 20 * 1024 / 100);
    EXPECT_TRUE(AsFake(rover)->suspended) << "204 is above the type's limit of 10";
    EXPECT_EQ(AsFake(rover)->shieldEntry, 1) << "the line's shield";
    ASSERT_NE(rover->GetEquipment(0), nullptr);
    ASSERT_NE(rover->GetEquipment(0)->GetEquipment(0), nullptr);
    EXPECT_EQ(rover->GetEquipment(0)->GetEquipment(0)->GetTypeId(), Id("Radar"));

    // Out-of-range values are clamped, not refused: 150 percent stops at the full 120 hit points,
    // 5000 kills at 1020, electronics -7 at 0 and shield 9 at entry 2.
    CMapObject* clamped = CreateObjectFromLineV2("7, 6, 0, 3, 150, 5000, -7, 9 Rover");
    ASSERT_NE(clamped, nullptr);
    EXPECT_EQ(clamped->GetHP(), 120);
    EXPECT_EQ(AsFake(clamped)->kills, 1020);
    EXPECT_EQ(AsFake(clamped)->electronics, 0);
    EXPECT_FALSE(AsFake(clamped)->suspended);
    EXPECT_EQ(AsFake(clamped)->shieldEntry, 2);

    // Number 16 is the first one without a bit in the 16-bit side mask, so the line is refused.
    EXPECT_EQ(CreateObjectFromLineV2("5, 7, 0, 16, 100, 0, 0, -1 Rover"), nullptr);
    EXPECT_EQ(CreateObjectFromLineV2("5, 7, 0, 4, 100, 0, 0, -1 Rover"), nullptr)
        << "player 4 does not exist and the session cannot make players yet";
    // The line made player 4 before it failed; nothing else holds it.
    if (CPlayer* made = GetSessionTables().players[4])
        DestroyPlayer(made);
    // The same player number 4 that stopped the Rover does no harm here. Half of the Stone's 80
    // hit points gives 40.
    CMapObject* stone = CreateObjectFromLineV2("5, 8, 0, 4, 50, 0, 0, -1 Stone");
    ASSERT_NE(stone, nullptr) << "passive objects have no owner";
    EXPECT_EQ(stone->GetHP(), 40);

    // Accumulators (kind 4) stand fully charged; tunnel entrances come with their partner on the other layer.
    auto* depot = dynamic_cast<CBuilding*>(CreateObjectFromLineV2("10, 10, 0, 3, 100, 0, 0, -1 Depot"));
    ASSERT_NE(depot, nullptr);
    EXPECT_GT(depot->energyCapacity, 0);
    EXPECT_EQ(depot->storedEnergy, depot->energyCapacity) << "the whole capacity";
    // The line names HoleBottom but is placed on the surface, so the type is exchanged for HoleTop
    // and the named type appears as the partner below. One line therefore makes two buildings,
    // linked to each other.
    auto* hole = dynamic_cast<CBuilding*>(CreateObjectFromLineV2("20, 20, 64, 3, 100, 0, 0, -1 HoleBottom"));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->GetTypeId(), Id("HoleTop")) << "the surface takes entry 0";
    EXPECT_EQ(Layer(hole), 0);
    auto* partner = dynamic_cast<CBuilding*>(hole->GetLinkedBuilding());
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->GetLinkedBuilding(), hole);
    EXPECT_EQ(partner->GetTypeId(), Id("HoleBottom"));
    EXPECT_EQ(Layer(partner), 1);
    EXPECT_EQ(CellX(partner), 20);
    EXPECT_EQ(partner->GetPlayer(), side.Part());

    // Bridges by type number: the piece stands on its cell with its direction, deck height and end code.
    CMapObject* deck = CreateObjectFromLineV2(("bridge " + std::to_string(Id("Deck")) + ", 3, 4, 64, 300, 2").c_str());
    ASSERT_NE(deck, nullptr);
    // Formatting the piece again checks type, cell, direction, height and end code in one
    // comparison.
    EXPECT_EQ(FormatBridgeLine(*deck, 0, 0), "bridge Deck 3, 4, 64, 300, 2");
    EXPECT_EQ(CreateObjectFromLineV2(("bridge " + std::to_string(Id("Rover")) + ", 3, 4, 64, 300, 2").c_str()), nullptr)
        << "not a passive type";
    EXPECT_EQ(CreateObjectFromLineV2("bridge 999999, 3, 4, 64, 300, 2"), nullptr);
}

TEST(ObjectLines, ThirdGenerationReadsFromTheWorldsOrigin)
{
    LineScope scope;
    // The origin is not zero, so a forgotten offset shows up: line cell 3, 4 has to land on map
    // cell 67, 20.
    std::unique_ptr<CWorld> world(MakeCurrentWorld(64, 16, 128, 80));
    Side side(3);
    // Player 5 exists in the session but has its part on world 1, which sets it apart from player
    // 4, who does not exist at all.
    Side elsewhere(5, 1);
    int32_t linkX = 0, linkY = 0, linkLayer = 0;
    CMapObject* rover = CreateObjectFromLineV3("3, 4, 1, 64, 3, 100, -1, 0, -1 Rover", false, linkX, linkY, linkLayer);
    ASSERT_NE(rover, nullptr);
    EXPECT_EQ(CellX(rover), 67);
    EXPECT_EQ(CellY(rover), 20);
    EXPECT_EQ(Layer(rover), 1);
    EXPECT_EQ(AsFake(rover)->kills, 0) << "-1 reads as 0";
    // The link outputs started at 0, so -1 shows that they are written even when the line has no
    // link to report.
    EXPECT_EQ(linkX, -1);
    EXPECT_EQ(linkLayer, -1);
    CMapObject* deep = CreateObjectFromLineV3("4, 4, 5, 0, 3, 100, 0, 0, -1 Rover", false, linkX, linkY, linkLayer);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Layer(deep), 1) << "layers above 1 are 1";

    EXPECT_EQ(CreateObjectFromLineV3("5, 4, 0, 0, 3, 100, 0, 0, -1 Rover", true, linkX, linkY, linkLayer), nullptr)
        << "active objects refused";
    // The same flag and cell as the refused Rover: passive objects still pass.
    EXPECT_NE(CreateObjectFromLineV3("5, 4, 0, 0, 3, 100, 0, 0, -1 Stone", true, linkX, linkY, linkLayer), nullptr);
    EXPECT_EQ(CreateObjectFromLineV3("6, 4, 0, 0, 5, 100, 0, 0, -1 Rover", false, linkX, linkY, linkLayer), nullptr)
        << "player 5 has no part on this world";
    EXPECT_EQ(CreateObjectFromLineV3("6, 4, 0, 0, 4, 100, 0, 0, -1 Rover", false, linkX, linkY, linkLayer), nullptr)
        << "players are never made here";
    // The origin is added before the range check, so x becomes 200 + 64 = 264.
    EXPECT_EQ(CreateObjectFromLineV3("200, 4, 0, 0, 3, 100, 0, 0, -1 Rover", false, linkX, linkY, linkLayer), nullptr)
        << "beyond the map space";

    // Wall pieces link to the wall pieces at their link cells; teleports report theirs.
    CMapObject* first =
        CreateObjectFromLineV3("10, 10, 0, 0, 3, 100, 0, 0, -1, -1, -1, -1, -1 Wall", false, linkX, linkY, linkLayer);
    ASSERT_NE(first, nullptr);
    // The link search goes by cell occupancy, so the first wall's cell is marked as holding a
    // structure: 10 + 64 = 74 and 10 + 16 = 26.
    SetCellOccupancy(kOccupancyStructure, 74, 26, 0, 0);
    CMapObject* second =
        CreateObjectFromLineV3("11, 10, 0, 0, 3, 100, 0, 0, -1, 10, 10, 9, 9 Wall", false, linkX, linkY, linkLayer);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<CBuilding*>(second)->linkObjects[0], first);
    EXPECT_EQ(dynamic_cast<CBuilding*>(second)->linkObjects[1], nullptr) << "no wall piece at the second cell";
    EXPECT_EQ(dynamic_cast<CBuilding*>(first)->linkObjects[0], second) << "linked both ways";
    // Wall links are resolved during creation, so nothing is handed back for the caller to
    // connect.
    EXPECT_EQ(linkX, -1);
    CMapObject* gate =
        CreateObjectFromLineV3("20, 20, 0, 0, 3, 100, 0, 0, -1, 30, 31, -1, -1 Gate", false, linkX, linkY, linkLayer);
    ASSERT_NE(gate, nullptr);
    // A Gate's target may not have been created yet, so its cell is reported in map coordinates:
    // 30 + 64 = 94 and 31 + 16 = 47. The caller has to make the connection.
    EXPECT_EQ(linkX, 94);
    EXPECT_EQ(linkY, 47);
    EXPECT_EQ(linkLayer, 0);

    // A tunnel entrance finds its partner on the other layer of its cell.
    CMapObject* top = CreateObjectFromLineV3("5, 5, 0, 0, 3, 100, 0, 0, -1 HoleTop", false, linkX, linkY, linkLayer);
    ASSERT_NE(top, nullptr);
    // The entrance at line cell 5, 5 stands on 5 + 64 = 69 and 5 + 16 = 21, and its partner looks
    // for it there on layer 0.
    SetCellOccupancy(kOccupancyStructure, 69, 21, 0, 0);
    CMapObject* bottom =
        CreateObjectFromLineV3("5, 5, 1, 0, 3, 100, 0, 0, -1 HoleBottom", false, linkX, linkY, linkLayer);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(dynamic_cast<CBuilding*>(bottom)->GetLinkedBuilding(), top);
    EXPECT_EQ(dynamic_cast<CBuilding*>(top)->GetLinkedBuilding(), bottom);

    // Bridge lines are offset by the world's origin too.
    CMapObject* deck = CreateObjectFromLineV3("bridge Deck 3, 4, 64, 300, 2", false, linkX, linkY, linkLayer);
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(CellX(deck), 67);
    EXPECT_EQ(CellY(deck), 20);
}

// An add-on joins the host beside it that still has room; a loaded add-on is attached to the host at its link
// cell unless that one is full.
TEST(ObjectLines, AddOnsJoinAHostWithRoom)
{
    LineScope scope;
    std::unique_ptr<CWorld> world(MakeCurrentWorld(0, 0, 64, 64));
    Side side(3);
    auto* host = dynamic_cast<CBuilding*>(CreateObjectFromLineV2("30, 30, 0, 3, 100, 0, 0, -1 Plant"));
    ASSERT_NE(host, nullptr);
    // A footprint of its own cell (the test types have no mesh).
    CMesh* mesh = new CMesh("Plant");
    mesh->word5 = 1u << 24;
    for (uint32_t& quarter : mesh->footprint)
        quarter = 0x8000;
    // The host takes over the new mesh's reference, and the reference to any earlier mesh is given
    // back here.
    if (CMesh* old = std::exchange(host->mesh, mesh))
        old->Release();
    SetCellOccupancy(kOccupancyStructure, 30, 30, Layer(host), 0);
    // Cell 31, 30 touches the Plant's own cell, and the line by itself is enough to set the host
    // pointer.
    auto* dynamo = dynamic_cast<CBuilding*>(CreateObjectFromLineV2("31, 30, 0, 3, 100, 0, 0, -1 Dynamo"));
    ASSERT_NE(dynamo, nullptr);
    EXPECT_EQ(dynamo->hostBuilding, host) << "the host beside it";
    // Created while the Plant still has room, so the refusal further down comes from the direct
    // call to FindAdjacentLink and not from this line.
    auto* second = dynamic_cast<CBuilding*>(CreateObjectFromLineV2("29, 30, 0, 3, 100, 0, 0, -1 Dynamo"));
    ASSERT_NE(second, nullptr);
    // From here on the host's list has its one entry, which is all the Plant accepts, so the
    // search from the free cell on its other side must find nothing.
    AttachAddOn(*dynamo, *host);
    EXPECT_EQ(host->addOns.GetSize(), 1);
    EXPECT_TRUE(IsBuildingFull(*host)) << "it takes one";
    EXPECT_EQ(FindAdjacentLink(*second, 29, 30, 0), nullptr) << "a full host takes no further add-on";
}

TEST(ObjectLines, WrittenLinesReadBackTheSame)
{
    LineScope scope;
    std::unique_ptr<CWorld> world(MakeCurrentWorld(64, 16, 128, 80));
    Side side(3);
    int32_t linkX, linkY, linkLayer;
    CMapObject* rover = CreateObjectFromLineV3("3, 4, 0, 0, 3, 100, 7, 0, 1 Rover # Cannon@Radar Cannon", false, linkX,
                                               linkY, linkLayer);
    ASSERT_NE(rover, nullptr);
    // These values test the rounding. Direction 100 is 28 away from 128 but 36 away from 64, so
    // 128 is written; 30 of 120 hit points gives 25 percent, and 512 of 1024 electronics gives 50.
    rover->orientation[0] = 100;
    rover->SetHitPoints(30);
    AsFake(rover)->maxElectronics = 1024;
    AsFake(rover)->electronics = 512;
    CString text;
    ASSERT_EQ(WriteObjectLine(*rover, 64, 16, text), 1);
    EXPECT_STREQ(text.c_str(), "3, 4, 0, 128, 3, 25, 7, 50, 1 Rover # Cannon@Radar Cannon")
        << "direction rounded to a quarter turn, hit points and electronics in percent";
    // With an origin of 0, 0 the writer gives plain map cells, 67 and 20.
    ASSERT_EQ(WriteObjectLine(*rover, 0, 0, text), 1);
    EXPECT_STREQ(text.c_str(), "67, 20, 0, 128, 3, 25, 7, 50, 1 Rover # Cannon@Radar Cannon");

    // Read back (as a level would) and written again: the same line.
    ASSERT_EQ(WriteObjectLine(*rover, 64, 16, text), 1);
    // Only the map held the rover, so the pointer must not be used after this call. The text was
    // written beforehand, and the cell is free for the copy.
    rover->RemoveFromMap(0);
    CMapObject* again = CreateObjectFromLineV3(text.c_str(), false, linkX, linkY, linkLayer);
    ASSERT_NE(again, nullptr);
    AsFake(again)->maxElectronics = 1024;
    CString second;
    ASSERT_EQ(WriteObjectLine(*again, 64, 16, second), 1);
    EXPECT_STREQ(second.c_str(), "3, 4, 0, 128, 3, 25, 7, 50, 1 Rover # Cannon@Radar Cannon");

    // Buildings write their links and leave out their built-in equipment.
    CMapObject* target = CreateObjectFromLineV3("30, 31, 0, 0, 3, 100, 0, 0, -1 Gate", false, linkX, linkY, linkLayer);
    CMapObject* gate =
        CreateObjectFromLineV3("20, 20, 0, 0, 3, 100, 0, 0, -1, 30, 31, -1, -1 Gate", false, linkX, linkY, linkLayer);
    ASSERT_NE(gate, nullptr);
    // Creation only reported the target's cell, so the test connects the two Gates itself. The
    // writer then takes the link cell from the target's position, not from the line that was read.
    dynamic_cast<CBuilding*>(gate)->SetLinkedBuildingRaw(target);
    ASSERT_EQ(WriteObjectLine(*gate, 64, 16, text), 1);
    EXPECT_STREQ(text.c_str(), "20, 20, 0, 0, 3, 100, 0, 0, -1, 30, 31, -1, -1 Gate");
    // The extra reference keeps the target alive off the map. The Gate still points at a valid
    // building, and the -1 values must come from its not being on the map.
    target->AddRef();
    target->RemoveFromMap(0);
    ASSERT_EQ(WriteObjectLine(*gate, 64, 16, text), 1);
    EXPECT_STREQ(text.c_str(), "20, 20, 0, 0, 3, 100, 0, 0, -1, -1, -1, -1, -1 Gate") << "only buildings on the map";
    target->Release();

    CMapObject* depot =
        CreateObjectFromLineV3("8, 8, 0, 0, 3, 100, 0, 0, -1 Depot # Cannon Radar", false, linkX, linkY, linkLayer);
    ASSERT_NE(depot, nullptr);
    ASSERT_NE(depot->GetEquipment(0), nullptr) << "place 1 holds the type's built-in equipment";
    EXPECT_EQ(depot->GetEquipment(0)->GetTypeId(), Id("Cannon"));
    ASSERT_NE(depot->GetEquipment(1), nullptr);
    EXPECT_EQ(depot->GetEquipment(1)->GetTypeId(), Id("Radar"));
    ASSERT_EQ(WriteObjectLine(*depot, 64, 16, text), 1);
    EXPECT_STREQ(text.c_str(), "8, 8, 0, 0, 3, 100, 0, 0, -1, -1, -1, -1, -1 Depot # Radar");

    // Passive objects, bridges; flying objects are not written.
    CMapObject* stone = CreateObjectFromLineV3("1, 2, 1, 200, 0, 50, 0, 0, -1 Stone", false, linkX, linkY, linkLayer);
    ASSERT_NE(stone, nullptr);
    ASSERT_EQ(WriteObjectLine(*stone, 64, 16, text), 1);
    // Direction 200 is 8 away from 192, the nearest quarter turn, and 40 of 80 hit points is
    // written as 50.
    EXPECT_STREQ(text.c_str(), "1, 2, 1, 192, 0, 50, -1, 0, -1 Stone") << "no owner: player 0, kills -1";
    CMapObject* deck = CreateObjectFromLineV3("bridge Deck 3, 4, 64, 300, 2", false, linkX, linkY, linkLayer);
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(WriteObjectLine(*deck, 64, 16, text), 1);
    EXPECT_STREQ(text.c_str(), "bridge Deck 3, 4, 64, 300, 2") << "the deck height and the end code";
    // Reports the class id of the Spark record. The test builds this object directly with
    // InitFromType, so it never gets a place on the map.
    class CSpark : public CMapObject
    {
    public:
        uint32_t GetClassId() const override { return 0x401; }
    };
    CSpark* spark = new CSpark;
    ASSERT_TRUE(spark->InitFromType(Id("Spark")));
    EXPECT_EQ(WriteObjectLine(*spark, 0, 0, text), 0);
    // The text still held the bridge line, so this shows that the writer clears its output even
    // when it writes nothing.
    EXPECT_TRUE(text.IsEmpty());
    spark->Release();
    // Never given a type with InitFromType, so there is no name to write and the result is 0.
    CMapObject untyped;
    EXPECT_EQ(WriteObjectLine(untyped, 0, 0, text), 0) << "no type";
}

} // namespace
