// The objects a camera pass shows: gathered from the sectors under the visible ground into the ground, air and
// late lists, sorted far to near and drawn with their equipment, side colours, heat glow and status meshes,
// while the object under the cursor is picked by its view depth. Also the light spots meshes cast.
#pragma once
#include "scene/frame_routine.h"
#include "scene/matrix.h"

#include <cstdint>

class CGameObject;
class CMesh;

// Effect objects are drawn by the effects renderer; until it installs itself these answer "no effect" and draw
// nothing, and flying objects with effect meshes go to the air list.
struct EffectObjectCalls
{
    // The effect kind of a mesh (2 Track, 4 MappedExplosion, 14 Kilwater, ...); -1 for a plain mesh.
    int32_t (*meshEffectKind)(CMesh* mesh) = nullptr;
    // The trail chain of an attached effect object, after its own mesh.
    void (*drawTrail)(CGameObject* object) = nullptr;
    // Reseeds the effects' shared random numbers before the air list is drawn.
    void (*seedSharedRandom)(uint32_t seed) = nullptr;
};
extern EffectObjectCalls EffectObjects;

// The placement of an object: heading, pitch and roll bytes through the 256-step tables, then the position in
// cells (x, y and z are position units; z without its layer bits).
void BuildPlacementMatrix(Matrix4 out, float x, float y, float z, uint8_t heading, uint8_t pitch, uint8_t roll);
// The same rotation with angles in radians and sines computed directly (model views).
void BuildPlacementMatrixRadians(Matrix4 out, float x, float y, float z, float heading, float pitch, float roll);
// ModelMatrix for an object at its position (the heading given).
void PlaceObject(CGameObject* object, uint8_t heading);

// (side colour << 12) | (damage level << 24).
uint32_t SideColourSelector(CGameObject* object);
// What the heat glow adds to the diffuse red; 0 when the object is not glowing.
float HeatGlow(uint16_t maximum, uint16_t temperature);

// The sort key against the eye (position units): largest + middle / 2 + smallest / 4 of the differences.
int32_t ObjectDistance(CGameObject* object, const int32_t eye[3]);
// The eye the comparator measures from: the current camera's eye times 256.
void TakeSortEye();
// b's distance minus a's (a and b point at list entries).
int CompareObjectDistance(const void* a, const void* b);
// Farthest first; equal distances keep the list's order so a frame does not depend on the sort's internals.
void SortObjectsByDistance(ObjectPointerList& list);
// The view depth of a point in cells (the third column of ViewMatrix).
float ViewDepth(float x, float y, float z);

// The cell's four corners carry ground or liquid visibility.
bool IsCellVisible(int32_t x, int32_t y);

void GatherVisibleObjects(int32_t editor, int32_t layer);
// Replaces HoveredObject when a nearer object under the cursor is drawn.
void DrawGroundObjects();
void DrawAirAndLateObjects();
void DrawMeshLightSpots();
