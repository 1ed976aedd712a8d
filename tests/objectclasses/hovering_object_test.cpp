/*
 * Checks the flying unit class CActive40101 through two type records that differ in climb step and
 * flags word: "Hover" rises on the spot, "Climber" moves along its heading while it rises. A test
 * makes its object from a record, sets a flight target or places it, then calls a single step by
 * hand, so no world tick runs in between. PlaceAt or SetCruiseHeight has to come before a step, as
 * they load the climb step that a new object still has at 0. Objects that were placed share the
 * AirMarkGrid with others, which is why the marks are checked bit by bit.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "objectclasses/hovering_object.h"
#include "objects/mode_table.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace hovering_object_test {

class HoveringObjectTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override
    {
        // Field 31 is the climb step (48 and 64) and field 32 the flags word. 0x101 has a bit
        // above the low byte on purpose, so that the test can tell whether it is cut off.
        return "class 0 7\nrecord \"Hover\"\n" +
               ParTypeWords(0x40101, 33, "Meshes\\Hover", {{14, "100"}, {31, "48"}, {32, "0x101"}}) +
               "record \"Climber\"\n" + ParTypeWords(0x40101, 33, "Meshes\\Climber", {{14, "100"}, {31, "64"}, {32, "2"}});
    }

    CActive40101* Make(const char* type)
    {
        // The cast gives null for an unknown type or another class. EXPECT lets the test go on, so
        // each caller needs its own ASSERT before using the pointer.
        auto* object = dynamic_cast<CActive40101*>(CreateObjectOfType(ParDatabase().FindId(type), firstPart, true));
        EXPECT_NE(object, nullptr);
        return object;
    }

    static CPoint3 Point(int32_t x, int32_t y, int32_t z) { return CPoint3{uint16_t(x), uint16_t(y), uint16_t(z)}; }
    // Other bits of the word may be set by other holders of the cell, so the mark is masked out
    // before it is compared.
    static uint16_t Mark(int32_t x, int32_t y) { return AirMarkGrid.At(x, y) & kHoveringObjectMark; }
};

TEST_F(HoveringObjectTest, TypeGivesFlagsAndPlacingGivesTheClimbStep)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->flightFlags, 0x01) << "only the low byte of the flags word";
    // The step stays 0 until the object is placed; PlaceAt then copies 48 from the record.
    EXPECT_EQ(hover->climbStep, 0);
    EXPECT_TRUE(hover->stateFlags & 0x10);
    EXPECT_EQ(hover->IsAirborne(), 1);
    const uint8_t dir[3] = {64, 0, 0};
    hover->PlaceAt(Point(10 * 256 + 5, 12 * 256 + 7, 3000), dir);
    EXPECT_EQ(hover->climbStep, 48);
    EXPECT_TRUE(hover->flags & kGameObjectOnMap);
    EXPECT_EQ(Mark(10, 12), kHoveringObjectMark);
    // Leaving the map comes first and takes the cell mark away; Release then gives up the test's
    // own reference.
    hover->RemoveFromMap(0);
    hover->Release();
}

TEST_F(HoveringObjectTest, CruiseHeightIsCappedAtTheCeiling)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    const struct
    {
        // The cruise height is the target plus 4096, at most 7936: 3839 gives 7935, 3840 gives
        // 7936 exactly, and 5000 would give 9096 and is cut to 7936.
        int32_t target, cruise;
    } cases[] = {{0, 4096}, {3839, 7935}, {3840, 7936}, {5000, 7936}};
    const uint8_t dir[3] = {1, 2, 3};
    for (const auto& c : cases) {
        // Cleared in each round, so that the 48 found below must have been loaded by
        // SetCruiseHeight.
        hover->climbStep = 0;
        hover->SetFlightTarget(Point(100, 200, c.target), dir);
        hover->SetCruiseHeight();
        EXPECT_EQ(hover->flightTarget.z, c.cruise) << c.target;
        EXPECT_EQ(hover->flightTarget.x, 100);
        EXPECT_EQ(hover->climbStep, 48) << "the record's climb step comes back";
    }
    EXPECT_EQ(hover->flightTargetDirection[2], 3);
    hover->Release();
}

TEST_F(HoveringObjectTest, VerticalStepsStopExactlyAtTheTarget)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    const uint8_t dir[3] = {0, 0, 0};
    hover->PlaceAt(Point(2000, 2000, 100), dir);
    // 25 takes three steps to wear off (15, 5, 0); the remaining cases step with nothing left and
    // show that it does not go negative.
    hover->snow = 25;
    const struct
    {
        bool up;
        // The answer is 1 while height is left to cover and 0 on arrival. With a step of 48, going
        // up from 100 reaches 148: past 120, so it lands on 120, but short of 200, so it goes on.
        int32_t z, target, expectZ, answer;
    } cases[] = {
        {true, 100, 120, 120, 0},  // one step overshoots: lands on the target
        {true, 100, 200, 148, 1},  // a full step
        {true, 100, 148, 148, 0},  // exactly one step: arrival
        {false, 300, 252, 252, 0}, // z - step equals the target
        {false, 300, 200, 252, 1},
        {false, 300, 280, 280, 0},
    };
    for (const auto& c : cases) {
        // The height is written directly to start each case afresh; x and y are untouched, so the
        // object stays in its cell.
        hover->position.z = uint16_t(c.z);
        hover->flightTarget.z = uint16_t(c.target);
        const int32_t answer = c.up ? hover->AscendStep() : hover->DescendStep();
        EXPECT_EQ(answer, c.answer) << c.up << " " << c.z << " " << c.target;
        EXPECT_EQ(hover->position.z, c.expectZ) << c.up << " " << c.z << " " << c.target;
        // With this record's flags a step is purely vertical, unlike the forward climb of
        // "Climber".
        EXPECT_EQ(hover->position.x, 2000);
    }
    EXPECT_EQ(hover->snow, 0) << "each step lowers the coating by 10, not below 0";
    hover->RemoveFromMap(0);
    hover->Release();
}

TEST_F(HoveringObjectTest, ForwardClimbMovesAlongTheHeadingAndStopsAtTheBorder)
{
    CActive40101* climber = Make("Climber");
    ASSERT_NE(climber, nullptr);
    const uint8_t east[3] = {64, 0, 0};
    climber->PlaceAt(Point(30 * 256 + 128, 30 * 256 + 128, 1000), east);
    // The target starts at the object's own height of 1000 and SetCruiseHeight lifts it to 5096,
    // far enough above for a full step of 64.
    climber->SetFlightTarget(climber->position, east);
    climber->SetCruiseHeight();
    EXPECT_EQ(climber->AscendStep(), 1);
    EXPECT_EQ(climber->position.x, 30 * 256 + 128 + 32) << "half a climb step forward";
    EXPECT_EQ(climber->position.y, 30 * 256 + 128);
    EXPECT_EQ(climber->position.z, 1064);

    // The world is 64 cells wide: a step that would leave it is refused without moving.
    climber->MoveHovering(Point(64 * 256 - 10, 30 * 256 + 128, 1000), east);
    // x is now 16374. Half a climb step more would be 16406, beyond the last unit 16383 of the
    // world.
    const CPoint3 atBorder = climber->position;
    EXPECT_EQ(climber->AscendStep(), 0);
    EXPECT_EQ(climber->position, atBorder);

    // At the target height it stops too.
    climber->MoveHovering(Point(20 * 256, 20 * 256, 5000), east);
    // A full step would end at 5064, above the target. The forward climb then stays at 5000, where
    // the vertical step would have landed on the target.
    climber->flightTarget.z = 5050;
    EXPECT_EQ(climber->AscendStep(), 0);
    EXPECT_EQ(climber->position.z, 5000);
    climber->RemoveFromMap(0);
    climber->Release();
}

TEST_F(HoveringObjectTest, TheCellMarkFollowsTheObjectAndGoesWithIt)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    const uint8_t dir[3] = {0, 0, 0};
    AirMarkGrid.At(11, 12) = 0x0003; // levels held by someone else stay
    hover->PlaceAt(Point(10 * 256 + 10, 12 * 256 + 10, 2000), dir);
    // 10 * 256 + 200 is still cell 10, as the cell is the coordinate divided by 256.
    hover->MoveHovering(Point(10 * 256 + 200, 12 * 256 + 10, 2000), dir);
    EXPECT_EQ(Mark(10, 12), kHoveringObjectMark) << "within one cell nothing changes";
    hover->MoveHovering(Point(11 * 256 + 1, 12 * 256 + 10, 2000), dir);
    EXPECT_EQ(Mark(10, 12), 0);
    // The mark is bit 0x8000, added to the 0x0003 already there; on leaving, that bit alone must
    // be cleared.
    EXPECT_EQ(AirMarkGrid.At(11, 12), 0x8003);
    hover->RemoveFromMap(0);
    EXPECT_EQ(AirMarkGrid.At(11, 12), 0x0003);
    hover->RegisterObjectId();
    EXPECT_EQ(AirMarkGrid.At(11, 12), 0x0003) << "off the grid: registering marks nothing";
    hover->Release();
}

TEST_F(HoveringObjectTest, RotorAndGearAnimation)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    ASSERT_NE(hover->mesh, nullptr);
    hover->mesh->word5 = 0; // no rotor frames
    hover->animation[1] = 3;
    hover->rotorAngle = 250;
    hover->StepAnimation(1);
    // A step with 1 adds 22: 250 + 22 = 272, which is 16 in eight bits. A step with 0 adds 12.
    EXPECT_EQ(hover->rotorAngle, 16) << "wraps past 255";
    EXPECT_EQ(hover->animation[1], 3) << "a count of 0 keeps the frame";
    hover->StepAnimation(0);
    EXPECT_EQ(hover->rotorAngle, 28);
    // The rotor frame count sits in the upper half of word5, so this gives 30 frames, and the
    // frame must stay below 30.
    hover->mesh->word5 = 30u << 16;
    hover->StepAnimation(-1);
    EXPECT_EQ(hover->animation[1], 24);
    hover->StepAnimation(0);
    EXPECT_EQ(hover->animation[1], 8);
    hover->Release();

    CActive40101* climber = Make("Climber");
    ASSERT_NE(climber, nullptr);
    // The gear count is the second byte of word5. Half of 6 stops the hovering steps at frame 3,
    // though five are made; flying steps go on to 5, the last index.
    climber->mesh->word5 = 6u << 8; // six gear frames
    for (int i = 0; i < 5; ++i)
        climber->StepAnimation(0);
    EXPECT_EQ(climber->animation[2], 3) << "hovering: up to half";
    climber->StepAnimation(1);
    climber->StepAnimation(1);
    climber->StepAnimation(1);
    EXPECT_EQ(climber->animation[2], 5) << "flying: up to the last frame";
    climber->StepAnimation(-1);
    EXPECT_EQ(climber->animation[2], 5) << "never stepped back";
    climber->mesh->word5 = 0;
    climber->Release();
}

TEST_F(HoveringObjectTest, ModeTableAndDisabling)
{
    CActive40101* hover = Make("Hover");
    ASSERT_NE(hover, nullptr);
    CModeTable table;
    // Filled with other values beforehand, so that the zero and the 2 below must come from
    // FillModeTable.
    table.Set(0, 7);
    table.Set(10, 9);
    hover->FillModeTable(table);
    EXPECT_EQ(table.Get(0), 0);
    EXPECT_EQ(table.Get(10), 2);
    EXPECT_EQ(table.Get(47), 0);

    const uint8_t dir[3] = {0, 0, 0};
    hover->PlaceAt(Point(5 * 256, 5 * 256, 2000), dir);
    hover->Suspend();
    EXPECT_FALSE(hover->flags & kGameObjectSuspended) << "not parked";
    EXPECT_LE(hover->hitPoints, 0) << "destroyed";
    hover->Release();
}

TEST_F(HoveringObjectTest, StreamRoundTrip)
{
    // No owner part: the saved form would carry the whole side with it.
    auto* hover = dynamic_cast<CActive40101*>(CreateObjectByType(ParDatabase().FindId("Hover")));
    ASSERT_NE(hover, nullptr);
    const uint8_t dir[3] = {17, 18, 19};
    hover->SetFlightTarget(Point(1234, 2345, 3456), dir);
    // Differs from the record's 48, so a load that took the value from the type again would be
    // noticed.
    hover->climbStep = 77;
    hover->flightFlags = 0x05;
    hover->rotorAngle = 201;
    MemoryArchive archive;
    ASSERT_TRUE(archive.Writer().WriteObject(hover).IsUsable());
    CActive40101* loaded = nullptr;
    archive.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->flightTarget, hover->flightTarget);
    EXPECT_EQ(loaded->flightTargetDirection[0], 17);
    EXPECT_EQ(loaded->flightTargetDirection[2], 19);
    EXPECT_EQ(loaded->climbStep, 77);
    EXPECT_EQ(loaded->flightFlags, 0x05);
    EXPECT_EQ(loaded->rotorAngle, 201);
    loaded->Release();
    hover->Release();
}

} // namespace
