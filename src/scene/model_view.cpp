/*
 * Draws models in a screen rectangle by borrowing the scene's global camera, view matrix and
 * projection scale. DrawModelView saves that state if no view is open, sets up its own camera and
 * leaves the main model's placement in ModelMatrix. DrawMeshAt builds on that placement, so it has
 * to come after DrawModelView, and EndModelView flushes the deferred triangles and puts the saved
 * state back. Controls reach these functions through the ModelView table, whose entries rearrange
 * arguments.
 */
#include "scene/model_view.h"

#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "scene/graph_settings.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/visible_objects.h"
#include "shell/session_services.h"

#include <cmath>
#include <cstring>

uint32_t InterfaceAnimationValue = 0;

namespace {

constexpr int kCentreSlot = 45;
constexpr float kQuarterTurnRadians = 1.5707964f;

// The scene state borrowed by a view. It is meaningful only while open is true; cameraIndex may be
// negative, and then the camera and entry copies are what the restore uses.
struct SavedScene
{
    bool open = false;
    int32_t cameraIndex = -1;
    int32_t viewAngleAuto = 0;
    CameraState camera{};
    CameraEntry entry{};
    Matrix4 view{};
    float projection = 0;
};
SavedScene saved;

// Dividing by 256 keeps each channel below 1: 0x00804020 gives 0.125, 0.25, 0.5, and 0xFF gives
// about 0.996. The top byte is ignored.
void Colour(float (&out)[3], uint32_t packed)
{
    for (int c = 0; c < 3; ++c)
        out[c] = float((packed >> (8 * c)) & 0xFF) / 256.0f;
}

// The frames are written into the mesh's own block and stay there after the draw.
int32_t DrawWithAnimation(CMesh* mesh)
{
    mesh->block.currentFrames = InterfaceAnimationValue;
    return mesh->Draw(nullptr);
}

// A mesh on a mount point of its carrier, turned a quarter.
int32_t DrawMounted(CMesh* mesh, const float* mount, CMesh* carried)
{
    if (mesh == nullptr || !PushModelMatrix())
        return 0;
    Matrix4 local;
    // Angles here count 256 to a full turn, so 64 is the quarter turn. Mount coordinates are
    // scaled by 256 for this builder.
    BuildPlacementMatrix(local, mount[0] * 256.0f, mount[1] * 256.0f, mount[2] * 256.0f, 64, 0, 0);
    MatrixPreMultiply(ModelMatrix, local);
    PlacementHeading = 64;
    BarrelPitch = 0;
    int32_t hit = DrawWithAnimation(mesh);
    // Drawn before the pop, so the carried mesh is placed relative to this one, on its first mount
    // point. Passing null as its own load ends the recursion at this level.
    if (carried != nullptr)
        hit |= DrawMounted(carried, mesh->block.mountPoints.data(), nullptr);
    PopModelMatrix();
    return hit;
}

void EntryForRect(CameraEntry& entry, const ModelViewRect& r)
{
    const float height = RenderState.ScreenHeightF, width = RenderState.ScreenWidthF;
    const bool yUp = RenderState.DisplayScaleY > 0;
    entry = CameraEntry{};
    entry.left = r.left;
    entry.top = r.top;
    entry.right = r.right;
    entry.bottom = r.bottom;
    entry.leftF = float(r.left);
    entry.rightF = float(r.right);
    // With a positive vertical display scale the y axis points up, so edges are flipped: on a
    // height of 600, a top of 100 becomes 500.
    entry.topF = yUp ? height - float(r.top) : float(r.top);
    entry.bottomF = yUp ? height - float(r.bottom) : float(r.bottom);
    const int32_t across = r.right - r.left;
    // Height over width, so 200 by 100 gives 0.5; an empty width gives 0 instead of a division by
    // zero.
    entry.aspect = across != 0 ? float(r.bottom - r.top) / float(across) : 0.0f;
    entry.centreX = (entry.leftF + entry.rightF) * 0.5f;
    entry.centreY = (entry.topF + entry.bottomF) * 0.5f;
    entry.widthFraction = width > 0 ? float(across) / width : 0.0f;
    entry.active = 1;
}

void OpsLight(int32_t diffuse, int32_t ambient, float dx, float dy, float dz)
{
    SetModelViewLight(uint32_t(diffuse), uint32_t(ambient), dx, dy, dz);
}

// Maps the record onto the view: a is the distance, d and e are heading and tilt, b and c the
// place. The three separate angles become yaw, pitch and roll. No equipment is set, and the cursor
// hit is dropped.
void OpsModel(CMesh* model, const ModelViewRect& rect, const ModelViewValues& v, float x, float y, float z)
{
    ModelRecord record;
    record.main = model;
    DrawModelView(record, rect, v.a, v.d, v.e, x, y, z, v.b, v.c, v.value);
}

// The values hold the offset first and the angles last, while DrawMeshAt takes angles first.
// Without an open view ModelMatrix holds no placement of this view, so nothing is drawn.
int32_t OpsPlaced(CMesh* model, const float v[6])
{
    return saved.open ? DrawMeshAt(model, v[3], v[4], v[5], v[0], v[1], v[2]) : 0;
}

void OpsFinish(const ModelViewRect&)
{
    EndModelView();
}

constexpr ModelViewOps kOwnOps{&OpsLight, &OpsModel, &OpsPlaced, &OpsFinish};

} // namespace

ModelViewOps ModelView = kOwnOps;

void ResetModelView()
{
    ModelView = kOwnOps;
}

void ClearVector4(int32_t (&values)[4])
{
    values[0] = values[1] = values[2] = values[3] = 0;
}

void SetModelViewLight(uint32_t diffuse, uint32_t ambient, float dx, float dy, float dz)
{
    Colour(RenderState.DiffuseColour, diffuse);
    Colour(RenderState.DiffuseColourCopy, diffuse);
    Colour(RenderState.AmbientColour, ambient);
    RenderState.SunDirection[0] = dx;
    RenderState.SunDirection[1] = dy;
    RenderState.SunDirection[2] = dz;
}

int32_t DrawModelView(const ModelRecord& model, const ModelViewRect& rect, float distance, float heading, float tilt,
                      float yaw, float pitch, float roll, float x, float y, int32_t colourCode)
{
    if (model.main == nullptr)
        return 1;
    RenderState.MeshTextureCode = uint32_t(colourCode) << 12;
    // Starts with an empty list, so that EndModelView flushes only triangles queued from here on.
    DeferredTriangles.count = 0;
    // Only the first draw of a view saves; a second one would otherwise store the view's own
    // camera as the scene's.
    if (!saved.open) {
        saved.open = true;
        saved.cameraIndex = CurrentCameraIndex;
        saved.viewAngleAuto = GetViewAngleAuto();
        CopyCameraState(saved.camera, CurrentCamera);
        saved.entry = CurrentCameraEntry;
        std::memcpy(saved.view, ViewMatrix, sizeof(Matrix4));
        saved.projection = ProjectionScale;
    }
    SetViewAngleAuto(0);
    SelectMeshTransformPath(3);

    // The current world is kept across ApplyCamera, so setting up this camera cannot change it.
    CWorld* const world = GetSessionTables().currentWorld;
    CameraState local{};
    local.worldIndex = -1;
    local.resetLevel = 1;
    ApplyCamera(local, 16.0f, 16.0f, distance, heading, tilt);
    GetSessionTables().currentWorld = world;
    local.perspective = GraphSettings.meshPerspective;
    CopyCameraState(CurrentCamera, local);
    CurrentCameraIndex = -1;
    // A distance of 5 gives 0.02; zero falls back to 1.
    CurrentCamera.depthScale = distance != 0.0f ? 1.0f / (10.0f * distance) : 1.0f;
    EntryForRect(CurrentCameraEntry, rect);
    UpdateViewMatrix();

    int16_t centre[3] = {0, 0, 0};
    // Without the slot the model turns about its origin; clearing again discards anything a failed
    // call wrote.
    if (!model.main->GetSlot(kCentreSlot, 64, centre))
        centre[0] = centre[1] = centre[2] = 0;
    // The centre is rotated by yaw and subtracted, so it stays at (x + 16, y + 16) while the model
    // turns. With x and y 0 and a centre of (128, 0), px is 0.5: yaw 0 puts the origin at (15.5,
    // 16), a quarter turn at (16, 15.5). Height, pitch and roll do not enter this.
    const float px = float(centre[0]) / 256.0f, py = float(centre[1]) / 256.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    BuildPlacementMatrixRadians(ModelMatrix, x + 16.0f - px * c + py * s, y + 16.0f - px * s - py * c, 0.0f, yaw, pitch,
                                roll);
    // 40.7437 is 256 / 2π, and the mask wraps negative angles: a yaw of minus a quarter turn gives
    // -64, stored as 192.
    PlacementHeading = uint8_t(int32_t(yaw * 40.7437f) & 0xFF);
    BarrelPitch = 0;

    int32_t hit = DrawWithAnimation(model.main);
    // Each mount point takes three floats, so slot 2 starts at index 6. An empty equipment slot
    // also skips its carried mesh.
    for (int i = 0; i < 4; ++i)
        hit |= DrawMounted(model.equipment[i], model.main->block.mountPoints.data() + 3 * i, model.carried[i]);
    return hit ? 1 : 0;
}

int32_t DrawMeshAt(CMesh* mesh, float yaw, float pitch, float roll, float dx, float dy, float dz)
{
    if (mesh == nullptr || !PushModelMatrix())
        return 0;
    // Moves along the model's own axes, using the matrix rows before the quarter turn below is
    // applied. The push above lets the pop undo both changes.
    for (int c = 0; c < 3; ++c)
        ModelMatrix[3][c] += dx * ModelMatrix[0][c] + dy * ModelMatrix[1][c] + dz * ModelMatrix[2][c];
    Matrix4 local;
    BuildPlacementMatrixRadians(local, 0, 0, 0, yaw + kQuarterTurnRadians, pitch, roll);
    MatrixPreMultiply(ModelMatrix, local);
    const int32_t hit = DrawWithAnimation(mesh);
    PopModelMatrix();
    return hit;
}

void EndModelView()
{
    if (!saved.open)
        return;
    saved.open = false;
    // The flush comes before the camera is restored, since these triangles belong to the view.
    // Depth writes are off meanwhile, so translucent triangles do not hide one another. If either
    // renderer function is null, the list is just emptied.
    if (Renderer.SetDepthWrite != nullptr && Renderer.FlushDeferredTriangles != nullptr) {
        Renderer.SetDepthWrite(0);
        Renderer.FlushDeferredTriangles(0);
        Renderer.SetDepthWrite(1);
    }
    DeferredTriangles.count = 0;
    // The scene's camera as it was; selecting it again would make its world current, which the view keeps.
    CWorld* const world = GetSessionTables().currentWorld;
    if (saved.cameraIndex < 0 || !SelectCamera(saved.cameraIndex)) {
        CopyCameraState(CurrentCamera, saved.camera);
        CurrentCameraEntry = saved.entry;
        CurrentCameraIndex = saved.cameraIndex;
    }
    GetSessionTables().currentWorld = world;
    // Restored after SelectCamera, so the saved matrix and scale win over whatever the selection
    // set.
    std::memcpy(ViewMatrix, saved.view, sizeof(Matrix4));
    ProjectionScale = saved.projection;
    // Comes after the fallback above, which still copies from saved.camera.
    ReleaseCameraFollow(saved.camera);
    SetViewAngleAuto(saved.viewAngleAuto);
    SelectMeshTransformPath(0);
}
