// The ground's fixed textures: animated water (24 frames: open water and the five shore shapes, four phases
// each) and lava (four variants of four phases), the cell markers (edge-grid arrows by direction mask, placement
// symbols), the resource marker and the terrain-kind colours.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>
#include <functional>

namespace {

constexpr uint32_t kGroundTextureSize = 32;

TextureFileImage GroundTextureImage(const std::function<uint32_t(uint32_t, uint32_t)>& texel)
{
    TextureFileImage image;
    image.width = image.height = kGroundTextureSize;
    for (uint32_t y = 0; y < kGroundTextureSize; ++y)
        for (uint32_t x = 0; x < kGroundTextureSize; ++x)
            image.texels.push_back(texel(x, y));
    return image;
}

// A marker drawn over the ground: its clear texels must stay clear, so the image says it carries alpha.
TextureFileImage GroundTextureMarker(TextureFileImage image)
{
    image.flags |= 0x10;
    return image;
}

uint32_t GroundTextureRgba(double r, double g, double b, uint32_t a = 255)
{
    auto c = [](double v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
    return a << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

std::vector<uint8_t> Frames(const std::vector<TextureFileImage>& images)
{
    const uint32_t counts[3] = {uint32_t(images.size()), 1, 1};
    return WriteTextureFileBytes(images, counts);
}

// Water: in the texture's own corners (rotation 0) a shore shape covers the dry part with a sandy edge.
std::vector<uint8_t> Water()
{
    std::vector<TextureFileImage> images;
    for (int group = 0; group < 6; ++group)
        for (int phase = 0; phase < 4; ++phase)
            images.push_back(GroundTextureImage([=](uint32_t x, uint32_t y) {
                const double u = (x + 0.5) / kGroundTextureSize, v = (y + 0.5) / kGroundTextureSize;
                const double wave = 0.08 * std::sin((u + v) * 12.566 + phase * 1.5708);
                // Wet part of the cell: 1 = water; the shapes follow the frame groups' flooded corners.
                double wet = 1;
                switch (group) {
                case 1:
                    wet = 1.0 - v;
                    break; // two neighbouring corners (top)
                case 2:
                    wet = 1.0 - u * v;
                    break; // three corners
                case 3:
                    wet = (1.0 - u) * (1.0 - v);
                    break; // one corner
                case 4:
                    wet = std::fabs(u - v) < 0.3 ? 0 : 1;
                    break; // opposite corners, apart
                case 5:
                    wet = std::fabs(u + v - 1) < 0.3 ? 1 : 0.2;
                    break; // joined
                default:
                    break;
                }
                const uint32_t alpha = uint32_t(std::lround(std::fmin(1.0, wet * 1.6) * 200));
                return GroundTextureRgba(0.15 + wave, 0.35 + wave, 0.75 + wave, alpha);
            }));
    return Frames(images);
}

std::vector<uint8_t> Lava()
{
    std::vector<TextureFileImage> images;
    for (int variant = 0; variant < 4; ++variant)
        for (int phase = 0; phase < 4; ++phase)
            images.push_back(GroundTextureImage([=](uint32_t x, uint32_t y) {
                const double u = (x + 0.5) / kGroundTextureSize, v = (y + 0.5) / kGroundTextureSize;
                const double glow = 0.5 + 0.5 * std::sin(u * 9.42 + v * (3 + variant) + phase * 1.5708);
                return GroundTextureRgba(0.8 + 0.2 * glow, 0.25 + 0.4 * glow, 0.05);
            }));
    return Frames(images);
}

// Frame m shows an arrow for each bit of m: north, west, north-west, north-east (the edge-grid direction bits).
std::vector<uint8_t> Arrows()
{
    std::vector<TextureFileImage> images;
    for (uint32_t mask = 0; mask < 16; ++mask)
        images.push_back(GroundTextureMarker(GroundTextureImage([=](uint32_t x, uint32_t y) {
            const int cx = int(x) - 16, cy = int(y) - 16;
            const bool north = (mask & 1) && std::abs(cx) <= 1 && cy < 0;
            const bool west = (mask & 2) && std::abs(cy) <= 1 && cx < 0;
            const bool northWest = (mask & 4) && std::abs(cx - cy) <= 1 && cx < 0;
            const bool northEast = (mask & 8) && std::abs(cx + cy) <= 1 && cx > 0;
            return north || west || northWest || northEast ? GroundTextureRgba(1, 1, 0.3) : 0u;
        })));
    return Frames(images);
}

std::vector<uint8_t> Resource()
{
    return WriteTextureFileBytes(GroundTextureMarker(GroundTextureImage([](uint32_t x, uint32_t y) {
        const double d = std::hypot(double(x) - 15.5, double(y) - 15.5);
        return d < 14 ? GroundTextureRgba(0.95, 0.8, 0.2, 220) : 0u;
    })));
}

std::vector<uint8_t> Kinds()
{
    std::vector<TextureFileImage> images;
    for (uint32_t kind = 0; kind < 16; ++kind)
        images.push_back(GroundTextureImage([=](uint32_t, uint32_t) {
            return GroundTextureRgba((kind & 1) ? 0.9 : 0.3, (kind & 2) ? 0.9 : 0.3, (kind & 4) ? 0.9 : 0.3);
        }));
    return Frames(images);
}

bool WriteGroundTextures(const datakit::Context& ctx, std::string& error)
{
    return datakit::WriteDataFile(ctx, "Terrains\\Water.tex", Water(), error) &&
           datakit::WriteDataFile(ctx, "Terrains\\Lava.tex", Lava(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\Arrows.tex", Arrows(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\Symbolic.tex", datakit::PlacementSymbols(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\resource.tex", Resource(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\Terrains.tex", Kinds(), error);
}

} // namespace

DATAKIT_STEP("ground", 21, WriteGroundTextures);
