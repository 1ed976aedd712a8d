/*
 * Builds a mesh's derived data from its base block and its chain of parts. Load fills both and
 * then attaches textures, while Recentre, ComputeHeight, ComputeBounds and ComputeFootprint work
 * on the loaded geometry. The chain is flat, and its hierarchy comes from the level counts in the
 * parts, so most geometry code walks it with a depth. Recentre shifts the coordinates that the
 * bounds are measured from, so it has to run before them. The shadow methods pass the mesh's parts
 * and its shadow store to free functions, adding the renderer's sun direction where it matters.
 */
#include "scene/mesh/mesh_object.h"

#include "foundation/byte_reader.h"
#include "foundation/math_tables.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Cuts toward zero. A value outside the int32_t range, or NaN, gives INT32_MIN because the cast
// itself would be undefined; callers that narrow this to 16 bits then get 0.
int32_t Trunc(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

// Clockwise quarter turns of each footprint rotation against the model (rotation 1, direction 64, is the
// model as authored; rotation 0 turns it back a quarter, as CMesh::GetSlot does).
constexpr int kRotationTurns[4] = {3, 0, 1, 2};
// Corners clockwise from north-east, and the bit each one's passage has in a cell's edge nibble.
constexpr uint32_t kCornerNibble[4] = {4, 2, 1, 8};
// The model corner whose passage box switch b opens.
constexpr int kSwitchCorner[4] = {1, 2, 3, 0};

// One clockwise quarter turn of a cell offset (x east, y south), t times.
void Turn(int turns, int& x, int& y)
{
    // With y pointing south, (1, 0) in the east turns to (0, 1) in the south; three turns take it
    // to (0, -1).
    for (int i = 0; i < turns; ++i) {
        const int oldX = x;
        x = -y;
        y = oldX;
    }
}

void MoveSlot(MeshSlot& slot, int dx, int dy)
{
    // -32768 in x marks an empty slot, and shifting it would turn the slot into a real point.
    if (slot.x == -32768)
        return;
    slot.x = int16_t(slot.x + dx);
    slot.y = int16_t(slot.y + dy);
}

} // namespace

CMeshObject::CMeshObject(const char* name) : CMesh(name), parts(1) {}

bool CMeshObject::Load(CByteReader& in)
{
    if (!CMesh::Load(in))
        return false;
    const bool ok = ReadMeshParts(in, RenderState.TextureCoordScale, pendingPops, parts);
    // The chain must never be empty, since RootPart takes parts[0]; this holds even when the load
    // fails.
    if (parts.empty())
        parts.emplace_back();
    if (!ok)
        return false;
    // Textures are looked up only once the whole chain has been read. The new one is fetched
    // before the old reference is released, and a part without a name keeps the pointer it has.
    for (CMeshPart& part : parts)
        if (!part.textureName.empty())
            CTexture::ReleaseRef(std::exchange(part.texture, CTexture::Get(part.textureName.c_str())));
    return true;
}

void CMeshObject::Save(CByteWriter& out) const
{
    CMesh::Save(out);
    WriteMeshParts(out, pendingPops, parts, RenderState.TextureCoordScale);
}

// Each call shifts the model by another half cell, so it must run once per model. Only depths 0
// and 1 are changed, because deeper parts move along with their parents.
void CMeshObject::Recentre()
{
    ForEachPartDepth(parts, [&](CMeshPart& part, int depth) {
        if (depth == 0) {
            for (uint32_t v = 0; v < part.vertexCount; ++v) {
                part.Component(v, kMeshX) -= 0.5f;
                part.Component(v, kMeshY) -= 0.5f;
            }
            // Slots are in 1/256 cell, so 128 is the same half cell. Mesh points 4 to 7 move here
            // only if a top-level part carries them; a point on a child part is relative to that
            // part, which is moved by its position.
            for (int i = 0; i < 4; ++i)
                if (part.flags & (kPartMountFlag << i))
                    MoveSlot(block.slots[size_t(4 + i)], -128, -128);
        } else if (depth == 1) {
            part.position[0] -= 0.5f;
            part.position[1] -= 0.5f;
            for (MeshKey3& key : part.translationKeys) {
                key[0] -= 0.5f;
                key[1] -= 0.5f;
            }
        }
    });
    for (size_t i = 0; i < 4; ++i) {
        block.mountPoints[3 * i] -= 0.5f;
        block.mountPoints[3 * i + 1] -= 0.5f;
        // The first two words of a spotlight are float coordinates kept as raw bits, so
        // subtracting from the integers directly would corrupt them.
        for (size_t w = 0; w < 2; ++w) {
            const float moved = std::bit_cast<float>(block.spotLights[i][w]) - 0.5f;
            block.spotLights[i][w] = std::bit_cast<uint32_t>(moved);
        }
    }
    for (size_t i = 0; i < block.slots.size(); ++i)
        if (i < 4 || i > 7)
            MoveSlot(block.slots[i], -128, -128);
}

// Keeps a stack of height offsets, one per open level. If part 0 sits at z 1 and part 1 opens a
// level, a vertex of part 1 at z 0.5 counts as 1.5. Rotations and animation keys are not
// considered.
float CMeshObject::ComputeHeight() const
{
    std::vector<float> offsets{0.0f};
    float highest = 0.0f;
    for (size_t i = 0; i < parts.size(); ++i) {
        const CMeshPart& part = parts[i];
        // Never below the model's own level, whatever the pop counts say.
        for (uint32_t pop = 0; pop < part.PopCount() && offsets.size() > 1; ++pop)
            offsets.pop_back();
        // Pops come before the push, so a part can close old levels and open a new one under the
        // part just before it.
        if (part.OpensLevel())
            offsets.push_back(offsets.back() + (i > 0 ? parts[i - 1].position[2] : 0.0f));
        for (uint32_t v = 0; v < part.vertexCount; ++v)
            highest = std::max(highest, part.Component(v, kMeshZ) + offsets.back());
    }
    return highest;
}

void CMeshObject::ComputeBounds()
{
    float minX = 10000.0f, maxX = -10000.0f, minY = 10000.0f, maxY = -10000.0f;
    ForEachPartDepth(parts, [&](const CMeshPart& part, int depth) {
        if (depth != 0)
            return;
        for (uint32_t v = 0; v < part.vertexCount; ++v) {
            minX = std::min(minX, part.Component(v, kMeshX));
            maxX = std::max(maxX, part.Component(v, kMeshX));
            minY = std::min(minY, part.Component(v, kMeshY));
            maxY = std::max(maxY, part.Component(v, kMeshY));
        }
    });
    const float values[4] = {maxY, minY, maxX, minX};
    // The sign is dropped to fit an unsigned field: a smallest x of -0.75 is stored as 192.
    for (size_t i = 0; i < 4; ++i)
        block.shadowExtents[i] = uint16_t(Trunc(std::fabs(double(values[i]) * 256.0)));
}

void CMeshObject::ComputeFootprint()
{
    // Bit 0x8000 is cell (0, 0), and the bits run on along each row of the 4 by 4 grid.
    const uint32_t pattern = block.footprint & 0xffff;
    for (int k = 0; k < 4; ++k) {
        const int turns = kRotationTurns[k];
        // Offsets from the object's own cell (0, 0); the grid is shifted so that they and that cell fit.
        int minColumn = 0, minRow = 0;
        int turned[16][2] = {};
        for (int cell = 0; cell < 16; ++cell) {
            int x = cell % 4, y = cell / 4;
            Turn(turns, x, y);
            turned[cell][0] = x;
            turned[cell][1] = y;
            if (pattern & (0x8000u >> cell)) {
                minColumn = std::min(minColumn, x);
                minRow = std::min(minRow, y);
            }
        }
        uint32_t mask = 0;
        // Cells outside the footprint keep all four edge bits set; only occupied cells get a
        // computed nibble.
        uint64_t edges = ~uint64_t(0);
        for (int cell = 0; cell < 16; ++cell) {
            if (!(pattern & (0x8000u >> cell)))
                continue;
            // For pattern 0xC000, cells (0, 0) and (1, 0), rotation 0 makes three turns and moves
            // the second cell to (0, -1). With minRow -1 the indices are 4 and 0, so the mask is
            // 0x8800 with anchor row 1, stored as 0x10008800.
            const int index = 4 * (turned[cell][1] - minRow) + (turned[cell][0] - minColumn);
            mask |= 0x8000u >> index;
            uint64_t nibble = 0;
            // Turning the box moves each corner clockwise: switch 0 belongs to corner 1 (bit 2),
            // and after one turn it opens corner 2 (bit 1).
            for (int b = 0; b < 4; ++b)
                if (block.cellFlags[size_t(cell)] & (1u << b))
                    nibble |= kCornerNibble[(kSwitchCorner[b] + turns) % 4];
            const int shift = 60 - 4 * index;
            edges = (edges & ~(uint64_t(0xf) << shift)) | (nibble << shift);
        }
        // Both anchors lie between 0 and 3, so each fits in two bits above the 16-bit mask; they
        // tell where the object's own cell ended up in the shifted grid.
        const uint32_t anchorRow = uint32_t(-minRow), anchorColumn = uint32_t(-minColumn);
        block.rotatedFootprint[size_t(k)] = mask | (anchorRow << 28) | (anchorColumn << 30);
        block.rotatedCellMasks[size_t(k)] = edges;
    }
    ComputeBounds();
}

bool CMeshObject::GetMeshPoint(int16_t out[3], int k, int direction) const
{
    // The marker is written first so that every false return leaves it in all three values.
    out[0] = out[1] = out[2] = int16_t(-32768);
    if (k < 0 || k > 3)
        return false;
    const MeshSlot& point = block.slots[size_t(4 + k)];
    if (point.x == -32768)
        return false;
    const CMeshPart* carrier = nullptr;
    int carrierDepth = 0;
    ForEachPartDepth(parts, [&](const CMeshPart& part, int depth) {
        // The first part in the chain with the mount's flag wins; later ones are ignored.
        if (!carrier && (part.flags & (kPartMountFlag << k))) {
            carrier = &part;
            carrierDepth = depth;
        }
    });
    if (!carrier)
        return false;
    if (carrierDepth == 1) {
        const float s = SinTable[size_t(direction & 255)];
        const float c = CosTable[size_t(direction & 255)];
        const double x = s * float(point.x) + c * float(point.y) + carrier->position[0] * 256.0;
        const double y = s * float(point.y) - c * float(point.x) - carrier->position[1] * 256.0;
        const double z = double(point.z) + carrier->position[2] * 256.0;
        out[0] = int16_t(Trunc(x));
        out[1] = int16_t(Trunc(y));
        out[2] = int16_t(Trunc(z));
    } else {
        // At any depth other than 1 the point gets a fixed quarter turn, (10, 20) becoming (20,
        // -10), without the direction or the carrier's position.
        out[0] = point.y;
        out[1] = int16_t(-point.x);
        out[2] = point.z;
    }
    return true;
}

uint8_t CMeshObject::GetPartByte() const
{
    for (const CMeshPart& part : parts)
        if (part.flags & kPartBarrel)
            return part.barrelAngle;
    return 0;
}

void CMeshObject::SyncGameFields()
{
    CMesh::SyncGameFields();
    pitchLimit = GetPartByte();
    // Stops at the first barrel part, as GetPartByte does, so the limit and the pivot come from
    // the same part. Without one, barrelPivot is not written here.
    for (const CMeshPart& part : parts)
        if (part.flags & kPartBarrel) {
            for (int i = 0; i < 3; ++i)
                barrelPivot[i] = int16_t(int32_t(part.position[size_t(i)] * 256.0f));
            break;
        }
}

CTexture* CMeshObject::GetSunShadow(int k, int32_t key, ShadowBounds& bounds)
{
    const float* sun = RenderState.SunDirection;
    // The leading :: is needed because the member of the same name hides the free function inside
    // the class.
    return ::GetSunShadow(shadows, parts, k, key, sun[0], sun[1], sun[2], bounds);
}

void CMeshObject::BuildSunShadow(int k, int32_t key)
{
    const float* sun = RenderState.SunDirection;
    ::BuildSunShadow(shadows, parts, k, key, sun[0], sun[1], sun[2]);
}

void CMeshObject::BuildFlatShadow()
{
    ::BuildFlatShadow(shadows, parts);
}

CTexture* CMeshObject::GetTreeShadow(int k, int32_t dayStep, float rect[4])
{
    ShadowBounds bounds;
    CTexture* texture = GetSunShadow(k, dayStep, bounds);
    // The rectangle is filled in even when no texture comes back, so callers have to test the
    // pointer.
    rect[0] = bounds.minX;
    rect[1] = bounds.maxX;
    rect[2] = bounds.minY;
    rect[3] = bounds.maxY;
    return texture;
}

CTexture* CMeshObject::MakeShadowImage()
{
    // The image is built on the first request and then reused; the pointer is returned without
    // adding a reference, unlike the one from GetSunShadow.
    if (shadows.flatShadow == nullptr)
        BuildFlatShadow();
    return shadows.flatShadow;
}
