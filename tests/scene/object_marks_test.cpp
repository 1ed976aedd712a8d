// What is drawn over the objects and the screen, on the recording back end: the bars of selected and hovered
// objects, the cursor's animation cells and codes, the logo's count-down, the players' banner images and the
// model view with its camera of its own.
#include "dialogs/game_options.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "render/recording_back_end.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/camera_fixture.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/model_view.h"
#include "scene/object_probes.h"
#include "scene/screen_overlays.h"
#include "scene/session_scene_services.h"
#include "scene/status_marks.h"
#include "scene/texture/texture.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace object_marks_test {

constexpr float kAmmoV = 0.25f + 1.0f / 64.0f;

// Returns copies in the order they were drawn, so the result outlives ClearLog and an index tells
// which frame came first.
std::vector<RecordedTriangle> TrianglesOf(int slot)
{
    std::vector<RecordedTriangle> found;
    for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
        if (t.slot == slot)
            found.push_back(t);
    return found;
}

// The triangles whose first texture row is v (a bar's filled part starts its rows there).
std::vector<RecordedTriangle> BarAt(float v)
{
    std::vector<RecordedTriangle> found;
    // Only the first corner's v is compared, and with a tolerance because the values are floats;
    // both triangles of a bar part start on the same row.
    for (const RecordedTriangle& t : TrianglesOf(RendererSlot::DrawTriangleRGBA))
        if (std::fabs(t.uv[0][1] - v) < 1e-4f)
            found.push_back(t);
    return found;
}

// Opens the recording back end over the camera fixture with one selected view, so that drawing
// calls can be counted and measured. SetUp and TearDown bracket process-wide state: the settings,
// the current player and the list of visible objects. Derived fixtures call this SetUp first and
// this TearDown last, so their own textures and meshes live only while the back end is open.
class ObjectMarks : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        savedSettings = GraphSettings;
        RecordingConfig config;
        RecordingBackEnd::Open(config);
        const int32_t view = AddView(0);
        ASSERT_TRUE(SelectCamera(view));
        UpdateViewMatrix();
        // The switches are set explicitly, so the bar counts do not depend on the defaults;
        // electronics and temperature are off and add no triangles.
        GraphSettings.showHitPoints = GraphSettings.showShield = GraphSettings.showAmmo = 1;
        GraphSettings.showExperience = 1;
        GraphSettings.showElectronics = GraphSettings.showTemperature = 0;
        own.sideMask = 1;
        SetGameViewCurrentPlayer(&own);
        RecordingBackEnd::ClearLog();
    }
    void TearDown() override
    {
        // The current player points at own, a member of this fixture, so it is cleared before the
        // fixture goes away.
        SetGameViewCurrentPlayer(nullptr);
        // The list still holds pointers to the units, so it is emptied before they are dropped.
        VisibleGroundObjects.SetSize(0);
        for (CProbeActive* o : made)
            o->Drop();
        RecordingBackEnd::Close();
        GraphSettings = savedSettings;
        CameraTest::TearDown();
    }
    // Makes a unit whose hit points, shield and ammunition are all below their maximum, so the
    // bars have something filled and, for the first two, something empty to draw. The fixture owns
    // it and drops it in TearDown. A unit that is not ours has no player at all.
    CProbeActive* Unit(bool ours)
    {
        auto* o = new CProbeActive;
        o->position = CPoint3{32 * 256, 34 * 256, 2048};
        o->maxHitPoints = 100;
        o->hitPoints = 60;
        o->hasShield = 1;
        o->maxShield = 50;
        o->shield = 25;
        o->experienceLevel = 2;
        o->ammo = 10;
        o->maxAmmo = 12;
        o->player = ours ? &own : nullptr;
        made.push_back(o);
        return o;
    }
    static float Alpha(const std::vector<RecordedTriangle>& triangles)
    {
        return triangles.empty() ? -1.0f : triangles[0].colour[0][3];
    }

    CWorldPlayer own;
    std::vector<CProbeActive*> made;
    GraphSettingValues savedSettings;
};

TEST_F(ObjectMarks, SelectedObjectsShowEveryBarAndAHoveredEnemyOnlyHalfTransparentHealthAndShield)
{
    CProbeActive* mine = Unit(true);
    CProbeActive* enemy = Unit(false);
    // This one is neither selected nor hovered; it is listed to show that nothing is drawn for it.
    CProbeActive* other = Unit(false);
    mine->flags |= kActiveSelected;
    VisibleGroundObjects.SetSize(0);
    for (CGameObject* o :
         {static_cast<CGameObject*>(other), static_cast<CGameObject*>(mine), static_cast<CGameObject*>(enemy)})
        VisibleGroundObjects.Add(o);
    const int32_t savedHover = std::exchange(GameOptions.dynamicSelection, 1);
    DrawSelectionMarkers(enemy);
    GameOptions.dynamicSelection = savedHover;

    const float full = RenderState.ColourMaximum;
    std::vector<float> alphas;
    for (const RecordedTriangle& t : TrianglesOf(RendererSlot::DrawTriangleRGBA))
        alphas.push_back(t.colour[0][3]);
    // Ours: hit points and shield (filled and empty parts), ammunition and experience; the enemy's: two bars.
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), full), 12);
    // Two triangles a part: hit points 4, shield 4, ammunition 2 and experience 2 make 12 at full
    // alpha; the enemy's hit points and shield make 8 at half.
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), full / 2), 8);
    EXPECT_EQ(alphas.size(), 20u);
}

TEST_F(ObjectMarks, EachBarFollowsItsSwitchAndTheAmmunitionCountsAgainstAtLeast24)
{
    CProbeActive* unit = Unit(true);
    const float hpV = 1.0f / 64.0f;
    const struct
    {
        const char* name;
        int hp;
        int16_t ammo, maxAmmo;
        size_t hpTriangles, ammoTriangles;
        // The expected share of the full width: ammunition over the larger of maxAmmo and 24, so
        // 10 of 12 fills 10 / 24 and 30 of 40 fills 30 / 40.
        float ammoFraction;
    } cases[] = {
        {"ten of twelve", 1, 10, 12, 2, 2, 10.0f / 24.0f},
        {"thirty of forty", 1, 30, 40, 2, 2, 30.0f / 40.0f},
        {"hit points off", 0, 10, 12, 0, 2, 10.0f / 24.0f},
        {"no ammunition: no bar", 1, 0, 12, 2, 0, 0},
    };
    for (const auto& c : cases) {
        RecordingBackEnd::ClearLog();
        GraphSettings.showHitPoints = c.hp;
        unit->ammo = c.ammo;
        unit->maxAmmo = c.maxAmmo;
        DrawObjectStatus(unit, 1, 0, 0);
        // The hit-point bar's filled part starts at u = 1/64 and v = 0.515625 + 1/64... read by its v.
        size_t hp = 0;
        for (const RecordedTriangle& t : TrianglesOf(RendererSlot::DrawTriangleRGBA))
            hp += std::fabs(t.uv[0][1] - 0.515625f) < 1e-4f && std::fabs(t.uv[0][0] - hpV) < 1e-4f;
        EXPECT_EQ(hp, c.hpTriangles) << c.name;
        const std::vector<RecordedTriangle> ammo = BarAt(kAmmoV);
        ASSERT_EQ(ammo.size(), c.ammoTriangles) << c.name;
        if (ammo.empty())
            continue;
        float left = 1e9f, right = -1e9f;
        for (const RecordedTriangle& t : ammo)
            for (const auto& p : t.pos) {
                left = std::min(left, p[0]);
                right = std::max(right, p[0]);
            }
        // The bar spans 2 W from its left end; the filled part ends at the fraction. The texture repeats a pip
        // per unit: u runs to ammunition / 8.
        std::vector<RecordedTriangle> hpBar = BarAt(0.515625f);
        for (const RecordedTriangle& t : BarAt(0.890625f)) // the empty parts end the full width
            hpBar.push_back(t);
        float barLeft = 1e9f, barRight = -1e9f;
        for (const RecordedTriangle& t : hpBar)
            for (const auto& p : t.pos) {
                barLeft = std::min(barLeft, p[0]);
                barRight = std::max(barRight, p[0]);
            }
        // The hit-point bar serves as the ruler, so the fraction is checked only where it is
        // drawn.
        if (c.hp) {
            EXPECT_NEAR((right - left) / (barRight - barLeft), c.ammoFraction, 1e-3f) << c.name;
        }
        float uMax = 0;
        for (const RecordedTriangle& t : ammo)
            for (const auto& uv : t.uv)
                uMax = std::max(uMax, uv[0]);
        // 10 units give 10 / 8 - 1 / 64 = 1.234375, so u goes past 1 and the texture repeats.
        EXPECT_NEAR(uMax, float(c.ammo) / 8.0f - 1.0f / 64.0f, 1e-4f) << c.name;
    }
}

TEST_F(ObjectMarks, CursorCellsRunInLoopsOrPingPong)
{
    // There are four cells. A loop restarts after 3, so its cycle is four steps; ping-pong walks
    // back through 2 and 1, so its cycle is six. The period is the time each cell stays. With once
    // set, the result is -1 after the run, which for ping-pong includes the return to cell 0.
    const struct
    {
        uint32_t period;
        bool pingPong, once;
        std::vector<int32_t> cells; // for times 0, 1, 2, ...
    } cases[] = {
        {1, true, false, {0, 1, 2, 3, 2, 1, 0, 1}}, {0, true, false, {0, 1, 2, 3, 2, 1}}, // period 0 counts as 1
        {1, false, false, {0, 1, 2, 3, 0, 1}},      {2, false, false, {0, 0, 1, 1, 2, 2, 3, 3, 0}},
        {1, false, true, {0, 1, 2, 3, -1, -1}},     {1, true, true, {0, 1, 2, 3, 2, 1, 0, -1}},
    };
    for (const auto& c : cases)
        for (uint32_t t = 0; t < c.cells.size(); ++t)
            EXPECT_EQ(CursorFrameCell(t, c.period, c.pingPong, c.once), c.cells[t])
                << "period " << c.period << " ping-pong " << c.pingPong << " once " << c.once << " time " << t;
}

TEST_F(ObjectMarks, TheCursorCodeDrawsOneFrameAByteAndShortFramesAreLower)
{
    CTexture* sheet = CTexture::Create(64, 64, 4, 0x8888, "Interface\\TestCursors.tex");
    ASSERT_NE(sheet, nullptr);
    sheet->SetLayout(4, 1, 1);
    // extra[2] is the frame's height in texels as the cursor drawing reads it; image 2 gets 24 so
    // that one frame is lower than the cursor size.
    for (auto& image : sheet->images)
        image->extra[2] = 32;
    sheet->images[2]->extra[2] = 24;
    CTexture* savedSheet = std::exchange(GlobalTextures.cursorSheet, sheet);
    const CursorSources savedSource = CursorSource;
    // Codes from 36 up ask for the map cursor, which gives frames 2, 3 and, once, 1.
    CursorSource.interfaceCursor = [] { return int32_t(36); };
    // Read from the lowest byte: 02, 03, 00 and 01. A zero byte draws nothing, and the highest
    // byte is the frame that runs once, so three frames of two triangles each make 6.
    CursorSource.mapCursor = [](CGameObject*, int32_t, int32_t) { return int32_t(0x01000302); };
    // Time 0 keeps the once-only frame on its first cell; past its run it would not be drawn.
    CursorSource.onceTime = [] { return uint32_t(0); };
    GraphSettings.cursorSize = 32;
    GraphSettings.cursorForce = -1;
    DrawCursor(nullptr);
    const std::vector<RecordedTriangle> triangles = TrianglesOf(RendererSlot::DrawTriangleFog);
    ASSERT_EQ(triangles.size(), 6u);
    auto height = [](const RecordedTriangle& t) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& p : t.pos) {
            lo = std::min(lo, p[1]);
            hi = std::max(hi, p[1]);
        }
        return hi - lo;
    };
    // Frames are drawn as two triangles each in byte order: index 0 belongs to frame 2 and index 2
    // to frame 3.
    EXPECT_NEAR(height(triangles[0]), 24.0f, 1e-3f); // frame 2: 24 texels of 32
    EXPECT_NEAR(height(triangles[2]), 32.0f, 1e-3f);

    // A code below 36 stands; a forced code replaces any.
    RecordingBackEnd::ClearLog();
    CursorSource.interfaceCursor = [] { return int32_t(3); };
    DrawCursor(nullptr);
    EXPECT_EQ(TrianglesOf(RendererSlot::DrawTriangleFog).size(), 2u);
    RecordingBackEnd::ClearLog();
    GraphSettings.cursorForce = 3;
    DrawCursor(nullptr);
    EXPECT_EQ(TrianglesOf(RendererSlot::DrawTriangleFog).size(), 2u);
    CursorSource = savedSource;
    GlobalTextures.cursorSheet = savedSheet;
    sheet->Release();
}

// The click feedback (the highest byte of the map cursor) runs its four cells once from the click on: with the
// game's own time source it shows right after the game view's feedback began and has run out four frames later,
// whatever the frame counter was at the click.
TEST_F(ObjectMarks, TheClickFeedbackRunsOnceFromTheViewsFeedback)
{
    CTexture* sheet = CTexture::Create(64, 64, 4, 0x8888, "Interface\\TestCursors.tex");
    ASSERT_NE(sheet, nullptr);
    sheet->SetLayout(4, 1, 1);
    for (auto& image : sheet->images) {
        image->extra[0] = 1; // one frame a cell
        image->extra[2] = 32;
    }
    CTexture* savedSheet = std::exchange(GlobalTextures.cursorSheet, sheet);
    const CursorSources savedSource = CursorSource;
    CursorSource.interfaceCursor = [] { return int32_t(36); };
    CursorSource.mapCursor = [](CGameObject*, int32_t, int32_t) { return int32_t(0x01000002); };
    GraphSettings.cursorSize = 32;
    GraphSettings.cursorForce = -1;
    CGameView view;
    // The session table points at this local view, so it has to be set back to null before the
    // test returns.
    GetSessionTables().gameView = &view;
    FrameCount = 1001; // far from a multiple of anything the cells count
    // Draws once into an empty log; each visible frame counts two triangles, so 2 means the
    // pointer alone and 4 the pointer with the feedback.
    auto drawn = [] {
        RecordingBackEnd::ClearLog();
        DrawCursor(nullptr);
        return TrianglesOf(RendererSlot::DrawTriangleFog).size();
    };
    EXPECT_EQ(drawn(), 2u) << "no feedback yet: the pointer alone";
    // The feedback's time counts from here, frame 1001, so with one frame a cell it shows in
    // frames 1001 to 1004 and is over in 1005.
    view.SetFeedback(33);
    EXPECT_EQ(drawn(), 4u) << "the feedback's first cell";
    FrameCount += 3;
    EXPECT_EQ(drawn(), 4u) << "its last cell";
    FrameCount += 1;
    EXPECT_EQ(drawn(), 2u) << "run out";
    GetSessionTables().gameView = nullptr;
    CursorSource = savedSource;
    GlobalTextures.cursorSheet = savedSheet;
    sheet->Release();
}

TEST_F(ObjectMarks, TheLogoShowsFor64FramesAfterItIsAskedFor)
{
    // 64 draws take the counter from 255 to -1, which is 4 a draw: the last one starts at 3 and
    // ends the loop.
    LogoCounter = 255;
    int32_t frames = 0;
    while (LogoCounter > 0) {
        RecordingBackEnd::ClearLog();
        DrawLogo();
        frames += RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D) > 0;
        ASSERT_LE(frames, 100);
    }
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(LogoCounter, -1);
    RecordingBackEnd::ClearLog();
    DrawLogo();
    EXPECT_EQ(LogoCounter, 0);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D), 0);
    for (CTexture*& logo : GlobalTextures.logos)
        CTexture::ReleaseRef(std::exchange(logo, nullptr));
}

// Puts a test sheet of 16 images, one a player, in place of the game's banner texture. The images
// are filled with 0x11111111, so a texel that still has this value shows that nothing was copied.
// picture is a 32 by 32 texture of one colour under the name that the banner code asks for.
class PlayerBanners : public ObjectMarks
{
protected:
    void SetUp() override
    {
        ObjectMarks::SetUp();
        banner = CTexture::Create(32, 32, 16, 0x8888, "Textures\\Banner.tex");
        banner->SetLayout(1, 16, 1);
        for (auto& image : banner->images)
            std::fill(image->pixels.begin(), image->pixels.end(), 0x11111111u);
        savedBanner = std::exchange(GlobalTextures.banner, banner);
        picture = Picture("Textures\\BannerKOR.tex", 32, 0xFF00FF00u);
    }
    void TearDown() override
    {
        GlobalTextures.banner = savedBanner;
        banner->Release();
        picture->Release();
        // Requests are remembered beyond a test; forgetting them here lets the next test count
        // only its own.
        ForgetColouredBannerTextures();
        ObjectMarks::TearDown();
    }
    static CTexture* Picture(const char* name, int32_t side, uint32_t colour)
    {
        CTexture* t = CTexture::Create(side, side, 1, 0x8888, name);
        std::fill(t->images[0]->pixels.begin(), t->images[0]->pixels.end(), colour);
        return t;
    }
    uint32_t Texel(int32_t player) const { return banner->images[size_t(player)]->pixels[0]; }

    CTexture* banner = nullptr;
    CTexture* savedBanner = nullptr;
    CTexture* picture = nullptr;
};

TEST_F(PlayerBanners, ASidesPictureFillsThePlayersImageAndShowsOnTheNextDraw)
{
    // Image 3 is on the card before the copy: the copy takes it off, so the next draw uploads the new picture.
    banner->Select(3u << 12, kFullDetail);
    // Without this check the later zero would prove nothing, since the image might never have been
    // uploaded.
    ASSERT_GT(banner->images[3]->residentLevel, 0);
    CPlayer player;
    player.race = 2;
    player.index = 3;
    LoadPlayerBanner(&player);
    EXPECT_EQ(Texel(3), 0xFF00FF00u);
    EXPECT_EQ(banner->images[3]->residentLevel, 0);
    EXPECT_EQ(banner->holdCount, 0);
    RecordingBackEnd::ClearLog();
    banner->Select(3u << 12, kFullDetail);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::UploadTexture), 1);

    player.race = 0;
    player.index = 4;
    LoadPlayerBanner(&player);
    EXPECT_EQ(Texel(4), 0x11111111u) << "side 0 has no banner";

    player.index = 5;
    ColourBannerTexture("Textures\\BannerKOR.tex", 5);
    ColourBannerTexture("Textures\\BannerKOR.tex", 6);
    ClearPlayerBanner(&player);
    EXPECT_EQ(Texel(5), 0u);
    // 1023 is the last of the 32 x 32 texels, so the clear covers the image to its end.
    EXPECT_EQ(banner->images[5]->pixels[1023], 0u);
    EXPECT_EQ(Texel(6), 0xFF00FF00u) << "only player 5's image is cleared";
}

TEST_F(PlayerBanners, APictureThatIsNot32By32IsRefused)
{
    CTexture* small = Picture("Textures\\Small.tex", 16, 0xFFFF0000u);
    ColourBannerTexture("Textures\\Small.tex", 2);
    EXPECT_EQ(Texel(2), 0x11111111u);
    ColourBannerTexture("Textures\\BannerKOR.tex", 16); // no such colour
    ColourBannerTexture(nullptr, 2);
    EXPECT_EQ(Texel(2), 0x11111111u);
    EXPECT_EQ(ColouredBannerTextures().size(), 3u) << "every request is kept";
    small->Release();
}

// Adds a main mesh and a piece of equipment as probe meshes, which keep a list of how they were
// drawn. InterfaceAnimationValue gets a pattern that can be recognised in that list.
class ModelViews : public ObjectMarks
{
protected:
    void SetUp() override
    {
        ObjectMarks::SetUp();
        main = new CProbeMesh("Main");
        gun = new CProbeMesh("Gun");
        main->block.mountPoints[3] = 0.5f; // mount 1 at (0.5, 0, 0)
        InterfaceAnimationValue = 0x05050505u;
    }
    void TearDown() override
    {
        // Ends a view the test left open, before the meshes go. It also runs when the test has
        // ended the view or never opened one.
        EndModelView();
        main->Release();
        gun->Release();
        InterfaceAnimationValue = 0;
        ObjectMarks::TearDown();
    }
    CProbeMesh* main = nullptr;
    CProbeMesh* gun = nullptr;
};

TEST_F(ModelViews, WithoutAMainMeshNothingIsDrawnAndNothingChanges)
{
    const int32_t index = CurrentCameraIndex;
    const auto transform = Renderer.TransformMesh;
    ModelRecord none;
    none.equipment[0] = gun;
    EXPECT_EQ(DrawModelView(none, ModelViewRect{0, 0, 100, 100}, 4, 0, 0.5f, 0, 0, 0, 0, 0, 3), 1);
    EXPECT_EQ(CurrentCameraIndex, index);
    EXPECT_EQ(Renderer.TransformMesh, transform);
    EXPECT_TRUE(gun->draws.empty());
}

TEST_F(ModelViews, TheModelTurnsAboutItsCentrePointAndCarriesItsEquipment)
{
    const float yaw = 1.5707964f;
    ModelRecord model;
    model.main = main;
    model.equipment[1] = gun;
    // The meshes report hits separately: the gun's alone makes the view return 1, and with both at
    // 0 it returns 0 further down.
    main->hit = 0;
    gun->hit = 1;
    // Without slot 45 the model turns about its origin.
    EXPECT_EQ(DrawModelView(model, ModelViewRect{10, 10, 110, 110}, 4, 0, 0.5f, yaw, 0, 0, 2, 3, 5), 1);
    ASSERT_EQ(main->draws.size(), 1u);
    // The offsets 2 and 3 are added to a base of 16 on each axis, giving 18 and 19.
    EXPECT_NEAR(main->draws[0].model[3][0], 18.0f, 1e-5f);
    EXPECT_NEAR(main->draws[0].model[3][1], 19.0f, 1e-5f);
    EXPECT_EQ(main->draws[0].frames, 0x05050505u);
    EXPECT_EQ(main->draws[0].textureCode, 5u << 12);
    EXPECT_EQ(main->draws[0].owner, nullptr);
    ASSERT_EQ(gun->draws.size(), 1u);
    // A quarter turn in steps of 256 to the circle.
    EXPECT_EQ(gun->draws[0].heading, 64);
    EXPECT_EQ(Renderer.TransformMesh, Renderer.TransformMeshShort);
    EXPECT_EQ(CurrentCameraIndex, -1);
    EndModelView();

    // With a centre point at (1, 0) cells the model turns about it.
    main->block.slots[45] = MeshSlot{256, 0, 0, 0, 0};
    main->draws.clear();
    gun->hit = 0;
    EXPECT_EQ(DrawModelView(model, ModelViewRect{10, 10, 110, 110}, 4, 0, 0.5f, yaw, 0, 0, 2, 3, 5), 0);
    // Turning by a quarter moves the centre point from (1, 0) to (0, 1). Keeping it at (18, 19)
    // puts the model's origin at (18, 18).
    EXPECT_NEAR(main->draws[0].model[3][0], 18.0f, 1e-5f);
    EXPECT_NEAR(main->draws[0].model[3][1], 18.0f, 1e-5f);
}

TEST_F(ModelViews, EndingTheViewRestoresTheSceneCameraWorldAndTransformPath)
{
    const int32_t index = CurrentCameraIndex;
    CWorld* const current = GetSessionTables().currentWorld;
    const int32_t savedAuto = GetViewAngleAuto();
    // Set to 1 because the open view forces 0; with 0 here the restore could not be seen.
    SetViewAngleAuto(1);
    SelectMeshTransformPath(0);
    const auto transform = Renderer.TransformMesh;
    Matrix4 view;
    std::memcpy(view, ViewMatrix, sizeof view);
    ModelRecord model;
    model.main = main;
    DrawModelView(model, ModelViewRect{0, 0, 64, 64}, 3, 1.0f, 0.4f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(GetViewAngleAuto(), 0);
    EXPECT_EQ(DrawMeshAt(gun, 0, 0, 0, 1, 0, 0), 0);
    ASSERT_EQ(gun->draws.size(), 1u);
    EndModelView();
    EXPECT_EQ(CurrentCameraIndex, index);
    EXPECT_EQ(GetSessionTables().currentWorld, current);
    EXPECT_EQ(Renderer.TransformMesh, transform);
    EXPECT_EQ(GetViewAngleAuto(), 1);
    // The matrix has to return bit for bit, so a recomputed one with rounding differences would
    // fail.
    EXPECT_EQ(std::memcmp(view, ViewMatrix, sizeof view), 0);
    SetViewAngleAuto(savedAuto);
}

} // namespace object_marks_test
