/*
 * These tests feed a described fake machine to the Direct3D listing and check which devices, modes
 * and records come out. A fake machine is parsed from text, List runs the enumeration on it under
 * the registry switches in force, and the results are read from two global lists:
 * DirectDrawDriverList with the drivers and their devices, and GraphicsDeviceList with the entries
 * offered for selection. Switches therefore have to be set before List is called. The last test
 * covers the text parser alone, with no listing.
 */
#include "fixtures/direct3d_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::Hive;

struct ListedMode
{
    int32_t width, height, depth;
    bool operator==(const ListedMode&) const = default;
};

// Walks the linked list from its head, so the result keeps the list's order and a comparison
// checks order as well as content. A device without modes gives an empty vector.
std::vector<ListedMode> ModesOf(const CGraphicsDevice* device)
{
    std::vector<ListedMode> out;
    for (const CDisplayMode* m = device->modeList; m != nullptr; m = m->next)
        out.push_back({m->width, m->height, m->bitDepth});
    return out;
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < GraphicsDeviceList.GetSize(); ++i)
        names.push_back(GraphicsDeviceList[i]->name.c_str());
    return names;
}

class Direct3DListing : public ::testing::Test
{
protected:
    Direct3DFixture d3d;
};

} // namespace

TEST_F(Direct3DListing, HardwareDevicesAreNamedDriverSpaceDeviceWithTheModesTheirDepthsAllow)
{
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    // ASSERT rather than EXPECT, because the lines below index the list and would read past its
    // end if an entry were missing.
    ASSERT_EQ(Names(), (std::vector<std::string>{"display HAL", "second HAL"}));
    const CGraphicsDevice* primary = GraphicsDeviceList[0];
    EXPECT_EQ(primary->rendererType, kRendererDirect3D);
    // Only DDBD_32: the 8-bit, the too narrow, the too low and every 16-bit mode are dropped.
    EXPECT_EQ(ModesOf(primary), (std::vector<ListedMode>{{800, 600, 32}}));
    // A pointer comparison: the selected mode is the head node of the device's own list, not an
    // equal mode stored elsewhere.
    EXPECT_EQ(primary->selectedMode, primary->modeList);
    EXPECT_EQ(primary->monitor, 0u);

    // The driver and device records are reached through the derived type, so the cast relies on
    // the entry having been listed by the Direct3D back end.
    const auto* second = static_cast<const CDirect3DGraphicsDevice*>(GraphicsDeviceList[1]);
    EXPECT_EQ(ModesOf(second), (std::vector<ListedMode>{{640, 480, 16}, {1024, 768, 32}}));
    EXPECT_EQ(second->selectedMode->width, 640) << "the first mode in DirectDraw's order is selected";
    EXPECT_EQ(second->monitor, 2u);
    ASSERT_NE(second->driver, nullptr);
    EXPECT_EQ(second->driver->primary, 0);
    EXPECT_EQ(second->device->windowed, 0) << "the second driver cannot render in a window";
}

TEST_F(Direct3DListing, DriversWithoutUsableDevicesStayOutOfTheDriverList)
{
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    std::vector<std::string> drivers;
    int devices = 0;
    for (CDirectDrawDriver* d = DirectDrawDriverList; d != nullptr; d = d->next) {
        drivers.push_back(d->driverName.c_str());
        for (CDirect3DDeviceInfo* i = d->devices; i != nullptr; i = i->next)
            ++devices;
    }
    // The small adapter's only device has no mode of 640 x 480 or more; the flat one has no Direct3D. The
    // secondary adapter's emulation device is never kept; the null device is skipped.
    EXPECT_EQ(drivers, (std::vector<std::string>{"display", "second"}));
    // The three are the display driver's HAL and RGB devices and the second driver's HAL. RGB is
    // counted although the Software switch is off: that switch filters GraphicsDeviceList, not the
    // driver list.
    EXPECT_EQ(devices, 3);
    const CDirect3DDeviceInfo* hal = DirectDrawDriverList->devices;
    EXPECT_EQ(hal->windowed, 1);
    EXPECT_EQ(hal->primaryWindow, 1);
    ASSERT_NE(hal->zFormats, nullptr);
    EXPECT_EQ(hal->zFormats->format.bitCount, 16u);
    ASSERT_NE(hal->zFormats->next, nullptr);
    EXPECT_EQ(hal->zFormats->next->format.bitCount, 24u);
}

TEST_F(Direct3DListing, SoftwareSwitchAddsOnlyThePrimaryDriversEmulationDevices)
{
    // Must precede List, which reads the switches while it runs.
    d3d.reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "Software", 1);
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"display HAL", "display RGB", "second HAL"}));
    // The emulation device reports DDBD_16: its 16-bit modes are kept.
    EXPECT_EQ(ModesOf(GraphicsDeviceList[1]),
              (std::vector<ListedMode>{{640, 480, 16}, {800, 600, 32}, {1024, 768, 16}}));

    // Software is still 1 from above, so turning Hardware off leaves just the emulation device.
    // The single name also shows that a second List replaces the earlier entries instead of
    // appending to them.
    d3d.reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "Hardware", 0);
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"display RGB"}));
}

TEST_F(Direct3DListing, Direct3DOffListsNothingAndReadsNoOtherSwitch)
{
    d3d.reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "Direct3D", 0);
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
    // Reading a missing switch writes its default, so a value that is still absent proves that the
    // switch was not read.
    EXPECT_FALSE(d3d.reg.UserHas("Graphics\\Enumeration", "Software"));
    EXPECT_FALSE(d3d.reg.UserHas("Graphics\\Enumeration", "Hardware"));

    d3d.reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "Direct3D", 1);
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    // Starts at a value that is not the default, so the 0 expected below must have come from the
    // registry.
    uint32_t value = 9;
    EXPECT_TRUE(d3d.reg.UserDword("Graphics\\Enumeration", "Software", value));
    EXPECT_EQ(value, 0u) << "a missing switch is written with its default";
}

TEST_F(Direct3DListing, WithoutTheExtendedEnumerationDriversHaveNoMonitor)
{
    plat::d3d::FakeMachine machine = LoadFakeMachine("two_adapters.txt");
    // With the extended enumeration the second driver reports monitor 2; without it the same
    // driver is listed with 0.
    machine.hasEnumerateEx = false;
    d3d.List(machine);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 2);
    EXPECT_EQ(GraphicsDeviceList[1]->monitor, 0u);
    EXPECT_EQ(DirectDrawEnumerated, 0) << "released after the listing";
}

TEST_F(Direct3DListing, EntriesKeepTheirRecordsAfterTheDriverListIsRebuilt)
{
    d3d.List(LoadFakeMachine("two_adapters.txt"));
    // Taken before the rebuild, so the checks below go through an entry that outlives the driver
    // list it was made from.
    auto* entry = static_cast<CDirect3DGraphicsDevice*>(GraphicsDeviceList[0]);
    EnumerateDirectDrawDrivers(); // drops the old driver list
    ReleaseDirectDraw();
    ASSERT_NE(entry->device, nullptr);
    EXPECT_STREQ(entry->device->deviceName.c_str(), "HAL");
    // The device's back pointer has to lead to the entry's own driver record; one into the dropped
    // list would dangle.
    EXPECT_EQ(entry->device->driver, entry->driver);
}

TEST(Direct3DMachine, DescriptionsThatMakeNoSenseAreRefusedWithTheLine)
{
    // Each text breaks one rule, and the message has to contain the second string, so a refusal
    // for another reason fails too.
    const struct
    {
        const char* text;
        const char* why;
    } cases[] = {
        {"mode 640 480 16", "mode before any driver"},
        {"driver primary \"a\" \"b\"\nzformat 16", "zformat before any device"},
        {"driver primary \"a\" \"b\"\ndevice hardware null \"x\" \"y\"\ntexformat 9999", "unknown texture format"},
        {"driver primary \"a\" \"b\" desktop=1x2", "bad desktop mode"},
        {"driver primary \"a\" \"b\"\nmode 640 -480 16", "bad number"},
        {"driver primary \"a", "unclosed quote"},
        {"driver primary \"a\" \"b\"\ndevice hardware null \"x\" \"y\"\nzformat 64", "zformat needs"},
        {"driver nonsense \"a\" \"b\"", "bad driver identifier"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so no driver or message of an earlier text can satisfy a
        // later check.
        plat::d3d::FakeMachine machine;
        std::string error;
        EXPECT_FALSE(plat::d3d::ParseFakeMachine(c.text, machine, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
    plat::d3d::FakeMachine machine;
    // Comments and blank lines alone are a valid description of a machine without drivers. The
    // error argument may be left out.
    EXPECT_TRUE(plat::d3d::ParseFakeMachine("# nothing\n\n", machine));
    EXPECT_TRUE(machine.drivers.empty());
}
