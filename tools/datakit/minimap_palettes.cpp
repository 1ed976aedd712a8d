// The minimap's two palette textures: "Interface\Legend.tex" (1024 colours: height ramps, the resource ramp,
// cell kinds, the tunnel level, the background and the liquids) and "Interface\SideCols.tex" (32 rows of 4
// marker colours, one row a side colour).
#include "datakit.h"
#include "scene/texture/texture_file_writer.h"

namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

std::vector<uint32_t> Legend()
{
    std::vector<uint32_t> c(1024, Rgb(0, 0, 0));
    for (uint32_t i = 0; i < 128; ++i) {
        // Two sets of three ramps: above the water level, below it, under a liquid.
        for (uint32_t set = 0; set < 2; ++set) {
            const uint32_t base = set * 384;
            c[base + i] = Rgb(60 + i, 140 + i / 2 - set * 30, 40 + i / 3);
            c[base + 128 + i] = Rgb(120 - i / 2, 100 - i / 2, 60 - i / 3);
            c[base + 256 + i] = Rgb(20, 80 - i / 2, 200 - i);
        }
        c[768 + i] = Rgb(90 + i, 80 + i, 20); // resources
    }
    const uint32_t kinds[16] = {Rgb(80, 160, 60),   Rgb(110, 170, 70), Rgb(140, 140, 80), Rgb(160, 130, 90),
                                Rgb(120, 110, 100), Rgb(150, 120, 60), Rgb(200, 80, 40),  Rgb(100, 100, 100),
                                Rgb(40, 90, 200),   Rgb(30, 70, 170),  Rgb(20, 50, 140),  Rgb(90, 90, 90),
                                Rgb(70, 70, 70),    Rgb(60, 60, 60),   Rgb(220, 60, 20),  Rgb(0, 0, 0)};
    for (uint32_t k = 0; k < 16; ++k)
        c[896 + k] = kinds[k];
    c[912] = Rgb(200, 180, 120); // tunnel level present
    c[913] = Rgb(40, 40, 40);    // absent
    c[914] = Rgb(0, 0, 0);       // background
    c[1013] = Rgb(30, 80, 200);  // water
    c[1014] = Rgb(60, 160, 60);  // swamp
    c[1015] = Rgb(240, 80, 20);  // lava
    return c;
}

std::vector<uint32_t> MinimapSideColours()
{
    std::vector<uint32_t> c;
    for (uint32_t row = 0; row < 32; ++row) {
        const uint32_t r = (row * 97) & 0xFF, g = (row * 53 + 80) & 0xFF, b = (row * 151 + 40) & 0xFF;
        c.push_back(Rgb(r, g, b));                     // units
        c.push_back(Rgb(r / 2 + 128, g / 2 + 128, b)); // buildings
        c.push_back(Rgb(255, 255, 255));               // special markers
        c.push_back(Rgb(r / 2, g / 2, b / 2));
    }
    return c;
}

bool WritePalette(const datakit::Context& ctx, const char* name, std::vector<uint32_t> texels, uint32_t width,
                  std::string& error)
{
    TextureFileImage image;
    image.width = width;
    image.height = uint32_t(texels.size()) / width;
    image.texels = std::move(texels);
    return datakit::WriteDataFile(ctx, name, WriteTextureFileBytes(image), error);
}

bool WriteMinimapPalettes(const datakit::Context& ctx, std::string& error)
{
    return WritePalette(ctx, "Interface\\Legend.tex", Legend(), 32, error) &&
           WritePalette(ctx, "Interface\\SideCols.tex", MinimapSideColours(), 16, error);
}

} // namespace

DATAKIT_STEP("minimap palettes", 20, WriteMinimapPalettes);
