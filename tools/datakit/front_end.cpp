// The front end's data: the screens' backgrounds "Interface\Bkg%02x.tex" (the main menu, the player screens, the
// race choice, each race's menu and three slides), the music tracks "Music\<name>.mp2" of the menus, the ends of
// games and the day, night and combat moods, the music records of the parameter database and the texts of the
// menus and slides.
#include "datakit.h"

#include "foundation/language_file.h"
#include "platform/file.h"
#include "platform/media.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kFrontEndPi = 3.14159265358979323846;
constexpr int32_t kFrontEndMusicRate = 44100;
constexpr int kBackgroundSide = 256;

struct FrontEndBackground
{
    uint32_t code;
    uint32_t top, bottom; // 0x00RRGGBB
};

// Night blue for the menus, the races' colours for their screens, and three slides.
const FrontEndBackground kFrontEndBackgrounds[] = {
    {0x00, 0x101830, 0x304878}, {0x01, 0x181830, 0x404870}, {0x02, 0x102030, 0x305070},
    {0x22, 0x102040, 0x3060C0}, {0x42, 0x301008, 0xC04020}, {0x62, 0x082010, 0x30A050},
    {0xE0, 0x000000, 0x404040}, {0xE1, 0x100818, 0x503060}, {0xE2, 0x081810, 0x306040},
};

uint32_t Mix(uint32_t a, uint32_t b, double f)
{
    auto part = [&](int shift) {
        const double v = double(a >> shift & 0xFF) * (1.0 - f) + double(b >> shift & 0xFF) * f;
        return uint32_t(std::lround(v)) & 0xFF;
    };
    return 0xFF000000u | part(16) << 16 | part(8) << 8 | part(0);
}

// A vertical gradient with a soft horizon band and a ring of light, so that screens are told apart at a glance.
std::vector<uint8_t> FrontEndBackgroundTexture(const FrontEndBackground& b)
{
    TextureFileImage image;
    image.width = image.height = kBackgroundSide;
    image.texels.resize(size_t(kBackgroundSide) * kBackgroundSide);
    for (int y = 0; y < kBackgroundSide; ++y)
        for (int x = 0; x < kBackgroundSide; ++x) {
            const double f = double(y) / (kBackgroundSide - 1);
            const double dx = x - kBackgroundSide / 2.0, dy = y - kBackgroundSide * 0.4;
            const double ring = std::exp(-std::pow(std::sqrt(dx * dx + dy * dy) - 80.0, 2) / 60.0) * 0.35;
            image.texels[size_t(y) * kBackgroundSide + size_t(x)] = Mix(Mix(b.top, b.bottom, f), 0xFFFFFF, ring);
        }
    return WriteTextureFileBytes(image);
}

int16_t FrontEndLevel(double v)
{
    v = std::fmax(-1.0, std::fmin(1.0, v));
    return int16_t(std::lround(v * 30000.0));
}

// One plucked note, a little quieter on the right. The notes peak near full scale: the mixer plays music at a
// fifth of its level or less.
void AppendNote(std::vector<int16_t>& stereo, double hz, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kFrontEndMusicRate;
        const double envelope = std::exp(-t * 3.0) * std::fmin(1.0, t * 100.0);
        const double tone = std::sin(2 * kFrontEndPi * hz * t) + 0.25 * std::sin(2 * kFrontEndPi * 3 * hz * t);
        stereo.push_back(FrontEndLevel(0.75 * envelope * tone));
        stereo.push_back(FrontEndLevel(0.75 * envelope * tone * 0.9));
    }
}

// A phrase of soft notes: each track its own notes and speed. A phrase heard more than once starts each round
// on the next note of the last, and every other round an octave lower.
std::vector<int16_t> Phrase(const std::vector<double>& notes, double noteSeconds, int rounds = 1)
{
    const int32_t frames = int32_t(kFrontEndMusicRate * noteSeconds);
    std::vector<int16_t> stereo;
    for (int round = 0; round < rounds; ++round)
        for (size_t n = 0; n < notes.size(); ++n) {
            const double hz = notes[(n + size_t(round)) % notes.size()] * (round % 2 ? 0.5 : 1.0);
            AppendNote(stereo, hz, frames);
        }
    return stereo;
}

struct Track
{
    const char* name;
    std::vector<double> notes;
    double noteSeconds;
    int rounds = 1;
};

// The menus play their track once and stay silent after it, so theirs last a while (about 20 s); in a game the
// music player chooses the next mood's track every few seconds.
const Track kTracks[] = {
    {"Menu", {261.63, 329.63, 392.0, 523.25}, 0.4, 12},
    {"MenuAUR", {293.66, 369.99, 440.0}, 0.4, 16},
    {"MenuKOR", {196.0, 233.08, 293.66}, 0.4, 16},
    {"MenuSEL", {329.63, 415.3, 493.88}, 0.4, 16},
    {"Victory", {392.0, 493.88, 587.33, 783.99}, 0.3},
    {"Defeat", {392.0, 349.23, 311.13, 261.63}, 0.4},
    {"Day1", {261.63, 293.66, 329.63}, 0.5},
    {"Day2", {293.66, 329.63, 349.23}, 0.5},
    {"Day3", {329.63, 349.23, 392.0}, 0.5},
    {"Night1", {220.0, 196.0, 174.61}, 0.6},
    {"Combat1", {110.0, 110.0, 146.83, 110.0}, 0.2},
    {"Combat2", {123.47, 123.47, 164.81, 123.47}, 0.2},
};

bool WriteFrontEnd(const datakit::Context& ctx, std::string& error)
{
    for (const FrontEndBackground& b : kFrontEndBackgrounds) {
        char name[40];
        std::snprintf(name, sizeof name, "Interface\\Bkg%02x.tex", unsigned(b.code));
        if (!datakit::WriteDataFile(ctx, name, FrontEndBackgroundTexture(b), error))
            return false;
    }
    for (const Track& track : kTracks) {
        const std::string path = datakit::DataPath(ctx, std::string("Music\\") + track.name + ".mp2", error);
        if (path.empty())
            return false;
        plat::CreateFolder(path.substr(0, path.rfind('/')));
        if (!plat::media::EncodeSound(path, Phrase(track.notes, track.noteSeconds, track.rounds), kFrontEndMusicRate)) {
            error = "cannot encode " + path;
            return false;
        }
    }
    return true;
}

} // namespace

namespace datakit {

std::string MusicParSource()
{
    // Words: menu, race menu, two end tracks, five day, five night and five combat tracks (0 = none). The races'
    // records are the section's entries 0 to 2; the fourth carries the general menu track.
    std::string s = "class 0 10\n";
    s += "record \"MusicAUR\"\nword \"Menu\" \"MenuAUR\" \"Victory\" \"Defeat\" \"Day1\" \"Day2\" \"Day3\" 0 0 "
         "\"Night1\" 0 0 0 0 \"Combat1\" \"Combat2\" 0 0 0\n";
    s += "record \"MusicKOR\"\nword \"Menu\" \"MenuKOR\" \"Victory\" \"Defeat\" \"Day2\" \"Day3\" 0 0 0 "
         "\"Night1\" 0 0 0 0 \"Combat2\" 0 0 0 0\n";
    s += "record \"MusicSEL\"\nword \"Menu\" \"MenuSEL\" \"Victory\" \"Defeat\" \"Day3\" \"Day1\" 0 0 0 "
         "\"Night1\" 0 0 0 0 \"Combat1\" 0 0 0 0\n";
    s += "record \"MusicMenu\"\nword \"Menu\" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    return s;
}

void AddFrontEndTexts(LanguagePairs& pairs)
{
    const LanguagePairs texts = {
        {"translateMainMenuCampaign", "Campaign"},
        {"translateMainMenuSkirmish", "Skirmish"},
        {"translateMainMenuEditor", "Map editor"},
        {"translateMainMenuCredits", "Credits"},
        {"translateMainMenuExit", "Exit"},
        {"translateRaceMenuAUR", RaceName(1)},
        {"translateRaceMenuKOR", RaceName(2)},
        {"translateRaceMenuSEL", RaceName(3)},
        {"translateRaceMenuCampaign", "Campaign"},
        {"translateRaceMenuTutorial", "Tutorial"},
        {"translateRaceMenuLoad", "Load game"},
        {"translateRaceMenuVideos", "Videos"},
        {"translateRaceMenuIntro", "Intro"},
        // The video screen's list lines of the side intros.
        {"translateVideoAUR", RaceName(1) + " intro"},
        {"translateVideoKOR", RaceName(2) + " intro"},
        {"translateVideoSEL", RaceName(3) + " intro"},
        {"translateExitQuestion", "Leave the game?"},
        {"translateVersionPrefix", "Version "},
        {"translateVersionTypeInternal", " (sample data)"},
        {"translateSlideShowExit", "Exit"},
        {"translateSlideShowPrev", "Back"},
        {"translateSlideShowNext", "Next"},
        {"translateSlideShow_E0_1", "40,60,2\nThree sides, one planet."},
        {"translateSlideShow_E0_2", "40,90,*\nBuild, research, design your own units."},
        {"translateSlideShow_E1_1", "40,60,2\nFight on the surface and in the tunnels below."},
        {"translateSlideShow_E2_1", "40,60,2\nDay and night, rain and snow."},
        {"translateChooseMission", "Choose the next mission"},
        {"translateEndMission", "End the mission"},
        {"translateAIPLayerEasy", "Easy"},
        {"translateAIPlayerMedium", "Medium"},
        {"translateAIPlayerHard", "Hard"},
        {"translateDialogButtonCancel", "Cancel"},
        {"translateMenuEndEditorQuestion", "Leave the editor?"},
        {"translateMenuEndMissionQuestion", "End the mission?"},
    };
    pairs.insert(pairs.end(), texts.begin(), texts.end());
}

} // namespace datakit

DATAKIT_STEP("frontend", 20, WriteFrontEnd);
