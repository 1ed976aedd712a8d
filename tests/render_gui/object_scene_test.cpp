// The program's frame with objects on the sample level "Valleys" (west of its lake) through the OpenGL back end on
// Xvfb: units of three sides, some selected, one under the cursor, trees and a depot, drawn by the frame's own passes;
// the battlefield level with the shadows of 200 units and of trees; and a model view as an interface control draws it.
// Each picture, reduced to blocks of 8 x 8 pixels, matches its golden within a tolerance. Set VANTREL_WRITE_GOLDEN=1 to
// write the goldens again from the pictures drawn.
#include "dialogs/game_options.h"
#include "fixtures/child_process.h"
#include "fixtures/datakit_map_fixture.h"
#include "fixtures/fake_game_clock.h"
#include "fixtures/leak_check_pause.h"
#include "fixtures/map_fixture.h"
#include "fixtures/render_registry.h"
#include "foundation/file_system.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "objectclasses/effect.h"
#include "objects/active.h"
#include "objects/map_object.h"
#include "platform/window.h"
#include "players/world_player.h"
#include "render/device_list.h"
#include "render/opengl/opengl_device.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/light_keys.h"
#include "scene/mesh.h"
#include "scene/model_view.h"
#include "scene/screen_overlays.h"
#include "scene/terrain/terrain_state.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace object_scene_test {

// Renders whole frames of a datakit level with units, trees, effects and cursor marks through
// RenderScene, and one interface model view, then compares block averages with text goldens. The
// ObjectScene fixture builds a complete session in SetUp: mounted files, window, graphics, map
// space, world, sides, camera and light, mostly by filling globals. Tests add objects through
// Place, draw two frames with a fake clock between them, and hand the second to ExpectGolden.
// TearDown runs in a fixed order, so that lists and grids lose their pointers before the objects
// and the world go.
constexpr int kWidth = 640, kHeight = 480, kBlock = 8;

// A unit of a side: what the marks read, set by the test.
class CSceneUnit : public CActive
{
public:
    // The flags make the unit count as initialized, in play and on the map without the game's own
    // creation steps. With all 16 bits of the visibility mask set, it is visible to whichever side
    // is looking.
    explicit CSceneUnit(uint32_t classId) : classId_(classId)
    {
        flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        visibilityMask = 0xFFFF;
    }
    uint32_t GetClassId() const override { return classId_; }
    // Passes on the value a test put into shadowKind, which lets one class stand for units and
    // trees with different shadows.
    int32_t GetDrawKind() override { return shadowKind; }
    int16_t GetAmmo() override { return 9; }
    int16_t GetMaxAmmo() override { return 12; }
    // Clears the initialized flag before giving up the reference that came with new. The unit must
    // not be used afterwards, so TearDown calls this when the map space is already gone.
    void Drop()
    {
        flags &= ~uint32_t(kGameObjectInitialized);
        Release();
    }
    int32_t shadowKind = 0; // none unless the test gives one

private:
    uint32_t classId_;
};

// Averages each 8 x 8 block per colour channel and writes it as six hex digits, one text row per
// row of blocks. A 640 x 480 picture gives 60 rows of 80 entries. Rows keep the order of the
// pixels, and columns or rows beyond a multiple of 8 are left out.
std::vector<std::string> Blocks(const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<std::string> rows;
    for (int by = 0; by < height / kBlock; ++by) {
        std::string row;
        for (int bx = 0; bx < width / kBlock; ++bx) {
            uint64_t sum[3] = {};
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (pixels[size_t(y) * size_t(width) + size_t(x)] >> (8 * c)) & 0xFF;
            // Six digits and the closing zero fit into 8 bytes, since an average of bytes is at
            // most 0xFF. The division rounds down.
            char text[8];
            std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(sum[0] / (kBlock * kBlock)),
                          unsigned(sum[1] / (kBlock * kBlock)), unsigned(sum[2] / (kBlock * kBlock)));
            row += text;
            // The space goes between entries but not after the last one.
            row += bx + 1 < width / kBlock ? " " : "";
        }
        rows.push_back(row);
    }
    return rows;
}

// VANTREL_WRITE_PICTURE names a folder for the pictures themselves (the rows come bottom first).
void WritePicture(const std::vector<uint32_t>& pixels, int width, int height, const std::string& name)
{
    // Without the variable no picture is written, so ordinary runs leave no files from here.
    const char* pictures = std::getenv("VANTREL_WRITE_PICTURE");
    if (pictures == nullptr)
        return;
    std::ofstream ppm(std::string(pictures) + "/" + name + ".ppm", std::ios::binary);
    ppm << "P6 " << width << " " << height << " 255\n";
    // A PPM file starts with the top row while the pixels start with the bottom one, so the rows
    // are written backwards.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const char rgb[3] = {char(p & 0xFF), char(p >> 8 & 0xFF), char(p >> 16 & 0xFF)};
            ppm.write(rgb, 3);
        }
}

// Where a world point (in cells) lands on the screen, in pixels from the top left; false when it lies behind the
// camera.
bool ProjectToScreen(float x, float y, float z, float& sx, float& sy)
{
    // The point is a row vector multiplied by the matrix, with the translation in row 3.
    const Matrix4& v = ViewMatrix;
    const float vx = x * v[0][0] + y * v[1][0] + z * v[2][0] + v[3][0];
    const float vy = x * v[0][1] + y * v[1][1] + z * v[2][1] + v[3][1];
    const float vz = x * v[0][2] + y * v[1][2] + z * v[2][2] + v[3][2];
    // Written as a negation so that a NaN depth is refused as well as zero and negative ones.
    if (!(vz > 0.0f))
        return false;
    // Perspective divide: the offset from the centre shrinks with depth, so a point with vx = 0
    // lands on centreX at every distance.
    sx = CurrentCameraEntry.centreX + vx * ProjectionScale / vz;
    sy = CurrentCameraEntry.centreY + vy * ProjectionScale / vz;
    // A depth just above zero can overflow the division to infinity, which is no usable pixel.
    return std::isfinite(sx) && std::isfinite(sy);
}

// Per block and channel within 16; a few blocks may differ more (edges under another rasteriser), never more
// than 2 %.
void ExpectGolden(const std::vector<uint32_t>& pixels, int width, int height, const std::string& name)
{
    // The path starts at the source tree, so the golden is found from any working directory and a
    // rewrite lands beside the others.
    const std::string golden = VANTREL_SOURCE_DIR "/tests/render_gui/golden/" + name + ".txt";
    const std::vector<std::string> blocks = Blocks(pixels, width, height);
    // The variable only has to exist; its value is not looked at. The fresh golden is then read
    // back and compared like an old one, so a writing run also shows whether the file could be
    // written.
    if (std::getenv("VANTREL_WRITE_GOLDEN")) {
        std::ofstream out(golden);
        for (const std::string& row : blocks)
            out << row << "\n";
    }
    WritePicture(pixels, width, height, name);
    std::ifstream in(golden);
    ASSERT_TRUE(in) << "no golden at " << golden;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    // The row counts must agree before the loop below indexes both lists with the same number.
    ASSERT_EQ(expected.size(), blocks.size());
    int32_t far = 0, total = 0;
    for (size_t r = 0; r < blocks.size(); ++r) {
        std::istringstream a(blocks[r]), b(expected[r]);
        // Stops at the shorter of the two rows; the missing entries then show up in the check of
        // the total below.
        for (std::string x, y; a >> x && b >> y;) {
            const uint32_t px = uint32_t(std::stoul(x, nullptr, 16)), py = uint32_t(std::stoul(y, nullptr, 16));
            for (int c = 0; c < 3; ++c) {
                // The comparison adds 1 or 0. With 0x30 in the golden, 0x40 differs by 16 and
                // still passes, 0x41 differs by 17 and counts. Both numbers are split alike, so
                // the order of channels does not matter.
                far += std::abs(int((px >> (8 * c)) & 0xFF) - int((py >> (8 * c)) & 0xFF)) > 16;
                ++total;
            }
        }
    }
    // Catches a golden with short rows, which would otherwise be compared in part only. A 640 x
    // 480 picture has 3 * 80 * 60 = 14400 values.
    EXPECT_EQ(total, 3 * (width / kBlock) * (height / kBlock));
    // Two per cent of the values: 288 of 14400 at 640 x 480, 737 of 36864 at 1024 x 768.
    EXPECT_LE(far, total / 50) << "blocks far from the golden " << name << ": " << far;
}

// Gives every test a running renderer and a loaded level with three sides. The constructor of a
// derived fixture can choose level, size and mounted files, because gtest calls SetUp only after
// construction. Raw pointers to the world, the sides and the units are handed to globals, while
// the fixture stays the owner and has to withdraw them in TearDown.
class ObjectScene : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_object_scene_" + std::to_string(::getpid());
        ChildProcess child;
        // The result is kept in ok instead of being asserted, so that each test reports the
        // failure itself in SetUp. The && skips the wait when the start has failed.
        ok = child.Start({VANTREL_DATAKIT, "--only",
                          "levels,ground,textures,model textures,meshes,race models,scene globals,marks,effects",
                          folder},
                         {}, folder + ".log") &&
             child.Wait(120000) == 0;
        std::string error;
        // Video starts only if datakit succeeded; ok then covers both.
        ok = ok && plat::StartVideo(&error);
    }
    static void TearDownTestSuite()
    {
        plat::StopVideo();
        // The overloads with an error code do not throw, so a folder or log that is already gone
        // does not disturb the end of the suite.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_TRUE(ok) << "datakit or the display did not start";
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression reaches
        // The mount point is written as a drive path with backslashes: "/tmp/a" becomes
        // "Z:\tmp\a".
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        CFileSystem& fs = CFileSystem::Global();
        for (const char* name :
             {"Terrains\\Zezoz1.dat",  "Terrains\\Zezoz1.tex",      "Terrains\\Water.tex",     "Terrains\\Lava.tex",
              "Textures\\Arrows.tex",  "Textures\\Symbolic.tex",    "Textures\\resource.tex",  "Textures\\Terrains.tex",
              "Textures\\Default.tex", "Textures\\logo1.tex",       "Levels\\Valleys.lnd",     "Textures\\Select.tex",
              "Textures\\Leader.tex",  "Interface\\CursorsSEL.tex", "Textures\\SideColor.tex", "Meshes\\Turret.msh",
              "Meshes\\Crane.msh",     "Meshes\\Gunship.msh",       "Meshes\\Tree.msh",        "Meshes\\Depot.msh",
              "Meshes\\XXDEFAULT.msh", "Textures\\Hull1.tex",       "Textures\\Hull3.tex",     "Textures\\Bark.tex",
              "Textures\\Leaves.tex",  "Textures\\Concrete.tex",    "Textures\\Gun.tex"})
            fs.MountFile(mount, name);
        // A suite may take every file datakit wrote: its models then find all their textures.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (mountEverything && entry.is_regular_file()) {
                // Files are mounted under their path below the folder, with backslashes as in the
                // list above, so "Meshes/Tree.msh" becomes "Meshes\Tree.msh".
                std::string name = std::filesystem::relative(entry.path(), folder).string();
                std::replace(name.begin(), name.end(), '/', '\\');
                fs.MountFile(mount, name);
            }
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", width, height, plat::WindowOpenGL, &error)) << error;
        GraphicsDeviceList.SetSize(0);
        MonitorList.SetSize(0);
        EnumerateMonitors();
        ListOpenGLDevices(&window);
        reg.SetString(plat::Hive::CurrentUser, "Graphics\\Default", "Renderer", "OpenGL Hardware");
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Width", width);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "Height", height);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Default", "BitDepth", 32);
        reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Textures", "ManualAdjust", 1);
        const int32_t index = FindDefaultDevice();
        // Needs the window, the device list and the registry values from above, and comes before
        // anything that loads textures or meshes.
        ASSERT_TRUE(index >= 0 && StartGraphics(index, &window) == 1);

        map = std::make_unique<ScopedMapSpace>();
        SetSceneViewCounter(&SceneFrameCounter); // the map space's reset unbinds it
        // The state is global: it is copied first, then replaced by a default one so that no test
        // starts with leftovers of another.
        savedState = TerrainState;
        TerrainState = TerrainRenderState{};
        ResetTerrainSettings();
        // Loaded after the map space exists.
        world.reset(LoadDatakitLevel(level));
        ASSERT_TRUE(world);
        LoadTerrainTextures("Zezoz1");
        // The session tables only borrow the world; the unique_ptr keeps it, and TearDown clears
        // both entries before it is destroyed.
        GetSessionTables().worlds[0] = world.get();
        GetSessionTables().currentWorld = world.get();
        for (int i = 0; i < 3; ++i) {
            // One bit per side: masks 1, 2 and 4.
            sides[i].sideMask = uint16_t(1 << i);
            sides[i].index = i;
            sides[i].colourIndex = i;
        }
        // Bit 0 is the mask of side 0 itself, so the current player has neither of the other two
        // sides as a friend.
        sides[0].friends = 1;
        SetGameViewCurrentPlayer(&sides[0]);
        ResetCameras();
        CamerasEnabled = 1;
        // The tables need their one entry before the calls below use camera 0.
        CameraStateTable.SetSize(1);
        CameraEntryTable.SetSize(1);
        SetCameraViewport(0, CameraRect{0, 0, width, height}, 0);
        SetCameraValue(0, 1);
        CameraStateTable[0].worldIndex = 0;
        SetCameraView(0, -1, -1, -1, -1, 1);
        ApplyCamera(CameraStateTable[0], 44, 62, 14, 0.6f, 0.9f);
        SetTerrainLightingMode(0);
        savedDay = DayLighting;
        savedScene = SceneLight;
        // A unit vector: 0.2304 + 0.1296 + 0.64 = 1. Keep that length when changing it, or the
        // brightness of lit faces would change along with the direction.
        const float sun[3] = {0.48f, -0.36f, 0.8f};
        for (int c = 0; c < 3; ++c) {
            // Day lighting and scene light get the same values, so terrain and objects are lit
            // alike whichever of the two a pass reads.
            DayLighting.ambient[c] = SceneLight.ambient[c] = 0.35f;
            DayLighting.diffuse[c] = SceneLight.sun[c] = 0.6f;
            DayLighting.bedAmbient[c] = DayLighting.bedDiffuse[c] = 0.2f;
            DayLighting.sunDirection[c] = SceneLight.direction[c] = sun[c];
        }
        TerrainState.viewRange = 50;
    }
    void TearDown() override
    {
        // The hovered object is one of the test's units, so it is let go while the units are still
        // alive.
        ReleaseHoveredObject();
        SetGameViewCurrentPlayer(nullptr);
        ResetCameras();
        ReleaseTerrainTextures();
        VertexColours.SetSize(0);
        WaterColours.SetSize(0);
        TerrainVertices.SetSize(0);
        ProjectedVertices.SetSize(0);
        // These global lists hold plain pointers to objects drawn in the last frame, so they are
        // emptied before the units are dropped.
        for (ObjectPointerList* list : {&VisibleGroundObjects, &VisibleAirObjects, &LateObjects})
            list->SetSize(0);
        TerrainState = savedState;
        DayLighting = savedDay;
        SceneLight = savedScene;
        // The borrowed pointers go before the world they point at.
        GetSessionTables().worlds[0] = nullptr;
        GetSessionTables().currentWorld = nullptr;
        // The map space goes before the units, so no grid is left that still refers to a released
        // one.
        map.reset();
        for (CSceneUnit* unit : units)
            unit->Drop();
        world.reset();
        // Comes after the units and the world, while the window it draws into still exists.
        StopGraphics(1);
        GraphicsDeviceList.SetSize(0);
        window.Destroy();
        ResumeLeakCheck();
    }

    // Creates a unit standing on the ground at (x, y), given in cells, and enters it in the sector
    // grid, through which the frame finds it. The fixture keeps the reference, so callers may
    // change the unit but must not release it. A null owner gives an object of no side with colour
    // 0.
    CSceneUnit* Place(const char* mesh, CWorldPlayer* owner, float x, float y, uint8_t heading,
                      uint32_t classId = 0xC00101)
    {
        auto* unit = new CSceneUnit(classId);
        unit->mesh = CMesh::Get(mesh);
        const int32_t height = BilinearHeight(HeightGrid, uint16_t(x * 256), uint16_t(y * 256));
        // Coordinates are in 1/256 of a cell: 41.5 becomes 10624. The mask keeps the low 13 bits
        // of the height, at most 8191 or just under 32 cells.
        unit->position = CPoint3{uint16_t(x * 256), uint16_t(y * 256), uint16_t(height & 0x1FFF)};
        unit->orientation[kDirection] = heading;
        unit->player = owner;
        unit->colour = owner != nullptr ? uint8_t(owner->colourIndex) : 0;
        unit->maxHitPoints = 100;
        // Hit points depend on how many units exist already, so the bars differ but repeat on
        // every run. They stay within 40 to 99: the first unit gets 40, the second 47, the tenth
        // 40 + 63 % 60 = 43.
        unit->hitPoints = int16_t(40 + (units.size() * 7) % 60);
        unit->hasShield = 1;
        unit->maxShield = 50;
        unit->shield = 30;
        unit->experienceLevel = 2;
        EXPECT_EQ(SectorGridAdd(unit, -1, -1), 1);
        // TearDown drops what is in this list; a unit left out would keep its reference.
        units.push_back(unit);
        return unit;
    }

    // Static, because the suite functions run without a fixture object and the folder is shared by
    // all tests of the suite.
    static inline std::string folder;
    static inline bool ok = false;
    // The level and the screen; a suite of other pictures sets its own before SetUp.
    std::string level = "Valleys";
    // SetUp uses these for the window, the registry values and the camera viewport, so the three
    // always agree.
    int width = kWidth, height = kHeight;
    bool mountEverything = false;
    RenderRegistryFixture reg;
    plat::Window window;
    std::unique_ptr<ScopedMapSpace> map;
    std::unique_ptr<CWorld> world;
    CWorldPlayer sides[3];
    std::vector<CSceneUnit*> units;
    TerrainRenderState savedState;
    DayLightingValues savedDay;
    SceneLightValues savedScene;
};

TEST_F(ObjectScene, ThreeSidesWithSelectedAndHoveredUnitsMatchTheGolden)
{
    const char* const meshes[3] = {"Turret", "Crane", "Gunship"};
    const float centres[3][2] = {{41, 60}, {47, 60}, {44, 65}};
    CSceneUnit* target = nullptr;
    for (int side = 0; side < 3; ++side)
        for (int k = 0; k < 12; ++k) {
            // Each side stands in 4 columns and 3 rows, 1.1 cells apart. For side 0, k = 0 is at
            // (39.4, 58.9) and k = 11 at (42.7, 61.1). Headings wrap at 256: side 2 with k = 11
            // gives 269 and so 13.
            CSceneUnit* unit = Place(meshes[side], &sides[side], centres[side][0] + float(k % 4) * 1.1f - 1.6f,
                                     centres[side][1] + float(k / 4) * 1.1f - 1.1f, uint8_t(side * 85 + k * 9));
            // Selects k = 0, 3, 6 and 9, all on the current player's side.
            if (side == 0 && k % 3 == 0)
                unit->flags |= kActiveSelected;
            // A unit of another side and not selected, so the marks under the cursor can be told
            // from those of the selection.
            if (side == 1 && k == 5)
                target = unit;
        }
    Place("Depot", nullptr, 37, 65, 0, 0x10101);
    for (int k = 0; k < 6; ++k)
        Place("Tree", nullptr, 49.5f + float(k % 2), 63.5f + float(k), 0, 0x1);

    FakeGameClock clock;
    const int32_t mode = GetSessionTables().gameMode;
    GetSessionTables().gameMode = kModeSkirmish;
    plat::SetForegroundOverride(1);
    const GraphSettingValues settings = GraphSettings;
    const CursorSources source = CursorSource;
    // std::exchange sets the option and returns the old value, which is put back after the frames.
    const int32_t hoverMarks = std::exchange(GameOptions.dynamicSelection, 1);
    // A fixed answer instead of the real interface, so the cursor shape does not depend on a
    // running game.
    CursorSource.interfaceCursor = [] { return int32_t(1); };
    GraphSettings.mousePointer = 1;
    GraphSettings.speedyClock = 0;
    MouseX = MouseY = 0;
    // Called once the fake clock is in place, so frame times are counted from it and not from the
    // real one.
    ResetFrameTimes();
    ASSERT_TRUE(SelectCamera(0));
    // The first frame finds the visible area and the view matrix; the cursor then goes onto the target's middle.
    RenderScene(0);
    clock.AdvanceMs(20);
    // 43 objects were placed: 36 units, a depot and 6 trees. The bound leaves a little room for
    // ones outside the visible area.
    EXPECT_GE(VisibleGroundObjects.GetSize(), 40);
    const float wx = float(target->position.x) / 256.0f, wy = float(target->position.y) / 256.0f;
    // Raised by 0.15 cells, because the position lies on the ground and the cursor should meet the
    // body of the unit.
    const float wz = float(target->position.GetHeight()) / 256.0f + 0.15f;
    float sx = 0, sy = 0;
    ASSERT_TRUE(ProjectToScreen(wx, wy, wz, sx, sy));
    // The mouse position is in eighths of a pixel: x = 320 becomes 2560.
    MouseX = int32_t(sx * 8);
    // With a positive display scale the rows run the other way, so y is mirrored: 100 from the top
    // becomes 380, and 3040 in eighths.
    MouseY = int32_t((RenderState.DisplayScaleY > 0 ? float(kHeight) - sy : sy) * 8);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    RenderScene(0);
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
    // Shows that the projection above and the frame's own search under the cursor agree on the
    // unit.
    EXPECT_EQ(HoveredObject, target);

    // Globals go back before the comparison, which may report failures but no longer depends on
    // them.
    GameOptions.dynamicSelection = hoverMarks;
    CursorSource = source;
    GraphSettings = settings;
    plat::SetForegroundOverride(-1);
    GetSessionTables().gameMode = mode;
    ExpectGolden(pixels, kWidth, kHeight, "object_scene");
}

TEST_F(ObjectScene, AModelViewControlMatchesTheGolden)
{
    ModelRecord model;
    model.main = CMesh::Get("Turret");
    model.equipment[0] = CMesh::Get("Gunship");
    ASSERT_NE(model.main, nullptr);
    const float grey[4] = {0.2f, 0.25f, 0.3f, 1.0f};
    // No RenderScene here, so the test opens and closes the frame itself around the model view.
    ASSERT_EQ(Renderer.BeginFrame(grey, 1), 1);
    SetModelViewLight(0x00C0C0C0u, 0x00505050u, 0.4f, -0.3f, 0.85f);
    // A fixed animation value, so the model has the same pose on every run.
    InterfaceAnimationValue = 0;
    DrawModelView(model, ModelViewRect{40, 40, 280, 280}, 5.0f, 0.5f, 0.8f, 0.6f, 0, 0, 0, 0, 1);
    EndModelView();
    std::vector<uint32_t> pixels(320 * 320);
    // Reads the 320 x 320 corner of the window, a margin of background around the view included.
    Renderer.ReadPixels(0, 0, 319, 319, pixels.data());
    Renderer.EndFrame(1);
    int32_t lit = 0;
    // Pixel 0 lies outside the control's rectangle, which begins at 40, and serves as background.
    // Alpha is masked off, so only a change of colour counts.
    for (uint32_t p : pixels)
        lit += (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
    // Fails when nothing was drawn, even in a run that writes the golden, where the comparison
    // alone would accept an empty picture.
    EXPECT_GT(lit, 2000) << "the model covers part of the control";
    // Each Get took a reference; both are given back before the comparison.
    model.main->Release();
    model.equipment[0]->Release();
    ExpectGolden(pixels, 320, 320, "model_view");
}

// The battlefield: the sample level "Battlefield" at 1024 x 768 with 200 units of three sides casting hull,
// decal and over-water hull shadows in the afternoon sun, trees with their quarter-turn images and sprite
// shadows, resources, the edge-grid arrows, placement marks and the bars of selected units.
class Battlefield : public ObjectScene
{
protected:
    // Set in the constructor because SetUp, which runs next, reads these to mount files, open the
    // window and load the level.
    Battlefield()
    {
        level = "Battlefield";
        mountEverything = true;
        width = 1024;
        height = 768;
    }
};

TEST_F(Battlefield, ShadowsOfUnitsAndTreesMatchTheGolden)
{
    const char* const meshes[3] = {"AURTank", "KORTank", "SELTank"};
    const int32_t kinds[3] = {6, 7, 11};
    const float corners[3][2] = {{16.5f, 16.5f}, {31.5f, 16.5f}, {24.5f, 29.5f}};
    int32_t placed = 0;
    for (int side = 0; side < 3; ++side)
        for (int k = 0; k < 67 && placed < 200; ++k, ++placed) {
            // Nine to a row, 1.3 cells apart: k = 10 stands one step right and one step down from
            // the corner. The cast to a byte wraps headings above 255.
            CSceneUnit* unit = Place(meshes[side], &sides[side], corners[side][0] + float(k % 9) * 1.3f,
                                     corners[side][1] + float(k / 9) * 1.3f, uint8_t(side * 85 + k * 5));
            // GetDrawKind returns this, so each side shows a shadow of another kind.
            unit->shadowKind = kinds[side];
            if (side == 0 && k % 5 == 0)
                unit->flags |= kActiveSelected;
        }
    for (int k = 0; k < 8; ++k) {
        // Headings step by a quarter turn: 0, 64, 128, 192, and from k = 4 the byte wraps to 0 and
        // the four repeat.
        CSceneUnit* tree =
            Place("Tree", nullptr, 28.6f + float(k % 2) * 0.8f, 17.5f + float(k) * 1.4f, uint8_t(k * 64), 0x1);
        // Trees 0 to 5 get kind 1, the last two 2 + 6 % 4 = 4 and 2 + 7 % 4 = 5.
        tree->shadowKind = k < 6 ? 1 : 2 + k % 4;
    }
    // Marks of a placement in front of the first side, and the edge-grid arrows everywhere.
    for (int x = 30; x < 34; ++x)
        for (int y = 26; y < 29; ++y)
            CellGrid.At(x, y) = WithCellMark(CellGrid.Get(x, y), 0, 1 + (x + y) % 4);
    TerrainState.web = 1;

    FakeGameClock clock;
    const int32_t mode = GetSessionTables().gameMode;
    const uint32_t tick = GetSessionTables().tickCounter;
    const LightKeyTables keys = LightKeys;
    const GraphSettingValues settings = GraphSettings;
    GetSessionTables().gameMode = kModeSkirmish;
    GetSessionTables().tickCounter = 1863; // day step 60: the sun in the west, shadows about half a height long
    GraphSettings.sunLightAngle = 32;
    GraphSettings.speedyClock = 0;
    // All six keys hold the same light, so its colour does not depend on the time of day, while
    // the sun's position still does.
    for (int key = 0; key < 6; ++key)
        for (int c = 0; c < 3; ++c) {
            LightKeys.diffuse[key][c] = 0.6f;
            LightKeys.ambient[key][c] = 0.35f;
        }
    plat::SetForegroundOverride(1);
    MouseX = MouseY = 0;
    ResetFrameTimes();
    // Replaces the camera that SetUp aimed, and comes before the camera is selected for drawing.
    ApplyCamera(CameraStateTable[0], 29, 27, 22, 0.3f, 0.85f);
    ASSERT_TRUE(SelectCamera(0));
    // The first frame settles visible area and view; only the second is read.
    RenderScene(0);
    clock.AdvanceMs(20);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    RenderScene(0);
    Renderer.ReadPixels(0, 0, width - 1, height - 1, pixels.data());
    EXPECT_GE(VisibleGroundObjects.GetSize(), 100);
    // Guards the purpose of the test: with the sun too high, the shadows would shrink and the
    // picture would say little about them.
    EXPECT_GT(DayLighting.shadowLength, 0.3f);

    GraphSettings = settings;
    LightKeys = keys;
    plat::SetForegroundOverride(-1);
    GetSessionTables().gameMode = mode;
    GetSessionTables().tickCounter = tick;
    ExpectGolden(pixels, width, height, "battlefield");
}

// The sample effects of a fight drawn by the frame's own passes over the Valleys scene: a shot's flash, a death
// blast and the scorch it leaves. Each changes the picture where it stands; the scorch darkens its disc and
// leaves the rest of the cells it is laid on as they were.
TEST_F(ObjectScene, AFightsFlashBlastAndScorchDrawWhereTheyStand)
{
    // The effect files are not in the list SetUp mounts, so they are added here, before any Get
    // asks for them.
    std::string mount = "Z:" + folder;
    for (char& c : mount)
        if (c == '/')
            c = '\\';
    for (const char* name : {"Meshes\\FxFlash.aod", "Meshes\\FxBlast.aod", "Meshes\\FxScorch.aod",
                             "Textures\\Effects\\Blast.tex", "Textures\\Effects\\Burnt.tex"})
        CFileSystem::Global().MountFile(mount, name);
    // One effect to show: position in cells, rise above the ground in cells, and its lifetime as
    // what remains and the whole.
    struct Shown
    {
        const char* mesh;
        float x, y, rise;
        int32_t left, total;
    };
    // The flash has 3 of 4 left and the blast 15 of 30, so both are well alight; the scorch has
    // 390 of 400 left and lies on the ground without a rise.
    const Shown shown[3] = {{"FxFlash", 47.5f, 64.5f, 0.5f, 3, 4},
                            {"FxBlast", 48.5f, 60.5f, 0.5f, 15, 30},
                            {"FxScorch", 40.5f, 60.5f, 0.0f, 390, 400}};

    FakeGameClock clock;
    const int32_t mode = std::exchange(GetSessionTables().gameMode, kModeSkirmish);
    plat::SetForegroundOverride(1);
    const GraphSettingValues settings = GraphSettings;
    GraphSettings.speedyClock = 0;
    ResetFrameTimes();
    ASSERT_TRUE(SelectCamera(0));
    std::vector<uint32_t> before(size_t(kWidth) * kHeight), after(before.size());
    // The picture without effects also takes two frames, so that it differs from the later one by
    // the effects and not by a first frame's settling.
    RenderScene(0);
    clock.AdvanceMs(20);
    RenderScene(0);
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, before.data());

    std::vector<CEffect*> effects;
    for (const Shown& s : shown) {
        auto* effect = new CEffect;
        effect->mesh = CMesh::Get(s.mesh);
        ASSERT_NE(effect->mesh, nullptr) << s.mesh;
        // Set by hand, like those of the test units, so the frame's passes accept the effect as an
        // object on the map.
        effect->flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        effect->visibilityMask = 0xFFFF;
        effect->lifetime = s.left;
        effect->lifetimeStart = s.total;
        const int32_t ground = BilinearHeight(HeightGrid, uint16_t(s.x * 256), uint16_t(s.y * 256));
        // The rise is added in 1/256 of a cell before the mask: 0.5 adds 128.
        effect->position =
            CPoint3{uint16_t(s.x * 256), uint16_t(s.y * 256), uint16_t((ground + int32_t(s.rise * 256)) & 0x1FFF)};
        EXPECT_EQ(SectorGridAdd(effect, -1, -1), 1);
        effects.push_back(effect);
    }
    clock.AdvanceMs(20);
    RenderScene(0);
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, after.data());
    for (CEffect* effect : effects) {
        // Taken out of the grid before the release, so the grid does not keep a pointer to an
        // object that is gone. These effects are not in the fixture's list, so nothing else drops
        // them.
        SectorGridRemove(effect, -1, -1);
        effect->flags = 0;
        effect->Release();
    }
    GraphSettings = settings;
    plat::SetForegroundOverride(-1);
    GetSessionTables().gameMode = mode;

    WritePicture(before, kWidth, kHeight, "fight_before");
    WritePicture(after, kWidth, kHeight, "fight_after");
    // The mean brightness of a 5 x 5 window around a world point on the screen.
    auto brightness = [&](const std::vector<uint32_t>& pixels, float x, float y, float z) {
        // -1 stands for a point that is not on the screen; a real brightness is between 0 and 255.
        float sx = 0, sy = 0;
        if (!ProjectToScreen(x, y, z, sx, sy))
            return -1.0f;
        // The projection counts rows from the top, the pixels read back from the bottom.
        const int32_t px = int32_t(sx), row = kHeight - 1 - int32_t(sy);
        int32_t sum = 0, count = 0;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const int32_t cx = px + dx, cy = row + dy;
                // At the edge of the picture the window is cut, and count then holds only the
                // pixels really read.
                if (cx < 0 || cy < 0 || cx >= kWidth || cy >= kHeight)
                    continue;
                const uint32_t p = pixels[size_t(cy) * kWidth + size_t(cx)];
                sum += int32_t(p & 0xFF) + int32_t(p >> 8 & 0xFF) + int32_t(p >> 16 & 0xFF);
                ++count;
            }
        // Three channels per pixel: a full window divides by 75. An empty one gives -1 instead of
        // dividing by zero.
        return count > 0 ? float(sum) / float(3 * count) : -1.0f;
    };
    auto at = [&](const std::vector<uint32_t>& pixels, const Shown& s, float dx, float dy) {
        // The ground is looked up at the shifted point, so a sample beside the effect follows the
        // slope instead of floating at the height of the centre.
        const int32_t ground = BilinearHeight(HeightGrid, uint16_t((s.x + dx) * 256), uint16_t((s.y + dy) * 256));
        return brightness(pixels, s.x + dx, s.y + dy, float(ground & 0x1FFF) / 256.0f + s.rise);
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i].mesh);
        // Refuses the -1 of a point off the screen, which would make the comparison below
        // meaningless.
        ASSERT_GE(at(before, shown[i], 0, 0), 0.0f) << "on the screen; view depth scale " << ViewMatrix[2][2];
        // Compared with the same spot before, so bright ground alone cannot pass.
        EXPECT_GT(at(after, shown[i], 0, 0), at(before, shown[i], 0, 0) + 40.0f) << "bright where it bursts";
    }
    const Shown& scorch = shown[2];
    // A ratio and not a fixed step, because the loss depends on how bright the ground was: from
    // 100 it must fall below 60.
    EXPECT_LT(at(after, scorch, 0, 0), at(before, scorch, 0, 0) * 0.6f) << "the ground under the scorch darkens";
    // The decal covers the cells around its disc; there its clear texels leave the ground as it was.
    for (const auto& [dx, dy] : {std::pair{-1.3f, -1.3f}, {1.3f, -1.3f}, {-1.3f, 1.3f}, {1.3f, 1.3f}})
        EXPECT_NEAR(at(after, scorch, dx, dy), at(before, scorch, dx, dy), 12.0f) << dx << ", " << dy;
}

} // namespace object_scene_test

#endif
