// What the setup program shows and draws: its texts in "Language\Setup.lan", and the three banner textures
// its render test draws 2,000 times a frame (one pattern a side, with a soft alpha edge).
#include "datakit.h"

#include "foundation/language_file.h"
#include "scene/texture/texture_file_writer.h"

#include <algorithm>

namespace {

// A 64 x 64 banner: the side's colours in a pattern of its own, fading out toward the edge.
TextureFileImage SetupBanner(int side)
{
    // One row for each side, with the base colour first and the pattern colour second. The top
    // byte of every entry stays zero because the alpha is ORed into it below. The side indexes
    // this table unchecked, so it must be 0 to 2.
    static const uint32_t kColours[3][2] = {{0x2040C0, 0xE0E0F0}, {0xB02020, 0x303030}, {0x20A040, 0xF0D040}};
    TextureFileImage image;
    image.width = image.height = 64;
    image.flags |= 0x10; // drawn blended by its alpha
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            bool second = false;
            // Side 0 gets upright stripes 8 texels wide, side 1 slanted ones, and any other side a
            // disc around (32, 32). Left of or above the centre, x - 32 and y - 32 wrap as
            // unsigned numbers, yet their squares come out right: x = 30 still gives 4.
            if (side == 0)
                second = (x / 8) % 2 == 0;
            else if (side == 1)
                second = ((x + y) / 8) % 2 == 0;
            else
                second = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 20 * 20;
            // Distance to the nearest border, from 0 on the outermost texels to 31 in the middle.
            const uint32_t edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
            // The fade covers the outer 8 texels: alpha is 96 at distance 0, 236 at distance 7,
            // and 255 from distance 8 inward.
            const uint32_t alpha = edge >= 8 ? 255 : 96 + edge * 20;
            image.texels.push_back(alpha << 24 | kColours[side][second ? 1 : 0]);
        }
    return image;
}

// Stops at the first file that cannot be written and returns false; files written before it are
// not removed here.
bool WriteSetupData(const datakit::Context& ctx, std::string& error)
{
    const char* names[3] = {"Textures\\BANNERSELStat.tex", "Textures\\BANNERKORStat.tex",
                            "Textures\\BANNERAURStat.tex"};
    // The index picks both the file name and the pattern, so the order of the names must match the
    // rows of colours in SetupBanner.
    for (int side = 0; side < 3; ++side)
        if (!datakit::WriteDataFile(ctx, names[side], WriteTextureFileBytes(SetupBanner(side)), error))
            return false;
    // Each pair holds the text's key, then the wording shown for it.
    const LanguagePairs texts = {
        {"translateSetupCaption", "Vantrel Setup"},
        {"translateDialogButtonOK", "OK"},
        {"translateDialogButtonCancel", "Cancel"},
        {"translateDialogButtonTest", "Test"},
        {"translateDialogButtonTestAll", "Test all"},
        {"translateDialogFullscreen", "Full screen"},
        {"translateDialogRenderer", "Graphics device:"},
        {"translateDialogVideoMode", "Display mode:"},
        {"translateSetupPerformance", "Speed"},
        {"translateSetupGraphics", "Graphics"},
        {"translateSetupSound", "Sound"},
        {"translateSetupSoundAutodetect", "Automatic"},
        {"translateSetupSoundHardware", "Hardware mixing"},
        {"translateSetupSoundSoftware", "Software mixing"},
        {"translateSetupSoundNone", "No sound"},
        {"translateSetupMisc", "Miscellaneous"},
        {"translateSetupMiscPlayIntro", "Play the intro"},
        {"translateSetupMiscAutorun", "Autorun on CD"},
        {"translateSetupTestOK", "<OK>"},
        {"translateSetupTestFailed", "<Failed>"},
        {"translateSetupNotTested", "<Not tested>"},
        {"translateSetupNo3DHardwareDetected", "No graphics device that can draw in 3D was found."},
        {"translateSetupFailedWarning",
         "The test of this display mode failed. Choose another mode or another graphics device."},
        {"translateSetupTestAllWarning", "Every display mode of this device will now be tested. Go on?"},
        {"translateSetupSelectImpossible", "This display mode failed its test and cannot be chosen."},
        {"translateSetupTestRecomended", "This display mode has not been tested yet. Use it anyway?"},
        {"translateSetupStartFailed", "The game could not be started:"},
    };
    return datakit::WriteDataFile(ctx, "Language\\Setup.lan", WriteLanguageFile(texts), error);
}

} // namespace

DATAKIT_STEP("setup", 25, WriteSetupData);
