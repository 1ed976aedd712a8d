// One camera pass over 100 effects of mixed kinds (explosions, smoke, flat quads, terrain decals, lasers, bolts,
// a parent with children) on the recording back end. Goal: under 1 ms a pass.
#include "objectclasses/connector.h"
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The reset comes first because it would otherwise undo the fields set after it. The 16 frames lie
// in a 4 x 4 sheet, hence steps of 0.25. The caller owns the reference and releases it.
CEffectObject* MakeEffect(int32_t kind, int32_t period)
{
    auto* e = new CEffectObject("Bench");
    e->ResetDescription();
    e->kind = kind;
    e->frameCount = 16;
    e->framePeriod = period;
    e->frameColumns = e->frameRows = 4;
    e->columnStep = e->rowStep = 0.25f;
    e->endRect = {-1, 1, 1, -1};
    e->additive = kind == kEffectLaser || kind == kEffectElectricalCannon;
    return e;
}

// Writes the camera's fields directly, with no world needed. A byte angle is 1/256 of a turn
// (0.024543693 radians), so heading 20 is about 28 degrees and tilt 28 about 39. The matrix is
// updated last, once the fields it is built from are in place.
void LookAtTheMap()
{
    CameraState& c = CurrentCamera;
    c.headingByte = 20;
    c.tiltByte = 28;
    const float h = float(c.headingByte) * 0.024543693f, t = float(c.tiltByte) * 0.024543693f;
    c.headingVectors[0] = std::cos(h);
    c.headingVectors[1] = std::sin(h);
    c.tiltVectors[0] = std::cos(t);
    c.tiltVectors[1] = std::sin(t);
    c.viewOriginX = c.viewOriginY = -10.0f;
    c.axisDistance = 8.0f;
    c.depthScale = 0.1f;
    c.perspective = 1.8f;
    CurrentCameraEntry.widthFraction = 1.0f;
    CurrentCameraEntry.centreX = 320.0f;
    CurrentCameraEntry.centreY = 240.0f;
    UpdateViewMatrix();
}

void HundredEffects(benchmark::State& state)
{
    RecordingConfig config;
    // Without this the recorder would log calls inside the timed loop.
    config.logCalls = false;
    RecordingBackEnd::Open(config);
    SizeRenderBuffers();
    LookAtTheMap();
    // The grid is 32 x 32 cells. Owners stand on cells 5 to 14 and their far ends reach at most
    // 2.7 cells further, so both ends stay inside it.
    TerrainLightGrid.cells.SetSize(32 * 32);
    TerrainLightGrid.stride = 32;
    for (int i = 0; i < 32 * 32; ++i)
        TerrainLightGrid.cells[i] = {0, 0, 0, 1, 3, 200.0f, 0};

    const int32_t kinds[] = {kEffectExplosion, kEffectSmoke,  kEffectFlatExplosion,   kEffectTrack,
                             kEffectLaser,     kEffectMappedExplosion, kEffectElectricalCannon, kEffectShockwave,
                             kEffectLighting,  kEffectExplosion};
    std::vector<CEffectObject*> effects;
    for (int i = 0; i < 10; ++i)
        effects.push_back(MakeEffect(kinds[i], i & 1));
    for (int i = 0; i < 3; ++i) {
        CEffectObject* child = MakeEffect(kEffectExplosion, 0);
        child->endPosition[2] = 1.0f;
        // Entry 7, the shockwave, becomes the parent.
        effects[7]->children.push_back(child);
    }
    std::vector<CConnector*> owners;
    for (int i = 0; i < 100; ++i) {
        auto* o = new CConnector;
        // Lifetimes run from 1 to 20 out of 20. As the kind repeats every 10 owners, each kind is
        // drawn at two ages: kind 3 at 4 and 14.
        o->lifetime = 1 + i % 20;
        o->lifetimeStart = 20;
        // Positions count 256 to a cell: owner 37 stands at cell (12, 8), stored as (3072, 2048).
        o->position = CPoint3{uint16_t(256 * (5 + i % 10)), uint16_t(256 * (5 + i / 10)), 128};
        o->farEnd = CPoint3{uint16_t(o->position.x + 700), uint16_t(o->position.y + 300), 128};
        o->orientation[0] = uint8_t(i * 7);
        owners.push_back(o);
    }
    for (auto _ : state) {
        // Emptied on each pass, or the list would grow with the number of iterations.
        RecordingBackEnd::Triangles().clear();
        for (int i = 0; i < 100; ++i) {
            // The matrix is shared by all draws, so it is rebuilt for each owner. Only x and y are
            // set; the height stays at the identity's 0.
            MatrixIdentity(ModelMatrix);
            ModelMatrix[3][0] = owners[size_t(i)]->position.x / 256.0f;
            ModelMatrix[3][1] = owners[size_t(i)]->position.y / 256.0f;
            PlacementHeading = 64;
            effects[size_t(i % 10)]->Draw(owners[size_t(i)]);
        }
        benchmark::DoNotOptimize(RecordingBackEnd::Triangles().data());
    }
    // Counts effects rather than passes, so the reported rate is per effect drawn.
    state.SetItemsProcessed(state.iterations() * 100);
    for (CConnector* o : owners)
        o->Release();
    for (CEffectObject* e : effects)
        e->Release();
    TerrainLightGrid.cells.SetSize(0);
    RecordingBackEnd::Close();
}
BENCHMARK(HundredEffects)->Unit(benchmark::kMicrosecond);

} // namespace
