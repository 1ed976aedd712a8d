/*
 * Holds an effect description as a mesh object, manages what it references and converts it to and
 * from the cached binary form. An object owns one reference to its texture, to its drawing mesh
 * and to each child, and the destructor gives them all back. Save and LoadAtDepth walk the same
 * fields in the same order and recurse into the children, so a change to one needs the matching
 * change in the other. Drawing code fetches the drawing mesh on demand through EffectMesh.
 */
#include "scene/effects/effect_object.h"

#include "foundation/byte_reader.h"
#include "scene/mesh/mesh_object.h"
#include "scene/texture/texture.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

// Indexed by EffectKind, so the order must follow the enum. EffectKindName checks the range before
// indexing.
constexpr const char* kKindNames[] = {"",      "Explosion", "Track", "ScaleableObject", "MappedExplosion",
                                      "FlatExplosion", "Laser", "LaserWall", "Shockwave", "line",
                                      "Sphere", "ElectricalCannon", "Lighting", "Smoke", "Kilwater"};

// Floats travel as their raw 32 bits, so a saved value loads back bit for bit.
void WriteF32(CByteWriter& out, float v)
{
    out.WriteU32(std::bit_cast<uint32_t>(v));
}

float ReadF32(CByteReader& in)
{
    return std::bit_cast<float>(in.ReadU32());
}

int32_t ReadI32(CByteReader& in)
{
    return int32_t(in.ReadU32());
}

void WriteName(CByteWriter& out, const std::string& name)
{
    out.WriteU32(uint32_t(name.size()));
    out.WriteBytes(name.data(), name.size());
}

// A u32 length and that many characters; a length past the cap or the data fails the reader.
bool ReadName(CByteReader& in, std::string& out)
{
    // The length is checked against the cap and the remaining bytes before the string is resized,
    // so a damaged length cannot cause a large allocation.
    const uint32_t n = in.ReadU32();
    if (!in.ok() || n > CEffectObject::kMaxNameLength || n > in.remaining()) {
        in.Fail();
        return false;
    }
    out.resize(n);
    return in.ReadBytes(out.data(), n);
}

} // namespace

const char* EffectKindName(int32_t kind)
{
    return kind >= 1 && kind <= 14 ? kKindNames[kind] : "";
}

CEffectObject::CEffectObject(const char* name) : CMesh(name)
{
    block.zero = 1; // the type word marks an effect
}

CEffectObject::~CEffectObject()
{
    // The member is cleared before its reference is given back, so it never points at a released
    // texture; the mesh below is handled alike.
    CTexture::ReleaseRef(std::exchange(texture, nullptr));
    if (CMesh* mesh = std::exchange(effectMesh, nullptr))
        mesh->Release();
    for (CEffectObject* child : children)
        child->Release();
    children.clear();
}

// Frame grid, scales, names, texture and children are left as they are, so on an object already in
// use they survive the reset.
void CEffectObject::ResetDescription()
{
    kind = 0;
    lightType = 0;
    startRect = endRect = EffectRect{-0.25f, 0.25f, 0.25f, -0.25f};
    depthOffset = 0.25f;
    halfWidth = 0.25f;
    additive = 0;
    for (int i = 0; i < 3; ++i) {
        lightColour[i] = 0.0f;
        colour[i] = 1.0f;
        startPosition[i] = endPosition[i] = 0.0f;
    }
    shade = 1.0f;
    alphaFollowsLife = 0;
    alphaEnd = alphaStart = 1.0f;
}

void CEffectObject::SetTexture(const std::string& registryName)
{
    // The new texture is fetched before the old one is released, so naming the current texture
    // again does not drop its last reference in between.
    CTexture* next = registryName.empty() ? nullptr : CTexture::Get(registryName.c_str());
    CTexture::ReleaseRef(std::exchange(texture, next));
    textureName = registryName;
}

// Only the first call's name counts, since the result is kept for the object's life. A failure is
// remembered as well, so a missing mesh is not requested again at every draw.
CMesh* CEffectObject::EffectMesh(const char* name)
{
    if (effectMesh == nullptr && !m_meshMissing) {
        CMesh* mesh = CMesh::Get(name);
        // Only a model has a root part to draw; another effect description in its place draws nothing.
        if (mesh != nullptr && dynamic_cast<CMeshObject*>(mesh) == nullptr) {
            mesh->Release();
            mesh = nullptr;
        }
        effectMesh = mesh;
        m_meshMissing = mesh == nullptr;
    }
    return effectMesh;
}

void CEffectObject::Save(CByteWriter& out) const
{
    CMesh::Save(out);
    for (int32_t v : {kind, lightType, firstFrame, frameCount, frameColumns, frameRows, framePeriod})
        out.WriteU32(uint32_t(v));
    WriteF32(out, columnStep);
    WriteF32(out, rowStep);
    for (const EffectRect& r : {startRect, endRect})
        for (float v : {r.left, r.top, r.right, r.bottom})
            WriteF32(out, v);
    WriteF32(out, depthOffset);
    WriteF32(out, halfWidth);
    out.WriteU32(reserved);
    out.WriteU32(uint32_t(additive));
    for (float v : lightColour)
        WriteF32(out, v);
    for (float v : colour)
        WriteF32(out, v);
    WriteF32(out, shade);
    out.WriteU32(uint32_t(alphaFollowsLife));
    for (float v : {alphaEnd, alphaStart, scaleEnd, scaleStart})
        WriteF32(out, v);
    for (float v : startPosition)
        WriteF32(out, v);
    for (float v : endPosition)
        WriteF32(out, v);
    WriteName(out, meshName);
    // The name is written only when a texture is held; a name that could not be resolved is saved
    // as empty.
    WriteName(out, texture ? textureName : std::string());
    out.WriteU32(uint32_t(children.size()));
    for (const CEffectObject* child : children)
        child->Save(out);
}

bool CEffectObject::Load(CByteReader& in)
{
    return LoadAtDepth(in, 0);
}

bool CEffectObject::LoadAtDepth(CByteReader& in, int32_t depth)
{
    if (!CMesh::Load(in))
        return false;
    // The fields are read without single checks, and the one test of the reader after the last of
    // them catches a short read. On false the object may be partly filled.
    int32_t* ints[] = {&kind, &lightType, &firstFrame, &frameCount, &frameColumns, &frameRows, &framePeriod};
    for (int32_t* v : ints)
        *v = ReadI32(in);
    columnStep = ReadF32(in);
    rowStep = ReadF32(in);
    for (EffectRect* r : {&startRect, &endRect})
        for (float* v : {&r->left, &r->top, &r->right, &r->bottom})
            *v = ReadF32(in);
    depthOffset = ReadF32(in);
    halfWidth = ReadF32(in);
    reserved = in.ReadU32();
    additive = ReadI32(in);
    for (float& v : lightColour)
        v = ReadF32(in);
    for (float& v : colour)
        v = ReadF32(in);
    shade = ReadF32(in);
    alphaFollowsLife = ReadI32(in);
    for (float* v : {&alphaEnd, &alphaStart, &scaleEnd, &scaleStart})
        *v = ReadF32(in);
    for (float& v : startPosition)
        v = ReadF32(in);
    for (float& v : endPosition)
        v = ReadF32(in);
    if (!in.ok())
        return false;
    std::string name;
    if (!ReadName(in, name))
        return false;
    // An empty name keeps what the object already has, both here and for the texture below.
    if (!name.empty())
        meshName = name;
    if (!ReadName(in, name))
        return false;
    if (!name.empty())
        SetTexture(name);
    const uint32_t count = in.ReadU32();
    if (!in.ok())
        return false;
    if (count == 0)
        return true;
    // Every child is at least a base block long; deeper nesting than any description has is a damaged file.
    if (depth >= kMaxNesting || count > in.remaining() / kMeshBlockSize) {
        in.Fail();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto* child = new CEffectObject("");
        // The child joins the list before it is loaded, so when its data fails the destructor
        // still releases it.
        children.push_back(child);
        if (!child->LoadAtDepth(in, depth + 1))
            return false;
    }
    return true;
}
