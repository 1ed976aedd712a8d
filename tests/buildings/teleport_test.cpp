// Exits, destination points, teleport links and the hand-shake of a vehicle driving through linked buildings.
#include "buildings/building.h"
#include "buildings/building_passages.h"
#include "buildings/building_services.h"
#include "fixtures/building_fixture.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/building_exit_services.h"
#include "vehicles/order.h"
#include "vehicles/scripted_active.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace teleport_test {

// Answers of NextStepThroughBuilding that are not directions. With the top bit set they are
// negative as int32_t, so they fall outside the directions 0 to 7 and also differ from the plain
// refusal, -1. kDoorOpening asks the unit to come back later, kBusy means it has not finished its
// step, and kOut means it is through.
constexpr int32_t kBusy = int32_t(0x80000001);
constexpr int32_t kOut = int32_t(0x80000002);
constexpr int32_t kDoorOpening = int32_t(0x80000003);

// A unit that keeps the orders it receives instead of running a script.
class CPassenger : public CScriptedActive
{
public:
    // Records the order without passing it to the base class, so nothing is carried out and the
    // unit moves only when a test moves it. Entries of codes and args at the same index belong to
    // the same order.
    void ReceiveOrder(COrder* order) override
    {
        codes.push_back(order->code);
        args.push_back(CPoint3{order->args[0], order->args[1], order->args[2]});
    }
    std::vector<int32_t> codes;
    std::vector<CPoint3> args;
};

// Plays the vehicle's side of the passage by hand. Working and DoorMesh set up a building with
// known exit points, Passenger makes a unit that only records orders, and Drive asks the building
// for one step after another and applies it. Building ticks are called by the tests themselves, so
// each state of the hand-shake can be checked on its own.
class Exits : public BuildingTest
{
protected:
    void TearDown() override
    {
        for (CPassenger* unit : passengers)
            unit->Release();
        passengers.clear();
        BuildingTest::TearDown();
    }

    // The active mark is what makes a building work. Tests that want an idle partner call Place
    // directly and leave it out.
    CBuilding* Working(const char* type, int x, int y, int layer = 0)
    {
        CBuilding* building = Place(type, firstPart, x, y, layer);
        building->active = 1;
        return building;
    }

    // Door frames and the points: inner exit on the building's own cell, outer exit two cells south; every
    // point unturned at direction 64.
    static CMesh* DoorMesh(CBuilding& building, int frames)
    {
        // Points 20 and 21 are the two entries, 46 the inner exit and 47 the outer one. A cell is
        // 256 units, so 512 is two cells; the negative offset is stored wrapped to 16 bits and
        // comes out right when added to a position. With one frame there is no door movement to
        // wait for; with three the door is open at frame 2.
        CMesh* mesh = GiveMesh(building, frames, 1, 0,
                               {{20, CPoint3{0, uint16_t(-512), 0}},
                                {21, CPoint3{512, 0, 0}},
                                {46, CPoint3{0, 0, 0}},
                                {47, CPoint3{0, 512, 0}}});
        mesh->footprint[1] = 0xFFFF; // the whole 4 x 4 block, anchored at row 0, column 0
        return mesh;
    }

    CPassenger* Passenger(int x, int y)
    {
        auto* unit = new CPassenger;
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Rover")));
        unit->SetPlayer(firstPart);
        // The unit stands on the middle of its cell. Only the position is set; the unit is not
        // entered in the cell grid.
        unit->position = CPoint3{uint16_t(x * 256 + 0x80), uint16_t(y * 256 + 0x80), 0};
        passengers.push_back(unit);
        return unit;
    }

    static void Step(CGameObject& unit, int32_t direction)
    {
        // A failed assertion leaves only this function, not the test that called it. It still
        // keeps a wrong code from indexing the direction tables.
        ASSERT_GE(direction, 0);
        ASSERT_LT(direction, 8);
        unit.position.x = uint16_t(unit.position.x + 256 * DirectionDx[direction]);
        unit.position.y = uint16_t(unit.position.y + 256 * DirectionDy[direction]);
    }

    // Drives the unit through the building's answers while they are directions; answers the first other code.
    static int32_t Drive(CBuilding& building, CGameObject& unit)
    {
        // The limit ends the loop if a building keeps answering directions. The value returned
        // then matches none of the codes the tests expect, so such a run fails and does not hang.
        for (int guard = 0; guard < 16; ++guard) {
            const int32_t code = building.NextStepThroughBuilding(unit);
            if (code < 0 || code > 7)
                return code;
            Step(unit, code);
        }
        return 0x7FFFFFFF;
    }

    // The row comes first: 42 * 256 + 40 is the cell with x 40 and y 42.
    static int Cell(const CGameObject& object) { return (object.position.y >> 8) * 256 + (object.position.x >> 8); }

    std::vector<CPassenger*> passengers;
};

// A full turn is 256 and an eighth is 32; halfway values round up. So 15 falls to 0 and 16 rises
// to 32, while 240 rounds up to 256, which wraps to 0.
TEST(ExitDirections, RoundToEighthTurn)
{
    const int cases[][2] = {{0, 0}, {15, 0}, {16, 32}, {31, 32}, {47, 32}, {48, 64}, {240, 0}, {239, 224}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToEighth(uint8_t(c[0])), c[1]) << c[0];
}

TEST_F(Exits, MeshPlacesAreSnappedAndTurned)
{
    CBuilding* gate = Working("Teleport", 10, 10);
    CMesh* mesh = DoorMesh(*gate, 1);
    // The exit point has index 48, so the list must reach 49 entries. The new ones are marked as
    // absent until a test fills them in.
    mesh->points.resize(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    mesh->points[48] = CPoint3{700, 40, 0};
    mesh->block.slots[46].direction = 20;
    mesh->block.slots[48].direction = 20;
    const uint16_t x = gate->position.x, y = gate->position.y;

    CPoint3 point;
    uint8_t direction = 0;
    gate->GetInnerExitPoint(point, direction);
    EXPECT_EQ(point, (CPoint3{uint16_t((x & 0xFF00) | 0x80), uint16_t((y & 0xFF00) | 0x80), gate->position.z}));
    EXPECT_EQ(direction, 96) << "64 + 20 rounds up to the next eighth";
    gate->GetOuterExitPoint(point, direction);
    EXPECT_EQ(point.y >> 8, (y >> 8) + 2);
    EXPECT_EQ(point.y & 0xFF, 0x80);
    EXPECT_EQ(direction, 64);
    gate->GetExitPoint(point, direction);
    EXPECT_EQ(point.x, uint16_t(x + 700)) << "the exit point itself is not snapped";
    EXPECT_EQ(direction, 84) << "nor its direction rounded";
    gate->GetExitCell(point, direction);
    EXPECT_EQ(point.x, uint16_t(((x + 700) & 0xFF00) | 0x80));
    EXPECT_EQ(direction, 96);
    // This variant works from the given place and direction and not from the building's own.
    // Direction 128 is a quarter turn past the unturned 64, so the offset (700, 40) becomes (-40,
    // 700), and 128 + 20 gives 148.
    gate->GetExitPointAt(CPoint3{0x1000, 0x1000, 0}, 128, point, direction);
    EXPECT_EQ(point.x, uint16_t(0x1000 - 40)) << "the same point for a building facing south";
    EXPECT_EQ(point.y, uint16_t(0x1000 + 700));
    EXPECT_EQ(direction, 148);

    // Entries alternate, and a blocked entry gives the other one.
    std::vector<uint16_t> xs;
    for (int i = 0; i < 3; ++i) {
        // The building remembers which entry it gave last, so each call affects the next: the
        // third answer equals the first.
        gate->GetNextEntryPoint(point, direction, -1);
        xs.push_back(point.x);
    }
    EXPECT_EQ(xs, (std::vector<uint16_t>{x, uint16_t(x + 512), x}));
    gate->GetNextEntryPoint(point, direction, 0);
    const int ex = point.x >> 8, ey = point.y >> 8;
    CellGrid.At(ex, ey) = WithCellOccupancy(CellGrid.Get(ex, ey), 0, 4);
    gate->GetNextEntryPoint(point, direction, 0);
    EXPECT_EQ(point.x, uint16_t(x + 512)) << "entry 20 stands on a building's cell";

    // A mesh without the points answers the building's own place.
    GiveMesh(*gate, 1, 1, 0);
    gate->GetInnerExitPoint(point, direction);
    EXPECT_EQ(point.x >> 8, x >> 8);
    EXPECT_EQ(point.y >> 8, y >> 8);
}

TEST_F(Exits, DefaultDestinationAheadOfTheExit)
{
    CBuilding* gate = Working("Teleport", 20, 20);
    DoorMesh(*gate, 1);
    CPoint3 out;
    // Destinations are given in cells, with the layer as the third value, unlike the exit points
    // above, which are in position units.
    gate->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{23, 22, 0})) << "three cells along direction 64 from the outer exit (20, 22)";

    CBuilding* works = Working("Factory", 30, 20);
    DoorMesh(*works, 1);
    works->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{34, 22, 0})) << "factories send four cells out";

    // A taken cell: the first free cell of the rings, top row first.
    CellGrid.At(23, 22) = WithCellOccupancy(0, 0, 4);
    gate->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{22, 21, 0}));
    // Impassable cells count as taken too.
    for (int x = 22; x <= 24; ++x)
        CellGrid.At(x, 21) = 9;
    gate->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{22, 23, 0})) << "then the bottom row";
}

TEST_F(Exits, DefaultDestinationStaysInsideTheWorld)
{
    CBuilding* gate = Working("Teleport", 62, 30);
    DoorMesh(*gate, 1);
    CPoint3 out;
    // The ring one cell around (65, 32) starts at x 64, still outside a world that ends at 63. The
    // second ring spans x 63 to 67 from y 30 down, so the first cell inside is (63, 30).
    gate->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{63, 30, 0})) << "the projection (65, 32) is outside; the nearest ring cell inside wins";

    for (int y = 20; y < 44; ++y)
        for (int x = 50; x < 64; ++x)
            CellGrid.At(x, y) = WithCellOccupancy(0, 0, 4);
    // With every cell in reach taken, the projected x of 65 is cut back to 63 and y stays 32. That
    // cell is taken as well: the fallback always gives a place inside the world, not necessarily a
    // free one.
    gate->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{63, 32, 0})) << "nothing free: the projected cell, brought inside";
}

TEST_F(Exits, LowerPassageWalksAlongItsQuarter)
{
    CBuilding* passage = Working("Passage", 20, 20, 1);
    DoorMesh(*passage, 1); // outer exit (20, 22), direction 64: east
    // Adds the tunnel bit and leaves the cell's other bits alone. The cells opened stay open, so
    // each step of the test builds on the previous ones.
    auto open = [](int x, int y) { CellGrid.At(x, y) |= kCellTunnelLevel; };
    CPoint3 out;
    passage->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{20, 22, 1})) << "no lower layer anywhere: the start cell";
    open(20, 23);
    passage->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{20, 23, 1})) << "no step east: the first open neighbour";
    open(21, 22);
    passage->ComputeDefaultDestination(out);
    // A cell along the exit direction is preferred to the open neighbour at (20, 23), which was
    // the answer before.
    EXPECT_EQ(out, (CPoint3{21, 22, 1}));
    open(22, 22);
    open(23, 22);
    passage->ComputeDefaultDestination(out);
    EXPECT_EQ(out, (CPoint3{22, 22, 1})) << "two cells at most";
}

TEST_F(Exits, LinkKeepsTheEntranceBit)
{
    CBuilding* from = Working("Teleport", 10, 10);
    CBuilding* idle = Place("Teleport", firstPart, 20, 10);
    CBuilding* to = Working("Teleport", 30, 10);
    for (CBuilding* gate : {from, idle, to})
        DoorMesh(*gate, 1);
    // Reads the cell under the first teleport afresh each time. Linking sets this bit only when
    // the partner works.
    auto bit = [] { return (CellGrid.Get(10, 10) & kCellConnector) != 0; };

    from->SetLinkedBuilding(idle);
    EXPECT_FALSE(bit()) << "a partner that does not work";
    EXPECT_EQ(GetLinkedBuilding(*from, 0), idle);
    from->SetLinkedBuilding(to);
    EXPECT_TRUE(bit());
    // Cleared by hand, so that a repeated link which rewrote the map would show up as the bit
    // coming back.
    CellGrid.At(10, 10) &= ~kCellConnector;
    from->SetLinkedBuilding(to);
    EXPECT_FALSE(bit()) << "the same link again touches nothing";
    // Unlinking in between makes the next call a real change of partner, which sets the bit again.
    from->SetLinkedBuilding(nullptr);
    from->SetLinkedBuilding(to);
    EXPECT_TRUE(bit());
    from->SetLinkedBuilding(idle);
    EXPECT_FALSE(bit());

    // The services the object lines and the path graph use.
    SetLinkedBuilding(*from, to);
    EXPECT_TRUE(bit());
    SetLinkedBuildingRaw(*from, nullptr);
    EXPECT_TRUE(bit()) << "the raw link leaves the map alone";
    EXPECT_EQ(from->linkedBuilding, nullptr);
}

TEST_F(Exits, PassageExitsOfTeleportsAndPassages)
{
    CBuilding* hub = Working("Teleport", 10, 10);
    CBuilding* a = Working("Teleport", 20, 10);
    CBuilding* b = Working("Teleport", 30, 10);
    CBuilding* off = Place("Teleport", firstPart, 40, 10);
    for (CBuilding* gate : {hub, a, b, off}) {
        DoorMesh(*gate, 1);
        gate->RegisterWithOwner(0);
        // The raw link is enough here, as only the partner pointers matter. The hub itself has no
        // link: its exits are the working teleports that point to it, so the idle one is left out.
        if (gate != hub)
            gate->SetLinkedBuildingRaw(hub);
    }
    CObjectArray exits;
    CollectPassageExits(*hub, exits);
    ASSERT_EQ(exits.GetSize(), 2);
    EXPECT_EQ(exits[0], a);
    EXPECT_EQ(exits[1], b);

    CBuilding* upper = Working("Passage", 50, 10);
    CBuilding* lower = Working("Passage", 50, 10, 1);
    upper->SetLinkedBuildingRaw(lower);
    // A passage answers only its linked partner. The array still held two teleports, so the single
    // result also shows that collecting empties it first.
    upper->CollectPassageExits(exits);
    ASSERT_EQ(exits.GetSize(), 1);
    EXPECT_EQ(exits[0], lower);
    exits.SetSize(0, -1, true);
    // The upper part of the type id is kept and the low part is replaced by the requested variant.
    EXPECT_EQ(CBuilding::SelectPassageVariant(0x70003, 1), 0x70001u);
    EXPECT_EQ(CBuilding::SelectPassageVariant(0x70001, 0), 0x70000u);
}

TEST_F(Exits, TeleportHandshakeMovesTheVehicleToTheLinkedTeleport)
{
    CBuilding* from = Working("Teleport", 10, 10);
    CBuilding* to = Working("Teleport", 40, 40);
    DoorMesh(*from, 3);
    DoorMesh(*to, 3);
    from->SetLinkedBuilding(to);
    // A destination that differs from the computed default, so the order received at the end shows
    // where it came from.
    to->destinationPoint = CPoint3{45, 41, 0};
    CPassenger* unit = Passenger(10, 12);
    // An enter order aimed at this very building is what sets forwardToDestination, and with it
    // the order to drive on after the exit.
    COrder* enter = COrder::COrderWithCode(25);
    enter->SetTarget(from);
    unit->currentOrder = enter;
    CPassenger* other = Passenger(11, 12);

    // The door opens first; the partner is held meanwhile.
    EXPECT_EQ(from->NextStepThroughBuilding(*unit), kDoorOpening);
    EXPECT_EQ(from->workState, 5u);
    EXPECT_EQ(to->workState, 27u);
    EXPECT_EQ(from->NextStepThroughBuilding(*unit), kDoorOpening);
    for (int i = 0; i < 3; ++i)
        from->Tick(0);
    EXPECT_EQ(from->animation[0], 2);

    // In to the inner point; a second unit is turned away meanwhile.
    EXPECT_EQ(from->NextStepThroughBuilding(*unit), 0) << "north, towards the inner exit";
    EXPECT_EQ(from->workState, 25u);
    EXPECT_EQ(from->producedObject, unit);
    EXPECT_EQ(from->forwardToDestination, 1u) << "it came on its own enter order";
    EXPECT_EQ(from->NextStepThroughBuilding(*other), -1);
    // Two cells lie between (10, 12) and the inner exit: this step covers the first and Drive the
    // second. Bit 12 is set beforehand so that the unit arrives still marked as moving.
    Step(*unit, 0);
    unit->flags |= 1u << 12;
    EXPECT_EQ(Drive(*from, *unit), kBusy) << "still finishing its step on the inner cell";
    unit->flags &= ~(1u << 12);
    // Here -1 is not a refusal: the unit has been taken in, and the building stops giving it
    // directions.
    EXPECT_EQ(Drive(*from, *unit), -1);
    EXPECT_EQ(Cell(*unit), 10 * 256 + 10);
    EXPECT_EQ(from->workState, 8u) << "the door closes behind it";
    EXPECT_EQ(from->NextStepThroughBuilding(*other), -1);

    // The transit routine takes it over to the partner, which lets it out.
    for (int i = 0; i < 3; ++i)
        from->Tick(0);
    EXPECT_EQ(from->workState, 28u);
    // One tick in state 28 moves the unit into the partner's producedObject and frees this
    // building. A new unit still gets -1, because the partner has to let the first one out.
    from->Tick(0);
    EXPECT_EQ(from->workState, 0u);
    EXPECT_EQ(from->producedObject, nullptr);
    EXPECT_EQ(to->producedObject, unit);
    EXPECT_EQ(to->workState, 26u);
    EXPECT_EQ(from->NextStepThroughBuilding(*other), -1) << "the partner is busy";
    // The loop stops as soon as the partner is ready to let the unit out, without fixing how many
    // ticks that takes; the limit of 5 ends it if that never happens.
    for (int i = 0; i < 5 && to->workState != 7; ++i)
        to->Tick(0);
    ASSERT_EQ(to->workState, 7u);
    EXPECT_EQ(Cell(*unit), 40 * 256 + 40) << "placed at the partner's inner exit";
    EXPECT_EQ(Drive(*to, *unit), kOut);
    EXPECT_EQ(Cell(*unit), 42 * 256 + 40) << "out on the partner's outer exit";
    ASSERT_EQ(unit->codes, std::vector<int32_t>{7});
    EXPECT_EQ(unit->args[0], (CPoint3{45, 41, 0})) << "sent on to the destination point";
    EXPECT_EQ(to->producedObject, nullptr);
    EXPECT_EQ(to->workState, 8u);
    for (int i = 0; i < 3; ++i)
        to->Tick(0);
    EXPECT_EQ(to->workState, 0u);

    // Now the second unit may go; without its own order it is not sent on.
    EXPECT_EQ(from->NextStepThroughBuilding(*other), kDoorOpening);
}

TEST_F(Exits, WithoutDoorFramesTheUnitIsTakenAtOnce)
{
    CBuilding* from = Working("Teleport", 10, 10);
    CBuilding* to = Working("Teleport", 40, 40);
    DoorMesh(*from, 1);
    DoorMesh(*to, 1);
    from->SetLinkedBuilding(to);
    CPassenger* unit = Passenger(10, 11);
    // With a single frame there is no opening state: the first request already answers a direction
    // and holds the partner in state 27. The unit has no enter order, so it is not marked to be
    // sent on.
    EXPECT_EQ(from->NextStepThroughBuilding(*unit), 0);
    EXPECT_EQ(from->workState, 25u);
    EXPECT_EQ(to->workState, 27u);
    EXPECT_EQ(from->forwardToDestination, 0u);
    EXPECT_EQ(Drive(*from, *unit), -1);
    EXPECT_EQ(from->workState, 28u) << "straight from 25 to 28";

    // A blocked destination is replaced before the unit is sent there.
    from->Tick(0);
    // Set by hand on the partner, since this unit came without an order and would otherwise leave
    // without being sent anywhere.
    to->forwardToDestination = 1;
    to->destinationPoint = CPoint3{45, 41, 0};
    CellGrid.At(45, 41) = WithCellOccupancy(0, 0, 4);
    to->Tick(0);
    to->Tick(0);
    ASSERT_EQ(to->workState, 7u);
    EXPECT_EQ(Drive(*to, *unit), kOut);
    EXPECT_EQ(to->workState, 0u);
    EXPECT_EQ(to->holdingPartnerDoor, 0u);
    // The taken cell (45, 41) gives way to the computed default, three cells east of the outer
    // exit at (40, 42). The building keeps the new point, and the unit's order carries it too.
    EXPECT_EQ(to->destinationPoint, (CPoint3{43, 42, 0}));
    ASSERT_EQ(unit->args.size(), 1u);
    EXPECT_EQ(unit->args[0], (CPoint3{43, 42, 0}));
}

TEST_F(Exits, RefusalsAndCancelling)
{
    CBuilding* from = Working("Teleport", 10, 10);
    CBuilding* to = Working("Teleport", 40, 40);
    DoorMesh(*from, 3);
    DoorMesh(*to, 3);
    CPassenger* unit = Passenger(10, 12);
    EXPECT_EQ(from->NextStepThroughBuilding(*unit), -1) << "no link";

    from->SetLinkedBuilding(to);
    to->active = 0;
    // RequestPassage has three answers: 0 refuses, -1 means the door is still opening, and 1 lets
    // the unit in.
    EXPECT_EQ(from->RequestPassage(*unit), 0) << "the partner does not work";
    to->active = 1;
    to->workState = 5;
    EXPECT_EQ(from->RequestPassage(*unit), 0) << "the partner is busy";
    to->workState = 0;

    // Giving up while walking in frees the partner and closes the door.
    EXPECT_EQ(from->RequestPassage(*unit), -1);
    // Setting the last door frame by hand stands in for the ticks, so the next request is granted
    // and the unit becomes producedObject.
    from->animation[0] = 2;
    EXPECT_EQ(from->RequestPassage(*unit), 1);
    from->CancelPassage(*Passenger(1, 1));
    EXPECT_EQ(from->producedObject, unit) << "another unit cannot give up this one's passage";
    from->CancelPassage(*unit);
    EXPECT_EQ(from->producedObject, nullptr);
    EXPECT_EQ(to->workState, 0u);
    EXPECT_EQ(from->holdingPartnerDoor, 0u);
    // Giving up does not reset the door: it is still at frame 2, and closing starts from there.
    EXPECT_EQ(from->workState, 8u);
    EXPECT_EQ(from->animation[0], 2);

    // A partner that has gone is forgotten at the next request.
    from->workState = 0;
    to->RemoveFromMap(0);
    to->flags &= ~kGameObjectInitialized;
    EXPECT_EQ(from->RequestPassage(*unit), 0);
    EXPECT_EQ(from->linkedBuilding, nullptr);
    // Restored after the check, so the partner can be taken down like the other buildings.
    to->flags |= kGameObjectInitialized;
}

TEST_F(Exits, FactoryUnitDrivesOutThroughTheHandshake)
{
    CBuilding* works = Working("Factory", 20, 20);
    DoorMesh(*works, 1);
    works->destinationPoint = CPoint3{25, 25, 0};
    CPassenger* unit = Passenger(20, 20);
    // The building holds its own reference to producedObject, so one is added before the pointer
    // is stored by hand; the fixture keeps the first.
    unit->AddRef();
    works->producedObject = unit;
    // The state in which a building lets its unit out, the same one the partner teleport reaches
    // after a transit. From here the same step answers lead from the inner exit at (20, 20) to the
    // outer one at (20, 22).
    works->workState = 7;
    EXPECT_EQ(Drive(*works, *unit), kOut);
    EXPECT_EQ(Cell(*unit), 22 * 256 + 20);
    EXPECT_EQ(unit->codes, std::vector<int32_t>{7});
    // A factory goes to state 9 after the exit, where a teleport without door frames returns to 0.
    EXPECT_EQ(works->workState, 9u);
    EXPECT_EQ(works->producedObject, nullptr);
    ASSERT_NE(*firstPart->GetUnitList(), nullptr);
    EXPECT_GE(FindObject(**firstPart->GetUnitList(), unit), 0) << "entered in the side's unit list";
}

} // namespace
