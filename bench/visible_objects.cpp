// One camera pass over the visible objects on the recording back end: 500 units of 32 faces each in the sectors
// under the visible ground are gathered, sorted far to near and drawn (placement, side colour, picking, the
// meshes' transforms and faces). Goal: under 2 ms a pass.
#include "scene/visible_objects.h"
#include "foundation/memory_stream.h"
#include "objects/active.h"
#include "objects/map_object.h"
#include "render/graphics_device_init.h"
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_routine.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"
#include "scene/terrain/terrain_state.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Times a loop of gather and draw passes over a scene that is built once, outside the timed part.
// Pass opens the recording back end, reads one mesh from generated text, files the units in the
// sector grid and points the camera at them. Most of this is global state, so one Pass may exist
// at a time and its destructor has to undo the setup. After the loop the number of gathered
// objects is checked, so a scene that no longer fits the view fails instead of looking fast.
constexpr int kVisibleObjectsObjects = 500;

class CVisibleObjectsUnit : public CActive
{
public:
    CVisibleObjectsUnit()
    {
        flags = kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
        visibilityMask = 0xFFFF;
    }
    uint32_t GetClassId() const override { return 0xC00101; }
};

// A 4 x 4 grid of quads: 32 faces over 25 positions.
std::string ModelText()
{
    const int n = 4;
    std::string text = "Materials 1\n{\n Texture Default.tex\n}\nObject Unit\n{\n VertexList 25\n {\n";
    // Vertices are written row by row, so the one at row r and column c has index r * (n + 1) + c;
    // the face loop below relies on this order.
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            text += "  Vertex " + std::to_string(c * 0.1) + "," + std::to_string(-r * 0.1) + "," +
                    std::to_string(0.2 + 0.05 * ((r + c) % 2)) + "\n";
    text += " }\n UVVertexList 4\n {\n  UVVertex 0,0\n  UVVertex 1,0\n  UVVertex 1,1\n  UVVertex 0,1\n }\n";
    text += " NormalList 1\n {\n  Normal 0,0,1\n }\n FaceList 32\n {\n";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The corners of one quad: for r = 1 and c = 2 they are a = 7, b = 8, d = 12 and e =
            // 13, giving the faces 7,13,8 and 7,12,13 that share the diagonal from a to e.
            const int a = r * (n + 1) + c, b = a + 1, d = a + n + 1, e = d + 1;
            text +=
                "  Face " + std::to_string(a) + "," + std::to_string(e) + "," + std::to_string(b) + ",0,2,1,0,0,0,0\n";
            text +=
                "  Face " + std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(e) + ",0,3,2,0,0,0,0\n";
        }
    return text + " }\n}\n";
}

struct Pass
{
    CWorld world;
    CMeshObject* mesh = nullptr;
    std::vector<CVisibleObjectsUnit*> units;

    Pass()
    {
        RecordingConfig config;
        config.logCalls = false;
        RecordingBackEnd::Open(config);
        SelectMeshTransformPath(0);
        std::string text = ModelText();
        // The stream reads straight from the string's buffer, so text must stay alive and
        // unchanged until the mesh is read.
        void* block = text.data();
        int32_t size = int32_t(text.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        ReadMeshLine(stream);
        mesh = ReadTextMesh(stream, "Unit");
        world.left = world.top = 0;
        world.right = world.bottom = 64;
        GetSessionTables().currentWorld = &world;
        SetSceneViewCounter(&SceneFrameCounter);
        for (int y = 0; y <= 33; ++y)
            for (int x = 0; x <= 33; ++x)
                VertexMark(x, y) |= kMarkGround;
        TerrainVisibleRange = TerrainCellRange{0, 31, 0, 31};
        for (int i = 0; i < kVisibleObjectsObjects; ++i) {
            auto* unit = new CVisibleObjectsUnit;
            // Each unit takes its own reference to the one shared mesh; the reference from
            // ReadTextMesh stays with Pass until its destructor.
            mesh->AddRef();
            unit->mesh = mesh;
            // Lays the units out in 20 rows of 25: the last, i = 499, is in column 24 and row 19,
            // at 7808, 7728.
            unit->position = CPoint3{uint16_t((i % 25) * 320 + 128), uint16_t((i / 25) * 400 + 128), 2048};
            // The cast keeps the low 8 bits, so directions wrap: i = 7 gives 259, stored as 3.
            unit->orientation[kDirection] = uint8_t(i * 37);
            unit->maxHitPoints = 100;
            unit->hitPoints = int16_t(i % 100);
            unit->colour = uint8_t(i % 3);
            SectorGridAdd(unit, -1, -1);
            units.push_back(unit);
        }
        CameraState& c = CurrentCamera;
        const float heading = 0.5f, tilt = 0.8f;
        c.headingVectors[0] = std::cos(heading);
        c.headingVectors[1] = std::sin(heading);
        c.tiltVectors[0] = std::cos(tilt);
        c.tiltVectors[1] = std::sin(tilt);
        c.x = c.y = 16.0f;
        c.zoom = 30.0f;
        c.viewOriginX = c.viewOriginY = -16.0f;
        c.axisDistance = 30.0f;
        c.depthScale = 0.01f;
        c.perspective = 4.0f;
        CurrentCameraEntry.widthFraction = 1.0f;
        CurrentCameraEntry.centreX = 320.0f;
        CurrentCameraEntry.centreY = 240.0f;
        UpdateViewMatrix();
        GraphSettings.selection = 1;
        CursorInView = 1;
    }
    ~Pass()
    {
        // Global references to the units go first: the hovered object and the sector grid must not
        // outlast the units released below.
        ReleaseHoveredObject();
        ClearSectorGrid();
        for (CVisibleObjectsUnit* unit : units) {
            unit->flags &= ~uint32_t(kGameObjectInitialized);
            unit->Release();
        }
        mesh->Release();
        // The world is a member of this object, so the global pointer to it must be cleared before
        // the member is destroyed.
        GetSessionTables().currentWorld = nullptr;
        RecordingBackEnd::Close();
    }
};

void BM_GatherSortAndDraw500Objects(benchmark::State& state)
{
    Pass pass;
    int64_t drawn = 0;
    for (auto _ : state) {
        // The scene got the address of this counter during setup, so raising it here gives the
        // pass a new frame number.
        ++SceneFrameCounter;
        GatherVisibleObjects(1, 0);
        DrawGroundObjects();
        drawn += VisibleGroundObjects.GetSize();
        // Emptied by hand so that triangles left by one pass do not pile up over the iterations.
        DeferredTriangles.count = 0;
        RecordingBackEnd::ClearLog();
    }
    // The sum is taken from the gathered list, so three iterations must give exactly 1500.
    if (drawn != int64_t(state.iterations()) * kVisibleObjectsObjects)
        state.SkipWithError("not every object was drawn");
    state.SetItemsProcessed(drawn);
}
BENCHMARK(BM_GatherSortAndDraw500Objects)->Unit(benchmark::kMillisecond);

} // namespace
