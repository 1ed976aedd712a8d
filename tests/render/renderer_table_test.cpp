/*
 * Checks the renderer's function table and the global state that goes with it: slot order, filling
 * and emptying on open and close, the screen and depth conventions of each imitated back end, the
 * choice of mesh transform, and the sizes of the shared buffers. The table, RenderState, the CPU
 * switches and the buffers are all global. Tests that need a filled table therefore open the
 * recording back end first and close it at the end. The buffer tests only call SizeRenderBuffers
 * before looking at the result.
 */
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

#include <gtest/gtest.h>

#include <string>

// Callers index the table by position, so the order is part of the contract.
TEST(RendererTable, SlotsStandInTheirFixedOrder)
{
    // Entry i names slot i + 1. The array takes its size from the slot count, so one name too many
    // does not compile.
    static const char* const kOrder[kRendererSlotCount] = {"DrawTerrainDecalColor",
                                                           "DrawTerrainDecalTinted",
                                                           "DrawTerrainShadow",
                                                           "SetDepthRange",
                                                           "DrawTerrainOverlay",
                                                           "ReservedHook",
                                                           "DrawQuad2D",
                                                           "UpdateTextureImage",
                                                           "GetFogCapability",
                                                           "FlushDeferredTriangles",
                                                           "SetGamma",
                                                           "ReadPixels",
                                                           "SetBlendAdditive",
                                                           "SetBlendOff",
                                                           "SetBlendAlpha",
                                                           "SetBlendGlideExtra",
                                                           "SetDepthWrite",
                                                           "SetDepthTest",
                                                           "SetTextureClamp",
                                                           "SetFogEnable",
                                                           "BeginFrame",
                                                           "EndFrame",
                                                           "DrawMeshFaces",
                                                           "MeshHitTest",
                                                           "SetTexturing",
                                                           "BindTexture",
                                                           "UploadTexture",
                                                           "FreeTexture",
                                                           "BindTextureUnit2",
                                                           "UploadTextureUnit2",
                                                           "FreeTextureUnit2",
                                                           "SetTextureFilter",
                                                           "SetDither",
                                                           "SetFogColor",
                                                           "DrawTriangle",
                                                           "DrawTriangleFog",
                                                           "DrawTriangleFogAlpha",
                                                           "DrawTriangleFogCulled",
                                                           "DrawTriangleRGBA",
                                                           "DrawTriangleRGBAFog",
                                                           "DrawTriangleRGBAFogCulled",
                                                           "TransformMesh",
                                                           "TransformMeshScrolledUV",
                                                           "TransformMeshLit",
                                                           "TransformMeshLitSSE",
                                                           "TransformMeshShort",
                                                           "MapMeshUV",
                                                           "SetPassThrough",
                                                           "PassThroughOn",
                                                           "PassThroughOff"};
    for (int i = 0; i < kRendererSlotCount; ++i)
        EXPECT_EQ(std::string(RendererSlotName(i + 1)), kOrder[i]) << "slot " << i + 1;
    // 0 and 51 lie just outside the valid slots 1 to 50. The answer there has to be an empty
    // string and not null, because a std::string is built from it.
    EXPECT_EQ(std::string(RendererSlotName(0)), "");
    EXPECT_EQ(std::string(RendererSlotName(51)), "");
    // The table must be fifty pointers with nothing else between or after them, or access by
    // position would reach the wrong slot.
    EXPECT_EQ(sizeof(RendererInterface), 50 * sizeof(void*));
}

TEST(RendererTable, RecordingBackEndFillsEverySlotAndCloseEmptiesThem)
{
    RecordingBackEnd::Open(RecordingConfig{});
    EXPECT_EQ(RenderState.RendererOpen, 1);
    // Slot numbers start at 1, so the loop includes the count itself.
    for (int slot = 1; slot <= kRendererSlotCount; ++slot)
        EXPECT_TRUE(RendererSlotFilled(Renderer, slot)) << RendererSlotName(slot);
    RecordingBackEnd::Close();
    EXPECT_EQ(RenderState.RendererOpen, 0);
    for (int slot = 1; slot <= kRendererSlotCount; ++slot)
        EXPECT_FALSE(RendererSlotFilled(Renderer, slot)) << RendererSlotName(slot);
}

TEST(RendererTable, BackEndConventionsFollowTheImitatedBackEnd)
{
    // Values expected for one imitated back end on a screen of 800 by 600.
    struct Case
    {
        int32_t kind;
        int32_t yAxisDown;
        float colourMax, uvScale, scaleY, guardRight, depthScale, depthBias;
    };
    // Both display scales have the size 800 / 2 = 400, taken from the width; the vertical one is
    // negative where y runs down. The right guard limit is 800 + 200 = 1000 except on OpenGL. On
    // Glide depth 0 maps to 49152 and depth 1 to 49152 - 32768 = 16384, so nearer points get
    // larger values.
    const Case cases[] = {
        {kRendererOpenGL, 0, 1.0f, 1.0f, 400.0f, 2000.0f, 1.0f, 0.0f},
        {kRendererGlide, 1, 255.0f, 256.0f, -400.0f, 1000.0f, -32768.0f, 49152.0f},
        {kRendererDirect3D, 1, 255.0f, 1.0f, -400.0f, 1000.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        RecordingConfig config;
        config.imitate = c.kind;
        config.width = 800;
        config.height = 600;
        RecordingBackEnd::Open(config);
        EXPECT_EQ(RenderState.YAxisDown, c.yAxisDown);
        EXPECT_EQ(RenderState.ColourMaximum, c.colourMax);
        EXPECT_EQ(RenderState.TextureCoordScale, c.uvScale);
        EXPECT_EQ(RenderState.DisplayScaleX, 400.0f);
        EXPECT_EQ(RenderState.DisplayScaleY, c.scaleY);
        // The centre comes from the height, 600 / 2, unlike the vertical scale.
        EXPECT_EQ(RenderState.DisplayCentreY, 300.0f);
        EXPECT_EQ(RenderState.GuardBandRight, c.guardRight);
        EXPECT_EQ(RenderState.DepthScale, c.depthScale);
        EXPECT_EQ(RenderState.DepthBias, c.depthBias);
        RecordingBackEnd::Close();
    }
}

TEST(RendererTable, SelectMeshTransformPathModes)
{
    RecordingBackEnd::Open(RecordingConfig{});
    // These switches are globals that outlast the test, so they are put back at its end.
    const int32_t savedSse = CpuHasSSE, savedKatmai = GraphKatmai;
    struct Case
    {
        int32_t sse, katmai, mode;
        // Takes its type from the table slot, so it follows any change to that signature.
        decltype(Renderer.TransformMesh) expected;
    };
    // Built after the back end is open, since the rows copy pointers out of the filled table. Mode
    // 0 takes the SSE path only when both switches are set; the second and third rows clear one
    // each. Mode 2 takes it with both clear, and mode 3 takes the short path with both set.
    const Case cases[] = {
        {1, 1, 0, Renderer.TransformMeshLitSSE}, {0, 1, 0, Renderer.TransformMeshLit},
        {1, 0, 0, Renderer.TransformMeshLit},    {0, 0, 1, Renderer.TransformMeshLit},
        {0, 0, 2, Renderer.TransformMeshLitSSE}, {1, 1, 3, Renderer.TransformMeshShort},
    };
    for (const Case& c : cases) {
        CpuHasSSE = c.sse;
        GraphKatmai = c.katmai;
        // Cleared so that the choice made for the previous row cannot pass for this one.
        Renderer.TransformMesh = nullptr;
        SelectMeshTransformPath(c.mode);
        EXPECT_EQ(Renderer.TransformMesh, c.expected) << "mode " << c.mode << " sse " << c.sse;
    }
    // Any other mode keeps whatever is there.
    Renderer.TransformMesh = Renderer.TransformMeshShort;
    // The slot holds a known function beforehand, which shows that an unknown mode neither
    // replaces nor clears it.
    SelectMeshTransformPath(5);
    EXPECT_EQ(Renderer.TransformMesh, Renderer.TransformMeshShort);
    CpuHasSSE = savedSse;
    GraphKatmai = savedKatmai;
    RecordingBackEnd::Close();
}

TEST(RendererBuffers, SizedAsDeviceInitialisationDoesAndKeptOnTheNextInit)
{
    SizeRenderBuffers();
    EXPECT_EQ(TransformedVertexBuffer.GetSize(), 50000);
    // Three vertices for each of the 50000 triangle records: 3 * 50000 = 150000.
    EXPECT_EQ(DeferredTriangles.vertices.GetSize(), 150000);
    EXPECT_EQ(DeferredTriangles.info.GetSize(), 50000);
    // A second sizing must leave the storage where it is, so a pointer taken earlier still
    // matches.
    const TransformedVertex* storage = TransformedVertexBuffer.GetData();
    SizeRenderBuffers();
    EXPECT_EQ(TransformedVertexBuffer.GetData(), storage);
    EXPECT_EQ(TransformedVertexBuffer.GetSize(), 50000);
}

TEST(RendererBuffers, APartFitsOnlyWithItsFourWideOverrun)
{
    SizeRenderBuffers();
    EXPECT_TRUE(PartFitsVertexBuffer(0));
    // A count is rounded up to a multiple of four before it is compared with the 50000 entries.
    // 49997 becomes 50000 and just fits, while 50001 becomes 50004 and does not. Negative counts
    // are refused.
    EXPECT_TRUE(PartFitsVertexBuffer(49997));
    EXPECT_TRUE(PartFitsVertexBuffer(50000));
    EXPECT_FALSE(PartFitsVertexBuffer(50001));
    EXPECT_FALSE(PartFitsVertexBuffer(70000));
    EXPECT_FALSE(PartFitsVertexBuffer(-1));
}
