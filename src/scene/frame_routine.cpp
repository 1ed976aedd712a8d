/*
 * Starts and stops the graphics and draws the frames in between. RenderScene chooses a clear
 * colour, begins the frame and runs the normal path: the camera views one after another, then the
 * interface and the overlays, then the buffer swap. The passes inside a view are reached through
 * the function pointers in ScenePasses, which StartGraphics has the installers fill, so it must
 * succeed before scenes are drawn. The steps share global state, above all the selected camera and
 * the deferred triangles, and each step that changes the camera selects the earlier one again. The
 * time a frame took feeds back into the terrain detail.
 */
#include "scene/frame_routine.h"

#include "gameview/input.h"
#include "gameview/interface_draw.h"
#include "render/graphics_device_init.h"
#include "render/interface_depth_mode.h"
#include "render/render_buffers.h"
#include "render/render_console.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/texel_calibration.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/day_lighting.h"
#include "scene/effects/effect_drawing.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/level_lighting.h"
#include "scene/mesh.h"
#include "scene/object_scene_passes.h"
#include "scene/scene_passes.h"
#include "scene/status_meshes.h"
#include "scene/terrain/terrain_scene_passes.h"
#include "scene/text_console.h"
#include "scene/texture/texture.h"
#include "shell/game_clock.h"
#include "shell/game_tick.h"
#include "shell/main_window.h"
#include "shell/session_tables.h"
#include "sound/video_overlay.h"
#include "ui/dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

ScenePassHooks ScenePasses;
// Times of the latest frames, written at head and read from tail; equal indices mean empty.
// AddFrameTime keeps it from filling, so that state stays unambiguous.
FrameTimeRing FrameTimes;
int32_t CursorInView = 0;
ObjectPointerList VisibleGroundObjects;
ObjectPointerList VisibleAirObjects;
ObjectPointerList LateObjects;
SceneTextures GlobalTextures;

namespace {

constexpr int32_t kObjectListEntries = 200;
constexpr int32_t kBannerImages = 16;
constexpr float kSlowFrame = 0.083333336f;  // 1/12 s
constexpr float kQuickFrame = 0.055555556f; // 1/18 s
constexpr float kDetailStep = 0.25f;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kLightLevelGrey = 0x40;

int32_t sideColourLights = 0;

// The two textures the side-colour lights switch, wherever they were loaded from.
void MarkSideColourLights()
{
    for (const char* name : {"Textures\\SideColorB.tex", "Textures\\Leader.tex"}) {
        // A texture that is not loaded is passed over. The switch itself stays in
        // sideColourLights, so StartGraphics can apply it once the textures have been fetched.
        const int32_t index = FindTextureIndex(name);
        if (index < 0)
            continue;
        CTexture* texture = TextureRegistry()[size_t(index)];
        texture->drawFlags = sideColourLights ? texture->drawFlags | kLightLevelGrey : texture->drawFlags & ~kLightLevelGrey;
    }
}

// Takes over the caller's reference to next and gives up the slot's old one. As next is already
// held by then, putting the same texture in again cannot drop its last reference.
void Replace(CTexture*& held, CTexture* next)
{
    CTexture* old = std::exchange(held, next);
    CTexture::ReleaseRef(old);
}

void Release(CTexture*& held)
{
    Replace(held, nullptr);
}

void SizeObjectList(ObjectPointerList& list)
{
    list.SetSize(kObjectListEntries, kObjectListEntries);
}

void CreateBannerTexture()
{
    CTexture* banner = CTexture::Create(32, 32, kBannerImages, 0x8888, "Textures\\Banner.tex");
    if (banner != nullptr) {
        banner->SetLayout(1, kBannerImages, 1);
        // Transparent black until a player's banner is painted; the hold evicts each image afterwards.
        ++banner->holdCount;
        for (auto& image : banner->images)
            if (image)
                std::fill(image->pixels.begin(), image->pixels.end(), 0u);
        if (--banner->holdCount == 0)
            banner->EvictAll();
    }
    // When the creation failed this stores null, which DrawBannerGrid checks for.
    Replace(GlobalTextures.banner, banner);
}

int32_t FogMode()
{
    // Without the hook the mode counts as 0. Mode 2 is the one in which the callers fill the
    // background with the fog's colour instead of black.
    return ScenePasses.effectiveFogMode != nullptr ? ScenePasses.effectiveFogMode() : 0;
}

uint32_t PackColour(const float (&rgb)[3], uint32_t alpha)
{
    // Red goes in the lowest byte and alpha in the highest; the 0.5 rounds to the nearest step.
    // The colour (1, 0.5, 0) with alpha 0xFF becomes 0xFF0080FF.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16 | alpha << 24;
}

struct CameraPass
{
    int32_t view;
    int32_t loopIndex; // the highest index stands for the current view
};

// The cameras in drawing order: every active view once, the current one last. (Letting the current view take
// the highest index's place without moving that view to the current one's would drop the highest view
// whenever another one is current.)
std::vector<CameraPass> CameraOrder()
{
    std::vector<CameraPass> order;
    const int32_t current = CurrentCameraIndex;
    if (current < 0)
        return order;
    // With four active views and view 1 current, highest is 3 and the order is 0, 3, 2, 1: view 3
    // takes loop index 1 and the current view takes 3. The current view is added without a look at
    // its active flag.
    const int32_t highest = std::max(CameraEntryTable.GetSize() - 1, current);
    for (int32_t i = 0; i < highest; ++i) {
        const int32_t view = i == current ? highest : i;
        if (view < CameraEntryTable.GetSize() && CameraEntryTable[view].active)
            order.push_back({view, i});
    }
    order.push_back({current, highest});
    return order;
}

int32_t NextShakeRandom()
{
    if (ScenePasses.sharedRandom != nullptr)
        return ScenePasses.sharedRandom();
    // Used only while no shared sequence is installed. The unsigned state wraps round by itself,
    // and the result lies between 0 and 32767.
    static uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return int32_t(state >> 16 & 0x7FFF);
}

void ViewQuad(const CameraEntry& view, uint32_t colour, float z)
{
    Renderer.DrawQuad2D(float(view.left), float(view.right), float(view.top), float(view.bottom), 0.0f, 1.0f, 0.0f,
                        1.0f, colour, z);
}

void TakeCursorPosition()
{
    // The mouse position counts in eighths, so 804 becomes 100.5. With a positive vertical display
    // scale y is then flipped: 100 on a screen 600 high becomes 500.
    CursorScreenX = float(MouseX) / 8.0f;
    CursorScreenY = float(MouseY) / 8.0f;
    if (RenderState.DisplayScaleY > 0.0f)
        CursorScreenY = RenderState.ScreenHeightF - CursorScreenY;
}

bool CursorInside(const CameraEntry& view)
{
    // The vertical edges may come in either order, hence the sorting. The right and bottom edges
    // are left out, so a cursor on the border between two adjoining views belongs to one of them
    // only.
    const float top = std::min(view.topF, view.bottomF), bottom = std::max(view.topF, view.bottomF);
    return CursorScreenX >= view.leftF && CursorScreenX < view.rightF && CursorScreenY >= top &&
           CursorScreenY < bottom;
}

void Call(void (*pass)())
{
    if (pass != nullptr)
        pass();
}

void DrawTerrainAndObjects()
{
    const ScenePassHooks& p = ScenePasses;
    const CameraState* state = GetViewCameraState(-1);
    // A view without camera state counts as being above ground. The tunnel flag swaps the terrain
    // pass, leaves out the water, and draws tunnel walls in place of rain and snow.
    const bool tunnel = state != nullptr && state->tunnelView != 0;
    Call(p.updateTerrainLighting);
    if (p.gatherVisibleObjects != nullptr)
        p.gatherVisibleObjects(tunnel ? 1 : 0, GetSessionTables().gameMode == kModeEditor ? 1 : 0);
    Call(tunnel ? p.drawTunnelTerrain : p.drawTerrainOverlays);
    Call(p.drawLavaSurfaces);
    if (GraphSettings.mesh)
        Call(p.drawGroundObjects);
    if (!tunnel)
        Call(p.drawWaterSurfaces);
    Call(p.drawObjectShadows);
    if (p.drawMeshLightSpots != nullptr) {
        // Spots light the ground in their own colour, not in the fog's.
        Renderer.SetFogEnable(0);
        p.drawMeshLightSpots();
        Renderer.SetFogEnable(1);
    }
    // Triangles put off by the terrain and ground passes are drawn before the air and late
    // objects, and those put off by the latter get a second flush below. Setting the count to 0 in
    // between keeps the two batches apart. Depth writing is off for both flushes and on again for
    // the passes that follow.
    Renderer.SetDepthWrite(0);
    Renderer.FlushDeferredTriangles(0);
    Renderer.SetDepthWrite(1);
    DeferredTriangles.count = 0;
    if (GraphSettings.mesh)
        Call(p.drawAirAndLateObjects);
    Renderer.SetDepthWrite(0);
    Renderer.FlushDeferredTriangles(0);
    Renderer.SetDepthWrite(1);
    DeferredTriangles.count = 0;
    Call(p.drawWaterEdges);
    if (tunnel) {
        Call(p.drawTunnelWalls);
    } else {
        Call(p.drawRain);
        Call(p.drawSnow);
    }
    if (p.drawSelectionMarkers != nullptr)
        p.drawSelectionMarkers(HoveredObject);
}

void ShakeCamera()
{
    CameraState* own = GetViewCameraState(-1);
    if (own == nullptr || own->shakeAmplitude <= 0.0f || IsGamePaused())
        return;
    const float amplitude = own->shakeAmplitude;
    ResetCameraHeight(-1);
    // The two numbers are drawn in separate statements because C++ does not fix the order in which
    // arguments are evaluated, and a replay needs the same number for the same axis.
    const int32_t r1 = NextShakeRandom() % 256;
    const int32_t r2 = NextShakeRandom() % 256;
    // A draw from 0 to 255 becomes an offset from 128 down to -127, so the camera moves by at most
    // an eighteenth of the amplitude: 0.5 for an amplitude of 9.
    SetCameraPosition(CurrentCamera.x + float(128 - r2) * amplitude / 2304.0f,
                      CurrentCamera.y + float(128 - r1) * amplitude / 2304.0f, -1.0f, -1.0f, -1.0f, -1);
}

void DrawCameraPasses()
{
    // The order is taken once, before the loop, because it depends on the current camera and the
    // loop selects others. The camera noted in previous is selected again at the end.
    const std::vector<CameraPass> order = CameraOrder();
    const int32_t previous = CurrentCameraIndex;
    const float maximum = RenderState.ColourMaximum;
    bool first = true;
    for (size_t n = 0; n < order.size(); ++n) {
        if (!SelectCamera(order[n].view))
            continue;
        const bool last = n + 1 == order.size();
        DeferredTriangles.count = 0;
        ++SceneFrameCounter;
        UpdateSceneLight();
        const CameraEntry& view = CurrentCameraEntry;

        // Set afresh for each view, so picking runs only while the view under the cursor is drawn.
        // It relies on TakeCursorPosition having run earlier in the frame.
        CursorInView = CursorInside(view) ? 1 : 0;
        Call(CursorInView ? ScenePasses.startTerrainPicking : ScenePasses.stopTerrainPicking);

        const float fog[4] = {DayLighting.fogColour[0] * maximum, DayLighting.fogColour[1] * maximum,
                              DayLighting.fogColour[2] * maximum, 1.0f};
        Renderer.SetFogColor(fog);
        TerrainVisibleRange = TerrainCellRange{};

        ShakeCamera();
        // Has to follow the shake, or the matrix would still hold the position from before it.
        UpdateViewMatrix();

        // The first view that could be selected needs no background of its own: the frame was
        // cleared in the colour ChooseClearColour took from that same view.
        if (!first) {
            // Each view starts on its own background.
            Renderer.SetTexturing(0);
            Renderer.SetDepthTest(0);
            ViewQuad(view, FogMode() == 2 ? PackColour(DayLighting.fogColour, 0xFF) : kOpaqueBlack,
                     RenderState.DepthFar - 0.001f);
            Renderer.SetDepthTest(1);
        }
        first = false;

        if (ScenePasses.renderTerrain != nullptr && ScenePasses.renderTerrain())
            DrawTerrainAndObjects();

        if (!last) {
            // Keeps the views drawn later out of this one's rectangle.
            Renderer.SetTexturing(0);
            Renderer.SetDepthTest(0);
            Renderer.SetDepthWrite(1);
            Renderer.SetBlendAlpha();
            // Colour 0 has alpha 0, which under alpha blending leaves the picture as it is, so the
            // quad serves only for its depth of 0.001.
            ViewQuad(view, 0x00000000u, 0.001f);
            Renderer.SetDepthTest(1);
        }
        if (GraphSettings.viewCovers && order[n].loopIndex < 4) {
            static const uint32_t kTints[4] = {0x400000FFu, 0x4000FF00u, 0x40FF0000u, 0x40404040u};
            Renderer.SetTexturing(0);
            Renderer.SetBlendAlpha();
            // The tint lies at 0.0005, in front of the covering quad at 0.001, so it passes the
            // depth test that has just been switched on again. The index check keeps the lookup
            // within the four tints.
            ViewQuad(view, kTints[order[n].loopIndex], 0.0005f);
        }
    }
    Renderer.SetDepthTest(1);
    Renderer.SetBlendOff();
    SelectCamera(previous);
}

void ReloadTestTextures()
{
    for (int32_t i = 0; i < GraphSettings.extraReload; ++i) {
        CTexture* texture = CTexture::Create(64, 64, 1, 0x8888, nullptr);
        if (texture == nullptr)
            continue;
        texture->Select(0, 4096);
        texture->Release();
    }
}

void DrawShownTexture()
{
    if (ShownTextureName().IsEmpty())
        return;
    CTexture* texture = CTexture::Get(ShownTextureName().c_str());
    if (texture == nullptr)
        return;
    texture->Select(0, 4096);
    Renderer.SetTextureFilter(0, 0);
    Renderer.DrawQuad2D(0.0f, 256.0f, 0.0f, 256.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.001f);
    Renderer.SetTextureFilter(1, 0);
    texture->Release();
}

void DrawBannerGrid()
{
    CTexture* banner = GlobalTextures.banner;
    if (!GraphSettings.banners || banner == nullptr)
        return;
    const QuadCorrectionValues& q = QuadCorrections;
    const float z = InterfaceDepthMode ? 0.001f : 0.5f;
    for (int32_t i = 0; i < kBannerImages; ++i) {
        const float column = float(i % 4), row = float(i / 4);
        // The pictures are 32 wide and high and 64 apart, four to a row. Image 6 falls in column
        // 2, row 1, and covers 228 to 260 across and 164 to 196 down, before the corrections.
        banner->Select(uint32_t(i) << 12, 4096);
        Renderer.DrawQuad2D(100.0f + 64.0f * column + q.X1B, 132.0f + 64.0f * column + q.X2B,
                            100.0f + 64.0f * row + q.X1B, 132.0f + 64.0f * row + q.X2B, q.S1B, q.S2B + 1.0f, q.S1B,
                            q.S2B + 1.0f, 0xFFFFFFFFu, z);
    }
}

void DrawNormalFrame()
{
    SelectMeshTransformPath(0);
    if (GetSessionTables().gameMode == kModeStartUp)
        SetGameMode(kModeNoGame);
    PurgeKeptTextures();
    ReleaseHoveredObject();
    PrintRenderStatistics();
    TextureLoadCounter = 0;
    // Must come before the camera passes, which compare this position with each view's rectangle.
    TakeCursorPosition();

    if (GetSessionTables().gameMode < kModeNoGame && CurrentCameraIndex >= 0)
        DrawCameraPasses();

    ReloadTestTextures();
    DeferredTriangles.count = 0;
    DrawInterface();
    if (VideoOverlay().IsOpen())
        VideoOverlay().UpdateAndDraw();

    int32_t column = -1, row = -1;
    // Both are set back to -1 because a pick that fails may already have written to one of them.
    if (ScenePasses.pickedCell == nullptr || !ScenePasses.pickedCell(column, row))
        column = row = -1;
    DisplayPrintAt(3, 8, "X,Y=%d,%d  ", column, row);
    DrawTextConsole();

    if (GraphSettings.mousePointer)
        Call(ScenePasses.drawCursor);
    Call(ScenePasses.drawLogos);
    DrawShownTexture();
    if (GraphSettings.placementTest)
        Call(ScenePasses.drawPlacementTest);
    DrawBannerGrid();

    // Read before the buffers swap: what the back buffer holds afterwards is undefined.
    WriteRequestedScreenshot();
    Renderer.EndFrame(1);
    CaptureAviFrame();
}

// Step 3b: the clear colour comes from the fog of the first camera that can be selected.
void ChooseClearColour(float (&clear)[4])
{
    clear[0] = clear[1] = clear[2] = 0.0f;
    clear[3] = 1.0f;
    const int32_t current = CurrentCameraIndex;
    if (current < 0)
        return;
    // Goes through the views in the same order as DrawCameraPasses and stops at the first that can
    // be selected, so the clear colour suits the view drawn straight onto it. It stays black when
    // no view can be selected or the fog mode is not 2.
    for (const CameraPass& pass : CameraOrder()) {
        if (!SelectCamera(pass.view))
            continue;
        UpdateSceneLight();
        if (GetSessionTables().gameMode < kModeNoGame && FogMode() == 2)
            for (int c = 0; c < 3; ++c)
                clear[c] = DayLighting.fogColour[c];
        break;
    }
    // DrawCameraPasses works out its order from the current camera, so the one from before the
    // search has to be back in place.
    SelectCamera(current);
    for (int c = 0; c < 3; ++c)
        clear[c] *= RenderState.ColourMaximum;
}

uint32_t renderedScenes = 0;

} // namespace

void AddFrameTime(float seconds)
{
    FrameTimeRing& r = FrameTimes;
    r.times[r.head] = seconds;
    r.head = (r.head + 1) % 4;
    // The first two frames after a reset raise the detail without a look at their times. From the
    // third on, the slowest of the last three decides: 0.05, 0.05 and 0.09 lower it by 0.25, a
    // slowest of 0.06 leaves it alone, and 0.05 raises it. One slow frame therefore counts for
    // three frames, until it leaves the window.
    if ((r.head - r.tail + 4) % 4 == 3) {
        float slowest = 0.0f;
        for (int i = 0; i < 3; ++i)
            slowest = std::max(slowest, r.times[(r.tail + i) % 4]);
        r.tail = (r.tail + 1) % 4;
        if (slowest > kSlowFrame)
            TerrainDetailLevel -= kDetailStep;
        else if (slowest < kQuickFrame)
            TerrainDetailLevel += kDetailStep;
    } else {
        TerrainDetailLevel += kDetailStep;
    }
}

int32_t ResetFrameTimes()
{
    FrameTimes.head = FrameTimes.tail = 0;
    return 0;
}

void SetSideColourLights(int32_t on)
{
    sideColourLights = on ? 1 : 0;
    MarkSideColourLights();
}

int32_t GetSideColourLights()
{
    return sideColourLights;
}

void SetSelectionSwitches()
{
    GraphSettingValues& g = GraphSettings;
    g.showHitPoints = 1;
    g.showShield = 1;
    g.showElectronics = 0;
    g.showAmmo = 1;
    g.showExperience = 1;
    g.showTemperature = 0;
    g.selection = 1;
    g.objectShadows = 1;
    LogoCounter = 0;
}

int32_t StartGraphics(int32_t deviceIndex, plat::Window* window)
{
    // A failed start returns before any texture is loaded or pass installed.
    if (!InitGraphicsDevice(deviceIndex, window))
        return 0;
    SizeObjectList(VisibleGroundObjects);
    SizeObjectList(VisibleAirObjects);
    SizeObjectList(LateObjects);

    Replace(GlobalTextures.cursorSheet, CTexture::Get("Interface\\CursorsSEL.tex"));
    StatisticsStartTime = 0;
    for (int i = 0; i < 3; ++i) {
        CMesh* mesh = CMesh::Get(kStatusMeshNames[i]);
        if (CMesh* old = std::exchange(StatusMeshes[i], mesh))
            old->Release();
    }
    Replace(GlobalTextures.sideColour, CTexture::Get("Textures\\SideColor.tex"));
    Replace(GlobalTextures.sideColourB, CTexture::Get("Textures\\SideColorB.tex"));
    Replace(GlobalTextures.leader, CTexture::Get("Textures\\Leader.tex"));
    // Has to come after the fetches of SideColorB and Leader, since it looks both up among the
    // loaded textures and skips what it does not find.
    MarkSideColourLights();
    Replace(GlobalTextures.selection, CTexture::Get("Textures\\Select.tex"));
    Replace(GlobalTextures.treeShadows, CTexture::Get("Textures\\TreeShadows.tex"));
    CreateBannerTexture();

    ResetSceneLightTables();
    SetSelectionSwitches();
    InstallTerrainScenePasses();
    InstallObjectScenePasses();
    InstallEffectObjectCalls();
    return 1;
}

// Each texture slot is left null, so a later StartGraphics finds nothing old to release there.
void StopGraphics(int32_t restoreWindow)
{
    SceneTextures& t = GlobalTextures;
    Release(t.cursorSheet);
    CloseGraphicsDevice(restoreWindow);
    Release(t.selection);
    Release(t.treeShadows);
    Release(t.banner);
    for (CTexture*& logo : t.logos)
        Release(logo);
    ReleaseStatusMeshes();
    Release(t.sideColour);
    Release(t.sideColourB);
    Release(t.leader);
    VideoOverlay().Close();
}

void RenderScene(int32_t warmUp)
{
    // Counts the calls, including those that return below without drawing.
    ++renderedScenes;
    if (!RenderState.RendererOpen || !plat::IsForegroundWindow(MainWindow()))
        return;
    CGameClock& clock = GameClock();
    const uint64_t frameStart = clock.Now();

    if (GraphSettings.freeze) {
        ++SceneFrameCounter;
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (Renderer.BeginFrame(clear, 0)) {
            DrawInterface();
            WriteRequestedScreenshot();
            Renderer.EndFrame(1);
            CaptureAviFrame();
        }
    } else {
        // A warm-up leaves the animation flag as the caller set it; RenderFrame relies on this to
        // hold the scene still.
        if (!warmUp)
            SceneAnimationFlag = IsGamePaused() ? 0 : 1;
        float clear[4];
        ChooseClearColour(clear);
        CalibrateTexelOffsets();
        ++SceneFrameCounter;
        if (Renderer.BeginFrame(clear, 1))
            DrawNormalFrame();
    }

    const uint64_t elapsed = clock.Now() - frameStart;
    // Counts divided by counts per millisecond and by 1000 give seconds, the unit of the limits in
    // AddFrameTime.
    AddFrameTime(float(double(elapsed) / (double(clock.CountsPerMs()) * 1000.0)));
}

void RenderFrame(int32_t freeze, CDialog* dialog)
{
    if (freeze == 0) {
        GraphSettings.mousePointer = 1;
        GraphSettings.freeze = 0;
        return;
    }
    GraphSettings.mousePointer = 0;
    // Only the change into the freeze draws the whole scene, with animation and pointer off. The
    // freeze setting must be made after these two calls, because with it RenderScene draws the
    // interface alone, as the last call here does.
    if (GraphSettings.freeze == 0) {
        SceneAnimationFlag = 0;
        RenderScene(1);
        RenderScene(1);
    }
    GraphSettings.freeze = 1;
    if (dialog != nullptr)
        dialog->Run(nullptr, 0, 0, 0);
    RenderScene(0);
}

uint32_t RenderedSceneCount()
{
    return renderedScenes;
}
