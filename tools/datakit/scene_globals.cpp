// What the graphics start loads besides the models and the marks (object_marks.cpp): the two side-colour textures
// (one image a colour code) and the tree shadows; and the lighting
// files beside the terrain textures: the default terrain's, and a second texture set whose lighting file has a
// block of the wrong size (its keys stay at their start values).
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> SceneGlobalsSideColours(uint32_t dim)
{
    std::vector<TextureFileImage> images;
    for (uint32_t code = 0; code < 16; ++code) {
        TextureFileImage image;
        image.width = image.height = 8;
        image.texels.assign(64, datakit::SideColour(code, dim));
        images.push_back(image);
    }
    const uint32_t counts[3] = {1, 16, 1};
    return WriteTextureFileBytes(images, counts);
}

bool WriteTexture(const datakit::Context& ctx, const char* name, const TextureFileImage& image, std::string& error)
{
    return datakit::WriteDataFile(ctx, name, WriteTextureFileBytes(image), error);
}

// The nights stay bluish and darker than the day, yet light enough to follow a battle by. Their fog starts at
// the camera: a start behind it is drawn differently by the back ends.
const char kDefaultLighting[] = "// The default terrain's day: blue nights, a bright yellowish noon, a red dusk.\n"
                                "terrain\n"
                                "{\n"
                                "    FogType any\n"
                                "    SunLightAngle 30\n"
                                "    diffuses 6\n"
                                "    {\n"
                                "        diffuse0 0.15,0.15,0.22\n"
                                "        diffuse1 0.2,0.2,0.25\n"
                                "        diffuse2 0.3,0.3,0.28\n"
                                "        diffuse3 0.4,0.4,0.35\n"
                                "        diffuse4 0.38,0.36,0.3\n"
                                "        diffuse5 0.3,0.2,0.15\n"
                                "    }\n"
                                "    ambients 6\n"
                                "    {\n"
                                "        ambient0 0.38,0.38,0.52\n"
                                "        ambient1 0.4,0.4,0.5\n"
                                "        ambient2 0.45,0.45,0.45\n"
                                "        ambient3 0.7,0.7,0.6\n"
                                "        ambient4 0.7,0.65,0.55\n"
                                "        ambient5 0.6,0.4,0.35\n"
                                "    }\n"
                                "    FogColors 6\n"
                                "    {\n"
                                "        FogColor0 0.15,0.15,0.25\n"
                                "        FogColor1 0.2,0.2,0.3\n"
                                "        FogColor2 0.5,0.5,0.55\n"
                                "        FogColor3 0.7,0.7,0.75\n"
                                "        FogColor4 0.7,0.7,0.7\n"
                                "        FogColor5 0.6,0.4,0.3\n"
                                "    }\n"
                                "    RainDropColors 6\n"
                                "    {\n"
                                "        RainDropColor0 0.5,0.5,0.5,0.2\n"
                                "        RainDropColor1 0.5,0.5,0.5,0.2\n"
                                "        RainDropColor2 0.8,0.8,0.8,0.2\n"
                                "        RainDropColor3 1,1,1,0.22\n"
                                "        RainDropColor4 1,1,1,0.22\n"
                                "        RainDropColor5 0.8,0.8,0.8,0.2\n"
                                "    }\n"
                                "    FogParameters 6\n"
                                "    {\n"
                                "        FogParameter0 2,1,0\n"
                                "        FogParameter1 2,1,0\n"
                                "        FogParameter2 4,1.3,0\n"
                                "        FogParameter3 4,1,-100\n"
                                "        FogParameter4 4,1,-100\n"
                                "        FogParameter5 2,1,0\n"
                                "    }\n"
                                "}\n";

// A block of five: it fails, and its closing brace ends the section, so the fog type after it is never read.
const char kBadLighting[] = "terrain\n"
                            "{\n"
                            "    ambients 5\n"
                            "    {\n"
                            "        ambient0 1,0,0\n"
                            "        ambient1 1,0,0\n"
                            "        ambient2 1,0,0\n"
                            "        ambient3 1,0,0\n"
                            "        ambient4 1,0,0\n"
                            "    }\n"
                            "    FogType black\n"
                            "}\n";

// The sprite shadows, frames 0 to 3: half-dark discs of shrinking size, the last one an oval. Their clear texels
// must stay clear, so every image says it carries alpha.
std::vector<uint8_t> SceneGlobalsTreeShadows()
{
    std::vector<TextureFileImage> images;
    for (int frame = 0; frame < 4; ++frame) {
        TextureFileImage image;
        image.width = image.height = 32;
        image.flags |= 0x10;
        const int radius = 14 - 3 * (frame % 3);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = (y - 16) * (frame == 3 ? 2 : 1);
                image.texels.push_back(dx * dx + dy * dy < radius * radius ? 0x80000000u : 0x00000000u);
            }
        images.push_back(image);
    }
    const uint32_t counts[3] = {4, 1, 1};
    return WriteTextureFileBytes(images, counts);
}

bool WriteSceneGlobals(const datakit::Context& ctx, std::string& error)
{
    // The editor's surface types are lit as the default terrain is: each texture set needs its own file.
    for (int n = 1; n <= 8; ++n)
        if (!datakit::WriteDataFile(ctx, "Terrains\\teren" + std::to_string(n) + ".lgh", kDefaultLighting,
                                    sizeof kDefaultLighting - 1, error))
            return false;
    TextureFileImage plain;
    plain.width = plain.height = 4;
    plain.texels.assign(16, 0xFF6A7040u);
    return datakit::WriteDataFile(ctx, "Textures\\SideColor.tex", SceneGlobalsSideColours(255), error) &&
           datakit::WriteDataFile(ctx, "Textures\\SideColorB.tex", SceneGlobalsSideColours(160), error) &&
           datakit::WriteDataFile(ctx, "Textures\\TreeShadows.tex", SceneGlobalsTreeShadows(), error) &&
           datakit::WriteDataFile(ctx, "Terrains\\Zezoz1.lgh", kDefaultLighting, sizeof kDefaultLighting - 1, error) &&
           WriteTexture(ctx, "Terrains\\Plain.tex", plain, error) &&
           datakit::WriteDataFile(ctx, "Terrains\\Plain.lgh", kBadLighting, sizeof kBadLighting - 1, error);
}

} // namespace

DATAKIT_STEP("scene globals", 20, WriteSceneGlobals);

uint32_t datakit::SideColour(uint32_t code, uint32_t dim)
{
    const uint32_t hues[16] = {0xE02020, 0x2040E0, 0x20C040, 0xE0C020, 0xC020C0, 0x20C0C0, 0xE08020, 0x8020E0,
                               0x808080, 0xFFFFFF, 0x602010, 0x104060, 0x60A020, 0xA06080, 0x206040, 0x404040};
    const uint32_t c = hues[code & 15];
    auto part = [&](int shift) { return ((c >> shift & 0xFF) * dim / 255) << shift; };
    return 0xFF000000u | part(16) | part(8) | part(0);
}
