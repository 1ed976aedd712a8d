// The drawing table: 50 slots that exactly one back end (OpenGL, Glide or Direct3D) fills when it opens. The
// scene, the terrain, the interface, the video overlay and the screenshot code draw only through it. A slot
// the open back end does not fill must not be called; callers test RenderState.RendererOpen before a frame.
//
// Argument conventions: bool is an int32 (non-zero on), rgb / rgba point at three / four floats, pos points at
// three floats (screen x, screen y, depth z in 0..1, 0 nearest). Screen positions are in the back end's own
// convention (YAxisDown), except DrawQuad2D and ReadPixels, whose y grows downward on every back end.
// Vertex colours are on the ColourMaximum scale, texture coordinates already times TextureCoordScale.
#pragma once
#include "scene/mesh/mesh_face.h"

#include <cstddef>
#include <cstdint>

// The table passes these three classes only by pointer, so naming them is enough here, and code
// that draws through the table need not pull in the texture or mesh part headers. Code that looks
// inside one of them has to include the full definition itself.
class CTexture;
// DrawMeshFaces takes a CTexture, while UpdateTextureImage and the bind, upload and free slots of
// both texture units take a CTextureImage. Keep the two apart when adding a slot, since the
// pointer type is the only thing that tells a caller which of them is wanted.
class CTextureImage;
// Slots 42, 44, 45 and 46 share one signature, an int32_t result from a single CMeshPart pointer.
// SelectMeshTransformPath depends on that, because it copies one of the last three into
// TransformMesh; changing the arguments of one means changing all four. TransformMeshScrolledUV
// also takes a colour and a fog value, so it cannot be selected that way and is called through its
// own slot.
class CMeshPart;

// X(number, slot, result, arguments): the table in its fixed order.
#define VANTREL_RENDERER_SLOTS(X)                                                                                      \
    X(1, DrawTerrainDecalColor, void,                                                                                  \
      (int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX, float centreY,                   \
       int32_t angleIndex, float rectLeft, float rectTop, float rectRight, float rectBottom, float alpha,              \
       int32_t fog))                                                                                                   \
    X(2, DrawTerrainDecalTinted, void,                                                                                 \
      (int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX, float centreY,                   \
       int32_t angleIndex, float rectLeft, float rectTop, float rectRight, float rectBottom, const float* tint,        \
       int32_t fog))                                                                                                   \
    X(3, DrawTerrainShadow, void,                                                                                      \
      (int32_t cellX0, int32_t cellY0, int32_t cellX1, int32_t cellY1, float centreX, float centreY,                   \
       int32_t angleIndex, float rectLeft, float rectTop, float rectRight, float rectBottom))                          \
    X(4, SetDepthRange, void, (float nearZ, float farZ))                                                               \
    X(5, DrawTerrainOverlay, void, (int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources))                 \
    X(6, ReservedHook, void, (int32_t a, int32_t b))                                                                   \
    X(7, DrawQuad2D, void,                                                                                             \
      (float left, float right, float top, float bottom, float uLeft, float uRight, float vTop, float vBottom,         \
       uint32_t colour, float z))                                                                                      \
    X(8, UpdateTextureImage, int32_t, (CTextureImage * image, const uint32_t* pixels))                                 \
    X(9, GetFogCapability, int32_t, ())                                                                                \
    X(10, FlushDeferredTriangles, void, (int32_t ignored))                                                             \
    X(11, SetGamma, void, (float red, float green, float blue))                                                        \
    X(12, ReadPixels, void, (int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t * pixels))                       \
    X(13, SetBlendAdditive, void, ())                                                                                  \
    X(14, SetBlendOff, void, ())                                                                                       \
    X(15, SetBlendAlpha, void, ())                                                                                     \
    X(16, SetBlendGlideExtra, void, ())                                                                                \
    X(17, SetDepthWrite, void, (int32_t on))                                                                           \
    X(18, SetDepthTest, void, (int32_t on))                                                                            \
    X(19, SetTextureClamp, void, (int32_t repeat))                                                                     \
    X(20, SetFogEnable, void, (int32_t on))                                                                            \
    X(21, BeginFrame, int32_t, (const float* clearColour, int32_t clear))                                              \
    X(22, EndFrame, int32_t, (int32_t present))                                                                        \
    X(23, DrawMeshFaces, void, (CTexture * texture, const MeshFaceArray* faces, int32_t faceMask))                     \
    X(24, MeshHitTest, int32_t, (const MeshFaceArray* faces))                                                          \
    X(25, SetTexturing, void, (int32_t on))                                                                            \
    X(26, BindTexture, void, (CTextureImage * image))                                                                  \
    X(27, UploadTexture, int32_t, (CTextureImage * image))                                                             \
    X(28, FreeTexture, void, (CTextureImage * image))                                                                  \
    X(29, BindTextureUnit2, void, (CTextureImage * image))                                                             \
    X(30, UploadTextureUnit2, int32_t, (CTextureImage * image))                                                        \
    X(31, FreeTextureUnit2, void, (CTextureImage * image))                                                             \
    X(32, SetTextureFilter, void, (int32_t bilinear, int32_t mipmap))                                                  \
    X(33, SetDither, void, (int32_t on))                                                                               \
    X(34, SetFogColor, void, (const float* rgb))                                                                       \
    X(35, DrawTriangle, void,                                                                                          \
      (const float* pos0, const float* rgb0, float u0, float v0, const float* pos1, const float* rgb1, float u1,       \
       float v1, const float* pos2, const float* rgb2, float u2, float v2))                                            \
    X(36, DrawTriangleFog, void,                                                                                       \
      (const float* pos0, const float* rgb0, float u0, float v0, float fog0, const float* pos1, const float* rgb1,     \
       float u1, float v1, float fog1, const float* pos2, const float* rgb2, float u2, float v2, float fog2))          \
    X(37, DrawTriangleFogAlpha, void,                                                                                  \
      (const float* pos0, const float* rgb0, float u0, float v0, float fog0, const float* pos1, const float* rgb1,     \
       float u1, float v1, float fog1, const float* pos2, const float* rgb2, float u2, float v2, float fog2,           \
       float alpha))                                                                                                   \
    X(38, DrawTriangleFogCulled, void,                                                                                 \
      (const float* pos0, const float* rgb0, float u0, float v0, float fog0, const float* pos1, const float* rgb1,     \
       float u1, float v1, float fog1, const float* pos2, const float* rgb2, float u2, float v2, float fog2))          \
    X(39, DrawTriangleRGBA, void,                                                                                      \
      (const float* pos0, const float* rgba0, float u0, float v0, const float* pos1, const float* rgba1, float u1,     \
       float v1, const float* pos2, const float* rgba2, float u2, float v2))                                           \
    X(40, DrawTriangleRGBAFog, void,                                                                                   \
      (const float* pos0, const float* rgba0, float u0, float v0, float fog0, const float* pos1, const float* rgba1,   \
       float u1, float v1, float fog1, const float* pos2, const float* rgba2, float u2, float v2, float fog2))         \
    X(41, DrawTriangleRGBAFogCulled, void,                                                                             \
      (const float* pos0, const float* rgba0, float u0, float v0, float fog0, const float* pos1, const float* rgba1,   \
       float u1, float v1, float fog1, const float* pos2, const float* rgba2, float u2, float v2, float fog2))         \
    X(42, TransformMesh, int32_t, (CMeshPart * part))                                                                  \
    X(43, TransformMeshScrolledUV, int32_t, (CMeshPart * part, const float* rgba, float fogOverride))                  \
    X(44, TransformMeshLit, int32_t, (CMeshPart * part))                                                               \
    X(45, TransformMeshLitSSE, int32_t, (CMeshPart * part))                                                            \
    X(46, TransformMeshShort, int32_t, (CMeshPart * part))                                                             \
    X(47, MapMeshUV, void, (CMeshPart * part, float uOffset, float uScale, float vOffset, float vScale))               \
    X(48, SetPassThrough, void, (int32_t on))                                                                          \
    X(49, PassThroughOn, void, ())                                                                                     \
    X(50, PassThroughOff, void, ())

// Plain function pointers, one per row of the list and nothing else. A back end installs itself by
// assigning functions, and a call needs no object, so whatever state the back end has must live
// outside the table. An extra field, a base class with data or a virtual function would change the
// size or the offsets and trip the assertions in renderer_interface.cpp. To add a slot at the end,
// write row 51 and raise kRendererSlotCount to 51; inserting one in the middle also means
// renumbering every row after it.
struct RendererInterface
{
// Row 17 becomes void (*SetDepthWrite)(int32_t on) = nullptr. The argument list travels through
// the macro inside its own parentheses, otherwise its commas would split it into further macro
// arguments. The null initialiser is what lets a fresh table count as empty and lets
// ClearRendererSlots work by plain assignment.
#define VANTREL_SLOT_FIELD(number, slot, result, arguments) result(*slot) arguments = nullptr;
    // Member order comes from the order of the rows alone; the number column is not used here.
    // Swapping rows 7 and 8 without renumbering would put UpdateTextureImage 6 pointers from the
    // start while its number asks for 7, and the offset assertion would then refuse to compile.
    VANTREL_RENDERER_SLOTS(VANTREL_SLOT_FIELD)
#undef VANTREL_SLOT_FIELD
};

constexpr int kRendererSlotCount = 50;

// Slot numbers, 1 to 50, by name: RendererSlot::DrawQuad2D == 7.
namespace RendererSlot {
// Unscoped with int beneath, so a name such as RendererSlot::BeginFrame passes straight to the
// functions below that take an int number, and works as a case label, without a cast. The
// surrounding namespace keeps the 50 names out of the global scope, where short ones like EndFrame
// or SetGamma could clash.
enum : int {
// The value is taken from the number column, not counted from the position. These names therefore
// agree with the switches in renderer_interface.cpp, which use the same column.
#define VANTREL_SLOT_NUMBER(number, slot, result, arguments) slot = number,
    VANTREL_RENDERER_SLOTS(VANTREL_SLOT_NUMBER)
#undef VANTREL_SLOT_NUMBER
};
} // namespace RendererSlot

// The one table of the program.
extern RendererInterface Renderer;

// The slot's name ("DrawQuad2D"); empty outside 1..50.
const char* RendererSlotName(int number);
// Compares one pointer with null and calls nothing, so it can be asked whether or not a back end
// is open. Numbers outside the list, 0 included, answer false. Use it before calling a slot that
// some back ends leave empty, as calling through a null pointer is undefined. TransformMesh can be
// null too, when SelectMeshTransformPath copied from a slot that was not filled.
bool RendererSlotFilled(const RendererInterface& table, int number);
// Empties one slot and leaves the others alone; a number outside the list does nothing.
// TransformMesh holds a copy of another slot's pointer, so clearing TransformMeshLit does not
// empty it: it keeps the old function until SelectMeshTransformPath runs again or it is cleared
// itself.
void ClearRendererSlot(RendererInterface& table, int number);
// Empties the whole table in one assignment from a fresh one, so new rows are covered without an
// edit here. It touches nothing but the table passed in: RenderState.RendererOpen, which callers
// test before a frame, keeps its value and has to be reset separately.
void ClearRendererSlots(RendererInterface& table);

// The slots that only the Glide back end fills.
bool IsGlideOnlySlot(int number);
