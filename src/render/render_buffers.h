// The two buffers every back end shares: the transformed vertices of the mesh part transformed last, and the
// translucent mesh triangles set aside until the end of a pass. Both are sized at device initialisation,
// outlive back ends, and are freed only at program exit.
#pragma once
#include "foundation/array.h"

#include <cstdint>

class CTexture;

// One transformed vertex: 16 dwords whose meaning belongs to the open back end (its transforms write them, its
// drawing slots read them). Dwords 0 and 1 are screen x and y on every back end.
struct TransformedVertex
{
    union Dword {
        float f;
        uint32_t u;
        int32_t i;
    };
    Dword d[16];

    float X() const { return d[0].f; }
    float Y() const { return d[1].f; }
};
static_assert(sizeof(TransformedVertex) == 64);

// Where the OpenGL back end keeps its fields.
namespace GLVertex {
enum : int { X = 0, Y = 1, Depth = 2, Red = 3, Green = 4, Blue = 5, Alpha = 6, U = 8, V = 9, Clip = 10 };
}
// The clip flag's dword on the other back ends.
constexpr int kDirect3DClipDword = 8;
constexpr int kGlideClipDword = 10;

using TransformedVertexArray = CArray<PlainKind<TransformedVertex>>;

constexpr int32_t kTransformedVertexRecords = 50000;
constexpr int32_t kDeferredVertexRecords = 150000;
constexpr int32_t kDeferredInfoEntries = 50000;
// Room the object drawers keep free for the next object's translucent triangles.
constexpr int32_t kDeferredRoomPerObject = 10000;
// The four-wide transform writes whole groups of four records.
constexpr int32_t kTransformGroup = 4;

extern TransformedVertexArray TransformedVertexBuffer;

// Whether a mesh part of that many vertices can be transformed without writing past the buffer, four-wide
// groups included. Mesh readers refuse parts that do not fit.
bool PartFitsVertexBuffer(int32_t vertexCount);

// A deferred triangle's texture (a counted reference) and its selection code.
struct DeferredTriangleInfo
{
    CTexture* texture;
    uint32_t code;
};

struct DeferredInfoKind
{
    using Item = DeferredTriangleInfo;
    static constexpr bool kHasStreamForm = false;
    static void Construct(Item* items, int32_t n);
    static void Destroy(Item* items, int32_t n);
    static void Assign(Item& to, const Item& from);
};

struct DeferredTriangleList
{
    TransformedVertexArray vertices; // three records a triangle, in face order
    CArray<DeferredInfoKind> info;   // one entry a triangle
    int32_t count = 0;

    // Makes sure `triangles` more fit, growing both arrays by whole blocks of kDeferredRoomPerObject.
    void EnsureRoom(int32_t triangles);
    // Appends one triangle (growing when full). The entry takes a reference to the texture and releases the
    // one it held.
    void Append(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c, CTexture* texture,
                uint32_t code);
};

extern DeferredTriangleList DeferredTriangles;

// Sizes the three arrays as device initialisation does: exactly 50,000, 150,000 and 50,000 items, zeroed when
// new, storage kept when it already suffices.
void SizeRenderBuffers();
