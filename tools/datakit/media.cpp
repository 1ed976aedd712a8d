// The music track, the side intro videos and their subtitles, and a clip for the full-screen video player. Pictures and tones are computed here and encoded
// with the platform's encoders (MPEG audio layer II, MPEG-1 video), so the files are the same on every run.
#include "datakit.h"

#include "platform/file.h"
#include "platform/media.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kMediaPi = 3.14159265358979323846;
constexpr int32_t kMediaMusicRate = 44100;
constexpr int32_t kVideoRate = 22050;
constexpr int32_t kVideoWidth = 256;
constexpr int32_t kVideoHeight = 192;
constexpr int32_t kVideoFps = 25;
// Both MediaPictures and Chord take their length from this, so a side intro's 50 pictures at 25 a
// second end together with its 44100 sound frames at 22050.
constexpr int32_t kVideoSeconds = 2;

// Turns a level in -1..1 into a 16-bit sample with a peak of 30000, a little under the type's
// limit of 32767.
int16_t MediaLevel(double v)
{
    // The clamp has to come before the cast: a level of 1.2 would give 36000, which an int16_t
    // cannot hold.
    v = std::fmax(-1.0, std::fmin(1.0, v));
    return int16_t(std::lround(v * 30000.0));
}

// A short tune of plucked notes, a little wider on the right than on the left.
std::vector<int16_t> Tune()
{
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 293.66};
    // Half a second a note, so the eight notes make four seconds.
    const int32_t noteFrames = kMediaMusicRate / 2;
    std::vector<int16_t> stereo;
    for (double hz : notes) {
        for (int32_t i = 0; i < noteFrames; ++i) {
            // Time starts again at zero with each note, which restarts both the envelope and the
            // phase of the sines.
            const double t = double(i) / kMediaMusicRate;
            // The second factor climbs from 0 to 1 in 5 ms, so a note starts without a click; the
            // decay has brought it down to about 0.14 when the next one begins.
            const double envelope = std::exp(-t * 4.0) * std::fmin(1.0, t * 200.0);
            const double tone = std::sin(2 * kMediaPi * hz * t) + 0.3 * std::sin(2 * kMediaPi * 2 * hz * t);
            // Samples are interleaved, left then right. The tone peaks at 1.3 at most, so 0.45
            // keeps both channels below the clamp.
            stereo.push_back(MediaLevel(0.45 * envelope * tone));
            stereo.push_back(MediaLevel(0.45 * envelope * (tone * 0.8 + 0.2 * std::sin(2 * kMediaPi * hz * 1.5 * t))));
        }
    }
    return stereo;
}

// What sets one side's video apart: the name gives the file Video\<name>.wd1 and also heads the
// side's block in kSubtitles, so a renaming has to touch both. The colour goes to MediaPictures,
// hz to Chord as the lowest note.
struct Intro
{
    const char* name;
    uint32_t colour; // 0x00RRGGBB of the side
    double hz;
};

const Intro kIntros[] = {{"VideoAUR", 0x3060C0, 196.0}, {"VideoKOR", 0xC04020, 164.81}, {"VideoSEL", 0x30A050, 220.0}};

// Scales each channel by itself: 0x3060C0 at 0.5 gives 0x183060. The factor must stay within 0..1,
// because the mask wraps a larger result instead of limiting it.
uint32_t MediaScale(uint32_t colour, double f)
{
    auto part = [&](int shift) { return uint32_t(std::lround(double(colour >> shift & 0xFF) * f)) & 0xFF; };
    return part(16) << 16 | part(8) << 8 | part(0);
}

// The side's colour fading in from black, with a white bar sweeping across.
std::vector<std::vector<uint32_t>> MediaPictures(const Intro& intro)
{
    const int32_t count = kVideoFps * kVideoSeconds;
    std::vector<std::vector<uint32_t>> pictures;
    for (int32_t n = 0; n < count; ++n) {
        std::vector<uint32_t> pixels(size_t(kVideoWidth) * kVideoHeight);
        // Full colour is reached at picture 25, after one second.
        const double fade = std::fmin(1.0, double(n) / kVideoFps);
        // Dividing by count - 1 puts the bar at x = 240 in the last picture, flush with the right
        // edge. It needs at least two pictures, or it divides by zero.
        const int32_t bar = n * (kVideoWidth - 16) / (count - 1);
        for (int32_t y = 0; y < kVideoHeight; ++y)
            for (int32_t x = 0; x < kVideoWidth; ++x) {
                const double shade = 0.5 + 0.5 * double(y) / kVideoHeight;
                const bool inBar = x >= bar && x < bar + 16 && y > kVideoHeight / 3 && y < 2 * kVideoHeight / 3;
                // The bar bypasses the fade, so it is already white in the first picture, while
                // the rest is still black. Fade and shade are both at most 1, as MediaScale
                // requires.
                pixels[size_t(y) * kVideoWidth + x] = inBar ? 0xFFFFFFu : MediaScale(intro.colour, fade * shade);
            }
        pictures.push_back(std::move(pixels));
    }
    return pictures;
}

// One second of rings widening from the middle.
std::vector<std::vector<uint32_t>> IntroPictures()
{
    std::vector<std::vector<uint32_t>> pictures;
    for (int32_t n = 0; n < kVideoFps; ++n) {
        std::vector<uint32_t> pixels(320 * 240);
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const double r = std::sqrt(double((x - 160) * (x - 160) + (y - 120) * (y - 120)));
                // Rings are 8 pixels wide, 24 apart, and move out 4 a picture, so the pattern
                // repeats every six pictures. Adding 400 keeps the argument positive (n * 4
                // reaches 96); a negative remainder would always count as ring and fill the
                // middle.
                const bool ring = std::fmod(r - n * 4.0 + 400.0, 24.0) < 8.0;
                pixels[size_t(y) * 320 + x] = ring ? 0xD0A040u : 0x203050u;
            }
        pictures.push_back(std::move(pixels));
    }
    return pictures;
}

// A major chord, the root with 1.25 and 1.5 times its frequency, the same on both channels.
std::vector<int16_t> Chord(double hz)
{
    std::vector<int16_t> stereo;
    const int32_t frames = kVideoRate * kVideoSeconds;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kVideoRate;
        // Rises over the first second and falls over the last, so the sound starts and ends in
        // silence; with two seconds the peak is at t = 1.
        const double swell = std::fmin(1.0, t) * std::fmin(1.0, double(kVideoSeconds) - t);
        const double v = std::sin(2 * kMediaPi * hz * t) + std::sin(2 * kMediaPi * hz * 1.25 * t) +
                         std::sin(2 * kMediaPi * hz * 1.5 * t);
        stereo.push_back(MediaLevel(0.2 * swell * v));
        stereo.push_back(MediaLevel(0.2 * swell * v));
    }
    return stereo;
}

// Turns a data name into a real path and makes its folder, for the encoders, which are given a
// path to write to. An empty path from DataPath means failure, with the reason left in error.
bool Prepare(const datakit::Context& ctx, const std::string& name, std::string& path, std::string& error)
{
    path = datakit::DataPath(ctx, name, error);
    if (path.empty())
        return false;
    // Relies on the path having '/' before the file name; without one, rfind finds nothing and the
    // whole path would be taken as the folder.
    plat::CreateFolder(path.substr(0, path.rfind('/')));
    return true;
}

const char kSubtitles[] = "// Subtitles of the videos: a text shows from its moment (a fraction of the video) on;\n"
                          "// PosY places the texts after it (a fraction of the picture's height from its top).\n"
                          "cutscene VideoAUR\n"
                          "{\n"
                          "    text 0.05 \"The convoy reached the valley at dawn.\"\n"
                          "    PosY 0.85\n"
                          "    text 0.5 \"Nobody expected the ground to answer.\"\n"
                          "}\n"
                          "\n"
                          "cutscene VideoKOR\n"
                          "{\n"
                          "    text 0.05 \"The furnaces never sleep.\"\n"
                          "    text 0.55 \"Neither do we.\"\n"
                          "}\n"
                          "\n"
                          "cutscene VideoSEL\n"
                          "{\n"
                          "    PosY 0.1\n"
                          "    text 0.1 \"We were here first, and we will be here last.\"\n"
                          "}\n";

// Stops at the first failure and leaves the files written before it in place.
bool WriteMedia(const datakit::Context& ctx, std::string& error)
{
    std::string path;
    if (!Prepare(ctx, "Music\\Track01.mp2", path, error))
        return false;
    // The rate must be the one Tune computed its samples for, or pitch and length change.
    if (!plat::media::EncodeSound(path, Tune(), kMediaMusicRate)) {
        error = "cannot encode " + path;
        return false;
    }
    for (const Intro& intro : kIntros) {
        if (!Prepare(ctx, std::string("Video\\") + intro.name + ".wd1", path, error))
            return false;
        if (!plat::media::EncodeVideo(path, kVideoWidth, kVideoHeight, kVideoFps, MediaPictures(intro), Chord(intro.hz),
                                      kVideoRate)) {
            error = "cannot encode " + path;
            return false;
        }
    }
    // A clip of a quarter of the full-video screen, which sits centred on black there. (Not an intro file: the
    // first display would play it on every start.)
    if (!Prepare(ctx, "Video\\Clip320.wd1", path, error))
        return false;
    if (!plat::media::EncodeVideo(path, 320, 240, kVideoFps, IntroPictures(), Chord(261.63), kVideoRate)) {
        error = "cannot encode " + path;
        return false;
    }
    // The - 1 leaves the string's closing zero byte out of the text file.
    return datakit::WriteDataFile(ctx, "Language\\subtitles.txt", kSubtitles, sizeof kSubtitles - 1, error);
}

} // namespace

DATAKIT_STEP("media", 20, WriteMedia);
