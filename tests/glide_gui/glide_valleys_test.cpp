// The ground of the sample level "Valleys" drawn through the Glide back end on its board stand-in at 1024 x 768 on
// Xvfb: the 5-6-5 picture matches its golden in blocks of 32 x 32 pixels. VANTREL_WRITE_GOLDEN=1 writes the golden
// again.
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "platform/d3d/d3d.h"
#include "platform/glide/glide3.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/d3d/direct3d.h"
#include "render/direct_draw.h"
#include "render/glide/glide.h"
#include "render/device_list.h"
#include "render/graphics_device_init.h"
#include "render/recording_back_end.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/startup_services.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_scene_passes.h"
#include "scene/terrain/terrain_state.h"
#include "scene/terrain/tunnel_table.h"
#include "scene/terrain/weather_particles.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace glide_valleys_test {

constexpr int kWidth = 1024, kHeight = 768, kBlock = 32;
const char* const kGolden = VANTREL_SOURCE_DIR "/tests/glide_gui/golden/glide_valleys.txt";

class GlideValleys : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_glide_shot_" + std::to_string(::getpid());
        ChildProcess child;
        ok = child.Start({VANTREL_DATAKIT, "--only", "levels,ground,textures,tunnels", folder}, {}, folder + ".log") &&
             child.Wait(120000) == 0;
        std::string error;
        ok = ok && plat::StartVideo(&error);
    }
    static void TearDownTestSuite()
    {
        plat::StopVideo();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_TRUE(ok) << "datakit or the display did not start";
        __lsan_disable(); // Mesa's shader compiler allocates where no suppression reaches
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        CFileSystem& fs = CFileSystem::Global();
        for (const char* name :
             {"Terrains\\Zezoz1.dat", "Terrains\\Zezoz1.tex", "Terrains\\Water.tex", "Terrains\\Lava.tex",
              "Textures\\Arrows.tex", "Textures\\Symbolic.tex", "Textures\\resource.tex", "Textures\\Terrains.tex",
              "Textures\\Default.tex", "Levels\\Valleys.lnd", "Terrains\\Tunnels.atd", "Textures\\TunnelFloor.tex",
              "Textures\\TunnelWall.tex", "Textures\\TunnelAllowed.tex", "Textures\\TunnelForbidden.tex"})
            fs.MountFile(mount, name);
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", kWidth, kHeight, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        // The built-in board, drawing in this window.
        plat::glide::ResetBoard();
        EnumerateGlideDevices();
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "Glide 0");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", kWidth);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", kHeight);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 16);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        const int32_t index = FindDefaultDevice();
        // The program's graphics start: the device, the global textures and the frame's passes.
        ASSERT_TRUE(index >= 0 && StartGraphics(index, &window) == 1);

        map = std::make_unique<ScopedMapSpace>();
        savedState = TerrainState;
        TerrainState = TerrainRenderState{};
        ResetTerrainSettings();
        world.reset(LoadDatakitLevel("Valleys"));
        ASSERT_TRUE(world);
        // What the level's graphics start does (the terrain loader loads them only with a new terrain).
        LoadTerrainTextures("Zezoz1");
        GetSessionTables().worlds[0] = world.get();
        GetSessionTables().currentWorld = world.get();
        player.sideMask = 1;
        SetGameViewCurrentPlayer(&player);
        ResetCameras();
        CamerasEnabled = 1;
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        SetCameraViewport(0, CameraRect{0, 0, kWidth, kHeight}, 0);
        SetCameraValue(0, 1);
        CameraStateTable[0].worldIndex = 0;
        SetCameraView(0, -1, -1, -1, -1, 1);
        ApplyCamera(CameraStateTable[0], 86, 70, 16, 0.6f, 0.9f);
        SetTerrainLightingMode(0);
        // A fixed light of mid-morning: the test does not depend on the day cycle.
        savedDay = DayLighting;
        savedScene = SceneLight;
        const float sun[3] = {0.48f, -0.36f, 0.8f};
        for (int c = 0; c < 3; ++c) {
            DayLighting.ambient[c] = SceneLight.ambient[c] = 0.3f;
            DayLighting.diffuse[c] = SceneLight.sun[c] = 0.6f;
            DayLighting.bedAmbient[c] = DayLighting.bedDiffuse[c] = 0.2f;
            DayLighting.sunDirection[c] = SceneLight.direction[c] = sun[c];
        }
        TerrainState.viewRange = 50;
    }
    void TearDown() override
    {
        SetGameViewCurrentPlayer(nullptr);
        ResetCameras();
        ReleaseTerrainTextures();
        VertexColours.SetSize(0);
        WaterColours.SetSize(0);
        TerrainVertices.SetSize(0);
        ProjectedVertices.SetSize(0);
        TerrainState = savedState;
        DayLighting = savedDay;
        SceneLight = savedScene;
        GetSessionTables().worlds[0] = nullptr;
        GetSessionTables().currentWorld = nullptr;
        world.reset();
        map.reset();
        if (RenderState.RendererKind != kRendererNone)
            StopGraphics(1);
        plat::glide::Recording().on = false;
        plat::glide::Recording().Clear();
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        __lsan_enable();
    }

    // Block means of the frame: one "RRGGBB" a block, a line a block row.
    static std::vector<std::string> Blocks(const std::vector<uint32_t>& pixels)
    {
        std::vector<std::string> rows;
        for (int by = 0; by < kHeight / kBlock; ++by) {
            std::string row;
            for (int bx = 0; bx < kWidth / kBlock; ++bx) {
                uint64_t sum[3] = {};
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                char text[8];
                std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(sum[0] / (kBlock * kBlock)),
                              unsigned(sum[1] / (kBlock * kBlock)), unsigned(sum[2] / (kBlock * kBlock)));
                row += text;
                row += bx + 1 < kWidth / kBlock ? " " : "";
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Two frames: the first finds the visible area and the camera's depth range, the second is read back.
    static std::vector<uint32_t> DrawView()
    {
        const float black[4] = {0, 0, 0, 1};
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
            EXPECT_TRUE(SelectCamera(0));
            EXPECT_EQ(DrawTerrainOfView(), 1);
            if (frame == 1)
                Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
            Renderer.EndFrame(1);
        }
        return pixels;
    }

    // Per block and channel within 12 of 255; a few blocks may differ more (edges under another rasteriser),
    // never more than 2 %. VANTREL_WRITE_GOLDEN=1 writes the golden from the picture instead.
    static void ExpectGolden(const std::vector<uint32_t>& pixels, const std::string& golden)
    {
        const std::vector<std::string> blocks = Blocks(pixels);
        if (std::getenv("VANTREL_WRITE_GOLDEN")) {
            std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
            std::ofstream out(golden);
            for (const std::string& row : blocks)
                out << row << "\n";
            if (const char* picture = std::getenv("VANTREL_WRITE_PICTURE")) {
                std::ofstream ppm(picture, std::ios::binary);
                ppm << "P6 " << kWidth << " " << kHeight << " 255\n";
                for (int y = kHeight - 1; y >= 0; --y) // the rows were read bottom row last
                    for (int x = 0; x < kWidth; ++x) {
                        const uint32_t p = pixels[size_t(kHeight - 1 - y) * kWidth + size_t(x)];
                        const char rgb[3] = {char(p & 0xFF), char(p >> 8 & 0xFF), char(p >> 16 & 0xFF)};
                        ppm.write(rgb, 3);
                    }
            }
        }
        std::ifstream in(golden);
        ASSERT_TRUE(in) << "no golden at " << golden;
        std::vector<std::string> expected;
        for (std::string line; std::getline(in, line);)
            expected.push_back(line);
        ASSERT_EQ(expected.size(), blocks.size());
        int32_t far = 0, total = 0;
        for (size_t r = 0; r < blocks.size(); ++r) {
            std::istringstream a(blocks[r]), b(expected[r]);
            for (std::string x, y; a >> x && b >> y;) {
                const uint32_t px = uint32_t(std::stoul(x, nullptr, 16)), py = uint32_t(std::stoul(y, nullptr, 16));
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int((px >> (8 * c)) & 0xFF) - int((py >> (8 * c)) & 0xFF));
                    far += d > 12;
                    ++total;
                }
            }
        }
        EXPECT_EQ(total, 3 * (kWidth / kBlock) * (kHeight / kBlock));
        EXPECT_LE(far, total / 50) << "blocks far from the golden: " << far;
    }

    static inline std::string folder;

    static inline bool ok = false;
    RenderRegistryFixture reg;
    plat::Window window;
    std::unique_ptr<ScopedMapSpace> map;
    std::unique_ptr<CWorld> world;
    CWorldPlayer player;
    TerrainRenderState savedState;
    DayLightingValues savedDay;
    SceneLightValues savedScene;
};

TEST_F(GlideValleys, TheValleysLevelMatchesTheGolden)
{
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    ASSERT_TRUE(plat::glide::DrawsToOpenGL());
    EXPECT_EQ(Renderer.GetFogCapability(), 1);
    const std::vector<uint32_t> pixels = DrawView();
    EXPECT_GT(RenderState.TrianglesDrawn, 1000);
    EXPECT_NEAR(TerrainState.pick.cellX, 86, 2);
    EXPECT_NEAR(TerrainState.pick.cellY, 70, 2);
    // Every pixel went through 5-6-5: the low bits of red and blue are clear.
    for (size_t i = 0; i < pixels.size(); i += 997)
        ASSERT_EQ(pixels[i] & 0x070307u, 0u) << i;
    ExpectGolden(pixels, kGolden);
}

// The ground triangles of one DrawTerrainOverlay as the board received them, in order.
std::vector<plat::glide::RecordedVertex> GlideGround()
{
    std::vector<plat::glide::RecordedVertex> out;
    for (const auto& c : plat::glide::Recording().calls)
        if (c.call == "grDrawTriangle")
            out.insert(out.end(), c.vertices.begin(), c.vertices.end());
    return out;
}

// The board's ground, the Direct3D device's, and the recording back end's in Glide's and in OpenGL's conventions,
// all from the same camera state: the same triangles (corners within 0.5 pixel and 1e-4 of the depth range, in any order within a
// triangle), with the same texture coordinates and colours within 1 on one scale.
TEST_F(GlideValleys, TheGroundTrianglesAreTheSharedRoutinesUpToEncoding)
{
    CursorScreenX = kWidth / 2.0f;
    CursorScreenY = kHeight / 2.0f;
    const float black[4] = {0, 0, 0, 1};
    DrawView();
    // The camera keeps moving from frame to frame; both sides draw from this one state.
    const CameraState camera = CameraStateTable[0];
    ASSERT_EQ(Renderer.BeginFrame(black, 0), 1);
    ASSERT_TRUE(SelectCamera(0));
    plat::glide::Recording().on = true;
    plat::glide::Recording().Clear();
    Renderer.DrawTerrainOverlay(1, 0, 0, 0);
    plat::glide::Recording().on = false;
    Renderer.EndFrame(0);
    const std::vector<plat::glide::RecordedVertex> board = GlideGround();
    StopGraphics(1);

    // The Direct3D device on the built-in machine, drawing in the same window from the same camera state.
    GraphicsDeviceList.SetSize(0);
    plat::d3d::ResetMachine();
    plat::d3d::SetDrawing(true);
    EnumerateDirectDrawDrivers();
    ListDirect3DDevices();
    ReleaseDirectDraw();
    reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "display Direct3D HAL");
    reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
    const int32_t direct3D = FindDefaultDevice();
    ASSERT_TRUE(direct3D >= 0 && StartGraphics(direct3D, &window) == 1);
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    CameraStateTable[0] = camera;
    ASSERT_TRUE(SelectCamera(0));
    ASSERT_EQ(DrawTerrainOfView(), 1);
    CameraStateTable[0] = camera;
    ASSERT_TRUE(SelectCamera(0));
    plat::d3d::Recording().enabled = true;
    plat::d3d::Recording().Clear();
    Renderer.DrawTerrainOverlay(1, 0, 0, 0);
    plat::d3d::Recording().enabled = false;
    Renderer.EndFrame(0);
    std::vector<plat::glide::RecordedVertex> device;
    for (const auto& e : plat::d3d::Recording().events)
        for (const plat::d3d::TLVertex& v : e.call == "DrawIndexedPrimitive" ? e.vertices
                                                                             : std::vector<plat::d3d::TLVertex>{}) {
            plat::glide::RecordedVertex g;
            g.x = v.x;
            g.y = v.y;
            g.depth = 49152.0f - 32768.0f * v.z; // onto Glide's scale
            g.colour = v.diffuse;
            g.s = v.u * 256.0f;
            g.t = v.v * 256.0f;
            device.push_back(g);
        }
    plat::d3d::Recording().Clear();
    StopGraphics(1);
    plat::d3d::ResetMachine();
    // Both devices received the same triangles, up to their encodings.
    ASSERT_EQ(device.size(), board.size());
    int32_t differ = 0;
    for (size_t i = 0; i + 2 < board.size(); i += 3) {
        // Direct3D's quad is one indexed list (0 2 1, 1 2 3 or 0 2 3, 1 0 3); compare the triangles as corner sets.
        auto key = [](const plat::glide::RecordedVertex& v) { return std::make_pair(v.x, v.y); };
        std::array<plat::glide::RecordedVertex, 3> a = {board[i], board[i + 1], board[i + 2]};
        std::array<plat::glide::RecordedVertex, 3> b = {device[i], device[i + 1], device[i + 2]};
        auto less = [&](const auto& p, const auto& q) { return key(p) < key(q); };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        for (size_t k = 0; k < 3; ++k) {
            const bool same = std::abs(a[k].x - b[k].x) <= 0.5f && std::abs(a[k].y - b[k].y) <= 0.5f &&
                              std::abs(a[k].depth - b[k].depth) <= 1e-4f * 32768.0f &&
                              std::abs(a[k].s - b[k].s) < 1e-2f && std::abs(a[k].t - b[k].t) < 1e-2f &&
                              (a[k].colour & 0xFFFFFF) == (b[k].colour & 0xFFFFFF);
            differ += same ? 0 : 1;
        }
    }
    std::printf("Direct3D device: %zu triangles, corners differing %d\n", device.size() / 3, differ);
    EXPECT_EQ(differ, 0);

    ASSERT_EQ(board.size() % 3, 0u);
    std::multimap<std::pair<int, int>, size_t> byCell;
    for (size_t t = 0; t < board.size() / 3; ++t)
        byCell.emplace(std::make_pair(int(std::floor(board[3 * t].x / 8)), int(std::floor(board[3 * t].y / 8))), t);

    // The recording back end in each back end's conventions, brought to Glide's: OpenGL's y grows upward, its
    // depth is 0..1 and its colours 0..1; Glide's texture coordinates carry 256.
    for (const int32_t imitate : {kRendererGlide, kRendererOpenGL}) {
        const bool gl = imitate == kRendererOpenGL;
        RecordingConfig config;
        config.imitate = imitate;
        config.width = kWidth;
        config.height = kHeight;
        RecordingBackEnd::Open(config);
        CameraStateTable[0] = camera;
        ASSERT_TRUE(SelectCamera(0));
        ASSERT_EQ(DrawTerrainOfView(), 1);
        CameraStateTable[0] = camera;
        ASSERT_TRUE(SelectCamera(0));
        RecordingBackEnd::ClearLog();
        Renderer.DrawTerrainOverlay(1, 0, 0, 0);
        std::vector<RecordedTriangle> recorded;
        for (RecordedTriangle t : RecordingBackEnd::Triangles()) {
            if (t.slot != RendererSlot::DrawTerrainOverlay)
                continue;
            for (int k = 0; gl && k < 3; ++k) {
                t.pos[k][1] = float(kHeight) - t.pos[k][1];
                t.pos[k][2] = 49152.0f - 32768.0f * t.pos[k][2];
                for (int c = 0; c < 4; ++c)
                    t.colour[k][c] *= 255.0f;
                t.uv[k][0] *= 256.0f;
                t.uv[k][1] *= 256.0f;
            }
            recorded.push_back(t);
        }
        RecordingBackEnd::Close();
        ASSERT_GT(recorded.size(), 1000u);
        int32_t unmatched = 0, differing = 0;
        float worst = 0;
        for (const RecordedTriangle& g : recorded) {
            bool near = false, same = false;
            for (int corner = 0; corner < 3 && !same; ++corner) {
                const int cx = int(std::floor(g.pos[corner][0] / 8)), cy = int(std::floor(g.pos[corner][1] / 8));
                for (int dy = -1; dy <= 1 && !same; ++dy)
                    for (int dx = -1; dx <= 1 && !same; ++dx) {
                        const auto [from, to] = byCell.equal_range({cx + dx, cy + dy});
                        for (auto it = from; it != to && !same; ++it) {
                            const plat::glide::RecordedVertex* v = &board[3 * it->second];
                            bool close = true, equal = true;
                            for (int k = 0; k < 3 && close; ++k) {
                                bool found = false;
                                for (int j = 0; j < 3 && !found; ++j) {
                                    const float ex = std::abs(v[j].x - g.pos[k][0]), ey = std::abs(v[j].y - g.pos[k][1]);
                                    if (ex > 0.5f || ey > 0.5f || std::abs(v[j].depth - g.pos[k][2]) > 1e-4f * 32768.0f)
                                        continue;
                                    found = true;
                                    worst = std::max({worst, ex, ey});
                                    equal = equal && std::abs(v[j].s - g.uv[k][0]) < 1e-3f &&
                                            std::abs(v[j].t - g.uv[k][1]) < 1e-3f;
                                    const uint32_t rgb[3] = {v[j].colour >> 16 & 0xFF, v[j].colour >> 8 & 0xFF,
                                                             v[j].colour & 0xFF};
                                    for (int c = 0; c < 3; ++c)
                                        equal = equal && std::abs(float(rgb[c]) - g.colour[k][c]) <= 1.0f;
                                }
                                close = found;
                            }
                            near = near || close;
                            same = close && equal;
                        }
                    }
            }
            unmatched += near ? 0 : 1;
            differing += near && !same ? 1 : 0;
        }
        std::printf("%s conventions: recorded %zu, board %zu, unmatched %d, differing %d, worst %g px\n",
                    gl ? "OpenGL" : "Glide", recorded.size(), board.size() / 3, unmatched, differing, double(worst));
        EXPECT_EQ(differing, 0) << imitate;
        EXPECT_EQ(unmatched, 0) << imitate;
    }
}

} // namespace glide_valleys_test
