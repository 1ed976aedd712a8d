/*
 * Takes one snapshot of the scene's global values for each transform call, guards the shared
 * vertex buffer, and binds the kernels to the record layouts. GatherInputs and UsableVertexCount
 * serve the kernels of all layouts; GroundLevel serves the lit ones. InstallMeshTransforms copies
 * a layout's routines into the renderer table, so it has to run again when the layout changes.
 */
#include "render/transform/mesh_transform.h"

#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/transform_simple.h"
#include "scene/camera/camera_view.h"
#include "scene/cursor_point.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/texture/texture.h"
#include "world/world_grids.h"

#include <cstring>

float GreyLevelScale = 1.0f;

namespace mesh_transform {

// Only the draw flags come from the part; all other values are globals read at this moment.
Inputs GatherInputs(const CMeshPart& part)
{
    Inputs in;
    std::memcpy(in.m, ModelMatrix, sizeof(in.m));
    std::memcpy(in.v, ViewMatrix, sizeof(in.v));
    in.projection = ProjectionScale;
    in.centreX = CurrentCameraEntry.centreX;
    in.centreY = CurrentCameraEntry.centreY;
    // The 200 pixel margin matches the -200 bound StoreClip uses at the left and top: a width of
    // 1024 gives 1224.
    in.clipRight = RenderState.ScreenWidthF + 200.0f;
    in.clipBottom = RenderState.ScreenHeightF + 200.0f;
    in.depthScale = RenderState.DepthScale;
    in.depthBias = RenderState.DepthBias;
    in.colourMax = RenderState.ColourMaximum;
    in.uvScale = RenderState.TextureCoordScale;
    for (int k = 0; k < 3; ++k) {
        in.sun[k] = RenderState.SunDirection[k];
        in.diffuse[k] = RenderState.DiffuseColour[k];
        in.ambient[k] = RenderState.AmbientColour[k];
        in.bedDiffuse[k] = RenderState.BedDiffuseColour[k];
        in.bedAmbient[k] = RenderState.BedAmbientColour[k];
    }
    in.lightScale = MeshLightScale;
    in.greyScale = GreyLevelScale;
    in.cursorX = CursorScreenX;
    in.cursorY = CursorScreenY;
    in.frame = AnimationFrame;
    // A part without a texture gets flags 0, so no grey colour and no animated offset.
    in.drawFlags = part.texture ? part.texture->drawFlags & 0xFF : 0;
    in.tunnel = CurrentCamera.tunnelView != 0;
    return in;
}

int32_t UsableVertexCount(const CMeshPart& part)
{
    const uint64_t n = part.vertexCount;
    // Rounded up to whole groups because the four-wide kernel also writes the lanes after the last
    // vertex: 5 vertices need 8 records.
    const uint64_t records = (n + 3) / 4 * 4;
    if (n > uint64_t(kTransformedVertexRecords) || n > uint64_t(part.groups.size()) * 4 ||
        records > uint64_t(TransformedVertexBuffer.GetSize()))
        return 0;
    return int32_t(n);
}

float GroundLevel(const Inputs& in, bool honourTunnel)
{
    if (honourTunnel && in.tunnel)
        return -100.0f;
    auto cell = [](float value) {
        const float clamped = value > 0.0f ? std::min(value, 255.0f) : 0.0f; // not-a-number gives 0 too
        return int(std::nearbyint(clamped));
    };
    const int row = cell(in.m[3][1]), column = cell(in.m[3][0]);
    // The low 13 bits are the height in 1/256 cell: 512 is 2 cells, and a part at height 1.5 gets
    // 0.5.
    return float(HeightGrid.Get(column, row) & 0x1FFF) / 256.0f - in.m[3][2];
}

template <class L> constexpr MeshTransformSet SetOf()
{
    return {TransformLit<L>, TransformLitSSE<L>, TransformShort<L>, TransformScrolledUV<L>, MapUV<L>,
            TransformLitWide<L>};
}

} // namespace mesh_transform

const MeshTransformSet& MeshTransforms(TransformRecord record)
{
    using namespace mesh_transform;
    // Indexed by TransformRecord, so the order must follow that enum.
    static constexpr MeshTransformSet sets[] = {SetOf<Direct3DLayout>(), SetOf<GlideLayout<false>>(),
                                                SetOf<GlideLayout<true>>(), SetOf<OpenGLLayout>()};
    const auto index = size_t(record);
    // An index out of range, negative ones included, takes the last set, OpenGL.
    return sets[index < std::size(sets) ? index : std::size(sets) - 1];
}

void InstallMeshTransforms(RendererInterface& table, TransformRecord record)
{
    const MeshTransformSet& set = MeshTransforms(record);
    table.TransformMeshLit = set.lit;
    table.TransformMeshLitSSE = set.litSSE;
    table.TransformMeshShort = set.shortForm;
    table.TransformMeshScrolledUV = set.scrolledUV;
    table.MapMeshUV = set.mapUV;
}
