// The map editor's eight surface types ("teren1" to "teren8": winter, early spring, spring, summer, desert,
// volcanic, lava pits, moon). Each has the default terrain's tile patterns, numbered as there, and one for every
// other pair of types; a climate, minimap colours and ground of its own: one image per tile pattern, in which the
// grounds of the pattern's corners blend across the cell.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"
#include "world/terrain_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Texels on a side of a cell's image: small, since every surface has an image for each of its 120 patterns.
constexpr int kSize = 32;
constexpr int kCoarse = kSize / 4, kFine = kSize / 8;

// How a ground is drawn; its colour comes with it.
enum class Look {
    Soil,   // clods and soft patches
    Rock,   // coarse shading with cracks
    Sand,   // ripples
    Grass,  // short blades over darker ground
    Snow,   // bright, with blue shadows
    Ice,    // smooth, with streaks
    Ash,    // dark grit
    Embers, // dark grit with glowing specks
    Dust,   // grey with small craters
};

struct Ground
{
    Look look;
    uint32_t colour; // 0xRRGGBB
};

// Terrain types 0..7 as the editor's texture buttons name them: Soil 2, Rock, Rock 2, Soil, Grass, Sand, Sand 2,
// Grass 2. Soil is what a new map and the ground beyond its edge are made of, so it carries the surface's look:
// snow in winter, a meadow in spring and summer, sand in the desert.
using SurfaceGrounds = std::array<Ground, 8>;

const SurfaceGrounds kSurfaces[8] = {
    // Winter: snow, frosted grass, ice and cold grey rock.
    {{{Look::Snow, 0xD6DEE8},
      {Look::Rock, 0x8A9098},
      {Look::Rock, 0x6A707A},
      {Look::Snow, 0xF0F4FA},
      {Look::Grass, 0xB0BEB4},
      {Look::Ice, 0xB8D4EA},
      {Look::Soil, 0xA4A098},
      {Look::Grass, 0x6E8272}}},
    // Early spring: mud, pale last-year grass and melting snow.
    {{{Look::Soil, 0x5E4A36},
      {Look::Rock, 0x84847C},
      {Look::Rock, 0x62605A},
      {Look::Soil, 0x7C6850},
      {Look::Grass, 0x8E9662},
      {Look::Sand, 0xA8997A},
      {Look::Snow, 0xDCE2E6},
      {Look::Grass, 0x73844C}}},
    // Spring: a green meadow, fresh grass, dark earth.
    {{{Look::Soil, 0x6E5638},
      {Look::Rock, 0x8E8C86},
      {Look::Rock, 0x73716B},
      {Look::Grass, 0x689040},
      {Look::Grass, 0x5CA03C},
      {Look::Sand, 0xD2C08C},
      {Look::Sand, 0xB8A578},
      {Look::Grass, 0x3F802E}}},
    // Summer: a dry meadow, yellower grass, dry earth.
    {{{Look::Soil, 0x7A5E3C},
      {Look::Rock, 0x948E84},
      {Look::Rock, 0x78726A},
      {Look::Grass, 0x908A46},
      {Look::Grass, 0x7C9836},
      {Look::Sand, 0xDCC894},
      {Look::Sand, 0xC4AE7A},
      {Look::Grass, 0x507A2A}}},
    // Desert: sand and hardpan, red sandstone, dry scrub.
    {{{Look::Soil, 0xB8925A},
      {Look::Rock, 0xA87E58},
      {Look::Rock, 0x8C6446},
      {Look::Sand, 0xDCBC7C},
      {Look::Grass, 0xA4A064},
      {Look::Sand, 0xE8D092},
      {Look::Sand, 0xCCA66A},
      {Look::Grass, 0x8C8A52}}},
    // Volcanic: ash, basalt, black sand, hardy grass.
    {{{Look::Ash, 0x4A4440},
      {Look::Rock, 0x403C3A},
      {Look::Rock, 0x2E2C2C},
      {Look::Ash, 0x5C544C},
      {Look::Grass, 0x5E6A3A},
      {Look::Sand, 0x3C3836},
      {Look::Ash, 0x7A6A52},
      {Look::Grass, 0x4A5232}}},
    // Lava pits: scorched ground with embers, cinders.
    {{{Look::Embers, 0x3E2C26},
      {Look::Rock, 0x4A3430},
      {Look::Rock, 0x2E2220},
      {Look::Embers, 0x5A3E32},
      {Look::Ash, 0x4E3E2A},
      {Look::Sand, 0x5C4030},
      {Look::Ash, 0x7A4A2E},
      {Look::Ash, 0x3A3428}}},
    // Moon: grey regolith with craters, grey rock.
    {{{Look::Dust, 0x8E8E8C},
      {Look::Rock, 0x6E6E6E},
      {Look::Rock, 0x545454},
      {Look::Dust, 0xA4A4A2},
      {Look::Dust, 0x7C7C7E},
      {Look::Sand, 0xB4B4B0},
      {Look::Dust, 0x9A9A98},
      {Look::Dust, 0x686868}}},
};

// Smooth noise in [-1, 1] that repeats every `size` texels: a wrapped grid of speckles `step` apart, blended.
float Smooth(int x, int y, int step, uint32_t seed, int size = kSize)
{
    const int cells = size / step, cx = x / step, cy = y / step;
    const float fx = float(x % step) / float(step), fy = float(y % step) / float(step);
    auto at = [&](int i, int j) { return datakit::Grain(i % cells, j % cells, seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(cx, cy) * (1 - sx) + at(cx + 1, cy) * sx;
    const float bottom = at(cx, cy + 1) * (1 - sx) + at(cx + 1, cy + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

struct Rgb
{
    float r, g, b;
};

Rgb Scaled(uint32_t colour, float k)
{
    return {float(colour >> 16 & 0xFF) * k, float(colour >> 8 & 0xFF) * k, float(colour & 0xFF) * k};
}

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A few small craters, each a dark floor in a lit rim; the image wraps round, so they do too.
float CraterShade(int x, int y)
{
    struct Crater
    {
        float x, y, radius; // in parts of the image's side
    };
    static const Crater kCraters[] = {
        {0.22f, 0.28f, 0.11f}, {0.69f, 0.16f, 0.06f}, {0.62f, 0.69f, 0.14f}, {0.16f, 0.78f, 0.055f}};
    float shade = 0;
    for (const Crater& c : kCraters) {
        float dx = std::fabs((float(x) + 0.5f) / kSize - c.x), dy = std::fabs((float(y) + 0.5f) / kSize - c.y);
        dx = std::min(dx, 1 - dx);
        dy = std::min(dy, 1 - dy);
        const float d = std::sqrt(dx * dx + dy * dy) / c.radius;
        if (d < 0.8f)
            shade -= 0.16f * (1 - d / 0.8f) + 0.06f; // the floor, deepest in the middle
        else if (d < 1.15f)
            shade += 0.14f * (1 - std::fabs(d - 0.97f) / 0.18f); // the lit rim
    }
    return shade;
}

Rgb GroundTexel(const Ground& ground, int x, int y, uint32_t seed)
{
    const float grain = datakit::Grain(x, y, seed);
    const float coarse = Smooth(x, y, kCoarse, seed + 1), fine = Smooth(x, y, kFine, seed + 2);
    switch (ground.look) {
    case Look::Soil: {
        const float clod = datakit::Grain(x, y, seed + 3) > 0.7f ? -0.12f : 0.0f;
        return Scaled(ground.colour, 0.9f + 0.1f * coarse + 0.06f * fine + 0.06f * grain + clod);
    }
    case Look::Rock: {
        const float crack = std::fabs(Smooth(x, y, kCoarse, seed + 4)) < 0.07f ? -0.3f : 0.0f;
        return Scaled(ground.colour, 0.88f + 0.18f * coarse + 0.1f * fine + 0.05f * grain + crack);
    }
    case Look::Sand: {
        // Ripples across the cell, bent by the coarse noise; four to a cell, so they repeat with it.
        const float ripple = std::sin((float(y) + 2.0f * coarse) * 6.2832f / kCoarse);
        return Scaled(ground.colour, 0.95f + 0.05f * ripple + 0.04f * fine + 0.03f * grain);
    }
    case Look::Grass: {
        // Blades: speckles drawn out along y over a darker, patchy ground.
        const float blade = datakit::Grain(x, y / 2, seed + 5);
        const Rgb base = Scaled(ground.colour, 0.86f + 0.1f * coarse + 0.08f * fine + 0.16f * blade);
        const Rgb dry = Scaled(ground.colour | 0x202000, 0.95f);
        return Mix(base, dry, std::max(0.0f, Smooth(x, y, kCoarse, seed + 6)) * 0.35f);
    }
    case Look::Snow: {
        const Rgb lit = Scaled(ground.colour, 0.98f + 0.02f * grain);
        const Rgb shadow = Scaled(0xA8BCD8, 1.0f);
        return Mix(lit, shadow, std::max(0.0f, -coarse) * 0.45f + std::max(0.0f, -fine) * 0.1f);
    }
    case Look::Ice: {
        const float streak = std::sin((float(x) + float(y) + 3.0f * coarse) * 6.2832f / kCoarse);
        return Scaled(ground.colour, 0.96f + 0.05f * streak + 0.03f * fine + 0.015f * grain);
    }
    case Look::Ash:
        return Scaled(ground.colour, 0.88f + 0.12f * coarse + 0.06f * fine + 0.14f * grain);
    case Look::Embers: {
        const Rgb ash = Scaled(ground.colour, 0.86f + 0.12f * coarse + 0.06f * fine + 0.14f * grain);
        const float glow = datakit::Grain(x, y, seed + 7);
        return glow > 0.93f ? Mix(ash, Rgb{255, 120, 30}, (glow - 0.93f) / 0.07f * 0.9f) : ash;
    }
    case Look::Dust:
        return Scaled(ground.colour, 0.94f + 0.06f * coarse + 0.05f * grain + CraterShade(x, y));
    }
    return Scaled(ground.colour, 1);
}

uint32_t Packed(Rgb c)
{
    auto channel = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f)); };
    return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

float SmoothStep(float lo, float hi, float t)
{
    t = std::clamp((t - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The image of a pattern with corner types c[0..3] at (0, 0), (1, 0), (1, 1), (0, 1) of the image. Each corner's
// share falls off across the cell; the border between two grounds wanders, but not at the cell's edges, where
// the neighbouring cell must meet it.
TextureFileImage PatternImage(const std::array<std::vector<uint32_t>, 8>& grounds, int size, const int (&c)[4],
                              uint32_t seed)
{
    TextureFileImage image;
    image.width = image.height = uint32_t(size);
    const int coarse = size / 4, fine = std::max(1, size / 16);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float w[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
            float share[8] = {};
            for (int k = 0; k < 4; ++k)
                share[c[k]] += w[k];
            const float noise = 0.6f * Smooth(x, y, coarse, seed, size) + 0.3f * Smooth(x, y, fine, seed + 1, size) +
                                0.1f * datakit::Grain(x, y, seed + 2);
            const float wander = 0.45f * noise * std::sin(3.1416f * u) * std::sin(3.1416f * v);
            // A pattern holds at most two types: the second one's share decides.
            const int a = c[0], b = c[0] != c[1] ? c[1] : c[0] != c[2] ? c[2] : c[3];
            const float t = a == b ? 0.0f : SmoothStep(0.38f, 0.62f, share[b] + wander);
            const size_t i = size_t(y * size + x);
            image.texels.push_back(Packed(Mix(Scaled(grounds[size_t(a)][i], 1), Scaled(grounds[size_t(b)][i], 1), t)));
        }
    return image;
}

} // namespace

void datakit::AddEveryPairOfTypes(TerrainSet& set)
{
    auto known = [&](uint16_t code) {
        CanonicalTileCode(code);
        for (uint16_t other : set.codes) {
            CanonicalTileCode(other);
            if (other == code)
                return true;
        }
        return false;
    };
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            for (int mask = 1; mask < 15; ++mask) {
                int c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = (mask >> i & 1) ? b : a;
                const uint16_t code = uint16_t(c[0] << 9 | c[1] << 6 | c[2] << 3 | c[3]);
                if (!known(code))
                    set.codes.push_back(code);
            }
}

std::vector<uint8_t> datakit::PatternTextures(const TerrainSet& set,
                                              const std::array<std::vector<uint32_t>, 8>& grounds, int size,
                                              uint32_t seed)
{
    std::vector<TextureFileImage> images;
    for (uint16_t code : set.codes) {
        const int corners[4] = {code >> 9 & 7, code >> 6 & 7, code >> 3 & 7, code & 7};
        images.push_back(PatternImage(grounds, size, corners, seed + uint32_t(images.size())));
    }
    const uint32_t counts[3] = {uint32_t(images.size()), 1, 1};
    return WriteTextureFileBytes(images, counts);
}

TerrainSet datakit::SurfaceTerrain(int surface, const TerrainSet& patterns)
{
    TerrainSet set;
    set.climate = uint8_t(surface - 1); // the climates run from winter (0) to the moon (7) as the surfaces do
    set.codes = patterns.codes;
    AddEveryPairOfTypes(set);
    set.textureSet = ("teren" + std::to_string(surface)).c_str();
    const SurfaceGrounds& grounds = kSurfaces[surface - 1];
    for (size_t type = 0; type < 8; ++type)
        set.colours[type] = 0xFF000000u | grounds[type].colour;
    return set;
}

std::vector<uint8_t> datakit::SurfaceTextures(int surface, const TerrainSet& set)
{
    const SurfaceGrounds& kinds = kSurfaces[surface - 1];
    std::array<std::vector<uint32_t>, 8> grounds;
    for (size_t type = 0; type < 8; ++type)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                grounds[type].push_back(Packed(GroundTexel(kinds[type], x, y, uint32_t(surface * 16 + int(type)))));
    return PatternTextures(set, grounds, kSize, uint32_t(surface * 131));
}
