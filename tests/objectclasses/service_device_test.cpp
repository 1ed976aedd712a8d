/*
 * Checks a piece of equipment whose animation runs in phases and which turns on the unit that
 * carries it. Each test makes a "Fixer" device from the type text added to the weapon types. A
 * phase method sets the first frame and a running flag; repeated AdvancePhase calls then step the
 * frame until one answers zero and clears the flag. Turning is tried on a unit facing 64, and
 * saving with a phase partly run.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/equipment_202.h"
#include "objects/object_creation.h"
#include "scene/mesh.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

namespace service_device_test {

// Phases: repair 2->6, 6->8, 8->8 (closing of equal frames); capture 1->3, 3->4, 9->5 (backwards closing);
// repaint 0->1, 1->20 (past the mesh's frames), 4->2.
std::string DeviceTypes()
{
    return WeaponTestTypes() + "class 1 2\nrecord \"Fixer\"\n" +
           ParTypeWords(0x202, 44, "Meshes\\Fixer",
                        {{17, "4"}, {19, "21"}, {26, "2"}, {27, "6"}, {28, "6"}, {29, "8"}, {30, "8"}, {31, "8"},
                         {32, "1"}, {33, "3"}, {34, "3"}, {35, "4"}, {36, "9"}, {37, "5"}, {38, "0"}, {39, "1"},
                         {40, "1"}, {41, "20"}, {42, "4"}, {43, "2"}});
}

class ServiceDevice : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return DeviceTypes(); }

    // The count is written into the device's mesh, so 10 frames make 9 the highest one shown. An
    // object of another class gives a failed check and a null pointer.
    CEquipment202* MakeDevice(int frames = 10)
    {
        auto* device = dynamic_cast<CEquipment202*>(CreateObjectByType(Id("Fixer")));
        EXPECT_NE(device, nullptr);
        if (device)
            const_cast<CMesh*>(device->GetMesh())->actionFrames = uint8_t(frames);
        return device;
    }

    // Runs a phase to its end; the frames shown after each step.
    static std::vector<int> Run(CEquipment202* device)
    {
        std::vector<int> frames;
        // The call that ends the phase answers zero and adds no entry: 2 to 6 gives four frames, 8
        // to 8 gives none.
        while (device->AdvancePhase())
            frames.push_back(device->animation[2]);
        return frames;
    }
};

TEST_F(ServiceDevice, AbilitiesComeFromTheTypeAndPlainEquipmentHasNone)
{
    CEquipment202* device = MakeDevice();
    EXPECT_EQ(device->CanRepairUnits(), 1);
    EXPECT_EQ(device->CanRepairBuildings(), 0);
    EXPECT_EQ(device->CanCaptureUnits(), 1);
    EXPECT_EQ(device->CanCaptureBuildings(), 0);
    EXPECT_EQ(device->CanRepaint(), 1);
    CEquipment* arm = dynamic_cast<CEquipment*>(CreateObjectByType(Id("Grabber")));
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->CanRepairUnits() + arm->CanCaptureUnits() + arm->CanRepaint(), 0);
    arm->Release();
    device->Release();
}

TEST_F(ServiceDevice, PhasesStepTheirFramesAndFlagTheRunningPhase)
{
    CEquipment202* device = MakeDevice();
    struct Case
    {
        void (CEquipment202::*start)();
        int first;
        std::vector<int> frames;
        const char* what;
    };
    // All cases share one device, and a start does not carry on from the frame shown: CloseRepair
    // begins at 8 though OpenRepair stopped at 6. WorkRepaint takes 19 steps from 1 to 20, holding
    // frame 9 for the rest once it gets there.
    const Case cases[] = {
        {&CEquipment202::OpenRepair, 2, {3, 4, 5, 6}, "forward"},
        {&CEquipment202::CloseRepair, 8, {}, "equal frames end at once"},
        {&CEquipment202::CloseCapture, 9, {8, 7, 6, 5}, "a closing phase runs backwards"},
        {&CEquipment202::OpenCapture, 1, {2, 3}, "forward"},
        {&CEquipment202::WorkRepaint, 1, {2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         "frames past the mesh are never shown"},
        {&CEquipment202::CloseRepaint, 4, {3, 2}, "backwards"},
    };
    for (const Case& c : cases) {
        (device->*c.start)();
        EXPECT_NE(device->stateFlags & 0x10, 0) << c.what;
        EXPECT_EQ(device->animation[2], c.first) << c.what;
        EXPECT_EQ(Run(device), c.frames) << c.what;
        EXPECT_EQ(device->stateFlags & 0x10, 0) << c.what;
    }
    // A first frame beyond the mesh leaves the frame where it was.
    const_cast<CMesh*>(device->GetMesh())->actionFrames = 0;
    device->animation[2] = 0;
    // OpenRepair asks for frame 2, which this mesh lacks, so the 0 stays. The four steps from 2 to
    // 6 still run, hence four zeros.
    device->OpenRepair();
    EXPECT_EQ(device->animation[2], 0);
    EXPECT_EQ(Run(device), std::vector<int>({0, 0, 0, 0}));
    device->Release();
}

TEST_F(ServiceDevice, FacingAndTurningWithinTheArc)
{
    CArmedActive* unit = PlaceArmed("Scout", firstPart, 12, 12);
    unit->orientation[kDirection] = 64;
    CEquipment202* device = MakeDevice();
    unit->SetEquipment(device, 0, 0);
    device->InitForPlayer(-1);
    device->Release();
    device->turnsFully = 0;
    device->centreAngle = 0;
    device->turnRange = 32;
    device->turnSpeed = 8;
    device->orientation[kDirection] = 0;
    struct Case
    {
        int direction, can;
    };
    // The arc is centred on the unit's 64 plus centreAngle. 93 and 35 lie 29 away and pass, 94 and
    // 34 lie 30 away and fail, so the arc ends a little inside turnRange.
    for (const Case& c : std::initializer_list<Case>{{64, 1}, {93, 1}, {94, 0}, {35, 1}, {34, 0}, {192, 0}})
        EXPECT_EQ(device->CanFace(uint8_t(c.direction)), c.can) << c.direction;
    device->turnsFully = 1;
    EXPECT_EQ(device->CanFace(192), 1) << "free rotation faces anything";
    device->turnsFully = 0;

    device->SetIdle();
    // The device's own orientation is relative to the unit, so 84 means 20. At 8 a call it goes 8,
    // 16, 20, and only the call that arrives answers 1.
    EXPECT_EQ(device->TurnTowards(uint8_t(64 + 20)), 0);
    EXPECT_FALSE(device->IsIdle()) << "told to turn: no longer idle";
    EXPECT_EQ(device->orientation[kDirection], 8);
    EXPECT_EQ(device->TurnTowards(uint8_t(64 + 20)), 0);
    EXPECT_EQ(device->TurnTowards(uint8_t(64 + 20)), 1);
    EXPECT_EQ(device->orientation[kDirection], 20);

    device->restAngle = 0;
    device->SetIdle();
    int ticks = 0;
    // From 20 the ticks give 12, 4 and 0; the limit of 10 ends the loop if the flag stays on.
    while (device->IsIdle() && ticks < 10) {
        device->Tick(0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 3) << "swings back 8 a tick and then drops the idle flag";
    EXPECT_EQ(device->orientation[kDirection], 0);
}

TEST_F(ServiceDevice, StreamRoundTrip)
{
    CEquipment202* device = MakeDevice();
    // The phase runs from 9 down to 5 in four steps, so one advance leaves frame 8 and three steps
    // to save.
    device->CloseCapture();
    device->AdvancePhase();
    device->SetIdle();
    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(device).IsUsable());
    CArchive& in = saved.Reader();
    CEquipment202* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stepsLeft, 3);
    EXPECT_EQ(loaded->frameStep, -1);
    EXPECT_TRUE(loaded->IsIdle());
    EXPECT_EQ(loaded->animation[2], 8);
    loaded->Release();
    device->Release();
}

} // namespace
