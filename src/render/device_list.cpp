/*
 * Keeps the shared lists of graphics devices and monitors, and matches the choice saved under
 * "Graphics\Default" against the device list. The monitor list is rebuilt here from the display
 * system; the device list is only read, so it must have its entries before a default is looked up.
 * FindDefaultDevice and DescribeDefaultDeviceMiss walk the same settings and entries: the first
 * changes the entry it picks, the second changes none and puts a failure into words.
 */
#include "render/device_list.h"

#include "platform/display.h"
#include "platform/text.h"
#include "render/render_settings.h"

#include <cstring>
#include <string>

GraphicsDeviceArray GraphicsDeviceList;
CArray<PlainKind<MonitorInfo>> MonitorList;

namespace {

constexpr const char* kDefaultKey = "Graphics\\Default";

bool AllPresent(const RenderSettingsKey& key, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!key.IsPresent(name))
            return false;
    }
    return true;
}

} // namespace

void EnumerateMonitors()
{
    MonitorList.SetSize(0);
    for (const plat::display::Monitor& m : plat::display::ListMonitors()) {
        MonitorInfo info{};
        info.handle = m.handle;
        info.monitorRect[0] = m.bounds.left;
        info.monitorRect[1] = m.bounds.top;
        info.monitorRect[2] = m.bounds.right;
        info.monitorRect[3] = m.bounds.bottom;
        info.workRect[0] = m.work.left;
        info.workRect[1] = m.work.top;
        info.workRect[2] = m.work.right;
        info.workRect[3] = m.work.bottom;
        info.flags = m.primary ? kMonitorPrimary : 0;
        std::memcpy(info.deviceName, m.deviceName, sizeof info.deviceName);
        // The copy takes the whole field, so a name that fills it would bring no terminator; the
        // last byte is given up for one.
        info.deviceName[sizeof info.deviceName - 1] = '\0';
        MonitorList.Add(info);
    }
}

int32_t FindMonitor(uint32_t handle)
{
    for (int32_t i = 0; i < MonitorList.GetSize(); ++i) {
        if (MonitorList[i].handle == handle)
            return i;
    }
    return -1;
}

int32_t ReadRendererType()
{
    RenderSettingsKey key;
    key.Open(kDefaultKey);
    if (!AllPresent(key, {"Renderer", "Width", "Height", "BitDepth", "RendererType"}))
        return -1;
    uint32_t type = 0;
    // A value that is present but cannot be read as a number is replaced by -1, the same answer
    // this call gives.
    if (!key.QueryDword("RendererType", type)) {
        key.WriteDword("RendererType", static_cast<uint32_t>(-1));
        return -1;
    }
    return static_cast<int32_t>(type);
}

int32_t FindDefaultDevice()
{
    RenderSettingsKey key;
    key.Open(kDefaultKey);
    if (!AllPresent(key, {"Renderer", "Width", "Height", "BitDepth"}))
        return -1;
    std::string renderer;
    if (!key.QueryString("Renderer", renderer))
        renderer.clear();
    for (int32_t i = 0; i < GraphicsDeviceList.GetSize(); ++i) {
        CGraphicsDevice* device = GraphicsDeviceList[i];
        if (device == nullptr)
            return -1;
        if (!plat::EqualNoCase(device->name.c_str(), renderer))
            continue;
        // The presence test has passed by now, so these fallbacks matter just for values that
        // exist but give no number.
        int32_t width = key.ReadInt("Width", 640);
        int32_t height = key.ReadInt("Height", 480);
        int32_t depth = key.ReadInt("BitDepth", 16);
        CDisplayMode* mode = device->FindMode(width, height, depth);
        // A name match without the mode does not end the search: a later entry of the same name
        // may still have it. Nothing is selected until both match, so a failed search leaves the
        // entries' modes and full-screen flags alone.
        if (mode == nullptr)
            continue;
        device->SelectMode(mode);
        device->fullScreen = key.ReadInt("FullScreen", 0);
        return i;
    }
    return -1;
}

// Repeats the tests of FindDefaultDevice in the same order, with the same fallbacks and the same
// stop at a null entry. Change both together, or the reason given will not fit the failure.
std::string DescribeDefaultDeviceMiss()
{
    RenderSettingsKey key;
    key.Open(kDefaultKey);
    std::string missing;
    for (const char* name : {"Renderer", "Width", "Height", "BitDepth"})
        if (!key.IsPresent(name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        return "the graphics settings (" + std::string(kDefaultKey) + ") lack " + missing;
    std::string renderer;
    if (!key.QueryString("Renderer", renderer))
        renderer.clear();
    const int32_t width = key.ReadInt("Width", 640);
    const int32_t height = key.ReadInt("Height", 480);
    const int32_t depth = key.ReadInt("BitDepth", 16);
    std::string names;
    bool named = false;
    for (int32_t i = 0; i < GraphicsDeviceList.GetSize() && GraphicsDeviceList[i]; ++i) {
        const CGraphicsDevice* device = GraphicsDeviceList[i];
        names += std::string(names.empty() ? "\"" : ", \"") + device->name.c_str() + "\"";
        if (!plat::EqualNoCase(device->name.c_str(), renderer))
            continue;
        named = true;
        if (device->FindMode(width, height, depth))
            return {};
    }
    if (!named)
        return "the configured renderer \"" + renderer + "\" is none of the graphics devices found (" +
               (names.empty() ? std::string("none") : names) + ")";
    return "the renderer \"" + renderer + "\" has no display mode " + std::to_string(width) + " x " +
           std::to_string(height) + " x " + std::to_string(depth);
}
