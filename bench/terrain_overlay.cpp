// The shared ground routine over a 64 x 64 cell visible window: every cell drawn with overlays and a resource
// marker here and there, handed to a policy that only counts (the routine's own cost) and to the recording one.
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "render/terrain_recording_policy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Two benchmarks time DrawTerrainOverlay on the same hand-filled frame and differ only in the
// policy that receives the output: one adds up counters, the other stores what it is given.
// TerrainOverlayWindow owns the arrays and lends them to the routine as raw pointers in a
// SceneFrameContext, so it has to outlive every draw. NewFrame comes before each draw and is part
// of the measured time.
constexpr int32_t kX0 = 40, kY0 = 60, kCells = 64, kSide = kCells + 1;

class CountingPolicy final : public TerrainOutputPolicy
{
public:
    float ColourMaximum() const override { return 1.0f; }
    float TextureCoordScale() const override { return 1.0f; }
    void SetTextureClamp(int32_t) override {}
    void SelectTexture(CTexture*, uint32_t, int32_t) override { ++selections; }
    void Quad(TerrainQuadKind, const TerrainCorner (&q)[4], bool) override
    {
        ++quads;
        // Makes the compiler treat the corner value as used, though the policy throws it away.
        benchmark::DoNotOptimize(q[3].u);
    }
    void DebugTriangles(const TerrainCorner (&)[3], const TerrainCorner (&)[3]) override {}
    int64_t quads = 0, selections = 0;
};

struct TerrainOverlayWindow
{
    // The map arrays hold 256 x 256 = 65536 entries, while projected, colours and light cover only
    // the window's 65 x 65 corners.
    std::vector<uint16_t> surface = std::vector<uint16_t>(65536, 0), ground = std::vector<uint16_t>(65536, 1000);
    std::vector<uint32_t> tiles = std::vector<uint32_t>(65536), words = std::vector<uint32_t>(65536);
    std::vector<uint8_t> resources = std::vector<uint8_t>(65536), flags = std::vector<uint8_t>(65536);
    std::vector<uint16_t> blocks = std::vector<uint16_t>(4096);
    std::vector<uint32_t> markFrames = std::vector<uint32_t>(31, 1);
    std::vector<ProjectedVertex> projected = std::vector<ProjectedVertex>(kSide * kSide);
    std::vector<VertexColour> colours = std::vector<VertexColour>(kSide * kSide, VertexColour{0.5f, 0.5f, 0.5f});
    std::vector<TerrainVertex> light = std::vector<TerrainVertex>(kSide * kSide);
    CursorPickState pick{1, -1.0f, -1, -1, -1};
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}};
    // Its pointers lead into this object's own members, so a copied window would still point into
    // the one it was copied from.
    SceneFrameContext c;
    char textures[5] = {};

    TerrainOverlayWindow()
    {
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                // Packs two values: 0 to 39 in the low bits and 0 to 7 from bit 9 up. Cell (40,
                // 60) gives 940 % 40 = 20 and 100 % 8 = 4, so 20 | 4 << 9 = 2068.
                tiles[size_t(y) * 256 + size_t(x)] = uint32_t(x * 13 + y * 7) % 40 | uint32_t(x + y) % 8 << 9;
                words[size_t(y) * 256 + size_t(x)] = (x + y) % 9 == 0 ? 0x50u | 3u << 22 : 0u;
                // As 11 is prime, this marks whole rows and columns at multiples of 11, such as x
                // = 44 or y = 66, about 17% of the map.
                resources[size_t(y) * 256 + size_t(x)] = (x * y) % 11 == 0 ? 60 : 0;
            }
        for (auto& l : light)
            l = TerrainVertex{0.1f, 0.05f, 0, 1.0f, 0, 255, 30};
        c.x0 = kX0;
        c.x1 = kX0 + kCells;
        c.y0 = kY0;
        c.y1 = kY0 + kCells;
        c.stride = kSide;
        c.projected = projected.data();
        c.colours = colours.data();
        c.light = light.data();
        c.cellFlags = flags.data();
        c.heightMap = surface.data();
        c.groundHeights = ground.data();
        c.tiles = tiles.data();
        c.cellWords = words.data();
        c.resourceAmounts = resources.data();
        c.blockVisibility = blocks.data();
        c.placementMarkFrames = markFrames.data();
        // Bytes of one array serve as distinct non-null addresses; there is no texture behind
        // them, so they must not be dereferenced.
        c.terrainTexture = reinterpret_cast<CTexture*>(&textures[0]);
        c.arrowsTexture = reinterpret_cast<CTexture*>(&textures[1]);
        c.resourceTexture = reinterpret_cast<CTexture*>(&textures[2]);
        c.markTexture = reinterpret_cast<CTexture*>(&textures[3]);
        c.hasPlayer = true;
        c.sideMask = 1;
        c.pick = &pick;
        c.viewMatrix = view;
        c.projectionScale = 8.0f;
        c.centreX = 512;
        c.centreY = 384;
        c.cursorX = 512;
        c.cursorY = 384;
    }
    // A new frame: every corner to be drawn and projected again.
    void NewFrame()
    {
        for (int32_t x = kX0; x <= kX0 + kCells; ++x)
            for (int32_t y = kY0; y <= kY0 + kCells; ++y)
                flags[size_t(x) * 256 + size_t(y)] = kMarkGround;
        pick.bestDepthSum = -1;
    }
};

void BM_DrawTerrainOverlay64(benchmark::State& state)
{
    RenderState.DepthScale = 1.0f;
    RenderState.DepthBias = 0.0f;
    TerrainOverlayWindow w;
    CountingPolicy out;
    for (auto _ : state) {
        w.NewFrame();
        DrawTerrainOverlay(w.c, out, 1, 1, 0, 1, 0);
    }
    // The policy lives across the loop, so its total is divided by the frames drawn.
    state.counters["quads/frame"] = double(out.quads) / double(state.iterations());
}
BENCHMARK(BM_DrawTerrainOverlay64)->Unit(benchmark::kMillisecond);

void BM_DrawTerrainOverlay64Recorded(benchmark::State& state)
{
    TerrainOverlayWindow w;
    for (auto _ : state) {
        w.NewFrame();
        // Built anew for each frame so the triangles of earlier frames do not pile up; its
        // construction and destruction are timed too.
        TerrainRecordingPolicy out;
        out.keepText = false;
        DrawTerrainOverlay(w.c, out, 1, 1, 0, 1, 0);
        benchmark::DoNotOptimize(out.triangles.size());
    }
}
BENCHMARK(BM_DrawTerrainOverlay64Recorded)->Unit(benchmark::kMillisecond);

} // namespace
