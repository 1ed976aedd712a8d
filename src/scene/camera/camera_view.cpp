/*
 * Shows one camera state at a time through a rectangle of the screen. SelectCamera copies a view's
 * entry and state into the current copies, and UpdateViewMatrix builds the matrix from those, so
 * it has to follow each selection. The eye and ear positions come from the same copies, while the
 * setters, StoreCamera and RestoreCamera work on the table records. ViewPixelOnPlane runs the same
 * matrix backwards, from a pixel to a map point, without touching the current view.
 */
#include "scene/camera/camera_view.h"

#include "objects/game_object.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_input.h"
#include "scene/cursor_point.h"
#include "shell/session_services.h"

#include <cmath>
#include <utility>

CCameraEntryArray CameraEntryTable;
CameraEntry CurrentCameraEntry;
CameraState CurrentCamera;
int32_t CurrentCameraIndex = -1;
Matrix4 ViewMatrix;
float ProjectionScale = 0;
CGameObject* HoveredObject = nullptr;

namespace {

// The -1 that CurrentCameraIndex holds before any selection falls outside the range and gives none
// as well.
CameraEntry* EntryOf(int32_t view)
{
    return view >= 0 && view < CameraEntryTable.GetSize() ? &CameraEntryTable[view] : nullptr;
}

float Clamp01(float v)
{
    return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f;
}

// Loudness falls with the square of the distance: with earMul 30 a sound 10 cells away gives 30 /
// 100 = 0.3, and within about 5.4 cells the result is clamped to 1.
float EarVolume(float dx, float dy, float dz)
{
    const float squared = dx * dx + dy * dy + dz * dz;
    if (squared <= 0)
        return CameraSettings.earMul > 0 ? 1.0f : 0.0f;
    return Clamp01(CameraSettings.earMul / squared);
}

// The slot of the stored copies for a view's state, made as the state table has grown.
CameraState* StoredSlot(int32_t view, CameraState*& state)
{
    const CameraEntry* entry = EntryOf(view == -1 ? CurrentCameraIndex : view);
    state = entry ? GetCameraState(entry->stateIndex) : nullptr;
    if (!state)
        return nullptr;
    // The state index doubles as the slot index, so there must be at least as many slots as states
    // before the lookup below.
    if (StoredCameraTable.GetSize() < CameraStateTable.GetSize())
        StoredCameraTable.SetSize(CameraStateTable.GetSize());
    return &StoredCameraTable[entry->stateIndex];
}

} // namespace

CameraState* GetViewCameraState(int32_t view)
{
    const CameraEntry* entry = EntryOf(view == -1 ? CurrentCameraIndex : view);
    return entry ? GetCameraState(entry->stateIndex) : nullptr;
}

namespace {

// The rectangle and the values derived from it, written into an entry.
void FillCameraEntry(CameraEntry* entry, const CameraRect& rect)
{
    const float width = RenderState.ScreenWidthF, height = RenderState.ScreenHeightF;
    entry->left = rect.left;
    entry->top = rect.top;
    entry->right = rect.right;
    entry->bottom = rect.bottom;
    entry->leftF = float(rect.left);
    entry->rightF = float(rect.right);
    // A positive vertical scale means the renderer counts y upward. On a screen 600 high a top of
    // 100 then becomes 500, while the integer fields stay y downward.
    const bool yUp = RenderState.DisplayScaleY > 0;
    entry->topF = yUp ? height - float(rect.top) : float(rect.top);
    entry->bottomF = yUp ? height - float(rect.bottom) : float(rect.bottom);
    const int32_t across = rect.right - rect.left;
    entry->aspect = across != 0 ? float(rect.bottom - rect.top) / float(across) : 0.0f;
    entry->centreX = (entry->leftF + entry->rightF) * 0.5f;
    entry->centreY = (entry->topF + entry->bottomF) * 0.5f;
    entry->widthFraction = width > 0 ? float(across) / width : 0.0f;
}

// The view matrix and projection scale of a camera shown through an entry.
void BuildViewMatrix(const CameraState& c, const CameraEntry& entry, Matrix4& out, float& projection)
{
    const float sx = RenderState.DisplayScaleX, sy = RenderState.DisplayScaleY, z = c.depthScale;
    const float cosH = c.headingVectors[0], sinH = c.headingVectors[1];
    const float cosT = c.tiltVectors[0], sinT = c.tiltVectors[1];
    const float ox = c.viewOriginX, oy = c.viewOriginY;
    const float along = oy * cosH - ox * sinH;
    // Points are row vectors, so the last row is the translation. At (-ox, -oy, 0), where the view
    // axis meets height 0, the x and y terms cancel and the depth is z * axisDistance, which puts
    // that point in the centre of the rectangle.
    const Matrix4 m = {
        {sx * cosH, sy * cosT * sinH, z * sinT * sinH, 0},
        {sx * sinH, -sy * cosT * cosH, -z * sinT * cosH, 0},
        {0, sy * sinT, -z * cosT, 0},
        {sx * (oy * sinH + ox * cosH), -sy * cosT * along, z * (c.axisDistance - sinT * along), z},
    };
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            out[r][col] = m[r][col];
    // vz carries the depth scale but vx and vy do not, so the factor here cancels it in the
    // divide. A rectangle half as wide as the screen halves the scale.
    projection = entry.widthFraction * c.perspective * z;
}

} // namespace

void SetCameraViewport(int32_t view, const CameraRect& rect, int32_t stateIndex)
{
    CameraEntry* entry = EntryOf(view);
    if (!entry)
        return;
    FillCameraEntry(entry, rect);
    if (stateIndex >= 0)
        entry->stateIndex = stateIndex;
}

bool ViewPixelOnPlane(const CameraState& camera, const CameraRect& rect, float px, float py, float z, float& x,
                      float& y)
{
    CameraEntry entry{};
    FillCameraEntry(&entry, rect);
    Matrix4 m;
    float p = 0;
    BuildViewMatrix(camera, entry, m, p);
    // Screen x = centre + P vx / vz and likewise y, with (vx, vy, vz) linear in the plane's x and y: two linear
    // equations in x and y.
    const float u = px - entry.centreX;
    const float w = (RenderState.DisplayScaleY > 0 ? RenderState.ScreenHeightF - py : py) - entry.centreY;
    // The parts of vx, vy and vz that do not depend on x and y. Multiplying each screen equation
    // by vz gives a x + b y = r, solved below by Cramer's rule.
    const float c[3] = {m[2][0] * z + m[3][0], m[2][1] * z + m[3][1], m[2][2] * z + m[3][2]};
    const float a1 = u * m[0][2] - p * m[0][0], b1 = u * m[1][2] - p * m[1][0], r1 = p * c[0] - u * c[2];
    const float a2 = w * m[0][2] - p * m[0][1], b2 = w * m[1][2] - p * m[1][1], r2 = p * c[1] - w * c[2];
    const float det = a1 * b2 - a2 * b1;
    // The line of sight runs along the plane; x and y are left unwritten.
    if (std::fabs(det) < 1e-12f)
        return false;
    x = (r1 * b2 - r2 * b1) / det;
    y = (a1 * r2 - a2 * r1) / det;
    // This is vz at the solution: zero or less means behind the eye, with x and y already written.
    return x * m[0][2] + y * m[1][2] + c[2] > 0;
}

void SetCameraViewIndex(int32_t view, int32_t stateIndex)
{
    if (CameraEntry* entry = EntryOf(view); entry && stateIndex >= 0)
        entry->stateIndex = stateIndex;
}

void SetCameraValue(int32_t view, int32_t active)
{
    if (CameraEntry* entry = EntryOf(view))
        entry->active = active;
}

// Every check comes before the first write, so a refused selection leaves the current entry,
// camera and index matching one another.
int32_t SelectCamera(int32_t view)
{
    const CameraEntry* entry = EntryOf(view);
    if (!CamerasEnabled || !entry || !entry->active)
        return 0;
    const CameraState* state = GetCameraState(entry->stateIndex);
    if (!state)
        return 0;
    CurrentCameraEntry = *entry;
    CopyCameraState(CurrentCamera, *state);
    CurrentCameraIndex = view;
    if (state->worldIndex >= 0 && state->worldIndex <= 3)
        if (CWorld* world = GetSessionTables().worlds[state->worldIndex])
            GetSessionTables().currentWorld = world;
    return 1;
}

void UpdateViewMatrix()
{
    BuildViewMatrix(CurrentCamera, CurrentCameraEntry, ViewMatrix, ProjectionScale);
}

void GetCameraEye(float& x, float& y, float& z)
{
    const CameraState& c = CurrentCamera;
    x = c.x - c.zoom * c.headingVectors[1] * c.tiltVectors[1];
    y = c.y + c.zoom * c.headingVectors[0] * c.tiltVectors[1];
    z = c.zoom * c.tiltVectors[0] + c.groundLevel;
}

// With earDiff -3 the ears sit 3 cells to either side of the eye. A sound 7 cells to the left at
// eye height is 4 cells from the first ear (30 / 16, clamped to 1) and 10 from the second (0.3).
void ComputeEarVolumes(float x, float y, float z, float& first, float& second)
{
    float ex, ey, ez;
    GetCameraEye(ex, ey, ez);
    const float d = CameraSettings.earDiff;
    const float rx = d * CurrentCamera.headingVectors[0], ry = d * CurrentCamera.headingVectors[1];
    first = EarVolume(x - (ex + rx), y - (ey + ry), z - ez);
    second = EarVolume(x - (ex - rx), y - (ey - ry), z - ez);
}

int32_t SoundEarsSwapped(int32_t argument)
{
    return argument == 0 && CameraSettings.earDiff > 0 ? 1 : 0;
}

// Sets the sign instead of flipping it, so a repeated call changes nothing more; an argument other
// than 0 is ignored.
void SwapSoundEars(int32_t argument)
{
    if (argument == 0)
        CameraSettings.earDiff = std::fabs(CameraSettings.earDiff);
}

void UnswapSoundEars(int32_t argument)
{
    if (argument == 0)
        CameraSettings.earDiff = -std::fabs(CameraSettings.earDiff);
}

int32_t GetViewAngleAuto()
{
    return CameraSettings.viewAngleAuto;
}

void SetViewAngleAuto(int32_t value)
{
    CameraSettings.viewAngleAuto = value;
}

void SetCameraView(int32_t stateIndex, int32_t world, int32_t x, int32_t y, int32_t tunnel, int32_t resetLevel)
{
    CameraState* s = GetCameraState(stateIndex);
    if (!s)
        return;
    // The followed object has to go before ApplyCamera runs, or the camera would still follow it
    // instead of taking the new place.
    if (world >= 0 || x >= 0 || y >= 0 || tunnel >= 0)
        ReleaseCameraFollow(*s);
    if (world >= 0)
        s->worldIndex = world;
    if (tunnel >= 0)
        s->tunnelView = tunnel;
    s->resetLevel = resetLevel;
    s->perspective = 1.7f;
    // Negative cells stay negative as floats, which ApplyCamera takes as "keep". resetLevel must
    // be set by now, since this call acts on it.
    ApplyCamera(*s, float(x), float(y), -1, -1, -1);
}

void StoreCamera(int32_t view)
{
    CameraState* state = nullptr;
    if (CameraState* slot = StoredSlot(view, state))
        CopyCameraState(*slot, *state);
}

void RestoreCamera(int32_t view)
{
    CameraState* state = nullptr;
    if (CameraState* slot = StoredSlot(view, state))
        CopyCameraState(*state, *slot);
}

void SetCameraScriptFlag(int32_t view)
{
    if (CameraState* s = GetViewCameraState(view))
        s->scriptDriven = 1;
}

void ReleaseHoveredObject()
{
    ReleaseRef(std::exchange(HoveredObject, nullptr));
}

// Each copy of a state holds its own count on the followed object, so the stored copies and the
// current one, which is in no table, must let go too.
void ReleaseCameraFollows()
{
    ReleaseHoveredObject();
    for (CCameraStateArray* table : {&CameraStateTable, &StoredCameraTable})
        for (int32_t i = 0; i < table->GetSize(); ++i)
            ReleaseCameraFollow((*table)[i]);
    ReleaseCameraFollow(CurrentCamera);
}

void ResetCameras()
{
    CamerasEnabled = 0;
    CursorScreenX = -10000.0f;
    CursorScreenY = -10000.0f;
    // Shrinking to 0 destroys the records, which releases their followed objects.
    CameraStateTable.SetSize(0);
    // The stored copies belong to the states: they go with them.
    StoredCameraTable.SetSize(0);
    CameraEntryTable.SetSize(0);
    CurrentCameraIndex = -1;
    ResetCameraClock();
}
