// The textures the sample models wear, painted here: for each of the three races a hull and a deck for its
// vehicles and a wall and a roof for its buildings, each in the sixteen side colours (the owner's colour on a band
// or an emblem, the rest in the race's own metal), and the neutral ones: treads, gun metal, a crate, a building
// site, concrete, bark, leaves and the status signal. The models map them by projection (model_builder.h): v runs
// down a wall from its top, u across it.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kModelTextureSize = 64;

// A picture being painted: colours, and where the side colour goes (0: nowhere; else its brightness, 128 as
// the side colour stands).
struct Canvas
{
    std::vector<uint32_t> rgb = std::vector<uint32_t>(kModelTextureSize * kModelTextureSize, 0x808080);
    std::vector<uint8_t> side = std::vector<uint8_t>(kModelTextureSize * kModelTextureSize, 0);
    uint32_t seed = 1;
};

uint32_t ModelTextureScale(uint32_t colour, float k)
{
    auto part = [&](int shift) {
        const float v = float(colour >> shift & 0xFF) * k;
        return uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return part(16) | part(8) | part(0);
}

// Paints a rectangle (end exclusive, clipped) with a colour and a little grain.
void ModelTextureFill(Canvas& c, int x0, int y0, int x1, int y1, uint32_t colour, float grain = 0.05f)
{
    for (int y = std::max(y0, 0); y < std::min(y1, kModelTextureSize); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kModelTextureSize); ++x) {
            c.rgb[size_t(y * kModelTextureSize + x)] =
                ModelTextureScale(colour, 1.0f + grain * datakit::Grain(x, y, c.seed));
            c.side[size_t(y * kModelTextureSize + x)] = 0;
        }
}

// Marks a rectangle for the side colour at a brightness.
void SideArea(Canvas& c, int x0, int y0, int x1, int y1, int brightness = 128)
{
    for (int y = std::max(y0, 0); y < std::min(y1, kModelTextureSize); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kModelTextureSize); ++x)
            c.side[size_t(y * kModelTextureSize + x)] =
                uint8_t(std::clamp(brightness + int(8 * datakit::Grain(x, y, c.seed)), 1, 255));
}

// Darkens (k below 1) or lightens what is painted in a rectangle, side colour included.
void Shade(Canvas& c, int x0, int y0, int x1, int y1, float k)
{
    for (int y = std::max(y0, 0); y < std::min(y1, kModelTextureSize); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kModelTextureSize); ++x) {
            const size_t at = size_t(y * kModelTextureSize + x);
            c.rgb[at] = ModelTextureScale(c.rgb[at], k);
            if (c.side[at] != 0)
                c.side[at] = uint8_t(std::clamp(int(float(c.side[at]) * k), 1, 255));
        }
}

// Plates of w by h: a dark seam on their left and top edges, a light one below it, each plate a shade of its own.
void Plates(Canvas& c, int x0, int y0, int x1, int y1, int w, int h)
{
    for (int y = y0; y < y1; y += h)
        for (int x = x0; x < x1; x += w) {
            Shade(c, x, y, std::min(x + w, x1), std::min(y + h, y1), 1.0f + 0.06f * datakit::Grain(x, y, c.seed + 7));
            Shade(c, x, y, std::min(x + w, x1), y + 1, 0.55f);
            Shade(c, x, y + 1, std::min(x + w, x1), y + 2, 1.25f);
            Shade(c, x, y, x + 1, std::min(y + h, y1), 0.6f);
        }
}

void Rivets(Canvas& c, int x0, int y0, int x1, int y1, int step)
{
    for (int y = y0; y < y1; y += step)
        for (int x = x0; x < x1; x += step) {
            Shade(c, x, y, x + 1, y + 1, 1.5f);
            Shade(c, x + 1, y + 1, x + 2, y + 2, 0.5f);
        }
}

// Yellow and black stripes running down to the right.
void Hazard(Canvas& c, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ModelTextureFill(c, x, y, x + 1, y + 1, ((x + y) / 4) % 2 ? 0x202020 : 0xE0B020, 0.08f);
}

// A pane: dark glass with a lighter top corner, or lit from within.
void Window(Canvas& c, int x0, int y0, int x1, int y1, uint32_t glass, bool lit)
{
    ModelTextureFill(c, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 0x181818, 0.0f);
    ModelTextureFill(c, x0, y0, x1, y1, lit ? ModelTextureScale(glass, 1.6f) : glass, 0.04f);
    Shade(c, x0, y0, x1, y0 + 1, lit ? 1.2f : 1.5f);
}

struct Palette
{
    uint32_t metal, dark, trim, glass, light;
};

// Olive steel; rust-brown iron; pale ceramic with a blue glow.
const Palette kRaces[3] = {{0x7C8060, 0x34362A, 0xB8B088, 0x3C6478, 0xE8E0A0},
                           {0x7A5038, 0x2C2018, 0xA09078, 0x4A3028, 0xF0A040},
                           {0xB4BECA, 0x4E5864, 0xEEF4FA, 0x2C6C9C, 0x80E8FF}};

// Side of a vehicle: the trim at the top, the side colour's band, then the race's plates down to a dark sill.
void PaintHull(Canvas& c, int race)
{
    const Palette& p = kRaces[race];
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, p.metal);
    if (race == 0) {
        Plates(c, 0, 22, kModelTextureSize, 56, 16, 17);
        for (int x = 4; x < kModelTextureSize; x += 16) // vent slots
            for (int y = 28; y < 44; y += 4)
                ModelTextureFill(c, x, y, x + 8, y + 2, p.dark);
    } else if (race == 1) {
        Plates(c, 0, 22, kModelTextureSize, 56, 21, 12);
        Rivets(c, 2, 24, kModelTextureSize, 56, 6);
    } else {
        Plates(c, 0, 22, kModelTextureSize, 56, 32, 34);
        ModelTextureFill(c, 0, 38, kModelTextureSize, 40, p.light, 0.0f); // the glow line
    }
    ModelTextureFill(c, 0, 0, kModelTextureSize, 5, p.trim);
    SideArea(c, 0, 6, kModelTextureSize, 24);
    Shade(c, 0, 6, kModelTextureSize, 7, 1.3f);
    Shade(c, 0, 23, kModelTextureSize, 24, 0.6f);
    ModelTextureFill(c, 0, 56, kModelTextureSize, kModelTextureSize, p.dark);
}

// Top of a vehicle: plates, a hatch, and the owner's emblem in the middle.
void PaintDeck(Canvas& c, int race)
{
    const Palette& p = kRaces[race];
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, p.metal);
    Plates(c, 0, 0, kModelTextureSize, kModelTextureSize, race == 1 ? 21 : 32, race == 1 ? 21 : 32);
    if (race == 0) {
        SideArea(c, 12, 12, 52, 52);
        ModelTextureFill(c, 24, 24, 40, 40, p.dark); // the hatch
    } else if (race == 1) {
        for (int y = 8; y < 56; ++y)
            for (int x = 8; x < 56; ++x)
                if (((x + y) / 6) % 2)
                    SideArea(c, x, y, x + 1, y + 1);
        Rivets(c, 3, 3, kModelTextureSize, kModelTextureSize, 10);
    } else {
        for (int y = 0; y < kModelTextureSize; ++y)
            for (int x = 0; x < kModelTextureSize; ++x) {
                const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
                if (d < 24 * 24 && d >= 12 * 12)
                    SideArea(c, x, y, x + 1, y + 1, 150);
                else if (d < 6 * 6)
                    ModelTextureFill(c, x, y, x + 1, y + 1, p.light, 0.0f);
            }
    }
    Shade(c, 0, 0, kModelTextureSize, 2, 0.6f);
    Shade(c, 0, kModelTextureSize - 2, kModelTextureSize, kModelTextureSize, 0.6f);
}

// Buildings wear a palette apart from the vehicles' metal: pale concrete, sooty stone blocks, white ceramic. From
// the camera above, walls and roofs of the vehicles' olive and rust plates made a finished building read as one
// more vehicle standing by its units.
struct BuildingPalette
{
    uint32_t wall, trim, glass, light, roof;
};

const BuildingPalette kBuildingRaces[3] = {{0xB4AE92, 0x5E6248, 0x30505E, 0xF0DC90, 0x54574C},
                                           {0x8A847A, 0x6E3E26, 0x3A2A24, 0xF0A040, 0x463A32},
                                           {0xDCE2EA, 0x7C8C9C, 0x2C6C9C, 0x80E8FF, 0x8E9AA8}};

// Side of a building: a parapet, the side colour's band under it, storeys of windows in the race's masonry, and a
// pale concrete footing (a dark one read as tracks).
void PaintWall(Canvas& c, int race)
{
    const BuildingPalette& p = kBuildingRaces[race];
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, p.wall);
    if (race == 0) {
        Plates(c, 0, 10, kModelTextureSize, 56, 32, 23);
        for (int y = 15; y < 52; y += 13)
            for (int x = 3; x < kModelTextureSize; x += 10)
                Window(c, x, y, x + 6, y + 7, p.glass, (x * 7 + y) % 5 == 0);
    } else if (race == 1) {
        for (int y = 10; y < 56; y += 6) // stone courses, each offset by half a block
            for (int x = (y / 6 % 2) * 8 - 8; x < kModelTextureSize; x += 16) {
                Shade(c, x, y, x + 16, y + 6, 1.0f + 0.08f * datakit::Grain(x, y, c.seed + 3));
                Shade(c, x, y, x + 16, y + 1, 0.7f);
                Shade(c, x, y, x + 1, y + 6, 0.7f);
            }
        for (int y = 16; y < 52; y += 14)
            for (int x = 5; x < kModelTextureSize; x += 16)
                Window(c, x, y, x + 6, y + 9, p.glass, (x + y) % 3 == 0);
    } else {
        Plates(c, 0, 10, kModelTextureSize, 56, 64, 46);
        ModelTextureFill(c, 0, 20, kModelTextureSize, 30, p.glass, 0.04f); // bands of glazing
        ModelTextureFill(c, 0, 38, kModelTextureSize, 48, p.glass, 0.04f);
        for (int x = 0; x < kModelTextureSize; x += 8) {
            ModelTextureFill(c, x, 20, x + 1, 30, p.trim, 0.0f);
            ModelTextureFill(c, x, 38, x + 1, 48, p.trim, 0.0f);
        }
        ModelTextureFill(c, 0, 28, kModelTextureSize, 29, p.light, 0.0f);
        ModelTextureFill(c, 0, 46, kModelTextureSize, 47, p.light, 0.0f);
    }
    ModelTextureFill(c, 0, 0, kModelTextureSize, 3, p.trim);
    SideArea(c, 0, 3, kModelTextureSize, 9);
    Shade(c, 0, 8, kModelTextureSize, 9, 0.6f);
    ModelTextureFill(c, 0, 56, kModelTextureSize, kModelTextureSize, 0x9A968E, 0.1f);
    Shade(c, 0, 56, kModelTextureSize, 57, 0.7f);
}

// Top of a building: roofing in runs of the owner's colour, dark eaves, a vent and a skylight. A roof shows no
// emblem in its middle as a vehicle's deck does, so that a building and a vehicle do not read alike from above.
void PaintRoof(Canvas& c, int race)
{
    const BuildingPalette& p = kBuildingRaces[race];
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, p.roof, 0.08f);
    for (int y = 0; y < kModelTextureSize; y += 8) {
        SideArea(c, 0, y + 1, kModelTextureSize, y + 4, 120);
        Shade(c, 0, y + 1, kModelTextureSize, y + 2, 1.25f);
        Shade(c, 0, y + 5, kModelTextureSize, y + 6, 0.7f);
    }
    ModelTextureFill(c, 8, 40, 20, 52, ModelTextureScale(p.roof, 0.5f)); // a vent
    for (int y = 42; y < 51; y += 3)
        ModelTextureFill(c, 9, y, 19, y + 1, ModelTextureScale(p.trim, 1.2f), 0.0f);
    Window(c, 40, 12, 54, 22, p.glass, false); // a skylight
    Shade(c, 0, 0, kModelTextureSize, 3, 0.5f);
    Shade(c, 0, 0, 3, kModelTextureSize, 0.5f);
    Shade(c, 0, kModelTextureSize - 3, kModelTextureSize, kModelTextureSize, 0.5f);
    Shade(c, kModelTextureSize - 3, 0, kModelTextureSize, kModelTextureSize, 0.5f);
}

// Neutral pictures.
void PaintTread(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x2C2C2A, 0.1f);
    for (int x = 0; x < kModelTextureSize; x += 8) {
        ModelTextureFill(c, x, 0, x + 3, kModelTextureSize, 0x4A4A46, 0.1f);
        Shade(c, x, 0, x + 1, kModelTextureSize, 1.3f);
    }
    Shade(c, 0, 0, kModelTextureSize, 6, 0.7f);
    Shade(c, 0, kModelTextureSize - 6, kModelTextureSize, kModelTextureSize, 0.7f);
}

void PaintGun(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x4C5054, 0.08f);
    Shade(c, 0, 16, kModelTextureSize, 24, 1.45f);
    Shade(c, 0, 44, kModelTextureSize, kModelTextureSize, 0.7f);
    Plates(c, 0, 0, kModelTextureSize, kModelTextureSize, 32, 32);
}

void PaintCrate(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x8A8C90);
    Plates(c, 0, 0, kModelTextureSize, kModelTextureSize, 32, 24);
    SideArea(c, 0, 24, kModelTextureSize, 40);
    Shade(c, 0, 24, kModelTextureSize, 25, 1.3f);
    Hazard(c, 0, 0, 12, 12);
    Hazard(c, 52, 52, kModelTextureSize, kModelTextureSize);
    ModelTextureFill(c, 0, 58, kModelTextureSize, kModelTextureSize, 0x303234);
}

void PaintSite(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x9A968E, 0.1f);
    Hazard(c, 0, 0, kModelTextureSize, 10);
    for (int x = 0; x < kModelTextureSize; x += 16) // scaffold poles and boards
        ModelTextureFill(c, x, 10, x + 2, kModelTextureSize, 0x5A4A30);
    for (int y = 24; y < kModelTextureSize; y += 16)
        ModelTextureFill(c, 0, y, kModelTextureSize, y + 2, 0x6A5838);
}

void PaintConcrete(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x8E8C86, 0.12f);
    Plates(c, 0, 0, kModelTextureSize, kModelTextureSize, 32, 32);
}

void PaintBark(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x5A3C24, 0.15f);
    for (int x = 0; x < kModelTextureSize; x += 5)
        Shade(c, x, 0, x + 1, kModelTextureSize, 0.6f);
}

void PaintLeaves(Canvas& c)
{
    ModelTextureFill(c, 0, 0, kModelTextureSize, kModelTextureSize, 0x3A7A2E, 0.25f);
    for (int y = 0; y < kModelTextureSize; y += 4)
        for (int x = (y / 4 % 2) * 3; x < kModelTextureSize; x += 7)
            Shade(c, x, y, x + 3, y + 2, datakit::Grain(x, y, 5) > 0 ? 0.65f : 1.3f);
}

void PaintSignal(Canvas& c)
{
    for (int y = 0; y < kModelTextureSize; ++y)
        for (int x = 0; x < kModelTextureSize; ++x) {
            const int d = std::max(std::abs(x - 32), std::abs(y - 32));
            ModelTextureFill(c, x, y, x + 1, y + 1, d < 20 ? 0xFFD040 : 0xE04818, 0.0f);
        }
}

// The canvas as images: one, or one a side colour when anything takes the side colour.
std::vector<uint8_t> TextureBytes(const Canvas& c)
{
    const bool sided = std::any_of(c.side.begin(), c.side.end(), [](uint8_t s) { return s != 0; });
    std::vector<TextureFileImage> images(sided ? 16 : 1);
    for (uint32_t code = 0; code < images.size(); ++code) {
        TextureFileImage& image = images[code];
        image.width = image.height = kModelTextureSize;
        const uint32_t colour = datakit::SideColour(code, 255);
        for (size_t i = 0; i < c.rgb.size(); ++i)
            image.texels.push_back(
                0xFF000000u | (c.side[i] ? ModelTextureScale(colour, float(c.side[i]) / 128.0f * 0.85f) : c.rgb[i]));
    }
    const uint32_t counts[3] = {1, uint32_t(images.size()), 1};
    return WriteTextureFileBytes(images, counts);
}

bool WriteModelTextures(const datakit::Context& ctx, std::string& error)
{
    std::vector<std::pair<std::string, std::function<void(Canvas&)>>> textures = {
        {"Tread", PaintTread},       {"Gun", PaintGun},   {"Crate", PaintCrate},   {"Site", PaintSite},
        {"Concrete", PaintConcrete}, {"Bark", PaintBark}, {"Leaves", PaintLeaves}, {"Signal", PaintSignal}};
    for (int race = 0; race < 3; ++race) {
        const std::string n = std::to_string(race + 1);
        textures.push_back({"Hull" + n, [race](Canvas& c) { PaintHull(c, race); }});
        textures.push_back({"Deck" + n, [race](Canvas& c) { PaintDeck(c, race); }});
        textures.push_back({"Wall" + n, [race](Canvas& c) { PaintWall(c, race); }});
        textures.push_back({"Roof" + n, [race](Canvas& c) { PaintRoof(c, race); }});
    }
    uint32_t seed = 1;
    for (const auto& [name, paint] : textures) {
        Canvas canvas;
        canvas.seed = seed++;
        paint(canvas);
        if (!datakit::WriteDataFile(ctx, "Textures\\" + name + ".tex", TextureBytes(canvas), error))
            return false;
    }
    return true;
}

} // namespace

float datakit::Grain(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 32767.5f - 1.0f;
}

DATAKIT_STEP("model textures", 20, WriteModelTextures);
