// Effect descriptions ("Dynamic" text files under mesh names), one of every kind, a parent whose children rise
// from it, the textures they show (frame grids of several sizes, a bolt stripe and the sixteen frames of the
// shield sphere) and the sphere model itself.
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kEffectsPi = 3.14159265358979;

// A grid of columns x rows frames in one image; frame k is a disc growing with k, hotter at the centre.
TextureFileImage FrameGrid(uint32_t size, uint32_t columns, uint32_t rows, uint32_t tint)
{
    TextureFileImage image;
    image.width = image.height = size;
    image.flags |= 0x10; // blended by its alpha: smoke, rings and decals show only their discs
    const uint32_t cw = size / columns, ch = size / rows;
    const uint32_t frames = columns * rows;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t k = (y / ch) * columns + x / cw;
            const double dx = (double(x % cw) + 0.5) / cw - 0.5, dy = (double(y % ch) + 0.5) / ch - 0.5;
            const double radius = 0.15 + 0.35 * double(k + 1) / double(frames);
            const double d = std::sqrt(dx * dx + dy * dy) / radius;
            const double glow = d < 1.0 ? 1.0 - d * d : 0.0;
            const uint32_t alpha = uint32_t(glow * 255.0);
            const uint32_t r = uint32_t(((tint >> 16) & 0xFF) * glow); // black where clear: additive effects add it
            const uint32_t g = uint32_t(((tint >> 8) & 0xFF) * glow);
            const uint32_t b = uint32_t((tint & 0xFF) * glow * glow);
            image.texels.push_back(alpha << 24 | r << 16 | g << 8 | b);
        }
    return image;
}

// Bright across the middle of u, fading to the edges: the beams and bolts.
TextureFileImage Stripe()
{
    TextureFileImage image;
    image.width = image.height = 32;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const double d = std::fabs((double(x) + 0.5) / 16.0 - 1.0);
            const uint32_t v = uint32_t((1.0 - d) * 255.0);
            image.texels.push_back(0xFF000000u | v << 16 | v << 8 | 0xFFu);
        }
    return image;
}

// Sixteen frames of bands that move down the sphere as the frame advances.
std::vector<TextureFileImage> ShieldFrames()
{
    std::vector<TextureFileImage> frames(16);
    for (uint32_t k = 0; k < 16; ++k) {
        frames[k].width = frames[k].height = 32;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                const uint32_t band = ((y + 2 * k) / 4) & 1;
                frames[k].texels.push_back(band ? 0xFF40C0FFu : 0xFF1040A0u);
            }
    }
    return frames;
}

std::string EffectsNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.5g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return text;
}

// The sphere the shield effect draws: radius 0.5 about the origin, a texture coordinate per corner running once
// round and once from pole to pole.
std::string SphereModel()
{
    const int slices = 16, stacks = 8;
    std::string vertices, uvs, normals, faces;
    int count = 0;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j, ++count) {
            const double lat = kEffectsPi * i / stacks, lon = 2 * kEffectsPi * j / slices;
            const double x = std::sin(lat) * std::cos(lon), y = std::sin(lat) * std::sin(lon), z = std::cos(lat);
            vertices += "    Vertex " + EffectsNumber(0.5 * x) + "," + EffectsNumber(-0.5 * y) + "," +
                        EffectsNumber(0.5 * z) + "\n";
            normals += "    Normal " + EffectsNumber(x) + "," + EffectsNumber(-y) + "," + EffectsNumber(z) + "\n";
            uvs += "    UVVertex " + EffectsNumber(double(j) / slices) + "," + EffectsNumber(double(i) / stacks) + "\n";
        }
    int faceCount = 0;
    auto at = [&](int i, int j) { return i * (slices + 1) + j; };
    auto face = [&](int a, int b, int c) {
        const std::string p = std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
        faces += "    Face " + p + "," + p + "," + p + ",0\n";
        ++faceCount;
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            face(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            face(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    const std::string n = std::to_string(count);
    return "Materials 1\n{\n  Texture Effects\\Shield.tex\n}\nObject NEXSPHERE\n{\n  VertexList " + n + "\n  {\n" +
           vertices + "  }\n  UVVertexList " + n + "\n  {\n" + uvs + "  }\n  NormalList " + n + "\n  {\n" + normals +
           "  }\n  FaceList " + std::to_string(faceCount) + "\n  {\n" + faces + "  }\n}\n";
}

struct Description
{
    const char* name;
    const char* body; // the lines of the root "Object" block
};

// One description per kind, in kind order, then the parent with children.
const Description kDescriptions[] = {
    {"FxExplosion", "Type Explosion\nTexture Effects\\Blast.tex\nFrames 0,15,0,4,4\nSize -0.3,0.3,0.3,-0.3,0.25\n"
                    "Size2 -0.8,0.8,0.8,-0.8\nAlpha 1,0.2\nLightType Pyramid\nLight 1,0.6,0.2,0.8\nAdditive 1"},
    {"FxTrack", "Type Track\nTexture Effects\\Scorch.tex\nFrames 0,3,0,2,2\nSize -0.4,0.4,0.4,-0.4,0\nAlpha 0.8,0"},
    {"FxScaled", "Type ScaleableObject\nMesh NEXSPHERE\nTexture Effects\\Shield.tex\nFrames 0,15,0,4,4\nScale 0.5,2\n"
                 "Alpha 1,0.3\nColor 1,0.8,0.6,1\nLight 0.4,0.4,1,1"},
    {"FxMapped", "Type MappedExplosion\nTexture Effects\\Scorch.tex\nFrames 0,3,0,2,2\nWidth 1.5\nColor 0.2,0.2,0.2,1"},
    {"FxFlat", "Type FlatExplosion\nTexture Effects\\Ring.tex\nFrames 0,7,0,4,2\nWidth 0.5\nWidth2 2\nAlpha 1,0\n"
               "Light 0.3,0.5,1,0.6"},
    {"FxLaser", "Type Laser\nTexture Effects\\Bolt.tex\nFrames 0,0,1,1,1\nWidth 0.1\nColor 1,0.2,0.2,1\nAdditive 1\n"
                "Light 1,0.1,0.1,0.5"},
    {"FxLaserWall", "Type LaserWall\nTexture Effects\\Bolt.tex\nFrames 0,0,1,1,1\nWidth 0.2\nColor 0.3,1,0.3,1\n"
                    "Light 0.2,1,0.2,0.4"},
    {"FxShockwave", "Type Shockwave\nFrames 0,7,0,4,2\nLight 1,1,1,0.5"},
    {"FxLine", "Type line"},
    {"FxSphere", "Type Sphere\nTexture Effects\\Shield.tex\nColor 0.6,0.8,1,1\nAdditive 1"},
    {"FxBolt", "Type ElectricalCannon\nTexture Effects\\Bolt.tex\nFrames 0,0,1,1,1\nWidth 0.08\nColor 0.6,0.7,1,1\n"
               "Additive 1"},
    {"FxLightning", "Type Lighting\nTexture Effects\\Bolt.tex\nFrames 0,0,1,1,1\nWidth 0.15\nColor 0.9,0.9,1,1\n"
                    "LightType Random\nLight 0.8,0.8,1,1\nAdditive 1"},
    {"FxSmoke", "Type Smoke\nTexture Effects\\Puff.tex\nFrames 0,8,0,3,3\nSize -0.2,0.2,0.2,-0.2,0.3\n"
                "Size2 -0.6,0.6,0.6,-0.6\nColor 0.5,0.5,0.5,1.5\nAlpha 0.9,0,1"},
    {"FxWake", "Type Kilwater\nTexture Effects\\Ring.tex\nFrames 0,7,0,4,2\nWidth 0.4\nWidth2 1.2\nAlpha 0.8,0"},
    {"FxBurst", "Type Shockwave\nFrames 0,7,0,4,2\n"
                "Object Core\n{\n  Type Explosion\n  Texture Effects\\Blast.tex\n  Frames 0,15,0,4,4\n  Width 0.6\n}\n"
                "Object Plume\n{\n  Type Smoke\n  Texture Effects\\Puff.tex\n  Frames 0,8,0,3,3\n  Width 0.4\n"
                "  Position 0,0,0\n  Position2 0,0,2\n}\n"
                "Object Ring\n{\n  Type FlatExplosion\n  Texture Effects\\Ring.tex\n  Frames 0,7,0,4,2\n  Width 1\n"
                "  Position 0.5,0.5,0\n}"},
    // A gun's muzzle flash: small and short.
    {"FxFlash", "Type Explosion\nTexture Effects\\Blast.tex\nFrames 0,15,0,4,4\nSize -0.12,0.12,0.12,-0.12,0.2\n"
                "Size2 -0.3,0.3,0.3,-0.3\nAlpha 1,0.3\nLight 1,0.8,0.4,0.5\nAdditive 1"},
    // A destroyed unit's blast: large and bright.
    {"FxBlast", "Type Explosion\nTexture Effects\\Blast.tex\nFrames 0,15,0,4,4\nSize -0.5,0.5,0.5,-0.5,0.5\n"
                "Size2 -1.6,1.6,1.6,-1.6\nAlpha 1,0\nLightType Pyramid\nLight 1,0.6,0.2,1\nAdditive 1"},
    // The scorch a destroyed unit leaves on the ground, fading over its life. A decal shows whole texture images
    // as its frames, so its texture has the one image it shows.
    {"FxScorch", "Type MappedExplosion\nTexture Effects\\Burnt.tex\nFrames 0,0,0,1,1\nWidth 2\n"
                 "Color 0.25,0.2,0.15,1\nAlpha 0.9,0"},
};

std::string DescriptionText(const Description& d)
{
    std::string out = "Dynamic\n{\n  Author datakit\n}\nObject " + std::string(d.name) + "\n{\n";
    std::string body = d.body;
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = body.find('\n', start);
        out += "  " + body.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out + "}\n";
}

bool WriteEffects(const datakit::Context& ctx, std::string& error)
{
    const uint32_t one[3] = {1, 1, 1};
    const uint32_t sixteen[3] = {16, 1, 1};
    struct Texture
    {
        const char* name;
        std::vector<TextureFileImage> images;
        const uint32_t* counts;
    };
    const Texture textures[] = {
        {"Textures\\Effects\\Blast.tex", {FrameGrid(128, 4, 4, 0xFFA040)}, one},
        {"Textures\\Effects\\Scorch.tex", {FrameGrid(64, 2, 2, 0x402010)}, one},
        {"Textures\\Effects\\Ring.tex", {FrameGrid(128, 4, 2, 0x80C0FF)}, one},
        {"Textures\\Effects\\Puff.tex", {FrameGrid(96, 3, 3, 0xC0C0C0)}, one},
        {"Textures\\Effects\\Bolt.tex", {Stripe()}, one},
        {"Textures\\Effects\\Shield.tex", ShieldFrames(), sixteen},
        {"Textures\\Effects\\Burnt.tex", {FrameGrid(64, 1, 1, 0x503820)}, one},
    };
    for (const Texture& t : textures)
        if (!datakit::WriteDataFile(ctx, t.name, WriteTextureFileBytes(t.images, t.counts), error))
            return false;
    if (!datakit::WriteModelFiles(ctx, "NEXSPHERE", SphereModel(), error))
        return false;
    for (const Description& d : kDescriptions) {
        const std::string text = DescriptionText(d);
        if (!datakit::WriteDataFile(ctx, std::string("Meshes\\") + d.name + ".aod", text.data(), text.size(), error))
            return false;
    }
    return true;
}

} // namespace

DATAKIT_STEP("effects", 30, WriteEffects);
