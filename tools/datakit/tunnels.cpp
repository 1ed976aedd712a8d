// The tunnels: "Terrains\Tunnels.atd" with the wall profile and lights of the pieces the sample levels dig
// (0 and the group from 16), and the four tunnel textures: floor and wall with one frame a piece, and the
// markers of cells where a tunnel may or may not be dug.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr uint32_t kTunnelTextureSize = 32;
constexpr int kPieceFrames = 20; // pieces beyond take the first frame

uint32_t TunnelRgba(double r, double g, double b, uint32_t a = 255)
{
    auto c = [](double v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255)); };
    return a << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

TextureFileImage TunnelImage(const std::function<uint32_t(uint32_t, uint32_t)>& texel)
{
    TextureFileImage image;
    image.width = image.height = kTunnelTextureSize;
    for (uint32_t y = 0; y < kTunnelTextureSize; ++y)
        for (uint32_t x = 0; x < kTunnelTextureSize; ++x)
            image.texels.push_back(texel(x, y));
    return image;
}

std::vector<uint8_t> PerPiece(const std::function<uint32_t(int, uint32_t, uint32_t)>& texel)
{
    std::vector<TextureFileImage> images;
    for (int piece = 0; piece < kPieceFrames; ++piece)
        images.push_back(TunnelImage([&](uint32_t x, uint32_t y) { return texel(piece, x, y); }));
    const uint32_t counts[3] = {uint32_t(images.size()), 1, 1};
    return WriteTextureFileBytes(images, counts);
}

// Packed earth with a darker seam; each piece a little warmer than the one before.
std::vector<uint8_t> Floor()
{
    return PerPiece([](int piece, uint32_t x, uint32_t y) {
        const double grain = 0.06 * std::sin(x * 1.7 + y * 2.3) + 0.04 * std::cos(x * 0.9 - y * 1.3);
        const double seam = (x % 16 == 0 || y % 16 == 0) ? -0.12 : 0.0;
        const double warm = 0.01 * piece;
        return TunnelRgba(0.45 + grain + seam + warm, 0.38 + grain + seam, 0.3 + grain + seam - warm);
    });
}

// Rock in courses; the top rows (v near 0) lighter, as the ceiling's edge.
std::vector<uint8_t> Wall()
{
    return PerPiece([](int piece, uint32_t x, uint32_t y) {
        const bool joint = y % 8 == 0 || (x + (y / 8) * 5) % 12 == 0;
        const double shade = joint ? 0.25 : 0.42 + 0.05 * std::sin(x * 0.8 + y * 1.9);
        const double top = y < 4 ? 0.15 : 0.0;
        return TunnelRgba(shade + top + 0.01 * piece, shade + top, shade + top + 0.02);
    });
}

std::vector<uint8_t> TunnelMarker(double r, double g, double b, bool cross)
{
    return WriteTextureFileBytes(TunnelImage([=](uint32_t x, uint32_t y) {
        const int cx = int(x) - 16, cy = int(y) - 16;
        const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
        const bool mark = cross ? (std::abs(cx - cy) <= 1 || std::abs(cx + cy) <= 1) : (cx * cx + cy * cy < 25);
        return edge || mark ? TunnelRgba(r, g, b, 200) : TunnelRgba(r * 0.3, g * 0.3, b * 0.3, 90);
    }));
}

std::string TunnelsText()
{
    // Point: index, across, height, v, brightness, alpha factor. Light: two numbers, then red, green, blue.
    std::string text = "Tunnels\r\n{\r\n"
                       "// The plain corridor: the wall leans out as it rises and closes over at two cells.\r\n"
                       "Tunnel 0\r\n{\r\n"
                       "Point0,0,0,1,0.7,0.7\r\nPoint1,0.1,0.5,0.8,0.9,0.6\r\nPoint2,0.2,1,0.6,1,0.5\r\n"
                       "Point3,0.25,1.4,0.4,1,0.4\r\nPoint4,0.2,1.8,0.2,0.9,0.3\r\nPoint5,0.05,2,0,0.7,0.2\r\n"
                       "Light1 0,0,0.45,0.4,0.3\r\n"
                       "}\r\n";
    // The dug group from 16: the same wall, lamps of two colours.
    const char* lamps[3] = {"0.6,0.5,0.3", "0.3,0.4,0.7", "0.5,0.3,0.3"};
    for (int piece = 16; piece < 19; ++piece) {
        text += "Tunnel " + std::to_string(piece) + "\r\n{\r\n";
        text += "Point0,0,0,1,0.7,0.7\r\nPoint1,0.1,0.5,0.8,0.9,0.6\r\nPoint2,0.2,1,0.6,1,0.5\r\n"
                "Point3,0.25,1.4,0.4,1,0.4\r\nPoint4,0.2,1.8,0.2,0.9,0.3\r\nPoint5,0.05,2,0,0.7,0.2\r\n";
        text += std::string("Light1 0,0,") + lamps[piece - 16] + "\r\n";
        text += std::string("Light2 0,0,") + lamps[(piece - 15) % 3] + "\r\n";
        text += "}\r\n";
    }
    return text + "}\r\n";
}

bool WriteTunnels(const datakit::Context& ctx, std::string& error)
{
    const std::string text = TunnelsText();
    return datakit::WriteDataFile(ctx, "Terrains\\Tunnels.atd", text.data(), text.size(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\TunnelFloor.tex", Floor(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\TunnelWall.tex", Wall(), error) &&
           datakit::WriteDataFile(ctx, "Textures\\TunnelAllowed.tex", TunnelMarker(0.3, 0.8, 0.3, false), error) &&
           datakit::WriteDataFile(ctx, "Textures\\TunnelForbidden.tex", TunnelMarker(0.9, 0.2, 0.2, true), error);
}

} // namespace

DATAKIT_STEP("tunnels", 21, WriteTunnels);
