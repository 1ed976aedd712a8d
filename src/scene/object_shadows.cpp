/*
 * Draws a shadow for each object of the visible ground list whose draw kind calls for one. The
 * kind chooses the method: the placement goes into the shared ModelMatrix, and the tree, sprite or
 * mesh routine then reads that matrix, so placing must come before drawing. Trees, sprites and
 * decals become a cell range for the renderer's terrain calls, while hulls are projected here and
 * sent as triangles. The drawing routines switch depth writing off and must switch it on again
 * before they return.
 */
#include "scene/object_shadows.h"

#include "foundation/math_tables.h"
#include "objects/game_object.h"
#include "render/graphics_device_init.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/day_lighting.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/matrix.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"
#include "scene/visible_objects.h"
#include "world/world_grids.h"

#include <algorithm>
#include <array>
#include <cmath>

int32_t ObjectShadowsOption = 1;

namespace {

// The height constants of the world, in 256ths of a cell.
constexpr int32_t kObjectShadowLift = 64;
constexpr int32_t kObjectShadowWaterLift = 32;
// Under "Graph.StrangeShadow" the image shadows take a name no file has: the texture loader's fallback shows.
constexpr const char* kObjectShadowStrangeName = "!!!!!!!!!!!!!!!";

// A local point through the first two rows and the translation of ModelMatrix (the ground plane).
void ObjectShadowPlace(float x, float y, float out[2])
{
    out[0] = x * ModelMatrix[0][0] + y * ModelMatrix[1][0] + ModelMatrix[3][0];
    out[1] = x * ModelMatrix[0][1] + y * ModelMatrix[1][1] + ModelMatrix[3][1];
}

// The cell range of placed points: smallest truncated to largest truncated plus one.
void ObjectShadowCells(const float (*points)[2], int count, int32_t cells[4])
{
    float lo[2] = {points[0][0], points[0][1]}, hi[2] = {points[0][0], points[0][1]};
    for (int i = 1; i < count; ++i)
        for (int c = 0; c < 2; ++c) {
            lo[c] = std::min(lo[c], points[i][c]);
            hi[c] = std::max(hi[c], points[i][c]);
        }
    // Truncation plus one covers the far cell whole: x from 3.2 to 5.7 gives 3 and 6, and a
    // largest x of exactly 5.0 still gives 6.
    cells[0] = int32_t(lo[0]);
    cells[1] = int32_t(lo[1]);
    cells[2] = int32_t(hi[0]) + 1;
    cells[3] = int32_t(hi[1]) + 1;
}

// Selects the image shadows' texture (or the strange one) and answers what to release afterwards.
CTexture* ObjectShadowSelect(CTexture* texture, uint32_t code)
{
    // Only the substitute is returned, because it is the one reference taken here; the caller
    // still answers for the texture it passed in. The result is null while the setting is off.
    CTexture* strange = nullptr;
    if (GraphSettings.strangeShadow) {
        strange = CTexture::Get(kObjectShadowStrangeName);
        texture = strange;
    }
    if (texture != nullptr)
        texture->Select(code, kFullDetail);
    return strange;
}

void ObjectShadowTinted(const int32_t cells[4], const float centre[2], int32_t angle, float left, float top,
                        float right, float bottom)
{
    const float tint[4] = {0.0f, 0.0f, 0.0f, RenderState.ColourMaximum};
    Renderer.DrawTerrainDecalTinted(cells[0], cells[1], cells[2], cells[3], centre[0], centre[1], angle, left, top,
                                    right, bottom, tint, 1);
}

// The terrain's fog at the cell under the transform, clear outside the visible cells.
float ObjectShadowFog()
{
    // Floor, not a bare cast: x = -0.5 must become cell -1, where truncation would give cell 0.
    const int32_t x = int32_t(std::floor(ModelMatrix[3][0])), y = int32_t(std::floor(ModelMatrix[3][1]));
    const TerrainCellRange& r = TerrainVisibleRange;
    const TerrainRenderState& s = TerrainState;
    if (x < r.firstColumn || x > r.lastColumn || y < r.firstRow || y > r.lastRow || x < s.visMinX || x > s.visMaxX ||
        y < s.visMinY || y > s.visMaxY)
        return 255.0f;
    const int32_t index = VisibleIndex(x, y);
    if (index < 0 || index >= TerrainVertices.GetSize())
        return 255.0f;
    return TerrainVertices[index].fog;
}

struct ObjectShadowCorner
{
    float pos[3];
    float u, v;
};

// A hull corner in local cells: scaled by 1.03, lifted along the object's up axis, placed and projected.
ObjectShadowCorner ObjectShadowProject(float x, float y, float u, float v)
{
    x *= 1.03f;
    y *= 1.03f;
    float w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = x * ModelMatrix[0][c] + y * ModelMatrix[1][c] + 0.05f * ModelMatrix[2][c] + ModelMatrix[3][c];
    const Matrix4& m = ViewMatrix;
    const float vx = w[0] * m[0][0] + w[1] * m[1][0] + w[2] * m[2][0] + m[3][0];
    const float vy = w[0] * m[0][1] + w[1] * m[1][1] + w[2] * m[2][1] + m[3][1];
    const float vz = w[0] * m[0][2] + w[1] * m[1][2] + w[2] * m[2][2] + m[3][2];
    const float f = vz != 0.0f ? ProjectionScale / vz : 0.0f;
    const float scale = RenderState.TextureCoordScale;
    // The view depth, as the ground and mesh records carry it: the triangle slot maps it to the back end's range.
    return ObjectShadowCorner{{CurrentCameraEntry.centreX + vx * f, CurrentCameraEntry.centreY + vy * f, vz},
                              u * scale,
                              v * scale};
}

// Builds the outline swept by the shadow rectangle as it slides from the object's base to the
// shadow's far end. Shifted corners keep the texture coordinates of their base corner, so the part
// between the two copies stretches the image's diagonal along the slide.
void ObjectShadowHull(const CMeshObject& mesh, float heightOffset, uint8_t heading)
{
    const std::array<uint16_t, 4>& e = mesh.block.shadowExtents;
    const float e0 = e[0] / 256.0f, e1 = e[1] / 256.0f, e2 = e[2] / 256.0f, e3 = e[3] / 256.0f;
    // Height in cells sets the slide: a cellHeights[0] of 512 with no offset gives h = 2, and a
    // shadowLength of 0.5 then moves the copy one cell.
    const float h = (float(mesh.block.cellHeights[0]) + heightOffset) / 256.0f;
    const float fog = ObjectShadowFog();
    // The offset is added in local axes, before ModelMatrix turns them, so the object's heading
    // goes into the angle. The byte wraps at a full turn: 200 + 100 gives 44.
    const uint8_t u = uint8_t(heading + DayLighting.shadowDirection);
    const float length = DayLighting.shadowLength;
    const float dx = -CosTable[u] * length * h, dy = SinTable[u] * length * h;
    constexpr float kNear = 1.0f / 64.0f, kFar = 63.0f / 64.0f;
    // Base corners A, B, C, D, then the shifted ones A', B', C', D'.
    const float base[4][4] = {
        {e2, e0, kNear, kFar}, {-e3, e0, kFar, kFar}, {e2, -e1, kNear, kNear}, {-e3, -e1, kFar, kNear}};
    ObjectShadowCorner p[8];
    for (int i = 0; i < 4; ++i) {
        p[i] = ObjectShadowProject(base[i][0], base[i][1], base[i][2], base[i][3]);
        p[i + 4] = ObjectShadowProject(base[i][0] + dx, base[i][1] + dy, base[i][2], base[i][3]);
    }
    enum { A, B, C, D, A2, B2, C2, D2 };
    // The hexagon of the base corner farthest against the offset and the shifted one farthest along it.
    static const int kHull[4][4][3] = {
        {{B, A, C}, {B2, C2, D2}, {B2, B, C}, {B2, C, C2}},
        {{D2, B2, A2}, {D, A, C}, {D2, A2, A}, {D2, A, D}},
        {{B, A, D}, {D2, A2, C2}, {D, A, D2}, {D2, A, A2}},
        {{A2, C2, B2}, {B, C, D}, {B, B2, C2}, {B, C2, C}},
    };
    // With dx and dy both negative the row is 0: A is the near corner and D2 the far one, while D
    // and A2 fall inside and go unused. The four triangles tile the hexagon and all wind alike,
    // which a changed row must keep. A zero offset also takes row 0; its two middle triangles
    // collapse and the plain rectangle remains.
    const int which = (dx > 0.0f ? 2 : 0) + (dy > 0.0f ? 1 : 0);
    const float cm = RenderState.ColourMaximum;
    const float rgb[3] = {cm, cm, cm};
    for (const auto& t : kHull[which]) {
        const ObjectShadowCorner &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
        Renderer.DrawTriangleFog(a.pos, rgb, a.u, a.v, fog, b.pos, rgb, b.u, b.v, fog, c.pos, rgb, c.u, c.v, fog);
    }
}

// Slides by heightOffset alone, not by the mesh's height as the hull does. The shift is added
// after the corners are placed, in world axes, so the object's heading stays out of that angle.
void ObjectShadowDecal(const CMeshObject& mesh, float heightOffset, uint8_t heading)
{
    const std::array<uint16_t, 4>& e = mesh.block.shadowExtents;
    const float e0 = e[0] / 256.0f, e1 = e[1] / 256.0f, e2 = e[2] / 256.0f, e3 = e[3] / 256.0f;
    const float h = heightOffset / 256.0f;
    const uint8_t u = uint8_t(DayLighting.shadowDirection + 64);
    const float length = DayLighting.shadowLength;
    const float dx = -CosTable[u] * length * h, dy = SinTable[u] * length * h;
    const float local[4][2] = {{-e3, -e0}, {e2, -e0}, {-e3, e1}, {e2, e1}};
    float placed[4][2];
    for (int i = 0; i < 4; ++i) {
        ObjectShadowPlace(local[i][0], local[i][1], placed[i]);
        placed[i][0] += dx;
        placed[i][1] += dy;
    }
    int32_t cells[4];
    ObjectShadowCells(placed, 4, cells);
    ObjectShadowTinted(cells, placed[0], int32_t(uint8_t(64 - heading)), e2, e0, -e3, -e1);
}

// Layer 0 has a full kind in the cell word; layers 1 to 7 have one bit each, from bit 19 to bit
// 25. A set bit answers 0, while a clear bit or a layer of 8 or more answers border.
int32_t ObjectShadowCellKind(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    return layer < 8 && (word & (1u << (18 + layer))) ? 0 : kKindBorder;
}

// A setting of -1 means no override; another value replaces the object's own heading, reduced to a
// byte, so 300 acts as 44.
uint8_t ObjectShadowHeading(CGameObject* object)
{
    return GraphSettings.angle != -1 ? uint8_t(GraphSettings.angle) : object->orientation[kDirection];
}

void ObjectShadowPlaceAt(CGameObject* object, uint8_t heading, int32_t heightChange)
{
    const CPoint3& p = object->position;
    BuildPlacementMatrix(ModelMatrix, float(p.x), float(p.y), float(p.GetHeight() + heightChange), heading,
                         object->orientation[kPitch], object->orientation[kRoll]);
    PlacementHeading = heading;
}

// The sprite follows the sun alone: the object's heading, pitch and roll are ignored. With a
// shadowDirection of 64, s is -192, which wraps to 64.
void ObjectShadowSprite(CGameObject* object, int32_t kind)
{
    const uint8_t s = uint8_t(-DayLighting.shadowDirection - 128);
    const CPoint3& p = object->position;
    BuildPlacementMatrix(ModelMatrix, float(p.x) + 128.0f * SinTable[s], float(p.y) - 128.0f * CosTable[s],
                         float(p.GetHeight() - kObjectShadowLift), s, 0, 0);
    PlacementHeading = s;
    // Only the top byte, the damage level, is kept; kind 4 with damage 1 then selects 0x01000002.
    const uint32_t damage = SideColourSelector(object) >> 24;
    DrawSpriteShadow(uint32_t(kind - kShadowSpriteFirst) | damage << 24);
}

void ObjectShadowOf(CGameObject* object)
{
    CMesh* mesh = object->GetMesh();
    const int32_t kind = object->GetDrawKind();
    const uint8_t heading = ObjectShadowHeading(object);
    // A layer is 8192 height units deep: z = 8191 is layer 0 and z = 8192 is layer 1.
    const int32_t layer = object->position.z >> 13;
    switch (kind) {
    case kShadowTree:
    case kShadowTreeToo:
        if (layer == 1 || mesh == nullptr)
            return;
        ObjectShadowPlaceAt(object, heading, 0);
        DrawTreeShadow(heading, mesh);
        return;
    case kShadowHull:
        ObjectShadowPlaceAt(object, heading, 0);
        DrawMeshShadow(1, 0.0f, heading, mesh);
        return;
    case kShadowDecal:
    case kShadowDecalToo:
        ObjectShadowPlaceAt(object, heading, -kObjectShadowLift);
        DrawMeshShadow(2, float(kObjectShadowLift), heading, mesh);
        return;
    case kShadowHullOverWater: {
        const int32_t cell = ObjectShadowCellKind(object->position.x >> 8, object->position.y >> 8, layer);
        const bool water = cell >= kKindWaterFirst && cell <= kKindWaterLast;
        ObjectShadowPlaceAt(object, heading, water ? kObjectShadowWaterLift : 0);
        DrawMeshShadow(1, 0.0f, heading, mesh);
        return;
    }
    case kShadowShip:
        ObjectShadowPlaceAt(object, heading, 0);
        // shadowShip is in cells and the call expects 256ths: 0.5 is passed as 128.
        DrawMeshShadow(2, GraphSettings.shadowShip * 256.0f, heading, mesh);
        return;
    default:
        if (kind >= kShadowSpriteFirst && kind <= kShadowSpriteLast)
            ObjectShadowSprite(object, kind);
        return;
    }
}

} // namespace

void DrawObjectShadows()
{
    if (!ObjectShadowsOption)
        return;
    for (int32_t i = 0; i < VisibleGroundObjects.GetSize(); ++i)
        ObjectShadowOf(VisibleGroundObjects[i]);
}

void DrawMeshShadow(int32_t mode, float heightOffset, uint8_t heading, CMesh* mesh)
{
    CMeshObject* object = dynamic_cast<CMeshObject*>(mesh);
    if (!GraphSettings.objectShadows || object == nullptr || (mode < 1 || mode > 3))
        return;
    CTexture* image = object->MakeShadowImage();
    if (image == nullptr)
        return;
    // Held for the length of the draw and released at the end; a new early return after this point
    // must release it too.
    image->AddRef();
    image->Select(0, kFullDetail);
    Renderer.SetDepthWrite(0);
    if (mode == 1)
        ObjectShadowHull(*object, heightOffset, heading);
    else
        ObjectShadowDecal(*object, heightOffset, heading);
    Renderer.SetDepthWrite(1);
    CTexture::ReleaseRef(image);
}

void DrawTreeShadow(uint8_t heading, CMesh* mesh)
{
    CMeshObject* object = dynamic_cast<CMeshObject*>(mesh);
    if (object == nullptr)
        return;
    float r[4];
    // The division picks the quarter, 0 to 3, and r receives the bounds: r[0] and r[1] along x,
    // r[2] and r[3] along y. The texture arrives with a reference that this routine releases, so
    // no AddRef is made here.
    CTexture* texture = object->GetTreeShadow(heading / 64, DayLighting.dayStep, r);
    if (texture == nullptr)
        return;
    CTexture* strange = ObjectShadowSelect(texture, 0);
    Renderer.SetDepthWrite(0);
    float placed[4][2];
    ObjectShadowPlace(r[1], r[3], placed[0]);
    ObjectShadowPlace(r[0], r[3], placed[1]);
    ObjectShadowPlace(r[1], r[2], placed[2]);
    ObjectShadowPlace(r[0], r[2], placed[3]);
    int32_t cells[4];
    ObjectShadowCells(placed, 4, cells);
    const float* centre = placed[2];
    auto draw = [&](int32_t angle, float left, float top, float right, float bottom) {
        Renderer.DrawTerrainShadow(cells[0], cells[1], cells[2], cells[3], centre[0], centre[1], angle, left, top,
                                   right, bottom);
    };
    // The angle is 192 minus the heading. At 0 and 128 the y bounds are passed as left and right;
    // at 64 and 192 the x bounds are. A heading such as 100 matches no case and draws nothing, but
    // still reaches the clean-up below.
    switch (heading) {
    case 0:
        draw(192, r[2], r[1], r[3], r[0]);
        break;
    case 64:
        draw(128, r[1], r[2], r[0], r[3]);
        break;
    case 128:
        draw(64, r[2], r[1], r[3], r[0]);
        break;
    case 192:
        draw(0, r[1], r[2], r[0], r[3]);
        break;
    default:
        break;
    }
    Renderer.SetDepthWrite(1);
    CTexture::ReleaseRef(strange);
    CTexture::ReleaseRef(texture);
}

void DrawSpriteShadow(uint32_t frameSelector)
{
    // treeShadows is shared and used without taking a reference, so only the substitute is
    // released at the end.
    CTexture* strange = ObjectShadowSelect(GlobalTextures.treeShadows, frameSelector);
    if (strange == nullptr && GlobalTextures.treeShadows == nullptr)
        return;
    Renderer.SetDepthWrite(0);
    const float local[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    float placed[4][2];
    for (int i = 0; i < 4; ++i)
        ObjectShadowPlace(local[i][0], local[i][1], placed[i]);
    int32_t cells[4];
    ObjectShadowCells(placed, 4, cells);
    // This is 64 minus the placement heading, the same rule as for decals: ObjectShadowSprite
    // places at 128 - direction, which leaves direction - 64. A direction of 0 gives 192. The two
    // formulas must change together.
    ObjectShadowTinted(cells, placed[3], int32_t(uint8_t(DayLighting.shadowDirection - 64)), -1, -1, 1, 1);
    Renderer.SetDepthWrite(1);
    CTexture::ReleaseRef(strange);
}
