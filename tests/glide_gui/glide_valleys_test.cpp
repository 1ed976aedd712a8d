// The ground of the sample level "Valleys" drawn through the Glide back end on its board stand-in at 1024 x 768 on
// Xvfb: the 5-6-5 picture matches its golden in blocks of 32 x 32 pixels. VANTREL_WRITE_GOLDEN=1 writes the golden
// again.
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "fixtures/valleys_fixture.h"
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

// Draws the ground of a loaded level on the Glide board and checks it in two ways: the finished
// picture against a stored golden, and the ground triangles against those of Direct3D and of the
// recording back end. For the second check one camera state is saved and put back before each
// further back end draws, and the results are brought onto Glide's scales before they are
// compared. The board's triangles are copied out before its graphics stop, because the other back
// ends are opened after it.
const char* const kGolden = VANTREL_SOURCE_DIR "/tests/glide_gui/golden/glide_valleys.txt";

// Puts the Glide device under the shared level fixture. The order in SetUp matters: the board
// draws in the window, StartDevice picks from the list just enumerated, and the level is loaded
// with the device running. A failed step ends SetUp at once.
class GlideValleys : public ValleysFixture
{
protected:
    static void SetUpTestSuite() { StartSuite(VANTREL_DATAKIT, "glide"); }
    static void TearDownTestSuite() { StopSuite(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // The built-in board, drawing in this window.
        plat::glide::ResetBoard();
        EnumerateGlideDevices();
        ASSERT_NO_FATAL_FAILURE(StartDevice("Glide 0", 16));
        ASSERT_NO_FATAL_FAILURE(LoadValleys());
    }
    void TearDown() override
    {
        // The base goes first, so that calls the board still records during its teardown are
        // dropped by the Clear below. Recording may still be on if the test stopped halfway.
        ValleysFixture::TearDown();
        plat::glide::Recording().on = false;
        plat::glide::Recording().Clear();
    }
};

// One pixel in 997 is tested, 789 of 1024 x 768; each sample lies 27 columns left of the one
// before, one row down, so they spread over the picture. The mask 0x070307 covers the low three
// bits of red and blue and the low two of green: a red of 10 in five bits is 0x50 in eight.
TEST_F(GlideValleys, TheValleysLevelMatchesTheGolden)
{
    // The centre is (512, 384); the pick expected below, near cell (86, 70), belongs to this
    // cursor position.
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
    // Each call adds its three corners, so triangle t starts at 3 * t, which the comparisons below
    // rely on.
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
    // The saved camera goes back twice: before DrawTerrainOfView, which draws the ground on the
    // newly opened device, and after it, because drawing a view may move the camera. The overlay
    // recorded next then starts from the state the board had.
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
    // Events other than indexed draws yield an empty vector and add nothing. Depth runs the other
    // way on Glide's scale: z = 0 becomes 49152, 0.5 becomes 32768 and 1 becomes 16384. A u of 0.5
    // becomes 128.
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
    // Triangles are paired by their place in the list, so both devices must draw them in the same
    // order; only the corners within one may be turned. Sorting by x, then y, lines these up: (10,
    // 5), (3, 9), (10, 2) becomes (3, 9), (10, 2), (10, 5).
    for (size_t i = 0; i + 2 < board.size(); i += 3) {
        // Direct3D's quad is one indexed list (0 2 1, 1 2 3 or 0 2 3, 1 0 3); compare the triangles as corner sets.
        auto key = [](const plat::glide::RecordedVertex& v) { return std::make_pair(v.x, v.y); };
        std::array<plat::glide::RecordedVertex, 3> a = {board[i], board[i + 1], board[i + 2]};
        std::array<plat::glide::RecordedVertex, 3> b = {device[i], device[i + 1], device[i + 2]};
        auto less = [&](const auto& p, const auto& q) { return key(p) < key(q); };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        for (size_t k = 0; k < 3; ++k) {
            // The depth limit is 1e-4 of 32768, about 3.3 units. The top byte of the colour is
            // left out. Corners are counted, so one triangle can add three.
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
    // Files each board triangle under the 8-pixel cell of its first corner, which spares the
    // search below the whole list: (100, 37) falls in cell (12, 4). Unlike a plain cast, floor
    // puts x = -3 in cell -1 and not in 0.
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
        // Taken by value, because the OpenGL triangles are rewritten onto Glide's scales; the
        // Glide ones pass unchanged. At a height of 768, y = 100 becomes 668, depth 0.25 becomes
        // 40960 and colour 0.5 becomes 127.5.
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
            // near means that a board triangle has these corners, same that its texture
            // coordinates and colours agree too. A near one alone does not end the search, since
            // another may lie in the same place.
            bool near = false, same = false;
            // The recorded triangle may start at another corner than the board's, so each is tried
            // as the key. Neighbouring cells are searched because a tiny shift can cross an edge:
            // x = 7.8 is in cell 0, x = 8.1 in cell 1.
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
                                    // The board packs its colours in bytes, 0x804020 being 128, 64
                                    // and 32, while a recorded one can be 127.5; the tolerance of
                                    // 1 takes up that rounding.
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
            // A recorded triangle is counted once at most: as unmatched without a near partner, as
            // differing when no near partner is the same.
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
