/*
 * Collects the DirectDraw drivers with their Direct3D devices, display modes and depth formats,
 * and turns them into entries of the graphics device list. EnumerateDirectDrawDrivers rebuilds
 * DirectDrawDriverList through nested callbacks: the driver callback opens interfaces in
 * Direct3DState, the device callback works with them, and they are dropped before the next driver.
 * ListDirect3DDevices filters that list by the settings, so it has to run after the enumeration.
 * Drivers, devices and modes are reference counted, and entries in the device list share them with
 * the driver list.
 */
#include "render/d3d/direct3d.h"

#include "render/device_list.h"
#include "render/render_settings.h"
#include "render/renderer_state.h"

#include <utility>

Direct3DModule Direct3DState;
CDirectDrawDriver* DirectDrawDriverList = nullptr;
d3d::HRESULT LastDirectXResult = d3d::DD_OK;
int32_t DirectDrawEnumerated = 0;

namespace {

template <class T> void Direct3DReleaseChain(T*& head)
{
    // Walked rather than recursed, so a long list cannot exhaust the stack.
    T* rest = std::exchange(head, nullptr);
    while (rest != nullptr) {
        // The link is cut only when this is the last reference, as the node's destructor would
        // otherwise release the rest by recursion. A node that someone else still holds keeps its
        // link, and the walk stops there because the rest now belongs to it.
        T* following = rest->refCount == 1 ? std::exchange(rest->next, nullptr) : nullptr;
        rest->Release();
        rest = following;
    }
}

// Takes over the caller's reference without adding one. Appending at the tail keeps the order in
// which the items were enumerated.
template <class T> void Direct3DAppendTail(T*& head, T* item)
{
    T** tail = &head;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = item;
}

// Direct3D goes before the DirectDraw object it was queried from.
void Direct3DDropListingInterfaces()
{
    Direct3DState.direct3D.reset();
    Direct3DState.hasDirectDraw4 = false;
    Direct3DState.directDraw.reset();
}

bool Direct3DModeAccepted(const d3d::SurfaceDesc& desc, const d3d::DeviceDesc& device)
{
    if (desc.width < 640 || desc.height < 480)
        return false;
    // 8-bit modes are refused, and 16, 24 and 32 bits need the matching render depth bit of the
    // device. Another depth, such as 15, passes without a check.
    switch (desc.pixelFormat.bitCount) {
    case 8:
        return false;
    case 16:
        return (device.deviceRenderBitDepth & d3d::DDBD_16) != 0;
    case 24:
        return (device.deviceRenderBitDepth & d3d::DDBD_24) != 0;
    case 32:
        return (device.deviceRenderBitDepth & d3d::DDBD_32) != 0;
    default:
        return true;
    }
}

bool Direct3DDeviceCallback(CDirectDrawDriver* driver, const plat::Guid* guid, const std::string& description,
                            const std::string& name, const d3d::DeviceDesc* hardware, const d3d::DeviceDesc* emulation)
{
    // False stops the enumeration, while true goes on to the next device, also when this one is
    // passed over.
    if (guid == nullptr || hardware == nullptr || emulation == nullptr || driver == nullptr)
        return false;
    if (*guid == d3d::NullDeviceGuid())
        return true;
    // No hardware flags means an emulated device. Those are kept for the primary driver only and
    // take the emulation description.
    const bool isHardware = hardware->flags != 0;
    if (!isHardware && !driver->primary)
        return true;
    auto* info = new CDirect3DDeviceInfo;
    // Set without AddRef: the driver owns its devices, and a counted link back would keep both
    // alive.
    info->driver = driver;
    info->guid = *guid;
    info->description = description.c_str();
    info->deviceName = name.c_str();
    info->desc = isHardware ? *hardware : *emulation;
    info->hardware = isHardware ? 1 : 0;

    d3d::DirectDraw& dd = *Direct3DState.directDraw;
    LastDirectXResult = dd.EnumDisplayModes([&](const d3d::SurfaceDesc& desc) {
        if (Direct3DModeAccepted(desc, info->desc)) {
            auto* mode = new CDirect3DDisplayMode;
            mode->desc = desc;
            mode->width = desc.width;
            mode->height = desc.height;
            mode->bitDepth = int32_t(desc.pixelFormat.bitCount);
            mode->refreshRate = int32_t(desc.refreshRate);
            // The links have the base type while the head has the derived one, so the head goes
            // through a base pointer and is cast back. Only the first append changes it.
            CDirect3DDisplayMode* head = info->modes;
            CDisplayMode* base = head;
            Direct3DAppendTail(base, static_cast<CDisplayMode*>(mode));
            info->modes = static_cast<CDirect3DDisplayMode*>(base);
        }
        return true;
    });
    if (Direct3DState.direct3D) {
        LastDirectXResult = Direct3DState.direct3D->EnumZBufferFormats(*guid, [&](const d3d::PixelFormat& f) {
            auto* z = new CZBufferFormat;
            z->format = f;
            Direct3DAppendTail(info->zFormats, z);
            return true;
        });
    }
    d3d::SurfaceDesc desktop;
    LastDirectXResult = dd.GetDisplayMode(desktop);
    // The device counts as windowed if an accepted mode has the desktop's depth: on a 16-bit
    // desktop, one 16-bit mode is enough. The primary driver's device is marked for the primary
    // window as well.
    if (driver->driverCaps.caps2 & d3d::DDCAPS2_CANRENDERWINDOWED) {
        for (CDisplayMode* m = info->modes; m != nullptr; m = m->next) {
            if (uint32_t(m->bitDepth) == desktop.pixelFormat.bitCount) {
                info->windowed = 1;
                if (driver->primary)
                    info->primaryWindow = 1;
            }
        }
    }
    // A device without an accepted mode is discarded; otherwise the driver's chain takes over the
    // creation reference.
    if (info->modes != nullptr)
        Direct3DAppendTail(driver->devices, info);
    else
        info->Release();
    return true;
}

bool Direct3DDriverCallback(const plat::Guid* guid, const std::string& description, const std::string& name,
                            uint32_t monitor)
{
    auto* driver = new CDirectDrawDriver;
    driver->description = description.c_str();
    driver->driverName = name.c_str();
    // DirectDraw reports the primary display driver with a null GUID.
    driver->primary = guid == nullptr ? 1 : 0;
    if (guid != nullptr)
        driver->guid = *guid;
    driver->monitor = monitor;

    Direct3DDropListingInterfaces();
    LastDirectXResult = d3d::DirectDrawCreate(guid, Direct3DState.directDraw);
    // A driver that cannot be opened is skipped, and true lets the enumeration reach the next one.
    if (LastDirectXResult != d3d::DD_OK) {
        driver->Release();
        return true;
    }
    LastDirectXResult = Direct3DState.directDraw->QueryDirectDraw4();
    Direct3DState.hasDirectDraw4 = LastDirectXResult == d3d::DD_OK;
    if (Direct3DState.hasDirectDraw4)
        LastDirectXResult = Direct3DState.directDraw->QueryDirect3D(Direct3DState.direct3D);
    // Both interfaces are required, because the device enumeration below runs on the Direct3D one
    // and that is queried only when DirectDraw4 is there.
    if (!Direct3DState.hasDirectDraw4 || !Direct3DState.direct3D) {
        Direct3DDropListingInterfaces();
        driver->Release();
        return true;
    }
    LastDirectXResult = Direct3DState.directDraw->GetCaps(driver->driverCaps, driver->emulationCaps);
    LastDirectXResult = Direct3DState.direct3D->EnumDevices(
        [&](const plat::Guid* g, const std::string& d, const std::string& n, const d3d::DeviceDesc* hw,
            const d3d::DeviceDesc* em) { return Direct3DDeviceCallback(driver, g, d, n, hw, em); });
    if (driver->devices != nullptr) {
        // This reference is for the list. The Release at the end gives up the creation reference,
        // so a listed driver is left with one and a driver without devices is destroyed.
        driver->AddRef();
        Direct3DAppendTail(DirectDrawDriverList, driver);
    }
    Direct3DDropListingInterfaces();
    driver->Release();
    return true;
}

} // namespace

CZBufferFormat::~CZBufferFormat()
{
    Direct3DReleaseChain(next);
}

CDirect3DDeviceInfo::~CDirect3DDeviceInfo()
{
    Direct3DReleaseChain(zFormats);
    // Only the reference on the head is given up, since an entry made by ListDirect3DDevices may
    // share this mode list and hold its own.
    if (modes)
        std::exchange(modes, nullptr)->Release();
    Direct3DReleaseChain(next);
}

CDirectDrawDriver::~CDirectDrawDriver()
{
    Direct3DReleaseChain(devices);
    Direct3DReleaseChain(next);
}

// Gives back the references taken in ListDirect3DDevices. The device goes first, while the driver
// its uncounted back pointer names is still held.
CDirect3DGraphicsDevice::~CDirect3DGraphicsDevice()
{
    if (device)
        std::exchange(device, nullptr)->Release();
    if (driver)
        std::exchange(driver, nullptr)->Release();
}

int32_t EnumerateDirectDrawDrivers()
{
    // The old list is dropped first, so enumerating again does not list the drivers twice.
    Direct3DReleaseChain(DirectDrawDriverList);
    const d3d::DriverCallback callback = Direct3DDriverCallback;
    if (d3d::HasDirectDrawEnumerateEx())
        LastDirectXResult = d3d::DirectDrawEnumerateEx(callback, d3d::DDENUM_ALL);
    else
        LastDirectXResult = d3d::DirectDrawEnumerate(callback);
    if (LastDirectXResult != d3d::DD_OK)
        return 0;
    // Says that the enumeration succeeded, not that a usable driver was found; the list may still
    // be empty.
    DirectDrawEnumerated = 1;
    return 1;
}

void ListDirect3DDevices()
{
    RenderSettingsKey key;
    key.Open("Graphics\\Enumeration");
    if (key.ReadDword("Direct3D", 1) == 0)
        return;
    // By default hardware devices are listed and software ones are not.
    const bool software = key.ReadDword("Software", 0) != 0;
    const bool hardware = key.ReadDword("Hardware", 1) != 0;
    key.Close();
    for (CDirectDrawDriver* driver = DirectDrawDriverList; driver != nullptr; driver = driver->next) {
        for (CDirect3DDeviceInfo* info = driver->devices; info != nullptr; info = info->next) {
            if (info->hardware ? !hardware : !software)
                continue;
            auto* entry = new CDirect3DGraphicsDevice;
            std::string name = driver->driverName.c_str();
            name += ' ';
            name += info->deviceName.c_str();
            entry->name = name.c_str();
            entry->rendererType = kRendererDirect3D;
            // The entry shares the device's mode list and takes its own reference on the head,
            // which outlives the device info if need be.
            if (info->modes) {
                info->modes->AddRef();
                entry->modeList = info->modes;
            }
            if (entry->selectedMode == nullptr)
                entry->SelectMode(entry->modeList);
            entry->monitor = driver->monitor;
            driver->AddRef();
            entry->driver = driver;
            info->AddRef();
            entry->device = info;
            GraphicsDeviceList.Add(entry);
            // Gives up the creation reference, which leaves the entry to the device list.
            entry->Release();
        }
    }
}

void ReleaseDirect3DInterfaces()
{
    Direct3DState.direct3D.reset();
    // The cooperative level and display mode are put back while the interface still exists; once
    // it is reset there is nothing left to call.
    if (Direct3DState.directDraw && Direct3DState.hasDirectDraw4) {
        Direct3DState.directDraw->SetCooperativeLevel(nullptr, d3d::DDSCL_NORMAL);
        Direct3DState.directDraw->RestoreDisplayMode();
    }
    if (Direct3DState.modeDirectDraw) {
        Direct3DState.modeDirectDraw->SetCooperativeLevel(nullptr, d3d::DDSCL_NORMAL);
        Direct3DState.modeDirectDraw->RestoreDisplayMode();
    }
    Direct3DState.modeDirectDraw.reset();
    Direct3DState.hasDirectDraw4 = false;
    Direct3DState.directDraw.reset();
    DirectDrawEnumerated = 0;
}
