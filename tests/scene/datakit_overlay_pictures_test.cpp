// Sample pictures laid over the battlefield. The placement marks: every frame the marks name exists, a selection
// box and a footprint fill their cells visibly (not a thin ring that vanishes on grass), a selection box evenly,
// and a footprint that fits differs from one that does not. The compass: a dial on clear ground whose north
// differs from its south.
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_image.h"
#include "world/placement_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

#ifdef VANTREL_DATAKIT

namespace datakit_overlay_pictures_test {

struct SymbolCoverage
{
    double covered = 0; // share of texels with alpha
    double red = 0, green = 0, brightness = 0; // means over those texels, 0..1; brightness: the strongest channel
};

SymbolCoverage Measure(const CTextureImage& image)
{
    SymbolCoverage c;
    const int32_t n = image.width * image.height;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t t = image.Texels()[i];
        if ((t >> 24) < 32)
            continue;
        ++count;
        const double r = ((t >> 16) & 255) / 255.0, g = ((t >> 8) & 255) / 255.0, b = (t & 255) / 255.0;
        c.red += r;
        c.green += g;
        c.brightness += std::max({r, g, b});
    }
    c.covered = double(count) / n;
    if (count) {
        c.red /= count;
        c.green /= count;
        c.brightness /= count;
    }
    return c;
}

TEST(DatakitOverlayPictures, PlacementMarksShowOnTheirCells)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_symbols_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "ground", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, "Textures\\Symbolic.tex"));
    TextureImageArray images;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(images, "Textures\\Symbolic.tex", counts), 1);
    FillMarkFrameTable();

    for (int32_t mark = 1; mark <= 31; ++mark)
        EXPECT_LT(MarkFrameTable[mark - 1], images.size()) << "mark " << mark << " names a frame the file lacks";

    auto look = [&](int32_t mark) { return Measure(*images.at(MarkFrameTable[mark - 1])); };
    // Cells covered by a selection box or a footprint join into one shape only when each fills its cell.
    for (int32_t mark : {int32_t(kMarkSelection), 2, 3, int32_t(kMarkFailed), int32_t(kMarkPassed1), 8, 9}) {
        SCOPED_TRACE(mark);
        const SymbolCoverage c = look(mark);
        EXPECT_GT(c.covered, 0.9);
        EXPECT_GT(c.brightness, 0.5) << "dark marks vanish on grass and rock";
    }
    // A dragged selection box covers many cells at once: a rim on each would draw a grid instead of one band.
    for (int32_t mark : {int32_t(kMarkSelection), 2, 3}) {
        const CTextureImage& image = *images.at(MarkFrameTable[mark - 1]);
        const uint32_t middle = image.Texels()[image.height / 2 * image.width + image.width / 2];
        for (int32_t i = 0; i < image.width * image.height; ++i)
            ASSERT_EQ(image.Texels()[i], middle) << "mark " << mark << " texel " << i;
    }
    const SymbolCoverage fits = look(kMarkPassed1), fails = look(kMarkFailed);
    EXPECT_GT(fits.green, fits.red + 0.3);
    EXPECT_GT(fails.red, fails.green + 0.3);
}

TEST(DatakitOverlayPictures, TheCompassIsADialThatShowsNorth)
{
    const std::string folder = testing::TempDir() + "vantrel_datakit_compass_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "interface", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, "Interface\\Compass.tex"));
    TextureImageArray images;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(images, "Interface\\Compass.tex", counts), 1);
    const CTextureImage& image = *images.at(0);
    const int32_t w = image.width, h = image.height;
    auto texel = [&](int32_t x, int32_t y) { return image.Texels()[y * w + x]; };
    // Drawn as a square at the view's corner: only the dial may hide the battlefield.
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_LT(texel(x, y) >> 24, 16u) << "corner " << x << "," << y;
    EXPECT_LT(Measure(image).covered, 0.85);
    // Turned with the camera, it must tell north from south.
    EXPECT_NE(texel(w / 2, h / 4) & 0xFFFFFF, texel(w / 2, h * 3 / 4) & 0xFFFFFF);
    EXPECT_GT(texel(w / 2, h / 4) >> 24, 200u);
}

} // namespace datakit_overlay_pictures_test

#endif
