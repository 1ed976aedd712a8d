// The credits screen's data: "Language\credits.txt" (group titles, each with a block of names; "//" lines are
// comments) and the short looping video "Video\credits.wd1" that the names scroll over.
#include "datakit.h"

#include "platform/file.h"
#include "platform/media.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 192;
// One second of video is kFps pictures and one second of sound is kRate samples a channel, so both
// tracks end together.
constexpr int32_t kFps = 25;
constexpr int32_t kRate = 22050;

const char kCredits[] = "// Who made the game, group by group.\r\n"
                        "group Design\r\n"
                        "{\r\n"
                        "    Ada Marsh\r\n"
                        "    Tomas Reyes\r\n"
                        "}\r\n"
                        "\r\n"
                        "GROUP Programming\r\n"
                        "{\r\n"
                        "    Lin Okafor\r\n"
                        "    Petra Volk\r\n"
                        "    Sam Ito\r\n"
                        "}\r\n"
                        "Group Thanks\r\n"
                        "group Testing\r\n"
                        "{\r\n"
                        "    Everyone who played\r\n"
                        "}\r\n";

// Slow stripes drifting down over a dark blue ground, one second long.
std::vector<std::vector<uint32_t>> CreditsPictures()
{
    std::vector<std::vector<uint32_t>> pictures;
    for (int32_t n = 0; n < kFps; ++n) {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        // The pattern repeats every 24 rows and shifts by 2 a picture. Picture 24 has shifted by
        // 48, two whole repeats, so it equals picture 0 and the loop closes without a jump.
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                pixels[size_t(y) * kWidth + x] = ((y + n * 2) / 12) % 2 ? 0x182848u : 0x101830u;
        pictures.push_back(std::move(pixels));
    }
    return pictures;
}

std::vector<int16_t> Hum()
{
    std::vector<int16_t> stereo;
    // One second holds exactly 110 waves, so the end meets the start without a click. Each value
    // is stored twice, once for each channel, at a peak of 3000 out of 32767.
    for (int32_t i = 0; i < kRate; ++i) {
        const double t = double(i) / kRate;
        const auto v = int16_t(std::lround(3000.0 * std::sin(2 * 3.14159265358979 * 110.0 * t)));
        stereo.push_back(v);
        stereo.push_back(v);
    }
    return stereo;
}

bool WriteCredits(const datakit::Context& ctx, std::string& error)
{
    const std::string path = datakit::DataPath(ctx, "Video\\credits.wd1", error);
    if (path.empty())
        return false;
    // The folder is the path up to its last forward slash; it is made first because the encoder
    // gets only the file's path.
    plat::CreateFolder(path.substr(0, path.rfind('/')));
    if (!plat::media::EncodeVideo(path, kWidth, kHeight, kFps, CreditsPictures(), Hum(), kRate)) {
        error = "cannot encode " + path;
        return false;
    }
    // The size less one keeps the string's closing zero out of the text file, which is written
    // only once the video has succeeded.
    return datakit::WriteDataFile(ctx, "Language\\credits.txt", kCredits, sizeof kCredits - 1, error);
}

} // namespace

DATAKIT_STEP("credits", 20, WriteCredits);
