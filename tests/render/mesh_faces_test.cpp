/*
 * Checks how mesh faces travel from the shared buffer of transformed vertices to the triangles a
 * recording back end receives. Opaque faces are drawn at once, while translucent ones are copied
 * to DeferredTriangles and drawn by a later flush, after which the caller resets the count. The
 * other tests cover the cursor hit test, faces with bad vertex indices and the eviction of images
 * from a full card. The buffers, the list and the counters are global, so the fixture sets them up
 * afresh for each test.
 */
#include "render/recording_back_end.h"
#include "render/render_buffers.h"
#include "scene/cursor_point.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

namespace {

// Records 0..3: a square on an OpenGL-like (y up) screen; faces (0,1,2) and (0,2,3) run counter-clockwise.
class MeshFaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The buffer must have its size before the four corner records are written below.
        SizeRenderBuffers();
        DeferredTriangles.count = 0;
        RecordingBackEnd::Open(RecordingConfig{});
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        const float corners[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        for (int i = 0; i < 4; ++i) {
            TransformedVertex& v = TransformedVertexBuffer[i];
            v = TransformedVertex{};
            v.d[GLVertex::X].f = corners[i][0];
            v.d[GLVertex::Y].f = corners[i][1];
            v.d[GLVertex::Depth].f = 0.25f;
            v.d[GLVertex::Red].f = 1.0f;
        }
        // Only this face carries kFaceUp, which is what lets the snow pass tell the two apart.
        AddFace(0, 1, 2, kFaceAll | kFaceUp);
        AddFace(0, 2, 3, kFaceAll);
        texture = CTexture::Create(8, 8, 2, 0, "mesh");
    }
    void TearDown() override
    {
        DeferredTriangles.count = 0;
        // The deferred list may still hold the texture; its images must not stay on the card for later suites.
        texture->EvictAll();
        texture->Release();
        RecordingBackEnd::Close();
    }
    void AddFace(uint16_t a, uint16_t b, uint16_t c, uint16_t flags) { faces.Add(MeshFace{a, b, c, flags}); }

    MeshFaceArray faces;
    CTexture* texture = nullptr;
};

TEST_F(MeshFaces, OpaqueFacesSelectTheTextureAndDrawTheFacesThatTakePart)
{
    AddFace(0, 2, 1, kFaceAll); // clockwise on screen: culled
    AddFace(1, 2, 3, kFaceAll);
    TransformedVertexBuffer[3].d[GLVertex::Clip].i = 1; // the last face and (0,2,3) lose a vertex
    RenderState.MeshTextureCode = 1;
    Renderer.DrawMeshFaces(texture, &faces, 1);
    // All four faces count as submitted, even the culled and clipped ones. Only (0,1,2) is drawn.
    EXPECT_EQ(RenderState.TrianglesSubmitted, 4);
    EXPECT_EQ(RenderState.TrianglesDrawn, 1);
    ASSERT_EQ(RecordingBackEnd::Triangles().size(), 1u);
    // The second corner of (0,1,2) is record 1, at x = 200.
    EXPECT_EQ(RecordingBackEnd::Triangles()[0].pos[1][0], 200.0f);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::UploadTexture), 1);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BindTexture), 1);
    EXPECT_EQ(DeferredTriangles.count, 0);
}

TEST_F(MeshFaces, TheSnowPassTakesOnlyUpFacingFaces)
{
    // Pass 2 filters by kFaceUp, yet the submitted count still includes the face it leaves out.
    Renderer.DrawMeshFaces(texture, &faces, 2);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 1u);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 2);
}

TEST_F(MeshFaces, TranslucentFacesWaitForTheFlushWhichSelectsOnceForTwoMeshes)
{
    texture->drawFlags = kTextureTranslucent;
    RenderState.MeshTextureCode = 1;
    Renderer.DrawMeshFaces(texture, &faces, 1);
    Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(DeferredTriangles.count, 4);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 0u);
    EXPECT_EQ(RenderState.TrianglesDrawn, 0);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BindTexture), 0);
    // One reference belongs to the test, and two meshes of two faces add four more.
    EXPECT_EQ(texture->refCount, 5); // each entry holds a reference

    Renderer.FlushDeferredTriangles(0);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 4u);
    EXPECT_EQ(RenderState.TrianglesDrawn, 4);
    // The four entries share one texture and one texture code, so a single bind serves them all.
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BindTexture), 1);
    EXPECT_EQ(DeferredTriangles.count, 4); // the caller resets it
}

TEST_F(MeshFaces, FlushSelectsAgainWhenTheCodeChangesAndSkipsClippedTriangles)
{
    texture->drawFlags = kTextureTranslucent;
    // Each entry keeps the code that was current when it was deferred. The flush meets two runs,
    // code 0 and then code 1, and binds once for each.
    RenderState.MeshTextureCode = 0;
    Renderer.DrawMeshFaces(texture, &faces, 1);
    RenderState.MeshTextureCode = 1;
    Renderer.DrawMeshFaces(texture, &faces, 1);
    // The list holds three vertices per triangle, so 3 * 3 + 1 is the middle vertex of triangle 3,
    // counted from 0. The flush reads the flag from this copy, and one flagged vertex drops the
    // whole triangle.
    DeferredTriangles.vertices[3 * 3 + 1].d[GLVertex::Clip].i = 1; // the fourth triangle
    Renderer.FlushDeferredTriangles(0);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 3u);
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::BindTexture), 2);
}

TEST_F(MeshFaces, DeferringPastTheReservedRoomGrowsTheListInsteadOfOverrunningIt)
{
    texture->drawFlags = kTextureTranslucent;
    DeferredTriangles.info.SetSize(0);
    DeferredTriangles.vertices.SetSize(0);
    // Leaves room for three triangles of three vertices. Five draws of two faces need 10 and 30.
    DeferredTriangles.info.SetSize(3);
    DeferredTriangles.vertices.SetSize(9);
    for (int i = 0; i < 5; ++i)
        Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(DeferredTriangles.count, 10);
    EXPECT_GE(DeferredTriangles.info.GetSize(), 10);
    EXPECT_GE(DeferredTriangles.vertices.GetSize(), 30);
    // Triangle 9 is the second face, (0,2,3), of the fifth draw. Its third vertex is record 3, at
    // x = 100, so the last entry arrived whole.
    EXPECT_EQ(DeferredTriangles.vertices[3 * 9 + 2].d[GLVertex::X].f, 100.0f);
    DeferredTriangles.count = 0;
    SizeRenderBuffers();
}

TEST_F(MeshFaces, HitTestNeedsTheCursorStrictlyInsideAFrontFacingFace)
{
    struct Case
    {
        float x, y;
        int32_t hit;
    };
    // The first two points lie one in each face. (150, 100) is on the lower edge and (150, 150) on
    // the diagonal the faces share, so neither face contains them strictly.
    const Case cases[] = {{150, 120, 1}, {120, 150, 1}, {150, 100, 0}, {250, 150, 0}, {150, 150, 0}};
    for (const Case& c : cases) {
        CursorScreenX = c.x;
        CursorScreenY = c.y;
        EXPECT_EQ(Renderer.MeshHitTest(&faces), c.hit) << c.x << "," << c.y;
    }
    MeshFaceArray backwards;
    backwards.Add(MeshFace{0, 2, 1, kFaceAll});
    // This point hit the same triangle above, so only the reversed winding can cause the miss.
    CursorScreenX = 150;
    CursorScreenY = 120;
    EXPECT_EQ(Renderer.MeshHitTest(&backwards), 0);
}

TEST_F(MeshFaces, FacesPointingPastTheRecordsAreNotDrawn)
{
    AddFace(0, 1, 60000, kFaceAll);
    // Cuts the buffer to the four records in use, so that index 60000 lies past its end. The two
    // good faces must still be drawn.
    TransformedVertexBuffer.SetSize(4);
    Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(RecordingBackEnd::Triangles().size(), 2u);
    SizeRenderBuffers();
}

TEST(TextureSelection, AFullCardEvictsTheImageBoundLongestAgo)
{
    RecordingConfig config;
    config.cardCapacity = 2;
    RecordingBackEnd::Open(config);
    CTexture* texture = CTexture::Create(4, 4, 3, 0, "frames");
    for (uint32_t frame = 0; frame < 3; ++frame) {
        // Gives each image its own bind time. Image 0 is the oldest when the third needs room on a
        // card that holds two.
        TextureBindFrame = frame + 1;
        texture->Select(frame, kFullDetail);
    }
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 2);
    EXPECT_EQ(texture->images[0]->residentLevel, 0);
    EXPECT_EQ(texture->images[2]->residentLevel, kFullDetail);
    // A code past the images picks image 0 instead of memory beyond them.
    EXPECT_EQ(texture->ImageIndex(7), -1);
    // Released while the back end is still open, so the resident count can show that both images
    // left the card.
    texture->Release();
    EXPECT_EQ(RecordingBackEnd::ResidentImages(), 0);
    RecordingBackEnd::Close();
}

} // namespace
