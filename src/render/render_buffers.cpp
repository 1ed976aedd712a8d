/*
 * Holds the transformed vertices and the deferred translucent triangles as global arrays, and
 * manages the texture references of the latter. A triangle's three vertex records and its info
 * entry are kept in step by one shared count. Drawers reserve room first, and appending still
 * checks for itself.
 */
#include "render/render_buffers.h"

#include "scene/texture/texture.h"

#include <cstring>

TransformedVertexArray TransformedVertexBuffer;
DeferredTriangleList DeferredTriangles;

bool PartFitsVertexBuffer(int32_t vertexCount)
{
    if (vertexCount < 0 || vertexCount > kTransformedVertexRecords)
        return false;
    // Rounds up to whole groups: 5 vertices count as 8 records, 49,999 as 50,000. The array's
    // present size is the limit, so no part with vertices fits before sizing.
    int64_t written = (static_cast<int64_t>(vertexCount) + kTransformGroup - 1) / kTransformGroup * kTransformGroup;
    return written <= TransformedVertexBuffer.GetSize();
}

void DeferredInfoKind::Construct(Item* items, int32_t n)
{
    // Null textures let the first Assign release nothing.
    std::memset(static_cast<void*>(items), 0, sizeof(Item) * static_cast<size_t>(n));
}

void DeferredInfoKind::Destroy(Item* items, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (CTexture* texture = items[i].texture) {
            items[i].texture = nullptr;
            texture->Release();
        }
    }
}

void DeferredInfoKind::Assign(Item& to, const Item& from)
{
    CTexture* old = to.texture;
    // Taken before the old reference is dropped, so assigning an entry's own texture again cannot
    // free it in between.
    if (from.texture)
        from.texture->AddRef();
    to = from;
    if (old)
        old->Release();
}

void DeferredTriangleList::EnsureRoom(int32_t triangles)
{
    // The shorter array decides: with 50,000 entries and a count of 49,000, asking for 10,000 adds
    // one block.
    while (info.GetSize() - count < triangles || vertices.GetSize() / 3 - count < triangles) {
        info.SetSize(info.GetSize() + kDeferredRoomPerObject);
        vertices.SetSize(vertices.GetSize() + 3 * kDeferredRoomPerObject);
    }
}

void DeferredTriangleList::Append(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c,
                                  CTexture* texture, uint32_t code)
{
    // One object may bring more translucent triangles than the room its drawer kept free.
    EnsureRoom(1);
    TransformedVertex* store = vertices.GetData() + 3 * count;
    store[0] = a;
    store[1] = b;
    store[2] = c;
    DeferredInfoKind::Assign(info[count], DeferredTriangleInfo{texture, code});
    ++count;
}

void SizeRenderBuffers()
{
    TransformedVertexBuffer.SetSize(kTransformedVertexRecords);
    DeferredTriangles.vertices.SetSize(kDeferredVertexRecords);
    DeferredTriangles.info.SetSize(kDeferredInfoEntries);
}
