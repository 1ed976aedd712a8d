// The results screen's data: the backgrounds it and the campaign choice fall back to ("Interface\Bkg%02x.tex"
// 09 won, 0F lost or ended, 2F the first side's loss; 29 is left out so that the fall-back shows), the sides'
// statistics banners ("Textures\Banner<side>Stat.tex"), the looks of its close button, numbers, separator and
// window, and the texts of its pages, the change of unit script and the campaign choice.
#include "datakit.h"

#include "dialogs/player_colours.h"
#include "foundation/language_file.h"
#include "scene/texture/texture_file_writer.h"
#include "ui/interface_data.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kResultsScreenWhite = 0xFFFFFFFF;
constexpr uint32_t kResultsScreenSelectionLook = 16;

struct ResultsScreenBackground
{
    uint32_t code;
    uint32_t top, bottom; // 0x00RRGGBB
};

// A mission that ends with a nonzero value (a victory's) takes the side's base + 9, one lost or ended by the player
// (value 0) base + 15: gold for a win (09), deep red for a loss (0F), and the first side's own loss in its blue
// darkened to a red dusk (2F), which shows a side's picture taking precedence over the shared one.
const ResultsScreenBackground kResultsScreenBackgrounds[] = {
    {0x09, 0x201808, 0x806020},
    {0x0F, 0x200808, 0x702020},
    {0x2F, 0x100818, 0x702838},
};

uint32_t Blend(uint32_t a, uint32_t b, int32_t step, int32_t steps)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t from = int32_t(a >> shift & 0xFF), to = int32_t(b >> shift & 0xFF);
        out |= uint32_t(from + (to - from) * step / steps) << shift;
    }
    return out;
}

// A vertical gradient crossed by a band of light, so that each screen is told apart at a glance.
std::vector<uint8_t> ResultsScreenBackgroundTexture(const ResultsScreenBackground& b)
{
    constexpr int32_t kSide = 256;
    TextureFileImage image;
    image.width = image.height = kSide;
    image.texels.resize(size_t(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const bool band = (x + y) % 64 < 6;
            const uint32_t base = Blend(b.top, b.bottom, y, kSide - 1);
            image.texels[size_t(y) * kSide + size_t(x)] = band ? Blend(base, 0xFFFFFF, 1, 4) : base;
        }
    return WriteTextureFileBytes(image);
}

// A side's statistics banner: its colours in stripes, diagonals or a ring.
std::vector<uint8_t> StatBanner(int32_t side)
{
    static const uint32_t kColours[3][2] = {{0x2040C0, 0xE0E0F0}, {0xB02020, 0x303030}, {0x20A040, 0xF0D040}};
    TextureFileImage image;
    image.width = image.height = 64;
    image.texels.resize(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool second = side == 0   ? (x / 8) % 2 == 0
                                : side == 1 ? ((x + y) / 8) % 2 == 0
                                            : (x - 32) * (x - 32) + (y - 32) * (y - 32) < 400;
            image.texels[size_t(y) * 64 + size_t(x)] = 0xFF000000u | kColours[side][second ? 1 : 0];
        }
    return WriteTextureFileBytes(image);
}

std::vector<uint32_t> ResultsScreenProperties(uint32_t font, uint32_t colour)
{
    return {font, 0, 0u << 16 | 1, colour, 1u << 16 | 1, kResultsScreenSelectionLook};
}

InterfaceStateSpec TextOnly(int16_t key, uint32_t font, uint32_t colour)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = {font, 0, 0u << 16 | 1, colour};
    return s;
}

bool WriteResultsScreen(const datakit::Context& ctx, std::string& error)
{
    for (const ResultsScreenBackground& b : kResultsScreenBackgrounds) {
        char name[40];
        std::snprintf(name, sizeof name, "Interface\\Bkg%02x.tex", unsigned(b.code));
        if (!datakit::WriteDataFile(ctx, name, ResultsScreenBackgroundTexture(b), error))
            return false;
    }
    const char* const banners[3] = {"Textures\\BannerAURStat.tex", "Textures\\BannerKORStat.tex",
                                    "Textures\\BannerSELStat.tex"};
    for (int32_t side = 0; side < 3; ++side)
        if (!datakit::WriteDataFile(ctx, banners[side], StatBanner(side), error))
            return false;
    return true;
}

} // namespace

void SetCloseMark(InterfaceStateSpec& state); // interface_close_mark.cpp

namespace {

// Where the dark bar fill lies in the frames texture (x 48-111 of rows 116-127 are free).
constexpr int16_t kResultsBarX = 48, kResultsBarY = 116, kResultsBarWidth = 16, kResultsBarHeight = 12;

} // namespace

// The numbers in the sides' colours stand on the bars. On a bright fill the light colours vanished and the dark
// ones had only their thin shadow, so the fill is about as dark as the empty part of the bar, a little greener,
// and bright rims at its top and bottom show how far it reaches.
void DrawResultsBarFill(std::vector<uint32_t>& pixels, int side)
{
    static const uint32_t kRows[kResultsBarHeight] = {0xFF78DC8C, 0xFF3CAA5F, 0xFF122E26, 0xFF122E26,
                                                      0xFF122E26, 0xFF122E26, 0xFF122E26, 0xFF122E26,
                                                      0xFF122E26, 0xFF122E26, 0xFF287846, 0xFF1E5032};
    for (int y = 0; y < kResultsBarHeight; ++y)
        for (int x = 0; x < kResultsBarWidth; ++x)
            pixels[size_t(kResultsBarY + y) * size_t(side) + size_t(kResultsBarX + x)] = kRows[y];
}

// The results screen's looks in a look set: the close button (45, fixed 24 by 24, its mark in the centre), the numbers
// and names (50, one state per player colour: the colour field of a text's state is the colour + 1), the separator (57,
// fixed 6 high) and the window itself (68, no frame). Looks the set has already are kept, but for the progress fill
// (18), which becomes the dark bar under the numbers.
void AddResultsLooks(InterfaceDataSpec& spec)
{
    for (InterfaceSchemeSpec& scheme : spec.schemes)
        if (scheme.id == 18)
            for (InterfaceStateSpec& state : scheme.states)
                state = BlockState(state.key, kResultsBarX, kResultsBarY, kResultsBarWidth, kResultsBarHeight, 0,
                                   state.properties);
    auto has = [&](uint8_t id) {
        for (const InterfaceSchemeSpec& scheme : spec.schemes)
            if (scheme.id == id)
                return true;
        return false;
    };
    if (!has(45)) {
        InterfaceSchemeSpec close{45, 0x3, {}};
        for (int16_t key = 0; key < 16; ++key) {
            close.states.push_back(
                BlockState(key, 48, (key & 0x6) ? 24 : 0, 24, 24, 4,
                           ResultsScreenProperties(0, (key & 0x6) ? 0xFF40E0FF : kResultsScreenWhite)));
            SetCloseMark(close.states.back());
        }
        spec.schemes.push_back(close);
    }
    if (!has(50)) {
        InterfaceSchemeSpec numbers{50, 0, {TextOnly(0, 0, kResultsScreenWhite)}};
        for (int16_t colour = 0; colour < kPlayerColourCount; ++colour)
            numbers.states.push_back(TextOnly(int16_t((colour + 1) << 8), 0, 0xFF000000u | PlayerColourValue(colour)));
        spec.schemes.push_back(numbers);
    }
    if (!has(57))
        spec.schemes.push_back(
            {57, 0x2, {BlockState(0, 48, 0, 32, 6, 2, ResultsScreenProperties(0, kResultsScreenWhite))}});
    if (!has(68))
        spec.schemes.push_back({68, 0, {TextOnly(0, 0, kResultsScreenWhite)}});
}

void AddCampaignChoiceTexts(LanguagePairs& pairs); // campaign_choice.cpp

void AddResultsTexts(LanguagePairs& pairs)
{
    AddCampaignChoiceTexts(pairs);
    const LanguagePairs texts = {
        {"translateStatisticsTabSummary", "Summary"},
        {"translateStatisticsTabMoney", "Money"},
        {"translateStatisticsTabUnitsStat", "Units"},
        {"translateStatisticsTabUnits", "Units destroyed"},
        {"translateStatisticsTabBuildings", "Buildings destroyed"},
        {"translateStatisticsHarvestedMoney", "Harvested"},
        {"translateStatisticsBuildings", "Buildings"},
        {"translateStatisticsUnits", "Units"},
        {"translateStatisticsResearches", "Researches"},
        {"translateStatisticsTotalScore", "Score"},
        {"translateStatisticsMoneySpent", "Money spent"},
        {"translateStatisticsBuildingsCost", "On buildings"},
        {"translateStatisticsUnitsCost", "On units"},
        {"translateStatisticsResearchesCost", "On research"},
        {"translateStatisticsAmmoCost", "On ammo"},
        {"translateStatisticsMoneyGiven", "Given to allies"},
        {"translateStatisticsMoneySentToBase", "Sent to base"},
        {"translateStatisticsUnitsBuild", "Built"},
        {"translateStatisticsUnitsDestroyed", "Destroyed"},
        {"translateStatisticsUnitsLost", "Lost"},
        {"translateStatisticsExperience", "Units at experience level"},
        {"translateStatisticsDestroyedTotal", "Destroyed in total"},
        {"translateChangeScriptSelectScriptSingle", "Choose a script for the unit"},
        {"translateChangeScriptSelectScriptMultiple", "Choose a script for the units"},
        {"translateDialogButtonOK", "OK"},
        {"translateSelectCampaignOK", "Start"},
        {"translateSelectCampaignTitleCampaign", "Choose a campaign"},
        {"translateSelectCampaignTitleTutorial", "Choose a tutorial"},
    };
    pairs.insert(pairs.end(), texts.begin(), texts.end());
}

DATAKIT_STEP("results screen", 30, WriteResultsScreen);
