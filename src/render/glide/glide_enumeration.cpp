/*
 * Asks the Glide 3 library for its boards and resolutions and offers each usable board to the
 * device list with 16-bit modes. The resolution queries run between grGlideInit and
 * grGlideShutdown, on functions bound beforehand. Once the library is loaded, every way out clears
 * the shared Glide table and unloads it again. A board for which no listed mode was found is not
 * added.
 */
#include "render/glide/glide.h"

#include "render/device_list.h"
#include "render/library_binding.h"
#include "render/render_settings.h"

#include <string>

namespace {

struct GlideListedMode
{
    int32_t width, height, code;
};
// The only modes ever offered; 640 x 480 is selected by default.
constexpr GlideListedMode kGlideListedModes[] = {
    {640, 480, 7}, {800, 600, 8}, {1024, 768, 12}, {1280, 1024, 13}, {1600, 1200, 14}};

void GlideListBoard(int32_t board)
{
    auto* device = new CGlideGraphicsDevice;
    device->name = CString(("Glide " + std::to_string(board)).c_str());
    device->rendererType = 2;
    device->glideVersion = 3;
    // The board is not selected: every board gets the answer of the current one.
    const GrResolution query{-1, 0, 2, 1};
    const int32_t n = Glide.grQueryResolutions(&query, nullptr);
    if (n > 0) {
        // The records start zeroed, so one that the second call leaves unfilled has 0 colour
        // buffers and fails the test below.
        std::vector<GrResolution> records(static_cast<size_t>(n));
        Glide.grQueryResolutions(&query, records.data());
        for (const GrResolution& r : records) {
            if (r.numColorBuffers < 2 || r.numAuxBuffers < 1 || r.refresh != 0)
                continue;
            for (const GlideListedMode& m : kGlideListedModes) {
                if (m.code != r.resolution)
                    continue;
                auto* mode = new CGlideDisplayMode;
                mode->width = m.width;
                mode->height = m.height;
                mode->bitDepth = 16;
                mode->resolutionCode = m.code;
                device->AppendMode(mode);
                if (m.width == 640)
                    device->SelectMode(mode);
            }
        }
    }
    if (device->modeList != nullptr)
        GraphicsDeviceList.Add(device);
    device->Release();
}

} // namespace

void EnumerateGlideDevices()
{
    {
        RenderSettingsKey key;
        key.Open("Graphics\\Enumeration");
        if (key.ReadDword("Glide", 1) == 0)
            return;
    }
    if (!LoadGlide("glide3x.dll"))
        return;
    int32_t boards = 0;
    // grGet returns the number of bytes it wrote; anything but 4 means boards was not filled in.
    if (!BindGlideListingFunctions() || Glide.grGet(plat::glide::GR_NUM_BOARDS, 4, &boards) != 4 || boards <= 0) {
        // Emptied before unloading, since its pointers lead into the library.
        Glide = GlideFunctions{};
        UnloadGlide();
        return;
    }
    Glide.grGlideInit();
    for (int32_t b = 0; b < boards; ++b)
        GlideListBoard(b);
    Glide.grGlideShutdown();
    Glide = GlideFunctions{};
    UnloadGlide();
}
