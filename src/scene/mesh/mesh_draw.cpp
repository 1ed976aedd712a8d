// CMeshObject::Draw: the part chain with its matrix stack, the special parts, the snow copy and the mounts.
#include "scene/mesh/mesh_draw.h"

#include "foundation/math_tables.h"
#include "objects/game_object.h"
#include "platform/log.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Matrix4 ModelMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
ModelMatrixStackState ModelMatrixStack;
int32_t AnimationFrame = 0;
uint32_t OverlayCode = 0;
uint8_t BarrelPitch = 0;
uint8_t RotorAngle = 0;
uint8_t PlacementHeading = 0;

bool PushModelMatrix()
{
    ModelMatrixStackState& stack = ModelMatrixStack;
    // On false nothing was saved, so the caller must not pop for this push.
    if (stack.depth < 0 || stack.depth >= ModelMatrixStackState::kLevels)
        return false;
    // ModelMatrix itself stays as it is, so a new level starts from its parent's matrix.
    std::memcpy(stack.entries[stack.depth], ModelMatrix, sizeof(Matrix4));
    ++stack.depth;
    return true;
}

void PopModelMatrix(int32_t n)
{
    ModelMatrixStackState& stack = ModelMatrixStack;
    if (n <= 0 || stack.depth <= 0)
        return;
    // From depth 5, popping 3 leaves depth 2 and restores entry 2, the matrix saved by the push
    // that went from 2 to 3. Popping more than there is restores entry 0.
    stack.depth = n < stack.depth ? stack.depth - n : 0;
    std::memcpy(ModelMatrix, stack.entries[stack.depth], sizeof(Matrix4));
}

namespace {

// One step of a 256-step turn in radians; 64 steps give the quarter turn below, 1.570795.
constexpr float kByteToRadian = 0.0245436728f;
constexpr float kMeshDrawQuarterTurn = 1.570795f;

uint32_t PackedFrames(const CGameObject& object)
{
    // Channel 0 goes into the top byte, the order PartFrame and Draw take the bytes out in.
    return uint32_t(object.animation[0]) << 24 | uint32_t(object.animation[1]) << 16 |
           uint32_t(object.animation[2]) << 8 | object.animation[3];
}

// The frame of a part's channel; a channel outside 0-3 (a damaged file) reads channel 0.
int32_t PartFrame(uint32_t frames, const CMeshPart& part)
{
    const int32_t channel = part.channel >= 0 && part.channel <= 3 ? part.channel : 0;
    // With frames 0x08040201, channel 2 shifts by 8 and yields 2.
    return int32_t((frames >> (24 - 8 * channel)) & 0xFF);
}

// The key of a frame; frames past the last key hold the last one.
template <class Key> const Key& KeyAt(const std::vector<Key>& keys, int32_t frame)
{
    // The list must not be empty, or the last index would wrap; callers test for that first.
    return keys[size_t(frame) < keys.size() ? size_t(frame) : keys.size() - 1];
}

// Moves the translation by p given in the current frame: row 3 += p.x row 0 + p.y row 1 + p.z row 2.
void Translate(const float p[3])
{
    for (int c = 0; c < 3; ++c)
        ModelMatrix[3][c] += p[0] * ModelMatrix[0][c] + p[1] * ModelMatrix[1][c] + p[2] * ModelMatrix[2][c];
}

void FaceViewer(const CMeshPart& part)
{
    // The move comes first because it is given in the parent's axes, which the turn below changes.
    Translate(part.position);
    const float a1 = kMeshDrawQuarterTurn - float(CurrentCamera.tiltByte) * kByteToRadian;
    // Subtracting the placement heading cancels the turn PlaceAt has already put into the matrix.
    const float a2 = float(CurrentCamera.headingByte - int32_t(PlacementHeading)) * kByteToRadian - kMeshDrawQuarterTurn;
    const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    const Matrix4 b = {{c1 * s2, -c1 * c2, s1, 0}, {c2, s2, 0, 0}, {-s1 * s2, s1 * c2, c1, 0}, {0, 0, 0, 1}};
    MatrixPreMultiply(ModelMatrix, b);
}

void ApplyPartTransform(const CMeshPart& part, int32_t frame)
{
    if (part.flags & kPartBarrel) {
        const float c = CosTable[BarrelPitch], s = SinTable[BarrelPitch];
        const Matrix4 r = {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}};
        MatrixPreMultiply(ModelMatrix, r);
    }
    // Translation keys replace the fixed position; the two are never added.
    if (!part.translationKeys.empty())
        Translate(KeyAt(part.translationKeys, frame).data());
    else
        Translate(part.position);
    // The translation is already in row 3, which this leaves alone, so the rotor spins about its
    // own origin. A sine of 1 and cosine of 0 leave the rows unchanged. Both old values are read
    // before either row is written.
    if (part.flags & kPartRotor) {
        const float s = SinTable[RotorAngle], c = CosTable[RotorAngle];
        for (int col = 0; col < 3; ++col) {
            const float r0 = ModelMatrix[0][col], r1 = ModelMatrix[1][col];
            ModelMatrix[0][col] = s * r0 - c * r1;
            ModelMatrix[1][col] = s * r1 + c * r0;
        }
    }
    if (!part.rotationKeys.empty()) {
        const MeshKeyMatrix& key = KeyAt(part.rotationKeys, frame);
        Matrix4 k;
        std::memcpy(k, key.data(), sizeof(Matrix4));
        MatrixPreMultiply(ModelMatrix, k);
    }
}

// Only rows 0 to 2 are scaled, so the part's own position stays put. Parts opened below it start
// from this matrix and inherit the scale.
void ApplyScaleKey(const CMeshPart& part, int32_t frame)
{
    if (part.scaleKeys.empty())
        return;
    const MeshKey3& scale = KeyAt(part.scaleKeys, frame);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ModelMatrix[r][c] *= scale[size_t(r)];
}

// ModelMatrix = L * ModelMatrix, L turning by a heading byte (through the tables at heading + 64, which becomes
// the placement heading) and moving to a point of the parent's frame.
void PlaceAt(uint8_t heading, float x, float y, float z)
{
    // The byte wraps, so heading 200 becomes 8. FaceViewer later reads the stored heading, so it
    // must be set before the mounted mesh is drawn.
    const uint8_t a = uint8_t(heading + 64);
    PlacementHeading = a;
    const float c = SinTable[a], s = -CosTable[a]; // cos h, sin h
    const Matrix4 l = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
    MatrixPreMultiply(ModelMatrix, l);
}

int32_t DrawMounted(CGameObject& object, CGameObject* owner)
{
    CMesh* mesh = object.GetMesh();
    if (mesh == nullptr)
        return 0;
    // The mesh is shared by every object of its type, so this object's frames must be written just
    // before each draw.
    mesh->block.currentFrames = PackedFrames(object);
    return mesh->Draw(owner);
}

// Equipment E on "MI" mount i of this mesh, with the equipment it carries and the one that carries.
int32_t DrawMount(const CMeshObject& mesh, CGameObject& owner, CGameObject& e, int i)
{
    const int32_t max = owner.GetMaxHP(), hp = owner.GetHP();
    // The loss is scaled to 0 to 15: 25 of 100 points left gives 75 * 16 / 101 = 11, and none left
    // gives 15. A maximum of -1 is excluded because it would divide by zero.
    const uint32_t damage = max == 0 || max == -1 ? 0 : uint32_t((max - hp) * 16 / (max + 1)) & 0xFF;
    const uint32_t savedCode = RenderState.MeshTextureCode;
    // After both shifts the player colour starts at bit 12 and the damage at bit 24.
    RenderState.MeshTextureCode = (uint32_t(owner.GetPlayerColor()) | damage << 12) << 12;
    int32_t hit = 0;
    if (PushModelMatrix()) {
        // Mounts 0 to 3 use slots 4 to 7. Slots count in 1/256 units, so 384 becomes 1.5.
        const MeshSlot& slot = mesh.block.slots[size_t(4 + i)];
        PlaceAt(e.orientation[kDirection], float(slot.x) / 256.0f, float(slot.y) / 256.0f, float(slot.z) / 256.0f);
        BarrelPitch = e.orientation[kPitch];
        // Without an owner, Draw skips its mount branch; what this equipment carries is drawn by
        // the loop below.
        hit |= DrawMounted(e, nullptr);
        for (int j = 0; j < 4; ++j) {
            CGameObject* s = e.GetEquipment(j);
            CMesh* eMesh = e.GetMesh();
            // The push is tested last, so a skipped entry never leaves a level on the stack.
            if (s == nullptr || eMesh == nullptr || !PushModelMatrix())
                continue;
            // Three floats for each mount, so mount 2 reads entries 6 to 8; unlike the slots they
            // are not divided by 256.
            const auto& points = eMesh->block.mountPoints;
            PlaceAt(s->orientation[kDirection], points[size_t(3 * j)], points[size_t(3 * j + 1)],
                    points[size_t(3 * j + 2)]);
            BarrelPitch = s->orientation[kPitch];
            hit |= DrawMounted(*s, s);
            CGameObject* t = s->GetEquipment(0);
            CMesh* sMesh = s->GetMesh();
            if (t != nullptr && sMesh != nullptr && PushModelMatrix()) {
                const auto& sPoints = sMesh->block.mountPoints;
                PlaceAt(t->orientation[kDirection], sPoints[0], sPoints[1], sPoints[2]);
                BarrelPitch = t->orientation[kPitch];
                hit |= DrawMounted(*t, t);
                PopModelMatrix();
            }
            PopModelMatrix();
        }
        PopModelMatrix();
    }
    RenderState.MeshTextureCode = savedCode;
    return hit;
}

// An overlay code of 0 turns snow off, which Draw uses to keep it from mounted equipment.
bool TakesSnow(const CTexture* texture)
{
    return MeshSnow == 1 && OverlayCode > 0 && texture != nullptr && (texture->drawFlags & 0xA8) == 0 &&
           texture->colourMask == 0 && MeshLightTextures.snow != nullptr;
}

} // namespace

// Walks the parts as a flattened tree: each first closes the levels it asks for, then may open one
// and transform it, and is then drawn with the current matrix. A part that opens no level shares
// that of the part before it. The result combines the hits of the parts and of mounted equipment.
int32_t CMeshObject::Draw(CGameObject* owner)
{
    if (parts.empty() || Renderer.TransformMesh == nullptr || Renderer.DrawMeshFaces == nullptr)
        return 0;
    const uint32_t frames = block.currentFrames;
    const CMeshPart& root = parts[0];
    AnimationFrame = int32_t(frames >> 24);
    if (!root.translationKeys.empty()) {
        // The root's shift is picked by the second frame byte and added straight to row 3, before
        // any level opens, so every part builds on it.
        const MeshKey3& key = KeyAt(root.translationKeys, int32_t((frames >> 16) & 0xFF));
        for (int c = 0; c < 3; ++c)
            ModelMatrix[3][c] += key[size_t(c)];
    }
    AnimationFrame = PartFrame(frames, root);

    // Levels past the stack's 15 are counted but not saved: a part that would need one is skipped with
    // everything below it, until the chain pops back to a level the stack holds.
    const int32_t entryDepth = ModelMatrixStack.depth;
    int32_t depth = entryDepth;
    int32_t hit = 0;
    for (CMeshPart& part : parts) {
        if (part.PopCount() > 0) {
            // Held at the entry depth, so a chain with too many pops cannot remove levels that
            // belong to the caller: with entry 2 and depth 4, popping 3 gives 2.
            depth = std::max(entryDepth, depth - int32_t(part.PopCount()));
            // Levels that were only counted need no restore: with 15 saved and a depth of 18,
            // popping 2 gives 16 and leaves the stack alone.
            if (depth < ModelMatrixStack.depth)
                PopModelMatrix(ModelMatrixStack.depth - depth);
        }
        if (part.OpensLevel()) {
            ++depth;
            // The first test fails a part whose parent was itself skipped, even if the stack has
            // room.
            if (depth != ModelMatrixStack.depth + 1 || !PushModelMatrix()) {
                if (!m_stackOverflowLogged)
                    plat::Log("mesh \"%s\": a part lies deeper than the %d matrix levels and is not drawn",
                              Name().c_str(), ModelMatrixStackState::kLevels);
                m_stackOverflowLogged = true;
                continue;
            }
            const int32_t frame = PartFrame(frames, part);
            if (part.flags & kPartViewerFaced)
                FaceViewer(part);
            else
                ApplyPartTransform(part, frame);
            ApplyScaleKey(part, frame);
            AnimationFrame = frame;
        } else if (depth != ModelMatrixStack.depth) {
            // This part would share a level that was never saved, so it is left out with it.
            continue;
        }

        if (Renderer.TransformMesh(&part) != 0)
            hit |= Renderer.MeshHitTest(&part.faces);
        if (part.texture != nullptr)
            Renderer.DrawMeshFaces(part.texture, &part.faces, kFaceAll);
        // Snow is a second pass over the same transformed faces, limited to kFaceUp and with fresh
        // texture coordinates, so it has to follow the part's own texture.
        if (TakesSnow(part.texture)) {
            Renderer.MapMeshUV(&part, 0.0f, 1.0f, 0.0f, 1.0f);
            const uint32_t savedCode = RenderState.MeshTextureCode;
            RenderState.MeshTextureCode = OverlayCode;
            Renderer.DrawMeshFaces(MeshLightTextures.snow, &part.faces, kFaceUp);
            RenderState.MeshTextureCode = savedCode;
        }
        if ((part.flags & 0xF000) != 0 && owner != nullptr) {
            // Mounted meshes run through this same Draw, so the code is cleared for them and put
            // back before the next part.
            const uint32_t savedOverlay = OverlayCode;
            OverlayCode = 0;
            for (int i = 0; i < 4; ++i)
                if (part.flags & (kPartMountFlag << i))
                    if (CGameObject* e = owner->GetHeldObject(i))
                        hit |= DrawMount(*this, *owner, *e, i);
            OverlayCode = savedOverlay;
        }
    }
    // One less than the pending count is closed: with 3 pending, depth 4 and entry 1, the depth
    // becomes 2. The 64-bit sum keeps a huge count from overflowing before it is limited.
    if (pendingPops > 1)
        depth = int32_t(std::max<int64_t>(entryDepth, int64_t(depth) - (int64_t(pendingPops) - 1)));
    if (depth < ModelMatrixStack.depth)
        PopModelMatrix(ModelMatrixStack.depth - depth);
    // A chain that opens more levels than it closes still leaves the stack as it found it.
    if (ModelMatrixStack.depth > entryDepth)
        PopModelMatrix(ModelMatrixStack.depth - entryDepth);
    return hit;
}
