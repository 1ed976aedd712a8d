// The placement marks' pictures ("Textures\Symbolic.tex"). Marks lie on whole cells, and a selection box or a
// footprint marks every cell it covers, so area marks fill their cell with a tint and an opaque rim: neighbours
// join into one shape that reads on any ground. A selection box may cover dozens of cells while it is dragged;
// rims there would draw a grid, so its cells are an even tint that joins into one band. Points (docks, targets) are rings; a building's front is an
// arrow. Ok and bad marks differ by green against red. The frame numbers are the renderer's table's; frames no
// mark uses get the plain tint, so the editor's cursor frames show too.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kPlacementSymbolSize = 32;
constexpr uint32_t kPlacementSymbolFrames = 64;

enum class PlacementSymbolShape { Area, Tint, Rim, Ring, Front };

struct PlacementSymbolLook
{
    PlacementSymbolShape shape;
    double r, g, b;
    int turns; // quarter turns of a front arrow
};

uint32_t PlacementSymbolRgba(const PlacementSymbolLook& look, uint32_t alpha)
{
    auto c = [](double v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
    return alpha << 24 | c(look.r) << 16 | c(look.g) << 8 | c(look.b);
}

PlacementSymbolLook PlacementSymbolFor(uint32_t frame)
{
    using enum PlacementSymbolShape;
    constexpr PlacementSymbolLook white{Area, 1, 1, 1, 0}, green{Area, 0.2, 1, 0.3, 0}, red{Area, 1, 0.15, 0.1, 0};
    switch (frame) {
    case 0: return {Tint, 1, 1, 1, 0};            // selection box
    case 1: return {Tint, 0.4, 0.8, 1, 0};        // selection box, second kind
    case 2: return {Tint, 1, 0.9, 0.3, 0};        // selection box, third kind
    case 5: return {Area, 0.3, 0.5, 1, 0};        // power network, inner
    case 4: return {Rim, 0.3, 0.5, 1, 0};         // power network, outer
    case 8: return red;                           // footprint: does not fit
    case 9: case 10: case 11: return green;       // footprint: fits
    case 6: return {Ring, 0.3, 1, 1, 0};          // dock, order point, assembly point
    case 20: case 21: case 22: case 23: return {Front, 1, 1, 0.4, int(frame - 20)};
    case 16: case 18: case 14: case 27: return green; // flatten, ditch, wall, mines: ok
    case 17: case 19: case 15: case 63: return red;   // and bad
    case 24: case 25: return {Area, 0.3, 0.9, 0.9, 0}; // bridge places
    case 26: return red;                          // bridge over another class or covered ground
    case 12: case 13: return {Area, 1, 0.6, 0.2, 0};   // tunnel line
    case 61: return {Rim, 0.8, 0.4, 1, 0};        // tunnel below
    case 3: return {Ring, 1, 0.2, 0.1, 0};        // attack target
    case 7: return {Ring, 1, 1, 1, 0};            // other target
    default: return white;
    }
}

uint32_t PlacementSymbolTexel(const PlacementSymbolLook& look, uint32_t x, uint32_t y)
{
    const double cx = double(x) - 15.5, cy = double(y) - 15.5;
    const bool rim = x < 2 || y < 2 || x >= kPlacementSymbolSize - 2 || y >= kPlacementSymbolSize - 2;
    switch (look.shape) {
    case PlacementSymbolShape::Area: return PlacementSymbolRgba(look, rim ? 230 : 90);
    case PlacementSymbolShape::Tint: return PlacementSymbolRgba(look, 120);
    case PlacementSymbolShape::Rim: return rim ? PlacementSymbolRgba(look, 230) : 0u;
    case PlacementSymbolShape::Ring: {
        const double d = std::hypot(cx, cy);
        return std::fabs(d - 11) < 3 ? PlacementSymbolRgba(look, 240) : 0u;
    }
    case PlacementSymbolShape::Front: {
        // An arrow pointing up before it is turned: the tip at the cell's edge.
        double u = cx, v = cy;
        for (int k = 0; k < look.turns; ++k) {
            const double t = u;
            u = -v;
            v = t;
        }
        const bool head = v < -2 && v > -14 && std::fabs(u) < (v + 14) * 0.9;
        const bool shaft = v >= -2 && v < 10 && std::fabs(u) < 3;
        return head || shaft ? PlacementSymbolRgba(look, 240) : 0u;
    }
    }
    return 0u;
}

} // namespace

std::vector<uint8_t> datakit::PlacementSymbols()
{
    std::vector<TextureFileImage> images;
    for (uint32_t frame = 0; frame < kPlacementSymbolFrames; ++frame) {
        const PlacementSymbolLook look = PlacementSymbolFor(frame);
        TextureFileImage image;
        image.width = image.height = kPlacementSymbolSize;
        image.flags |= 0x10; // carries alpha: the ground shows through
        for (uint32_t y = 0; y < kPlacementSymbolSize; ++y)
            for (uint32_t x = 0; x < kPlacementSymbolSize; ++x)
                image.texels.push_back(PlacementSymbolTexel(look, x, y));
        images.push_back(std::move(image));
    }
    const uint32_t counts[3] = {kPlacementSymbolFrames, 1, 1};
    return WriteTextureFileBytes(images, counts);
}
