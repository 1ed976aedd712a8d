/*
 * Gives a mesh part its copy, move, assignment and destruction while keeping the count on its
 * texture right. A part that points at a texture owns one reference: copying adds one, moving
 * hands the pointer over, and the destructor gives it back. The faces go through CopyFaces in all
 * three transfers, even in a move.
 */
#include "scene/mesh/mesh_part.h"

#include "scene/texture/texture.h"

#include <cstring>
#include <utility>

namespace {

void CopyFaces(MeshFaceArray& to, const MeshFaceArray& from)
{
    to.SetSize(from.GetSize());
    // With no faces the copy is skipped, because memcpy needs valid pointers even for a size of 0.
    if (from.GetSize() > 0)
        std::memcpy(to.GetData(), from.GetData(), size_t(from.GetSize()) * sizeof(MeshFace));
}

} // namespace

CMeshPart::CMeshPart(const CMeshPart& other)
    : vertexCount(other.vertexCount), groups(other.groups), flags(other.flags), texture(other.texture),
      textureName(other.textureName), scaleKeys(other.scaleKeys), translationKeys(other.translationKeys),
      rotationKeys(other.rotationKeys), channel(other.channel), barrelAngle(other.barrelAngle)
{
    if (texture)
        texture->AddRef();
    CopyFaces(faces, other.faces);
    std::memcpy(position, other.position, sizeof(position));
}

CMeshPart::CMeshPart(CMeshPart&& other) noexcept
    : vertexCount(other.vertexCount), groups(std::move(other.groups)), flags(other.flags),
      texture(std::exchange(other.texture, nullptr)), textureName(std::move(other.textureName)),
      scaleKeys(std::move(other.scaleKeys)), translationKeys(std::move(other.translationKeys)),
      rotationKeys(std::move(other.rotationKeys)), channel(other.channel), barrelAngle(other.barrelAngle)
{
    CopyFaces(faces, other.faces);
    other.faces.SetSize(0);
    std::memcpy(position, other.position, sizeof(position));
}

// Taking other by value means its destructor releases the texture swapped out of this part.
CMeshPart& CMeshPart::operator=(CMeshPart other) noexcept
{
    vertexCount = other.vertexCount;
    groups.swap(other.groups);
    flags = other.flags;
    std::swap(texture, other.texture);
    textureName.swap(other.textureName);
    CopyFaces(faces, other.faces);
    scaleKeys.swap(other.scaleKeys);
    translationKeys.swap(other.translationKeys);
    rotationKeys.swap(other.rotationKeys);
    channel = other.channel;
    std::memcpy(position, other.position, sizeof(position));
    barrelAngle = other.barrelAngle;
    return *this;
}

CMeshPart::~CMeshPart()
{
    CTexture::ReleaseRef(std::exchange(texture, nullptr));
}

void CMeshPart::SetTexture(CTexture* newTexture)
{
    // Adding before releasing keeps the texture alive when the part is given the one it already
    // holds.
    if (newTexture)
        newTexture->AddRef();
    CTexture::ReleaseRef(std::exchange(texture, newTexture));
}
