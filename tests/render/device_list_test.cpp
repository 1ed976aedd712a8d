/*
 * Checks how graphics devices are listed and how the configured one is chosen. Monitors and pixel
 * formats come from tables set by the tests, the settings from a registry fixture with a user and
 * a machine hive. EnumerateMonitors fills MonitorList, ListOpenGLDevices builds devices from it
 * and from the formats, and FindDefaultDevice picks an entry of GraphicsDeviceList by name and
 * mode. Both lists are global, so they have to be emptied between tests.
 */
#include "fixtures/render_registry.h"
#include "platform/display.h"
#include "platform/gl.h"
#include "platform/library.h"
#include "render/device_list.h"
#include "render/opengl/opengl_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kDefault = "Graphics\\Default";
using plat::Hive;

// Each entry of modes is width, height and bit depth. The caller receives the device with a
// reference of its own to release.
CGraphicsDevice* MakeDevice(const char* name, std::initializer_list<std::array<int32_t, 3>> modes)
{
    auto* device = new CGraphicsDevice;
    device->name = name;
    device->rendererType = 1;
    for (const auto& m : modes) {
        auto* mode = new CDisplayMode;
        mode->width = m[0];
        mode->height = m[1];
        mode->bitDepth = m[2];
        device->AppendMode(mode);
    }
    return device;
}

// Starts and ends with an empty global device list, so that the indexes expected in a test count
// only the devices it added.
class DeviceList : public ::testing::Test
{
protected:
    void SetUp() override { GraphicsDeviceList.SetSize(0); }
    void TearDown() override { GraphicsDeviceList.SetSize(0); }
    // The list takes its own reference; releasing the creator's leaves the list as owner, and
    // SetSize(0) lets the device go.
    void Add(CGraphicsDevice* device)
    {
        GraphicsDeviceList.Add(device);
        device->Release();
    }
    // Writes the four values a default device cannot do without. FullScreen and RendererType are
    // left out, so that a test can see what happens when they are absent.
    void Configure(Hive hive, const char* renderer, uint32_t width, uint32_t height, uint32_t depth)
    {
        reg.SetString(hive, kDefault, "Renderer", renderer);
        reg.SetDword(hive, kDefault, "Width", width);
        reg.SetDword(hive, kDefault, "Height", height);
        reg.SetDword(hive, kDefault, "BitDepth", depth);
    }
    RenderRegistryFixture reg;
};

TEST_F(DeviceList, DefaultDeviceIsTheFirstOfThatNameOfferingTheMode)
{
    Add(MakeDevice("OpenGL Hardware", {{640, 480, 16}}));
    Add(MakeDevice("OpenGL Hardware", {{640, 480, 16}, {800, 600, 16}}));
    // The name is compared without regard to case. Device 0 has the name but not 800 x 600, so the
    // search has to go on to device 1 instead of stopping at the first match.
    Configure(Hive::CurrentUser, "opengl hardware", 800, 600, 16);
    EXPECT_EQ(FindDefaultDevice(), 1);
    ASSERT_NE(GraphicsDeviceList[1]->selectedMode, nullptr);
    EXPECT_EQ(GraphicsDeviceList[1]->selectedMode->width, 800);
    // FullScreen was absent: 0 is written and the device runs in a window.
    uint32_t fullScreen = 7;
    EXPECT_TRUE(reg.UserDword(kDefault, "FullScreen", fullScreen));
    EXPECT_EQ(fullScreen, 0u);
    EXPECT_EQ(GraphicsDeviceList[1]->fullScreen, 0);
}

TEST_F(DeviceList, DefaultDeviceMissesWithoutNameModeOrConfiguration)
{
    Add(MakeDevice("OpenGL Hardware", {{640, 480, 16}}));
    EXPECT_EQ(FindDefaultDevice(), -1); // nothing configured
    EXPECT_EQ(DescribeDefaultDeviceMiss(), "the graphics settings (Graphics\\Default) lack Renderer, Width, Height, "
                                           "BitDepth");
    Configure(Hive::CurrentUser, "OpenGL Software", 640, 480, 16);
    EXPECT_EQ(FindDefaultDevice(), -1); // no such name
    EXPECT_EQ(DescribeDefaultDeviceMiss(),
              "the configured renderer \"OpenGL Software\" is none of the graphics devices found (\"OpenGL "
              "Hardware\")");
    // The name matches now and only the depth is wrong. The description reports one obstacle at a
    // time: missing values first, then the name, then the mode.
    Configure(Hive::CurrentUser, "OpenGL Hardware", 640, 480, 32);
    EXPECT_EQ(FindDefaultDevice(), -1); // no such mode
    EXPECT_EQ(DescribeDefaultDeviceMiss(), "the renderer \"OpenGL Hardware\" has no display mode 640 x 480 x 32");
    Configure(Hive::CurrentUser, "OpenGL Hardware", 640, 480, 16);
    reg.SetDword(Hive::CurrentUser, kDefault, "FullScreen", 1);
    // An empty text means that the settings lead to a device.
    EXPECT_EQ(DescribeDefaultDeviceMiss(), "");
    EXPECT_EQ(FindDefaultDevice(), 0);
    EXPECT_EQ(GraphicsDeviceList[0]->fullScreen, 1);
}

TEST_F(DeviceList, MachineOnlyValuesAreReadAndNothingIsWritten)
{
    Add(MakeDevice("OpenGL Hardware", {{1024, 768, 32}}));
    Configure(Hive::LocalMachine, "OpenGL Hardware", 1024, 768, 32);
    reg.SetDword(Hive::LocalMachine, kDefault, "FullScreen", 1);
    reg.SetDword(Hive::LocalMachine, kDefault, "RendererType", 1);
    // Height is in both hives, the other values in the machine hive alone. A partly filled user
    // hive must not hide the machine's values.
    reg.SetDword(Hive::CurrentUser, kDefault, "Height", 768);
    EXPECT_EQ(FindDefaultDevice(), 0);
    EXPECT_EQ(ReadRendererType(), 1);
    // An absent FullScreen is otherwise stored as 0 for the user; here the machine hive supplies
    // it, so nothing is copied over.
    EXPECT_FALSE(reg.UserHas(kDefault, "Width"));
    EXPECT_FALSE(reg.UserHas(kDefault, "FullScreen"));
    EXPECT_FALSE(reg.UserHas(kDefault, "RendererType"));
}

TEST_F(DeviceList, RendererTypeNeedsTheWholeConfiguration)
{
    EXPECT_EQ(ReadRendererType(), -1);
    EXPECT_FALSE(reg.UserHas(kDefault, "RendererType")); // nothing is written while values are missing
    Configure(Hive::CurrentUser, "OpenGL Hardware", 640, 480, 16);
    // All four values are there, but RendererType itself is still missing, which also reads as -1.
    EXPECT_EQ(ReadRendererType(), -1);
    reg.SetDword(Hive::CurrentUser, kDefault, "RendererType", 3);
    EXPECT_EQ(ReadRendererType(), 3);
}

TEST_F(DeviceList, RendererTypeOfTheWrongKindBecomesMinusOne)
{
    Configure(Hive::CurrentUser, "OpenGL Hardware", 640, 480, 16);
    // A string stands where a number is expected. The read gives -1 and replaces the string by
    // that number, stored unsigned as 0xFFFFFFFF.
    reg.SetString(Hive::CurrentUser, kDefault, "RendererType", "OpenGL");
    EXPECT_EQ(ReadRendererType(), -1);
    uint32_t written = 0;
    EXPECT_TRUE(reg.UserDword(kDefault, "RendererType", written));
    EXPECT_EQ(written, 0xFFFFFFFFu);
}

TEST(Monitors, ListedFromTheDisplayAndFoundByHandle)
{
    plat::display::Monitor a, b;
    a.handle = 1;
    a.primary = true;
    a.bounds = {0, 0, 1920, 1080};
    a.work = {0, 0, 1920, 1040};
    std::strcpy(a.deviceName, "\\\\.\\DISPLAY1");
    b.handle = 2;
    b.bounds = {1920, 0, 3200, 1024};
    b.work = {1920, 30, 3200, 1024};
    std::strcpy(b.deviceName, "\\\\.\\DISPLAY2");
    plat::display::SetMonitorTable(std::vector{a, b});
    EnumerateMonitors();
    // The table is withdrawn right after the enumeration, so the checks below can only be answered
    // from the copies in MonitorList.
    plat::display::SetMonitorTable(std::nullopt);
    ASSERT_EQ(MonitorList.GetSize(), 2);
    EXPECT_EQ(MonitorList[0].flags, kMonitorPrimary);
    // The rectangle is left, top, right, bottom; index 1 is the top edge, 30 pixels down on the
    // second monitor.
    EXPECT_EQ(MonitorList[1].workRect[1], 30);
    EXPECT_STREQ(MonitorList[1].deviceName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(FindMonitor(2), 1);
    EXPECT_EQ(FindMonitor(3), -1);
    MonitorList.SetSize(0);
    EXPECT_EQ(FindMonitor(1), -1);
}

// OpenGL listing against pixel-format tables, with a stand-in library that starts without a display.

void* FindNothing(const char*)
{
    // Every lookup of a function fails, so a listing that succeeds has not depended on one.
    return nullptr;
}

// Adds a library, a pixel-format table and an empty monitor list to the device fixture. Its own
// set-up runs after the base class's and its teardown before it.
class OpenGLListing : public DeviceList
{
protected:
    void SetUp() override
    {
        DeviceList::SetUp();
        plat::RegisterLibraryStandIn({"opengl32.dll", [] { return true; }, FindNothing, nullptr});
        // Monitors left over from another test would put their names in front of the device names
        // and multiply the devices.
        MonitorList.SetSize(0);
    }
    void TearDown() override
    {
        plat::ResetLibraryStandIns();
        plat::gl::SetPixelFormatTable({});
        MonitorList.SetSize(0);
        DeviceList::TearDown();
    }
    // Fields not set here keep their defaults, and such a format qualifies for listing. A test can
    // therefore spoil a single property and see that format rejected.
    static plat::gl::PixelFormat Format(int colourBits, bool software = false)
    {
        plat::gl::PixelFormat f;
        f.colourBits = colourBits;
        f.generic = software;
        return f;
    }
    // Follows the linked list in its own order and ends each mode with a space, which is why the
    // expected texts end with one too.
    static std::string Modes(const CGraphicsDevice* device)
    {
        std::string text;
        for (CDisplayMode* m = device->modeList; m; m = m->next)
            text +=
                std::to_string(m->width) + "x" + std::to_string(m->height) + "x" + std::to_string(m->bitDepth) + " ";
        return text;
    }
};

TEST_F(OpenGLListing, HardwareFormatsOf16And32BitsGiveEightModes)
{
    auto palette = Format(32);
    palette.needsPalette = true;
    auto single = Format(24);
    single.doubleBuffer = false;
    auto shallowDepth = Format(24);
    shallowDepth.depthBits = 8;
    // Formats are numbered from 1 in this order. Slots 0, 1 and 2 of pixelFormats stand for 16, 24
    // and 32 bits: format 6 wins over 1, both 24-bit formats are rejected and leave 0, and palette
    // format 3 does not displace 2. Two depths in four sizes make eight modes.
    plat::gl::SetPixelFormatTable({Format(16), Format(32), palette, single, shallowDepth, Format(16)});
    ListOpenGLDevices(nullptr);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1);
    auto* device = dynamic_cast<COpenGLGraphicsDevice*>(GraphicsDeviceList[0]);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->name.c_str(), "OpenGL Hardware");
    EXPECT_STREQ(device->libraryName.c_str(), "opengl32.dll");
    EXPECT_EQ(device->rendererType, 1);
    EXPECT_EQ(device->pixelFormats[0], 6); // the highest-numbered qualifying format
    EXPECT_EQ(device->pixelFormats[1], 0);
    EXPECT_EQ(device->pixelFormats[2], 2);
    EXPECT_EQ(Modes(device), "640x480x16 800x600x16 1024x768x16 1280x1024x16 "
                             "640x480x32 800x600x32 1024x768x32 1280x1024x32 ");
    ASSERT_NE(device->selectedMode, nullptr);
    // The 32-bit mode is preselected although the 16-bit modes come first in the list.
    EXPECT_EQ(device->selectedMode->bitDepth, 32);
    EXPECT_EQ(device->selectedMode->width, 640);
}

TEST_F(OpenGLListing, SoftwareDevicesOnlyWhenAskedAndNeverWithAPrefix)
{
    auto accelerated = Format(24, true);
    accelerated.genericAccelerated = true;
    plat::gl::SetPixelFormatTable({Format(16, true), accelerated});
    ListOpenGLDevices(nullptr);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1); // the accelerated generic format counts as hardware
    EXPECT_EQ(dynamic_cast<COpenGLGraphicsDevice*>(GraphicsDeviceList[0])->pixelFormats[1], 2);

    // Emptied so that the two devices counted next come from this call alone.
    GraphicsDeviceList.SetSize(0);
    reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "Software", 1);
    ListOpenGLDevices(nullptr);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 2);
    EXPECT_STREQ(GraphicsDeviceList[1]->name.c_str(), "OpenGL Software");

    GraphicsDeviceList.SetSize(0);
    // The Software switch is still on, yet a listing with a prefix yields the hardware device
    // only.
    OpenGLEnumerate(nullptr, "opengl32.dll", "Card");
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1);
    EXPECT_STREQ(GraphicsDeviceList[0]->name.c_str(), "Card OpenGL Hardware");
}

TEST_F(OpenGLListing, SwitchesAndASingleFormat)
{
    plat::gl::SetPixelFormatTable({Format(24)});
    reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "OpenGL", 0);
    ListOpenGLDevices(nullptr);
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
    EXPECT_FALSE(reg.UserHas("Graphics\\Enumeration", "Hardware")); // not read, so not written
    reg.SetDword(Hive::CurrentUser, "Graphics\\Enumeration", "OpenGL", 1);
    ListOpenGLDevices(nullptr);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 1);
    // One usable depth gives the four sizes once.
    EXPECT_EQ(GraphicsDeviceList[0]->ModeCount(), 4);
    uint32_t hardware = 0;
    // Hardware was absent, so the listing took 1 for it and stored that for the user.
    EXPECT_TRUE(reg.UserDword("Graphics\\Enumeration", "Hardware", hardware));
    EXPECT_EQ(hardware, 1u);
}

TEST_F(OpenGLListing, TwoMonitorsNameTheirDevicesAndCarryTheirHandles)
{
    // One format is enough for both monitors, since each monitor gets a device of its own.
    plat::gl::SetPixelFormatTable({Format(32)});
    plat::display::Monitor a, b;
    a.handle = 11;
    std::strcpy(a.deviceName, "\\\\.\\DISPLAY1");
    b.handle = 12;
    b.work = {1920, 0, 3200, 1024};
    std::strcpy(b.deviceName, "\\\\.\\DISPLAY2");
    plat::display::SetMonitorTable(std::vector{a, b});
    EnumerateMonitors();
    plat::display::SetMonitorTable(std::nullopt);
    ListOpenGLDevices(nullptr);
    ASSERT_EQ(GraphicsDeviceList.GetSize(), 2);
    EXPECT_STREQ(GraphicsDeviceList[0]->name.c_str(), "\\\\.\\DISPLAY1 OpenGL Hardware");
    EXPECT_STREQ(GraphicsDeviceList[1]->name.c_str(), "\\\\.\\DISPLAY2 OpenGL Hardware");
    EXPECT_EQ(GraphicsDeviceList[1]->monitor, 12u);
}

TEST_F(OpenGLListing, AMissingLibraryEndsTheListing)
{
    // The fixture has registered the library, so it has to be taken away again before the listing.
    plat::UnregisterLibraryStandIn("opengl32.dll");
    ListOpenGLDevices(nullptr);
    EXPECT_EQ(GraphicsDeviceList.GetSize(), 0);
}

} // namespace
