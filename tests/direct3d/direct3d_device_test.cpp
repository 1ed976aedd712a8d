/*
 * Checks the Direct3D back end on a fake machine that records the calls made to it. Tests list a
 * machine description, open a device through the fixture, call the Renderer entries and compare
 * the recorded states, calls and vertices with expected values. The recording is shared and keeps
 * growing, so it is cleared just before the call under test where earlier events would blur the
 * result. The render state, format list and deferred lists are global too, so tests set the values
 * they depend on themselves.
 */
#include "fixtures/direct3d_fixture.h"
#include "render/render_buffers.h"
#include "render/render_console.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace d3d = plat::d3d;

// Tests that look at the start of a frame itself, such as its clear or its failure after lost
// surfaces, open the device with begin false and call BeginFrame on their own.
class Direct3DDevice : public ::testing::Test
{
protected:
    // Opens the device and, with begin, starts a frame (drawing outside one fails, as on the real thing).
    void OpenOneDevice(bool begin = true, bool fullScreen = false)
    {
        fx.List(LoadFakeMachine("one_device.txt"));
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(fx.Open(0, 640, 480, 16, fullScreen));
        const float black[4] = {0, 0, 0, 255};
        if (begin)
            ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    }
    // Joins the vertices of plain and indexed draw calls in the order they were made. Indexed
    // calls are recorded with their indices already resolved, so three entries are one triangle in
    // either case.
    std::vector<d3d::TLVertex> Drawn() const
    {
        std::vector<d3d::TLVertex> out;
        for (const auto& e : d3d::Recording().events)
            if (e.call == "DrawPrimitive" || e.call == "DrawIndexedPrimitive")
                out.insert(out.end(), e.vertices.begin(), e.vertices.end());
        return out;
    }
    Direct3DFixture fx;
};

} // namespace

TEST_F(Direct3DDevice, OpenSetsTheConventionsStatesAndTheLargestFormats)
{
    OpenOneDevice();
    EXPECT_EQ(RenderState.RendererKind, kRendererDirect3D);
    EXPECT_EQ(RenderState.RendererOpen, 1);
    EXPECT_EQ(RenderState.YAxisDown, 1);
    EXPECT_EQ(RenderState.ColourMaximum, 255.0f);
    // The scale matches half the width, 640 / 2 = 320, and is negative because Y runs down the
    // screen; the centre is half the height, 480 / 2 = 240.
    EXPECT_EQ(RenderState.DisplayScaleY, -320.0f);
    EXPECT_EQ(RenderState.DisplayCentreY, 240.0f);
    EXPECT_EQ(RenderState.GammaAvailable, 0) << "gamma only full screen";
    EXPECT_EQ(Renderer.GetFogCapability(), 1);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_FOGCOLOR), 0xFFFFFF);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_CULLMODE), d3d::D3DCULL_NONE);
    EXPECT_EQ(fx.LastState("SetTextureStageState", d3d::D3DTSS_MIPFILTER), d3d::D3DTFP_LINEAR);
    EXPECT_NE(Renderer.DrawTerrainOverlay, nullptr);
    // An entry the back end does not offer stays null, so callers have to test such a pointer
    // before calling it.
    EXPECT_EQ(Renderer.SetPassThrough, nullptr);
    ASSERT_EQ(fx.Events("SetViewport").size(), 1u);
    EXPECT_EQ(fx.Events("SetViewport")[0].args[2], 640u);
}

TEST_F(Direct3DDevice, TextureFormatsAreChosenByTheirBits)
{
    OpenOneDevice();
    d3d::PixelFormat f565, f1555, f4444, f8888;
    d3d::NamedPixelFormat("565", f565);
    d3d::NamedPixelFormat("1555", f1555);
    d3d::NamedPixelFormat("4444", f4444);
    d3d::NamedPixelFormat("8888", f8888);
    EXPECT_EQ(OpaqueTextureFormat, f565);
    EXPECT_EQ(OneBitAlphaTextureFormat, f1555);
    EXPECT_EQ(AlphaTextureFormat, f4444);

    // True colour with 8888 offered first: 1555 has fewer alpha bits but also fewer bits a pixel.
    fx.reg.SetDword(plat::Hive::CurrentUser, "Graphics\\Direct3D", "UseTrueColorTextures", 1);
    // The list is global, so it is kept here and put back at the end; otherwise later choices
    // would be made from the three formats of this test.
    const std::vector<d3d::PixelFormat> kept = TextureFormatList;
    TextureFormatList = {f8888, f1555, f565};
    ChooseTextureFormats();
    EXPECT_EQ(OneBitAlphaTextureFormat, f8888);
    EXPECT_EQ(AlphaTextureFormat, f8888);
    EXPECT_EQ(OpaqueTextureFormat, f8888);
    TextureFormatList = kept;
}

TEST_F(Direct3DDevice, TexelsConvertByTheTargetMasks)
{
    // Each channel keeps its top bits and moves to its place in the mask. For 4444, 0xF0102030
    // gives the nibbles F, 1, 2 and 3, so 0xF123. For 1555, alpha 0x80 sets the top bit and red
    // 255 becomes 31 << 10, together 0xFC00, while alpha 0x7F falls short and leaves the bit
    // clear.
    d3d::PixelFormat f;
    const struct
    {
        const char* format;
        uint32_t argb, expected;
    } cases[] = {
        {"565", 0xFFFF0000u, 0xF800u}, // red 255, alpha 255
        {"565", 0xFF00FF00u, 0x07E0u},      {"565", 0xFF0000FFu, 0x001Fu},
        {"1555", 0x80FF0000u, 0xFC00u}, // alpha 0x80 sets the one alpha bit
        {"1555", 0x7F0000FFu, 0x001Fu},     {"4444", 0xF0102030u, 0xF123u},
        {"8888", 0x12345678u, 0x12345678u},
    };
    for (const auto& c : cases) {
        // Stops the test on an unknown name, since f would otherwise still hold the format of the
        // case before.
        ASSERT_TRUE(d3d::NamedPixelFormat(c.format, f));
        EXPECT_EQ(Direct3DConvertTexel(c.argb, f), c.expected) << c.format << " " << std::hex << c.argb;
    }
}

TEST_F(Direct3DDevice, UploadDropsLevelsByDetailAndBindsAlphaImagesBlended)
{
    OpenOneDevice();
    CTextureImage big;
    big.width = big.height = 256;
    big.mipCount = 9;
    big.format = kFormatARGB;
    // Room for the whole mip chain: 65536 + 16384 + ... + 1 is 87381 pixels, and 256 * 256 * 4 / 3
    // + 1 gives 87382.
    big.pixels.assign(256 * 256 * 4 / 3 + 1, 0xFFFF0000u);
    // With this request the two largest levels stay off the card: 256 is halved twice to 64, and
    // of the 9 levels 7 remain.
    big.requestedLevel = 4094;
    ASSERT_EQ(Renderer.UploadTexture(&big), 1);
    EXPECT_EQ(big.residentLevel, 4094);
    d3d::SurfacePtr card = Direct3DImageSurface(big);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Desc().width, 64);
    int levels = 0;
    // Follows the chain from each level to the next smaller one, 64 down to 1. The pointer for the
    // next level starts empty in every round, so it stays empty after the last level and ends the
    // loop.
    for (d3d::SurfacePtr s = card; s;) {
        ++levels;
        d3d::SurfacePtr next;
        s->GetAttachedSurface(d3d::DDSCAPS_TEXTURE | d3d::DDSCAPS_MIPMAP, next);
        s = next;
    }
    EXPECT_EQ(levels, 7);
    // Opaque: 565, red everywhere (row padding untouched).
    EXPECT_EQ(card->Memory()[0] | card->Memory()[1] << 8, 0xF800);

    CTextureImage small;
    small.width = small.height = 32;
    small.mipCount = 6;
    small.format = kFormatARGB;
    small.flags = 0x10;
    small.pixels.assign(32 * 32 * 4 / 3 + 1, 0x80FFFFFFu);
    // Even with a request of 0 this image goes up whole, 32 pixels wide with all its 6 levels.
    small.requestedLevel = 0;
    ASSERT_EQ(Renderer.UploadTexture(&small), 1);
    EXPECT_EQ(Direct3DImageSurface(small)->Desc().width, 32);
    EXPECT_EQ(Direct3DImageSurface(small)->Desc().mipMapCount, 6u);

    d3d::Recording().Clear();
    Renderer.BindTexture(&small);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_ALPHABLENDENABLE), 1);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_SRCBLEND), d3d::D3DBLEND_SRCALPHA);
    EXPECT_EQ(fx.LastState("SetTextureStageState", d3d::D3DTSS_ALPHAOP), d3d::D3DTOP_MODULATE);
    // An opaque image has to switch blending off itself, or it would be drawn with the state the
    // alpha image left behind.
    Renderer.BindTexture(&big);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_ALPHABLENDENABLE), 0);

    // Freeing resets the resident level as well as the surface, so the image counts as not
    // uploaded.
    Renderer.FreeTexture(&big);
    EXPECT_EQ(big.residentLevel, 0);
    EXPECT_FALSE(Direct3DImageSurface(big));
}

TEST_F(Direct3DDevice, VideoFramesFillOnly49152PixelsOfTheImage)
{
    OpenOneDevice();
    CTextureImage image;
    image.width = image.height = 256;
    image.format = kFormatARGB;
    image.pixels.assign(256 * 256, 0);
    image.requestedLevel = kFullDetail;
    // The frame holds exactly 256 * 192 = 49152 pixels although the image has 256 rows, so a copy
    // of the full image height would read past its end.
    std::vector<uint32_t> frame(256 * 192, 0xFF0000FFu); // blue in the low byte
    ASSERT_EQ(Renderer.UpdateTextureImage(&image, frame.data()), 1);
    d3d::SurfacePtr card = Direct3DImageSurface(image);
    ASSERT_TRUE(card);
    const auto& m = card->Memory();
    // Rows are found by the surface's pitch in bytes, which may be more than the width times two.
    // Row 191 is the last one of the frame and row 192 the first below it.
    const int32_t pitch = card->Desc().pitch;
    EXPECT_EQ(m[0] | m[1] << 8, 0x001F);
    EXPECT_EQ(m[size_t(191) * pitch] | m[size_t(191) * pitch + 1] << 8, 0x001F);
    EXPECT_EQ(m[size_t(192) * pitch] | m[size_t(192) * pitch + 1] << 8, 0) << "the rows below the frame stay black";
    EXPECT_EQ(image.residentLevel, kFullDetail);
}

TEST_F(Direct3DDevice, TrianglesAreTruncatedMappedAndHandedOverFirstThirdSecond)
{
    OpenOneDevice();
    const float red[3] = {255.0f, 10.9f, 0.0f};
    // Positions are cut toward zero, not rounded down: 10.9 becomes 10 and -3.7 becomes -3.
    float a[3] = {10.9f, 20.2f, 0.5f}, b[3] = {-3.7f, 40.0f, 0.5f}, c[3] = {30.0f, 60.0f, 0.5f};
    // Maps depth into this range: 0.2 + 0.5 * (0.6 - 0.2) = 0.4, and rhw is then 1 / 0.4 = 2.5.
    Renderer.SetDepthRange(0.2f, 0.6f);
    d3d::Recording().Clear();
    // Fog travels in the top byte of the specular colour, so each vertex keeps its own value. As c
    // is handed over before b, the 200 of b turns up in the third vertex.
    Renderer.DrawTriangleFog(a, red, 0.25f, 0.5f, 100.0f, b, red, 0, 0, 200.0f, c, red, 1, 1, 255.0f);
    auto v = Drawn();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[2].x, -3.0f) << "the second vertex goes last";
    EXPECT_EQ(v[1].y, 60.0f);
    EXPECT_FLOAT_EQ(v[0].z, 0.4f);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f / 0.4f);
    EXPECT_EQ(v[0].diffuse, 0xFFFF0A00u);
    EXPECT_EQ(v[0].specular, 100u << 24);
    EXPECT_EQ(v[2].specular, 200u << 24);
    EXPECT_EQ(v[0].u, 0.25f);

    // The next frame maps depths back to themselves.
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.EndFrame(0), 1);
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    d3d::Recording().Clear();
    // This form takes no fog value and writes 255 into that byte.
    Renderer.DrawTriangle(a, red, 0, 0, b, red, 0, 0, c, red, 0, 0);
    v = Drawn();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[0].specular, 0xFF000000u);
    Renderer.EndFrame(0);
}

TEST_F(Direct3DDevice, GuardBandAlphaAndCulling)
{
    OpenOneDevice();
    // The alpha of 7 shows which alpha a form uses: the one with a separate alpha argument must
    // ignore it and write 128, while the RGBA form must pass it on.
    const float white[4] = {255, 255, 255, 7};
    RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    // Both limits are inclusive. X may reach 840, which is 200 past the right edge of 640, and
    // depth may reach 1.0; one vertex beyond either limit drops the whole triangle.
    const struct
    {
        float x, z;
        bool drawn;
    } cases[] = {{840.0f, 0.5f, true}, {840.5f, 0.5f, false}, {10.0f, 1.0f, true}, {10.0f, 1.001f, false}};
    for (const auto& c : cases) {
        d3d::Recording().Clear();
        float p0[3] = {0, 0, 0.5f}, p1[3] = {c.x, 0, c.z}, p2[3] = {0, 10, 0.5f};
        Renderer.DrawTriangleFogAlpha(p0, white, 0, 0, 0, p1, white, 0, 0, 0, p2, white, 0, 0, 0, 128.0f);
        const auto v = Drawn();
        EXPECT_EQ(v.size(), c.drawn ? 3u : 0u) << c.x << " " << c.z;
        for (const auto& vertex : v)
            EXPECT_EQ(vertex.diffuse >> 24, 0x80u);
    }
    // Dropped triangles still count as submitted, so four went in and two were drawn.
    EXPECT_EQ(RenderState.TrianglesSubmitted, 4);
    EXPECT_EQ(RenderState.TrianglesDrawn, 2);

    // Culled forms keep c <= 0 (counter-clockwise with y down) and zero-area triangles.
    d3d::Recording().Clear();
    float p0[3] = {0, 0, 0.5f}, p1[3] = {0, 10, 0.5f}, p2[3] = {10, 0, 0.5f};
    // In this order the cross product of the edges is 0 * 0 - 10 * 10 = -100, so the triangle
    // stays. The next call swaps two corners, gets +100 and is culled.
    Renderer.DrawTriangleRGBAFogCulled(p0, white, 0, 0, 0, p1, white, 0, 0, 0, p2, white, 0, 0, 0);
    Renderer.DrawTriangleRGBAFogCulled(p0, white, 0, 0, 0, p2, white, 0, 0, 0, p1, white, 0, 0, 0);
    float q[3] = {5, 5, 0.5f};
    // Two equal corners give an area of exactly zero, which is kept, so the six vertices below are
    // this triangle and the first one.
    Renderer.DrawTriangleFogCulled(p0, white, 0, 0, 0, q, white, 0, 0, 0, q, white, 0, 0, 0);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].diffuse >> 24, 7u) << "RGBA forms keep their own alpha";
}

TEST_F(Direct3DDevice, ScreenQuadSwapsRedAndBlueAndIsOneIndexedList)
{
    OpenOneDevice();
    d3d::Recording().Clear();
    // The X pair comes first, then the Y pair. The colour has red in its low byte, so 0x400000FF
    // has to come out as 0x40FF0000, and rhw is 1 / 0.25 = 4.
    Renderer.DrawQuad2D(10.5f, 20.5f, 5, 15, 0, 1, 0, 1, 0x400000FFu, 0.25f);
    const auto events = fx.Events("DrawIndexedPrimitive");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].vertices.size(), 6u);
    EXPECT_EQ(events[0].vertices[0].diffuse, 0x40FF0000u);
    EXPECT_EQ(events[0].vertices[0].x, 10.5f) << "quads are not rounded";
    EXPECT_EQ(events[0].vertices[0].z, 0.25f);
    EXPECT_EQ(events[0].vertices[0].rhw, 4.0f);
    // Indices 0, 1, 2, 2, 1, 3.
    EXPECT_EQ(events[0].vertices[1].x, 20.5f);
    EXPECT_EQ(events[0].vertices[2].y, 15.0f);
    // The sixth place holds corner 3, the one opposite corner 0, which shows that the second
    // triangle closes the rectangle.
    EXPECT_EQ(events[0].vertices[5].x, 20.5f);
    EXPECT_EQ(events[0].vertices[5].y, 15.0f);
}

TEST_F(Direct3DDevice, DeferredTrianglesSelectOncePerTextureAndNeverWritePastTheLists)
{
    OpenOneDevice();
    SizeRenderBuffers();
    DeferredTriangles.count = 0;
    const float corners[3][2] = {{100, 100}, {100, 200}, {200, 100}}; // counter-clockwise with y down
    for (int i = 0; i < 3; ++i) {
        TransformedVertex& v = TransformedVertexBuffer[i];
        v = TransformedVertex{};
        // Slots 0 to 2 hold the position and slot 3 is 1 / 0.5. Slots 4 and 5 hold the diffuse and
        // specular colours, which have to reach the card unchanged.
        v.d[0].f = corners[i][0];
        v.d[1].f = corners[i][1];
        v.d[2].f = 0.5f;
        v.d[3].f = 2.0f;
        v.d[4].u = 0xFF102030u;
        v.d[5].u = 0x80000000u;
    }
    // The face names its corners by index into the transformed vertices filled in above.
    MeshFaceArray faces;
    faces.Add(MeshFace{0, 1, 2, kFaceAll});
    CTexture* texture = CTexture::Create(8, 8, 1, 0, "deferred");
    texture->drawFlags = kTextureTranslucent;
    RenderState.MeshTextureCode = 0;
    // Fill the info list to its last entry: the next faces must grow it, not run past it.
    DeferredTriangles.count = DeferredTriangles.info.GetSize() - 1;
    // The first call takes the last free entry and the second needs one more, so the count ends
    // one above the old size. Each triangle also needs three places in the vertex list.
    Renderer.DrawMeshFaces(texture, &faces, 1);
    Renderer.DrawMeshFaces(texture, &faces, 1);
    ASSERT_EQ(DeferredTriangles.count, kDeferredInfoEntries + 1);
    EXPECT_GE(DeferredTriangles.info.GetSize(), DeferredTriangles.count);
    EXPECT_GE(DeferredTriangles.vertices.GetSize(), 3 * DeferredTriangles.count);

    // A pass that starts afresh: two triangles of one texture and code.
    DeferredTriangles.count = 0;
    // The flush is tried on these two triangles only: the entries below the earlier starting count
    // were never filled in and must not be drawn.
    Renderer.DrawMeshFaces(texture, &faces, 1);
    Renderer.DrawMeshFaces(texture, &faces, 1);
    ASSERT_EQ(DeferredTriangles.count, 2);
    d3d::Recording().Clear();
    Renderer.FlushDeferredTriangles(0);
    EXPECT_EQ(fx.Events("SetTexture").size(), 1u) << "one selection for two triangles of one texture and code";
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    EXPECT_EQ(v[1].y, 100.0f) << "first, third, second";
    EXPECT_EQ(v[2].y, 200.0f);
    EXPECT_EQ(v[0].specular, 0x80000000u);
    DeferredTriangles.count = 0;
    // The images leave the card while the device is still open, before the test gives up its
    // reference to the texture.
    texture->EvictAll();
    texture->Release();
}

TEST_F(Direct3DDevice, LostSurfacesEvictEveryTextureAndSkipTheFrameUntilRestored)
{
    OpenOneDevice(false);
    CTexture* texture = CTexture::Create(8, 8, 1, 0, "lost");
    texture->Select(0, kFullDetail);
    ASSERT_GT(texture->images[0]->residentLevel, 0);
    Direct3DState.directDraw->LoseSurfaces();
    // Keeps the surfaces lost, so BeginFrame has to give up with 0. It has evicted the textures by
    // then, even though no frame was started.
    Direct3DState.directDraw->failRestore = true;
    const float black[4] = {0, 0, 0, 255};
    EXPECT_EQ(Renderer.BeginFrame(black, 1), 0);
    EXPECT_EQ(texture->images[0]->residentLevel, 0) << "every image goes up again on its next use";
    Direct3DState.directDraw->failRestore = false;
    // The failed frame needs no EndFrame; once the restore works, the same call starts a frame as
    // usual.
    EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
    EXPECT_EQ(Renderer.EndFrame(0), 1);
    texture->Release();
}

TEST_F(Direct3DDevice, WindowedFramesCopyAndFullScreenFramesFlip)
{
    OpenOneDevice(false);
    const float colour[4] = {255, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(colour, 1), 1);
    const auto clears = fx.Events("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // The clear colour is packed with red above green and blue, 0xFFFF0000, whereas the read-back
    // further down has red in its low byte and gives 0xFF.
    EXPECT_EQ(clears[0].args[5], 0xFFFF0000u);
    EXPECT_EQ(clears[0].args[4], d3d::D3DCLEAR_TARGET | d3d::D3DCLEAR_ZBUFFER);
    EXPECT_EQ(Renderer.EndFrame(0), 1);
    EXPECT_EQ(fx.Events("BltFast").size(), 0u) << "present 0 leaves the screen alone";
    ASSERT_EQ(Renderer.BeginFrame(colour, 0), 1);
    EXPECT_EQ(Renderer.EndFrame(1), 1);
    const auto blits = fx.Events("BltFast");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].args[5], 640u);
    EXPECT_EQ(blits[0].args[6], 480u);
    // The scene was ended by the call before, so a second EndFrame reports 0 instead of presenting
    // again.
    EXPECT_EQ(Renderer.EndFrame(1), 0) << "no scene to end";

    // The read-back sees the clear colour: 640 x 480 words, red in the low byte. In a window the target has the
    // desktop's 32-bit format.
    std::vector<uint32_t> pixels(640 * 480 + 1, 0xDEADBEEFu);
    // The corners are inclusive, so 0 to 639 is 640 columns. The buffer has one word more than
    // needed, and its marker shows that nothing is written past the last pixel.
    Renderer.ReadPixels(0, 0, 639, 479, pixels.data());
    EXPECT_EQ(pixels.front(), 0xFFu);
    EXPECT_EQ(pixels[640 * 480 - 1], 0xFFu);
    EXPECT_EQ(pixels.back(), 0xDEADBEEFu) << "exactly 640 x 480 words";
    // The windowed device has to be closed before the same machine is opened again full screen.
    CloseGraphicsDevice(1);

    OpenOneDevice(false, true);
    ASSERT_EQ(Renderer.BeginFrame(colour, 1), 1);
    EXPECT_EQ(Renderer.EndFrame(1), 1);
    EXPECT_EQ(fx.Events("Flip").size(), 1u);
    // Full screen the target is the mode's own 16 bits: 565 red reads back as 0xF8.
    Renderer.ReadPixels(0, 0, 0, 0, pixels.data());
    // Full red has five bits in 565, and 31 << 3 = 248 is 0xF8: the low three bits stay zero
    // instead of being filled up to 0xFF.
    EXPECT_EQ(pixels.front(), 0xF8u);
    EXPECT_EQ(fx.Events("SetCooperativeLevel")[0].args[0], 0x411u);
}

TEST_F(Direct3DDevice, FullScreenGammaIsTheIdentityRampInEightBitSteps)
{
    OpenOneDevice(false, true);
    ASSERT_EQ(RenderState.GammaAvailable, 1);
    d3d::Recording().Clear();
    Renderer.SetGamma(1, 1, 1);
    const auto ramps = fx.Events("SetGammaRamp");
    ASSERT_EQ(ramps.size(), 1u);
    ASSERT_EQ(ramps[0].args.size(), 1u + 3 * 256);
    // The ramps follow one leading argument, so channel c starts at 1 + c * 256. Steps of 51
    // sample each ramp from 0 to 255 with both ends included.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; i += 51)
            EXPECT_EQ(ramps[0].args[1 + c * 256 + i], uint32_t(i * 256)) << c << " " << i;
    // The top entry is 255 * 256 = 0xFF00 and not 0xFFFF, because the steps leave the low byte
    // empty.
    EXPECT_EQ(ramps[0].args[1 + 255], 0xFF00u);
}

TEST_F(Direct3DDevice, ZFormatsTriedAreTheFirstAndOnceTheSecond)
{
    // A first format that fails gets one more try with the second. The fourth case shows the
    // limit: both fail, and the working 32-bit format in third place is not reached. With no depth
    // format at all the device does not open.
    const struct
    {
        const char* zformats;
        bool opens;
    } cases[] = {
        {"zformat 16\nzformat 24\n", true},
        {"zformat 16 failing\nzformat 24\n", true},
        {"zformat 16 failing\n", false},
        {"zformat 16 failing\nzformat 24 failing\nzformat 32\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        d3d::FakeMachine machine;
        // The machine is written out here so that the cases differ only in their depth format
        // lines.
        const std::string text = std::string("driver primary \"p\" \"display\" caps2=0xA0000\nmode 640 480 16\n"
                                             "device hardware 84E63DE0-46AA-11CF-816F-0000C020156E \"d\" \"HAL\"\n"
                                             "texformat 565\n") +
                                 c.zformats;
        ASSERT_TRUE(d3d::ParseFakeMachine(text, machine));
        fx.List(machine);
        ASSERT_EQ(GraphicsDeviceList.GetSize(), 1);
        EXPECT_EQ(fx.Open(0, 640, 480, 16, false), c.opens) << c.zformats;
        EXPECT_EQ(RenderState.RendererOpen, c.opens ? 1 : 0);
        // Only an opened device is closed, which leaves the next case to start without one.
        if (c.opens)
            CloseGraphicsDevice(1);
    }
}

TEST_F(Direct3DDevice, WithoutDestinationOneAdditiveBlendingIsAlphaBlending)
{
    d3d::FakeMachine machine = LoadFakeMachine("one_device.txt");
    // The abilities are taken away before the machine is listed, so that opening the device
    // already sees the reduced set.
    machine.drivers[0].devices[0].triCaps.destBlendCaps = 0;
    machine.drivers[0].devices[0].triCaps.zCmpCaps = 0;
    machine.drivers[0].devices[0].triCaps.rasterCaps = 0;
    fx.List(machine);
    ASSERT_TRUE(fx.Open(0, 640, 480, 16, false));
    EXPECT_EQ(AdditiveBlendAvailable, 0);
    EXPECT_EQ(Renderer.GetFogCapability(), 0);
    d3d::Recording().Clear();
    // Additive blending can still be asked for without the ability. It then sets source alpha and
    // inverse source alpha, so callers need no branch of their own.
    Renderer.SetBlendAdditive();
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_SRCBLEND), d3d::D3DBLEND_SRCALPHA);
    EXPECT_EQ(fx.LastState("SetRenderState", d3d::D3DRENDERSTATE_DESTBLEND), d3d::D3DBLEND_INVSRCALPHA);
}
