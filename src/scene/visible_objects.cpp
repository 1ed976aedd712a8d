/*
 * Decides which objects a camera pass shows, draws them and finds the one under the cursor.
 * GatherVisibleObjects empties and refills three shared lists from the world's sectors, and
 * accepted objects light the terrain on the way. DrawGroundObjects and DrawAirAndLateObjects then
 * walk those lists, and DrawMeshLightSpots reads the ground list again, so gathering has to come
 * first. Drawing goes through global state such as ModelMatrix, BarrelPitch and RenderState, which
 * must be set before the mesh is called. Sorting measures from one stored eye that TakeSortEye has
 * to refresh beforehand.
 */
#include "scene/visible_objects.h"

#include "foundation/math_tables.h"
#include "foundation/timing.h"
#include "gameview/game_view_services.h"
#include "objects/map_object.h"
#include "platform/log.h"
#include "players/world_player.h"
#include "render/graphics_device_init.h"
#include "render/render_buffers.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/graph_settings.h"
#include "scene/mesh.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/object_draw_queries.h"
#include "scene/status_meshes.h"
#include "scene/terrain/terrain_lights.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"
#include "shell/cheat_switches.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

EffectObjectCalls EffectObjects;

namespace {

// Start value for the nearest depth: a hit this deep or deeper does not replace an object that is
// already hovered.
constexpr float kNoDepth = 10000.0f;
constexpr int32_t kEffectTrack = 2, kEffectMappedExplosion = 4, kEffectKilwater = 14;

// The eye in position units, 256 to a cell. It is shared state because CompareObjectDistance
// receives nothing but the two list entries.
int32_t sortEye[3] = {};

// -1 stands for a plain mesh. The hook is asked only when block.zero is not 0, and while no hook
// is installed each mesh counts as plain.
int32_t MeshEffectKind(CMesh* mesh)
{
    if (mesh->block.zero == 0)
        return -1;
    return EffectObjects.meshEffectKind != nullptr ? EffectObjects.meshEffectKind(mesh) : -1;
}

// A model without drawable parts is drawn as far as it goes; it is named once in the log, not every frame.
void NoteMeshWithoutParts(CMesh* mesh)
{
    if (dynamic_cast<CMeshObject*>(mesh) != nullptr)
        return;
    static std::set<std::string> named;
    // insert reports true just the first time a name goes in, which keeps the log to one line per
    // name.
    if (named.insert(mesh->Name()).second)
        plat::Log("SimpleMesh error: %s", mesh->Name().c_str());
}

uint16_t CurrentSideMask()
{
    CWorldPlayer* player = GetGameViewCurrentPlayer();
    return player != nullptr ? player->sideMask : 0;
}

// Step 5 of the ground drawing: the candidate becomes hovered when it is the first hit, or lies nearer.
void Pick(CGameObject* candidate, int32_t hit, const float* at, float& best)
{
    // hit is the result of the mesh's Draw call, so these tests affect picking alone; the object
    // is drawn by then.
    if (!hit || !GraphSettings.selection || !ObjectIsPickable(candidate) || !CursorInView)
        return;
    if (HoveredObject == nullptr) {
        candidate->AddRef();
        HoveredObject = candidate;
        return;
    }
    const float depth = ViewDepth(at[0], at[1], at[2]);
    if (depth < best) {
        // The new reference is taken before the old one is released. A carrier can be picked again
        // through its equipment, and releasing first could drop the last reference to the very
        // object being kept.
        candidate->AddRef();
        ReleaseRef(std::exchange(HoveredObject, candidate));
        best = depth;
    }
}

// Places a child in its parent's frame by multiplying onto the current ModelMatrix, so the caller
// must have pushed that matrix first. The point is in cells; it is scaled by 256 because
// BuildPlacementMatrix divides by 256 again.
void PlaceLocal(const float* point, uint8_t heading)
{
    Matrix4 local;
    BuildPlacementMatrix(local, point[0] * 256.0f, point[1] * 256.0f, point[2] * 256.0f, heading, 0, 0);
    MatrixPreMultiply(ModelMatrix, local);
    PlacementHeading = heading;
}

// Equipment of a carrier at the carrier mesh's mount point, one level of carried equipment below it.
void DrawEquipment(CGameObject* carrier, CGameObject* equipment, const float* mount, int32_t depth, float& best)
{
    CMesh* mesh = equipment->GetMesh();
    if (mesh == nullptr || !PushModelMatrix())
        return;
    // 64 steps are a quarter turn. With level pitch and roll, heading 64 makes the placement
    // rotation the identity, so equipment whose direction is 0 lines up with its carrier. The byte
    // wraps: 200 + 64 becomes 8.
    PlaceLocal(mount, uint8_t(equipment->orientation[kDirection] + 64));
    BarrelPitch = equipment->orientation[kPitch];
    mesh->block.currentFrames = ObjectFrames(equipment);
    // A hit on equipment picks the carrier. The recursive call below passes the same carrier on,
    // so carried equipment also selects the outermost object.
    Pick(carrier, mesh->Draw(equipment), ModelMatrix[3], best);
    // Carried equipment is drawn before the pop because its mount point is relative to this
    // equipment. It passes depth 1, which ends the recursion there.
    if (depth == 0)
        if (CGameObject* carried = equipment->GetEquipment(0))
            DrawEquipment(carrier, carried, mesh->block.mountPoints.data(), 1, best);
    PopModelMatrix();
}

// The mesh takes the object's full placement but is drawn without an object, and the result of
// Draw is dropped, so a status mesh can't be picked.
void DrawStatusMesh(CGameObject* object, int index)
{
    CMesh* mesh = StatusMeshes[index];
    if (mesh == nullptr)
        return;
    PlaceObject(object, object->orientation[kDirection]);
    RenderState.MeshTextureCode = 0;
    mesh->Draw(nullptr);
}

void DrawStatusMeshes(CGameObject* object)
{
    if (ObjectShowsNoiseFor(object, CurrentSideMask()))
        DrawStatusMesh(object, 0);
    if (!IsOfKind(object, kKindActive))
        return;
    // Either of bits 0 and 4 is enough to show the mesh.
    if (ObjectStatusByte(object) & 0x11)
        DrawStatusMesh(object, 1);
    if ((object->flags & kGameObjectSuspended) && !IsOfKind(object, kKindBuilding))
        DrawStatusMesh(object, 2);
}

void DrawGroundObject(CGameObject* object, CTexture* sideColour, float& best)
{
    CMesh* mesh = object->GetMesh();
    if (mesh == nullptr)
        return;
    mesh->block.currentFrames = ObjectFrames(object);
    const uint8_t heading = GraphSettings.angle != -1 ? uint8_t(GraphSettings.angle) : object->orientation[kDirection];
    PlaceObject(object, heading);
    // DrawEquipment leaves its own pitch in BarrelPitch, so it is cleared here before the next
    // object's mesh is drawn.
    BarrelPitch = 0;
    RotorAngle = ObjectRotorAngle(object);
    RenderState.MeshTextureCode = SideColourSelector(object);
    OverlayCode = ObjectOverlayCode(object);
    if (GraphSettings.showSidecolor && sideColour != nullptr) {
        // The lock is lifted for this one Select, then stays set while the mesh and its equipment
        // are drawn. It is cleared again before the status meshes.
        TextureSelectionLock = 0;
        sideColour->Select(RenderState.MeshTextureCode, kFullDetail);
        TextureSelectionLock = 1;
    }
    // The glow is added to the shared diffuse red and so covers the equipment too. It must be
    // taken off again below, or it would pile up from object to object.
    RenderState.DiffuseColour[0] += HeatGlow(uint16_t(object->GetMaxTemperature()), uint16_t(object->GetTemperature()));
    NoteMeshWithoutParts(mesh);

    Pick(object, mesh->Draw(object), ModelMatrix[3], best);
    for (int32_t i = 0; i < 4; ++i)
        if (CGameObject* equipment = object->GetEquipment(i))
            DrawEquipment(object, equipment, mesh->block.mountPoints.data() + 3 * i, 0, best);

    RenderState.DiffuseColour[0] = RenderState.DiffuseColourCopy[0];
    TextureSelectionLock = 0;
    DrawStatusMeshes(object);
    DeferredTriangles.EnsureRoom(kDeferredRoomPerObject);
}

// Puts an object into at most one list. Objects that aren't flying go to the ground list if their
// own cell or a footprint cell is visible; flying ones are sorted by the effect kind of their
// mesh.
void Classify(CGameObject* object)
{
    const int32_t cx = object->position.x >> 8, cy = object->position.y >> 8;
    if (!IsOfKind(object, kKindFlying)) {
        if (IsCellVisible(cx, cy)) {
            VisibleGroundObjects.Add(object);
            return;
        }
        // The object's own cell is hidden, but a large object can still reach into view. The 6 x 6
        // cells around it are tested against the footprint mask; an object that is no map object
        // skips the loop.
        CMapObject* map = object->AsMapObject();
        for (int32_t dx = -3; map != nullptr && dx <= 2; ++dx)
            for (int32_t dy = -3; dy <= 2; ++dy)
                if (map->IsInFootprintMask(dx, dy) && IsCellVisible(cx + dx, cy + dy)) {
                    VisibleGroundObjects.Add(object);
                    return;
                }
        return;
    }
    // A flying object with a hidden cell is dropped, except for a link whose other end lies in a
    // visible cell.
    if (!IsCellVisible(cx, cy)) {
        CPoint3 end;
        if (IsOfKind(object, kKindLink) && ObjectLinkEnd(object, end) && IsCellVisible(end.x >> 8, end.y >> 8))
            VisibleAirObjects.Add(object);
        return;
    }
    CMesh* mesh = object->GetMesh();
    const int32_t kind = mesh != nullptr ? MeshEffectKind(mesh) : -1;
    // A flying object with a plain mesh, or with none, joins the ground list and so gets side
    // colours, equipment and picking. Attached effects never do, whatever their mesh.
    if (kind == -1 && !IsOfKind(object, kKindAttachedEffect))
        VisibleGroundObjects.Add(object);
    else if (kind == kEffectTrack || kind == kEffectMappedExplosion || kind == kEffectKilwater)
        LateObjects.Add(object);
    else
        VisibleAirObjects.Add(object);
}

void AddLights(CGameObject* object)
{
    CMesh* mesh = object->GetMesh();
    if (mesh == nullptr)
        return;
    const MeshLightState state{object->alpha, object->position.x, object->position.y, object->position.GetHeight(),
                               object->orientation[kDirection]};
    mesh->LightTerrainSpots(state);
    mesh->LightTerrainOmni(state);
    mesh->Light(object);
}

// The visible cells: the terrain renderer's range, or the rectangle of vertices it made visible.
bool VisibleCells(TerrainCellRange& range)
{
    // A first column of -1 means the terrain renderer set no range; the vertex rectangle then
    // serves, provided it holds a vertex.
    range = TerrainVisibleRange;
    if (range.firstColumn != -1)
        return true;
    const TerrainRenderState& s = TerrainState;
    if (s.visMinX < 0 || s.visVertexCount == 0)
        return false;
    range = TerrainCellRange{s.visMinX, s.visMaxX, s.visMinY, s.visMaxY};
    return true;
}

} // namespace

// The rows are the rotated axes and, last, the translation, which Pick reads as ModelMatrix[3].
// Negating the pitch byte wraps within the 256 steps: pitch 10 becomes 246, the same angle as -10.
void BuildPlacementMatrix(Matrix4 out, float x, float y, float z, uint8_t heading, uint8_t pitch, uint8_t roll)
{
    const uint8_t p = uint8_t(-pitch);
    const float cp = CosTable[p], sp = SinTable[p], ch = CosTable[heading], sh = SinTable[heading];
    const float cr = CosTable[roll], sr = SinTable[roll];
    const Matrix4 m = {{cp * sh, -cp * ch, -sp, 0},
                       {cr * ch - sp * sh * sr, cr * sh + sp * ch * sr, -sr * cp, 0},
                       {sr * ch + sp * sh * cr, sr * sh - sp * ch * cr, cr * cp, 0},
                       {x / 256.0f, y / 256.0f, z / 256.0f, 1}};
    std::copy(&m[0][0], &m[0][0] + 16, &out[0][0]);
}

// Unlike the byte version, the position goes in undivided, so callers pass it in the units the
// matrix should hold.
void BuildPlacementMatrixRadians(Matrix4 out, float x, float y, float z, float heading, float pitch, float roll)
{
    const float cp = std::cos(-pitch), sp = std::sin(-pitch), ch = std::cos(heading), sh = std::sin(heading);
    const float cr = std::cos(roll), sr = std::sin(roll);
    const Matrix4 m = {{cp * sh, -cp * ch, -sp, 0},
                       {cr * ch - sp * sh * sr, cr * sh + sp * ch * sr, -sr * cp, 0},
                       {sr * ch + sp * sh * cr, sr * sh - sp * ch * cr, cr * cp, 0},
                       {x, y, z, 1}};
    std::copy(&m[0][0], &m[0][0] + 16, &out[0][0]);
}

void PlaceObject(CGameObject* object, uint8_t heading)
{
    const CPoint3& p = object->position;
    BuildPlacementMatrix(ModelMatrix, float(p.x), float(p.y), float(p.GetHeight()), heading,
                         object->orientation[kPitch], object->orientation[kRoll]);
    PlacementHeading = heading;
}

uint32_t SideColourSelector(CGameObject* object)
{
    const int32_t max = object->GetMaxHP(), hp = object->GetHP();
    // Dividing by max + 1 keeps the level within 0 to 15 for hit points from 0 to max. With max
    // 100, hp 50 gives 800 / 101 = 7 and hp 0 gives 1600 / 101 = 15.
    const uint32_t damage = max == 0 ? 0 : uint32_t((max - hp) * 16 / (max + 1));
    return uint32_t(ObjectSideColour(object)) << 12 | damage << 24;
}

// Glow starts in the top quarter of the range and rises to 1. For maximum 400 the quarter is 100:
// temperature 300 gives 0, 350 gives 0.5 and 400 gives 1.
float HeatGlow(uint16_t maximum, uint16_t temperature)
{
    const int32_t q = maximum / 4;
    // A maximum of 1 to 3 makes the quarter 0, which must not reach the division below.
    if (maximum == 0 || q == 0 || uint16_t(maximum - temperature) >= q)
        return 0.0f;
    return float(int32_t(temperature) - 3 * q) / float(q);
}

// An estimate of the straight distance without a square root. Differences of 100, 400 and 200 sort
// to 100, 200, 400 and give 400 + 100 + 25 = 525.
int32_t ObjectDistance(CGameObject* object, const int32_t eye[3])
{
    const CPoint3& p = object->position;
    int32_t d[3] = {std::abs(int32_t(p.x) - eye[0]), std::abs(int32_t(p.y) - eye[1]), std::abs(int32_t(p.z) - eye[2])};
    std::sort(d, d + 3);
    return d[2] + d[1] / 2 + d[0] / 4;
}

void TakeSortEye()
{
    float x = 0, y = 0, z = 0;
    GetCameraEye(x, y, z);
    sortEye[0] = int32_t(x * 256.0f);
    sortEye[1] = int32_t(y * 256.0f);
    sortEye[2] = int32_t(z * 256.0f);
}

// Negative when a is farther, which puts a first. With a at 900 and b at 500 the result is 500 -
// 900 = -400.
int CompareObjectDistance(const void* a, const void* b)
{
    CGameObject* first = *static_cast<CGameObject* const*>(a);
    CGameObject* second = *static_cast<CGameObject* const*>(b);
    return ObjectDistance(second, sortEye) - ObjectDistance(first, sortEye);
}

void SortObjectsByDistance(ObjectPointerList& list)
{
    CGameObject** data = list.GetData();
    std::stable_sort(data, data + list.GetSize(),
                     [](CGameObject* const& a, CGameObject* const& b) { return CompareObjectDistance(&a, &b) < 0; });
}

float ViewDepth(float x, float y, float z)
{
    return x * ViewMatrix[0][2] + y * ViewMatrix[1][2] + z * ViewMatrix[2][2] + ViewMatrix[3][2];
}

bool IsCellVisible(int32_t x, int32_t y)
{
    // The corner test reads x + 1 and y + 1, so 254 is the last cell whose corners stay within
    // index 255.
    if (x < 0 || y < 0 || x > 254 || y > 254)
        return false;
    constexpr uint8_t kSeen = kMarkGround | kMarkLiquid;
    // The marks are joined by OR, so one seen corner makes the cell visible.
    return ((VertexMark(x, y) | VertexMark(x + 1, y) | VertexMark(x, y + 1) | VertexMark(x + 1, y + 1)) & kSeen) != 0;
}

void GatherVisibleObjects(int32_t editor, int32_t layer)
{
    // Emptied before the checks below, so an early return leaves nothing from the previous pass to
    // be drawn.
    for (ObjectPointerList* list : {&VisibleGroundObjects, &VisibleAirObjects, &LateObjects})
        list->SetSize(0, -1, false);
    TerrainCellRange cells;
    const CWorld* world = GetSessionTables().currentWorld;
    if (world == nullptr || world->right <= world->left || world->bottom <= world->top || !VisibleCells(cells))
        return;
    // The footprint test reaches three cells, so an object can show while its own cell is outside
    // the range; the margin of 4 takes it in and Classify decides. clamp needs its low bound no
    // higher than its high one, which the world size check above ensures.
    const int32_t x0 = std::clamp(cells.firstColumn - 4, world->left, world->right - 1);
    const int32_t x1 = std::clamp(cells.lastColumn + 4, world->left, world->right - 1);
    const int32_t y0 = std::clamp(cells.firstRow - 4, world->top, world->bottom - 1);
    const int32_t y1 = std::clamp(cells.lastRow + 4, world->top, world->bottom - 1);
    const uint16_t sideMask = CurrentSideMask();
    const bool showAll = editor != 0 || ShowAllObjects != 0;
    for (int32_t sx = x0 / 4; sx < (x1 + 3) / 4 && sx < kSectorGridSize; ++sx)
        for (int32_t sy = y0 / 4; sy < (y1 + 3) / 4 && sy < kSectorGridSize; ++sy)
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                CGameObject* object = entry->VisitOnce(0);
                // The bits of z from 13 up hold the layer: z 0x2100 is on layer 1.
                if (object == nullptr || (object->position.z >> 13) != layer)
                    return true;
                CMapObject* map = object->AsMapObject();
                // Unless everything is shown, an object that is no map object is skipped along
                // with those the side can't see.
                if (!showAll && (map == nullptr || map->IsVisibleTo(sideMask) == 0))
                    return true;
                // Lights come before the visibility test on purpose of order: an object in the
                // margin can light the ground even if Classify then puts it in no list.
                AddLights(object);
                Classify(object);
                return true;
            });
}

void DrawGroundObjects()
{
    CTexture* sideColour = CTexture::Get("Textures\\sidecolor.tex");
    TakeSortEye();
    SortObjectsByDistance(VisibleGroundObjects);
    float best = kNoDepth;
    for (int32_t i = 0; i < VisibleGroundObjects.GetSize(); ++i)
        DrawGroundObject(VisibleGroundObjects[i], sideColour, best);
    TextureSelectionLock = 0;
    CTexture::ReleaseRef(sideColour);
}

// Late objects go first in gathered order, then the air list from far to near. The strongest shake
// among the drawn objects ends up in the camera state.
void DrawAirAndLateObjects()
{
    if (EffectObjects.seedSharedRandom != nullptr)
        EffectObjects.seedSharedRandom(uint32_t(ReadTimeStamp()));
    int32_t shake = 0;
    bool noted = false;
    auto draw = [&](CGameObject* object) {
        CMesh* mesh = object->GetMesh();
        if (mesh == nullptr)
            return;
        // Attached effects leave here, so they add nothing to the camera shake.
        if (IsOfKind(object, kKindAttachedEffect)) {
            PlaceObject(object, object->orientation[kDirection]);
            mesh->Draw(object);
            // The trail particles belong to the effects renderer.
            if (EffectObjects.drawTrail != nullptr)
                EffectObjects.drawTrail(object);
            return;
        }
        mesh->block.currentFrames = ObjectFrames(object);
        PlaceObject(object, object->orientation[kDirection]);
        RenderState.MeshTextureCode = 0;
        BarrelPitch = 0;
        mesh->Draw(object);
        const int32_t strength = ObjectShakeStrength(object);
        // The first strength is taken as it is and later ones only raise it: 3, 7, 5 gives 7.
        shake = noted ? std::max(shake, strength) : strength;
        noted = true;
    };
    for (int32_t i = 0; i < LateObjects.GetSize(); ++i)
        draw(LateObjects[i]);
    TakeSortEye();
    SortObjectsByDistance(VisibleAirObjects);
    for (int32_t i = 0; i < VisibleAirObjects.GetSize(); ++i)
        draw(VisibleAirObjects[i]);
    // Written even when no object was drawn, so a shake of 0 replaces the one from the previous
    // pass.
    if (CameraState* state = GetViewCameraState(-1))
        state->shakeAmplitude = float(shake);
}

void DrawMeshLightSpots()
{
    if (!GraphSettings.meshSpots)
        return;
    for (int32_t i = 0; i < VisibleGroundObjects.GetSize(); ++i) {
        CGameObject* object = VisibleGroundObjects[i];
        CMesh* mesh = object->GetMesh();
        if (mesh == nullptr)
            continue;
        // ModelMatrix still holds whatever was drawn last, and the frames live in the mesh rather
        // than in the object, so both are set again for each object.
        PlaceObject(object, object->orientation[kDirection]);
        mesh->block.currentFrames = ObjectFrames(object);
        const MeshLightState state{object->alpha, object->position.x, object->position.y, object->position.GetHeight(),
                                   object->orientation[kDirection]};
        mesh->DrawLightBeams(state);
    }
}
