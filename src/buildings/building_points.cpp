// The points a building offers to units and effects, the game view's action table and the remains.
#include "buildings/building.h"

#include "objectclasses/weapon_state_services.h"
#include "objects/record_field.h"
#include "scene/mesh.h"

#include <cstdlib>

namespace {

// Works out map points from the slots of an object's mesh, steps its animation frames and fills
// the table of possible actions. The point methods go through SlotPoint, which adds the slot's
// offset for the current direction to the position and leaves the bare position when the mesh
// yields none. Slots 24 to 27 and 28 to 31 form two groups of four, and NearestOf picks within one
// group. A carried building bypasses the slots and the stored top point in some of these methods
// and answers from its position.
void SlotPoint(const CGameObject& object, int index, CPoint3& out)
{
    out = object.position;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(object.GetMesh(), index, object.orientation[kDirection], offset)) {
        // The sum is cut to 16 bits, so an offset of -1, held as -1 or as 65535, moves 10 to 9.
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
}

// The longer side plus half the shorter, without a square root: 6 and 4 give 8, where the true
// distance is about 7.2. Good for comparing, not for measuring.
int32_t Distance(const CPoint3& a, const CPoint3& b)
{
    const int32_t dx = std::abs(int32_t(a.x) - int32_t(b.x));
    const int32_t dy = std::abs(int32_t(a.y) - int32_t(b.y));
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

int32_t NearestOf(const CGameObject& object, int first, const CPoint3& point, CPoint3& out)
{
    int32_t best = 0;
    int32_t bestDistance = 0;
    for (int i = 0; i < 4; ++i) {
        CPoint3 candidate;
        SlotPoint(object, first + i, candidate);
        const int32_t d = Distance(candidate, point);
        // The first candidate is taken unconditionally, so `out` is always filled; on a tie the
        // lower index stays.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            out = candidate;
        }
    }
    return best;
}

int32_t MeshHeight(const CGameObject& object)
{
    return object.GetMesh() ? int16_t(object.GetMesh()->height) : 0;
}

} // namespace

uint8_t& AnimationFrame(CGameObject& object, int n)
{
    return object.animation[n];
}

int32_t AnimationFrameCount(const CGameObject& object, int n)
{
    const CMesh* mesh = object.GetMesh();
    if (!mesh)
        return 1;
    // The first animation is the mesh's idle animation; the second and third its two further channels.
    const int32_t count = n == 0 ? int32_t(mesh->word5 >> 24) : n == 1 ? mesh->secondFrames : mesh->actionFrames;
    // Never 0, so that the last frame, count minus one, cannot become negative in PlayForward.
    return count == 0 ? 1 : count;
}

// Moves at most one frame and answers true on the very call that reaches the last: with 3 frames,
// starting at 0, the first call gives false and the second true. A one-frame animation is finished
// at once.
bool PlayForward(CGameObject& object, int n)
{
    uint8_t& frame = AnimationFrame(object, n);
    const int32_t last = AnimationFrameCount(object, n) - 1;
    if (frame < last)
        ++frame;
    return frame >= last;
}

void CBuilding::GetSlotPoint(int32_t index, CPoint3& out)
{
    if (buildingType == kCarriedBuilding)
        out = position;
    else
        SlotPoint(*this, 24 + index, out);
}

void CBuilding::GetTopPoint(CPoint3& out)
{
    if (buildingType == kCarriedBuilding) {
        out = position;
        out.z = uint16_t(out.z + MeshHeight(*this));
    } else {
        out = topPoint;
    }
}

int32_t CBuilding::GetNearestSlotPoint(const CPoint3& point, CPoint3& out)
{
    return NearestOf(*this, 24, point, out);
}

int32_t CBuilding::GetNearestSidePoint(const CPoint3& point, CPoint3& out)
{
    return NearestOf(*this, 28, point, out);
}

void CBuilding::GetSidePoint(int32_t index, CPoint3& out)
{
    SlotPoint(*this, 28 + index, out);
}

int32_t CBuilding::GetTopHeight()
{
    const int32_t z = buildingType == kCarriedBuilding ? position.z : topPoint.z;
    return MeshHeight(*this) + z;
}

void CBuilding::FillActionTable(int32_t* record)
{
    // The table starts at the second word; the first is left untouched, and the record needs room
    // for 52 words.
    int32_t* entries = record + 1;
    // The base values have to come first, as the cases below overwrite some of them.
    for (int i = 0; i < 51; ++i)
        entries[i] = (i >= 6 && i <= 44) ? 2 : 0;
    if (HasBusyWeapon(*this))
        for (int i : {10, 11, 12, 16, 17, 47})
            entries[i] = 15;
    if (buildingType == kTeleport)
        for (int i = 18; i <= 21; ++i)
            entries[i] = 27;
    if (buildingType == kLaserWallTower)
        entries[41] = entries[42] = 35;
}

CGameObject* CBuilding::SpawnWreck(int32_t cause, int32_t source)
{
    if (buildingType == kCarriedBuilding)
        return nullptr;
    return CActive::SpawnWreck(cause, source);
}
