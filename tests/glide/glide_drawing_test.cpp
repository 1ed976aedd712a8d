// What the Glide back end hands the board when it draws: triangle records (guard band, winding, packed colours,
// fog coordinates), screen quads, mesh faces, pixel reads, and the ground through the shared routine.
#include "fixtures/direct3d_fixture.h"
#include "fixtures/glide_fixture.h"
#include "render/d3d/direct3d.h"
#include "render/render_buffers.h"
#include "render/terrain_overlay.h"
#include "render/terrain_recording_policy.h"
#include "scene/cursor_point.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace g = plat::glide;

class GlideDrawing : public ::testing::Test
{
protected:
    // Starts a frame on the named board and leaves counters and recording empty. The ASSERT macros
    // return only from this helper, so a failed open is reported but the calling test body still
    // runs on.
    void Open(const char* board = "one_board.txt")
    {
        ASSERT_TRUE(fx.ListAndOpen(board));
        const float black[4] = {0, 0, 0, 255};
        ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        // Cleared after BeginFrame, so the calls made by opening and starting the frame don't turn
        // up in a test's counts.
        g::Recording().Clear();
    }
    // One triangle of the slot `fogged` chooses, corners p with colour rgb.
    void Triangle(const float (&p)[3][3], const float* rgb, bool rgba = false, float fog = 255.0f)
    {
        // Neither slot used here culls by winding, so a triangle sent this way can be dropped only
        // for where its corners lie.
        if (rgba)
            Renderer.DrawTriangleRGBAFog(p[0], rgb, 0, 0, fog, p[1], rgb, 0, 0, fog, p[2], rgb, 0, 0, fog);
        else
            Renderer.DrawTriangleFog(p[0], rgb, 0, 0, fog, p[1], rgb, 0, 0, fog, p[2], rgb, 0, 0, fog);
    }
    GlideFixture fx;
};

// One corner out of range is enough to lose the whole triangle, and a lost triangle still counts
// as submitted.
TEST_F(GlideDrawing, TheGuardBandAndTheWindingDropWholeTriangles)
{
    Open();
    const float white[4] = {255, 255, 255, 255};
    struct Case
    {
        float x, y, z;
        bool drawn;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits themselves are accepted: x 840 and z 1.0 are drawn, 840.5 and 1.0001 are not. A
    // NaN corner has to be dropped as well, which a range test written as "reject if outside"
    // would miss, because every ordered comparison with NaN is false.
    const Case cases[] = {{840.0f, 10, 0.5f, true}, {840.5f, 10, 0.5f, false}, {-2000, 10, 0.5f, true},
                          {10, 2000.5f, 0.5f, false}, {10, 10, 1.0f, true},  {10, 10, 1.0001f, false},
                          {nan, 10, 0.5f, false}};
    for (const Case& c : cases) {
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        g::Recording().Clear();
        // Only the first corner varies; the other two stay in range on the left edge. With x at
        // -2000 the triangle runs clockwise and is still drawn, as these slots don't cull.
        const float p[3][3] = {{c.x, c.y, c.z}, {0, 0, 0.5f}, {0, 20, 0.5f}};
        Triangle(p, white);
        EXPECT_EQ(RenderState.TrianglesSubmitted, 1);
        EXPECT_EQ(RenderState.TrianglesDrawn, c.drawn ? 1 : 0) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(fx.Calls("grDrawTriangle").size(), c.drawn ? 1u : 0u);
    }
    // Clockwise on the screen (y down): counted, not drawn; counter-clockwise and zero area are drawn.
    RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    // With y down, the edge product is 10 * 10 - 0 * 0 = 100 for cw, -100 for ccw and 0 for line;
    // only the positive one is culled.
    const float cw[3][3] = {{0, 0, 0.5f}, {10, 0, 0.5f}, {0, 10, 0.5f}};
    const float ccw[3][3] = {{0, 0, 0.5f}, {0, 10, 0.5f}, {10, 0, 0.5f}};
    const float line[3][3] = {{0, 0, 0.5f}, {5, 5, 0.5f}, {10, 10, 0.5f}};
    for (const auto* p : {&cw, &ccw, &line}) {
        Renderer.DrawTriangleFogCulled((*p)[0], white, 0, 0, 255, (*p)[1], white, 0, 0, 255, (*p)[2], white, 0, 0, 255);
        Renderer.DrawTriangleRGBAFogCulled((*p)[0], white, 0, 0, 255, (*p)[1], white, 0, 0, 255, (*p)[2], white, 0, 0,
                                           255);
    }
    // Three triangles through two slots make six submitted; cw is dropped by both slots, leaving
    // four.
    EXPECT_EQ(RenderState.TrianglesSubmitted, 6);
    EXPECT_EQ(RenderState.TrianglesDrawn, 4);
}

TEST_F(GlideDrawing, RecordsCarryRoundedPackedColoursAndTheFogCoordinate)
{
    Open();
    const float p[3][3] = {{10, 10, 0.5f}, {10, 20, 0.5f}, {20, 10, 0.5f}};
    // The fractions show rounding to nearest: 127.6 becomes 128 (0x80) and 0.4 becomes 0. Alpha 64
    // is 0x40.
    const float orange[4] = {255.0f, 127.6f, 0.4f, 64.0f};
    const float f[3] = {254.9f, 0.0f, 100.5f};
    // Each call adds three vertices in order, so records 0 to 2 come from this call, 3 to 5 from
    // the RGBA one and 6 to 8 from the fog and alpha one.
    Renderer.DrawTriangle(p[0], orange, 1, 2, p[1], orange, 3, 4, p[2], orange, 5, 6);
    Renderer.DrawTriangleRGBA(p[0], orange, 0, 0, p[1], orange, 0, 0, p[2], orange, 0, 0);
    Renderer.DrawTriangleFogAlpha(p[0], orange, 0, 0, f[0], p[1], orange, 0, 0, f[1], p[2], orange, 0, 0, f[2], 64.4f);
    const auto v = fx.Drawn();
    ASSERT_EQ(v.size(), 9u);
    // The slot without RGBA ignores the 64 in the colour's fourth element and writes full alpha.
    EXPECT_EQ(v[0].colour, 0xFFFF8000u) << "alpha 255, red 255, green 128, blue 0";
    EXPECT_EQ(v[0].s, 1.0f);
    EXPECT_EQ(v[2].t, 6.0f);
    EXPECT_EQ(v[0].w, 1.0f);
    EXPECT_EQ(v[0].depth, 32768.0f);
    EXPECT_EQ(v[0].fog, 1.0f) << "slots without fog write entry 255";
    EXPECT_EQ(v[3].colour, 0x40FF8000u);
    EXPECT_EQ(v[6].colour, 0x40FF8000u) << "the slot's one alpha for all three";
    // Fog is cut, not rounded like the colours. Entry 255 holds 1.0 and entry 254 lies a sixteenth
    // of a power of two below it; rounding 254.9 would give 1.0 here.
    EXPECT_FLOAT_EQ(v[6].fog, std::exp2(-1.0f / 16.0f)) << "254.9 cut to 254";
    EXPECT_FLOAT_EQ(v[7].fog, FogIndexTable()[0]);
    EXPECT_FLOAT_EQ(v[8].fog, FogIndexTable()[100]);
    // The device must be closed before the second Open, which also clears the recording, so only
    // the next triangle's three vertices are counted below.
    CloseGraphicsDevice(1);

    // Without the extension the first routines write no fog coordinate and the board reads none.
    Open("no_fog.txt");
    Renderer.DrawTriangleFog(p[0], orange, 0, 0, 10, p[1], orange, 0, 0, 10, p[2], orange, 0, 0, 10);
    ASSERT_EQ(fx.Drawn().size(), 3u);
    EXPECT_FALSE(fx.Drawn()[0].hasFog);
}

TEST_F(GlideDrawing, AScreenQuadIsOneVertexArrayWithRedAndBlueExchanged)
{
    Open();
    // With the range starting at 0.5, a quad at depth 0 lands on 0.5, which the board receives as
    // 32768.
    Renderer.SetDepthRange(0.5f, 1.0f);
    // The arguments run left, right, top, bottom, then the texture coordinates in the same order.
    // Texture coordinates are scaled by 256, so 1.0 becomes 256 and 0.5 becomes 128.
    Renderer.DrawQuad2D(10, 30, 40, 60, 0.0f, 1.0f, 0.25f, 0.5f, 0x8000FF00u, 0.0f);
    const auto arrays = fx.Calls("grDrawVertexArray");
    ASSERT_EQ(arrays.size(), 1u);
    const auto& v = arrays[0]->vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, 0x8000FF00u) << "green at alpha 128";
    // The six vertices are two triangles sharing the edge from (30, 40) to (10, 60). Both run
    // clockwise on the screen, so a quad must not go through the winding test.
    const float xs[6] = {10, 30, 10, 10, 30, 30}, ys[6] = {40, 40, 60, 60, 40, 60};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[size_t(k)].x, xs[k]) << k;
        EXPECT_EQ(v[size_t(k)].y, ys[k]) << k;
    }
    EXPECT_EQ(v[1].s, 256.0f);
    EXPECT_EQ(v[2].t, 128.0f);
    EXPECT_EQ(v[0].depth, 32768.0f) << "the depth follows the range";
    EXPECT_EQ(v[0].fog, 1.0f);
    EXPECT_EQ(RenderState.TrianglesDrawn, 2);
    g::Recording().Clear();
    // Green sits in the middle byte and reads the same either way round, so the exchange is shown
    // with a colour whose low byte alone is set: it must come out in bits 16 to 23.
    Renderer.DrawQuad2D(10, 30, 40, 60, 0, 1, 0, 1, 0x000000FFu, 0.0f);
    EXPECT_EQ(fx.Drawn()[0].colour, 0x00FF0000u) << "red";
    g::Recording().Clear();
    // x 5000 is far past the 840 at which a triangle is dropped, yet both halves of the quad are
    // still recorded.
    Renderer.DrawQuad2D(5000, 5030, 40, 60, 0, 1, 0, 1, 0xFFFFFFFFu, 0.0f);
    EXPECT_EQ(fx.Drawn().size(), 6u) << "no guard band";
}

TEST_F(GlideDrawing, PixelReadsWidenFiveSixFive)
{
    Open();
    const float white[4] = {255, 255, 255, 255};
    // A second frame cleared to white gives the read a known colour with all bits set in each
    // channel.
    ASSERT_EQ(Renderer.BeginFrame(white, 1), 1);
    uint32_t pixels[4] = {};
    // The corners are inclusive, so (0, 0) to (1, 1) is two by two and fills all four pixels.
    Renderer.ReadPixels(0, 0, 1, 1, pixels);
    for (uint32_t p : pixels) {
        uint8_t b[4];
        std::memcpy(b, &p, 4);
        // Widening shifts the channel up and leaves the low bits zero: 31 << 3 = 248 for five
        // bits, 63 << 2 = 252 for six. Repeating the high bits would give 255 instead. Alpha is
        // filled in as 255.
        EXPECT_EQ(b[0], 248);
        EXPECT_EQ(b[1], 252);
        EXPECT_EQ(b[2], 248);
        EXPECT_EQ(b[3], 255);
    }
    // Buffer, x, y, width, height and stride: the stride is 4 because a row is two pixels of two
    // bytes.
    EXPECT_EQ(fx.Last("grLfbReadRegion"), (std::vector<uint32_t>{1, 0, 0, 2, 2, 4}));
}

// ---- Mesh faces -----------------------------------------------------------------------------------------------

class GlideMeshFaces : public GlideDrawing
{
protected:
    // The vertex records and the deferred list are globals shared between tests, so both are set
    // afresh here. The board must be open before faces are drawn with the texture.
    void SetUp() override
    {
        Open("no_fog.txt");
        DeferredTriangles.count = 0;
        // Records 0..3: a square, y down; faces (0,3,2) and (0,2,1) run counter-clockwise on the screen.
        const float corners[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        for (int i = 0; i < 4; ++i) {
            TransformedVertex& v = TransformedVertexBuffer[i];
            // Zeroing the whole record also clears its clip dword, which one of the tests sets on
            // record 1.
            v = TransformedVertex{};
            v.d[0].f = corners[i][0];
            v.d[1].f = corners[i][1];
            v.d[2].u = 0xFFFFFFFFu;
            // Depth is already in the board's units here, unlike the 0 to 1 depth the triangle
            // slots take.
            v.d[3].f = 40000.0f;
            v.d[4].f = 1.0f;
        }
        faces.Add(MeshFace{0, 3, 2, kFaceAll});
        faces.Add(MeshFace{0, 2, 1, kFaceAll});
        texture = CTexture::Create(32, 32, 1, 0, "glide mesh");
    }
    void TearDown() override
    {
        // One test raises the count to the size of the list without filling the entries, so it
        // must not survive into a later flush.
        DeferredTriangles.count = 0;
        texture->EvictAll();
        texture->Release();
    }
    MeshFaceArray faces;
    CTexture* texture = nullptr;
};

// Faces are taken straight from the transformed records: no rescaling, and the corner order of the
// face is kept. Clipped and clockwise faces count as submitted only.
TEST_F(GlideMeshFaces, OpaqueFacesAreDrawnFromTheRecordsAsTheyStand)
{
    faces.Add(MeshFace{0, 1, 2, kFaceAll}); // clockwise: not drawn
    faces.Add(MeshFace{1, 2, 3, kFaceAll});
    // Record 1 belongs to each face except (0, 3, 2), so that is the one face drawn. (0, 2, 1) has
    // the right winding and is lost to the clip mark alone.
    TransformedVertexBuffer[1].d[kGlideClipDword].i = 1; // the last two lose a vertex
    Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 4);
    EXPECT_EQ(RenderState.TrianglesDrawn, 1);
    ASSERT_EQ(fx.Drawn().size(), 3u);
    // The second corner of face (0, 3, 2) is record 3, the lower left of the square.
    EXPECT_EQ(fx.Drawn()[1].x, 100.0f);
    EXPECT_EQ(fx.Drawn()[1].y, 200.0f);
    EXPECT_EQ(fx.Drawn()[0].depth, 40000.0f);
    EXPECT_EQ(fx.Calls("grTexSource").size(), 1u) << "the texture was selected";
}

// A translucent texture sends the faces to DeferredTriangles instead of the board. They count as
// drawn only once the flush hands them over, three vertices each.
TEST_F(GlideMeshFaces, TranslucentFacesWaitForTheFlush)
{
    texture->drawFlags = kTextureTranslucent;
    Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(DeferredTriangles.count, 2);
    EXPECT_EQ(RenderState.TrianglesDrawn, 0);
    EXPECT_EQ(fx.Drawn().size(), 0u);
    Renderer.FlushDeferredTriangles(0);
    EXPECT_EQ(RenderState.TrianglesDrawn, 2);
    EXPECT_EQ(fx.Drawn().size(), 6u);
    EXPECT_EQ(fx.Calls("grTexSource").size(), 1u) << "selected once for both";
}

TEST_F(GlideMeshFaces, DeferringPastTheListsGrowsThemInsteadOfWritingPast)
{
    texture->drawFlags = kTextureTranslucent;
    // Leaves exactly one free entry, so the second of the two faces has to grow the lists: room -
    // 1 + 2 = room + 1. The vertex list needs three entries for each triangle and must grow along
    // with it. The entries below the count were never filled, so this test must not flush.
    DeferredTriangles.count = DeferredTriangles.info.GetSize() - 1;
    const int32_t room = DeferredTriangles.info.GetSize();
    Renderer.DrawMeshFaces(texture, &faces, 1);
    EXPECT_EQ(DeferredTriangles.count, room + 1);
    EXPECT_GE(DeferredTriangles.info.GetSize(), room + 1);
    EXPECT_GE(DeferredTriangles.vertices.GetSize(), 3 * (room + 1));
}

TEST_F(GlideMeshFaces, TheHitTestNeedsTheCursorStrictlyInside)
{
    struct Case
    {
        float x, y;
        int32_t hit;
    };
    // (150, 180) is inside face (0, 3, 2). (150, 150) lies on the edge both faces share and so is
    // inside neither, (150, 200) lies on the bottom edge, and (250, 150) is outside the square.
    for (const Case& c : {Case{150, 180, 1}, Case{150, 150, 0}, Case{150, 200, 0}, Case{250, 150, 0}}) {
        CursorScreenX = c.x;
        CursorScreenY = c.y;
        EXPECT_EQ(Renderer.MeshHitTest(&faces), c.hit) << c.x << " " << c.y; // (150, 150) lies on the diagonal
    }
}

// ---- Ground --------------------------------------------------------------------------------------------------

namespace glide_ground_test {

constexpr int32_t kX0 = 10, kY0 = 20, kSide = 4; // visible corners 10..13 x 20..23: 3 x 3 cells

// A small flat ground of 3 x 3 cells: corner (x, y) on screen at (10 x, 10 y), every light cell's fog 200.
struct Ground
{
    // The map arrays cover 256 x 256 cells and are indexed by map position, while projected,
    // colours and light hold only the visible corners, indexed from (kX0, kY0) with stride kSide.
    std::vector<uint16_t> surface = std::vector<uint16_t>(65536, 0);
    std::vector<uint16_t> ground = std::vector<uint16_t>(65536, 1000);
    std::vector<uint32_t> tiles = std::vector<uint32_t>(65536, 0);
    std::vector<uint32_t> words = std::vector<uint32_t>(65536, 0);
    std::vector<uint8_t> resources = std::vector<uint8_t>(65536, 0);
    std::vector<uint8_t> flags = std::vector<uint8_t>(65536, 0);
    std::vector<uint16_t> blocks = std::vector<uint16_t>(4096, 0);
    std::vector<uint32_t> markFrames = std::vector<uint32_t>(31, 0);
    std::vector<ProjectedVertex> projected = std::vector<ProjectedVertex>(kSide * kSide);
    std::vector<VertexColour> colours = std::vector<VertexColour>(kSide * kSide, VertexColour{0.5f, 0.5f, 0.5f});
    std::vector<TerrainVertex> light = std::vector<TerrainVertex>(kSide * kSide);
    CursorPickState pick{1, -1.0f, -1, -1, -1};
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}};
    // Holds raw pointers into the vectors above, so tests may change elements but must not resize
    // the vectors.
    SceneFrameContext c;
    CTexture* textures[5] = {};

    Ground()
    {
        // The Glide policy selects real textures (32 x 32: the smallest the board's blocks take).
        for (CTexture*& t : textures)
            t = CTexture::Create(32, 32, 1, 0, "glide ground");
        for (int32_t y = kY0; y < kY0 + kSide; ++y)
            for (int32_t x = kX0; x < kX0 + kSide; ++x) {
                // The flags are indexed with x as the high part, whereas the tiles are indexed
                // with y as the high part.
                flags[size_t(x) * 256 + size_t(y)] = kMarkGround | kMarkProjected;
                projected[size_t((y - kY0) * kSide + (x - kX0))] = ProjectedVertex{float(x) * 10, float(y) * 10, 0.5f, 1};
            }
        for (auto& l : light)
            l = TerrainVertex{0, 0, 0, 1.0f, 0, 200.0f, 0};
        c.x0 = kX0;
        // The last corner is inclusive: 10 + 4 - 1 = 13. Four corners a side bound three cells.
        c.x1 = kX0 + kSide - 1;
        c.y0 = kY0;
        c.y1 = kY0 + kSide - 1;
        c.stride = kSide;
        c.projected = projected.data();
        c.colours = colours.data();
        c.light = light.data();
        c.cellFlags = flags.data();
        c.heightMap = surface.data();
        c.groundHeights = ground.data();
        c.tiles = tiles.data();
        c.cellWords = words.data();
        c.resourceAmounts = resources.data();
        c.blockVisibility = blocks.data();
        c.placementMarkFrames = markFrames.data();
        c.terrainTexture = textures[0];
        c.kindsTexture = textures[1];
        c.arrowsTexture = textures[2];
        c.resourceTexture = textures[3];
        c.markTexture = textures[4];
        c.hasPlayer = true;
        c.sideMask = 1;
        c.pick = &pick;
        c.viewMatrix = view;
        c.projectionScale = 0.5f;
        // Keeps the cursor off the ground, which covers 100 to 130 by 200 to 230 on the screen.
        c.cursorX = c.cursorY = -100;
    }
    // Releases the textures, so a Ground has to go out of scope before the device it was drawn
    // with is closed.
    ~Ground()
    {
        for (CTexture* t : textures) {
            t->EvictAll();
            t->Release();
        }
    }
    // A copy's context would still point into the source's vectors, and both destructors would
    // release the same textures.
    Ground(const Ground&) = delete;
    Ground& operator=(const Ground&) = delete;
};

// Corner number (0 = (x, y), 1 = (x, y + 1), 2 = (x + 1, y), 3 = (x + 1, y + 1)) of a drawn vertex of cell (10, 20).
int CornerOf(const g::RecordedVertex& v)
{
    // Exact comparison works because the positions are whole multiples of ten. Corner 3 is at
    // (110, 210), giving 2 + 1; vertices of other cells get meaningless numbers.
    return (v.x == 110.0f ? 2 : 0) + (v.y == 210.0f ? 1 : 0);
}

} // namespace glide_ground_test

using namespace glide_ground_test;

class GlideGround : public GlideDrawing
{
protected:
    void SetUp() override { Open(); }
};

TEST_F(GlideGround, EachCellIsTwoTrianglesSplitByItsDiagonal)
{
    struct Case
    {
        uint32_t tile;
        int corners[6];
    };
    // Bit 15 of the tile selects the diagonal: set, the triangles share corners 1 and 2; clear,
    // they share 0 and 3. All four triangles run counter-clockwise on the screen.
    for (const Case& k : {Case{1u << 15, {0, 1, 2, 1, 3, 2}}, Case{0, {0, 3, 2, 1, 3, 0}}}) {
        Ground ground;
        // Only cell (10, 20) gets the case's tile. It is drawn first, so its two triangles are the
        // first six vertices.
        ground.tiles[size_t(kY0) * 256 + kX0] = k.tile;
        g::Recording().Clear();
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        DrawTerrainOverlay(ground.c, *MakeGlideTerrainPolicy(true), 1, 0, 0, 0, 1);
        const auto v = fx.Drawn();
        ASSERT_EQ(v.size(), 9u * 6u);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(CornerOf(v[size_t(n)]), k.corners[n]) << k.tile << " vertex " << n;
        EXPECT_EQ(RenderState.TrianglesDrawn, 18);
        EXPECT_FLOAT_EQ(v[0].fog, FogIndexTable()[200]);
        EXPECT_EQ(v[0].colour >> 24, 255u);
        EXPECT_EQ(v[0].w, 1.0f);
    }
}

TEST_F(GlideGround, DecalsTakeTheCellFogOnlyWhenAskedAndShadowsCountTwoACell)
{
    Ground ground;
    // Covers cells 10 to 11 by 20 to 21, four in all, hence 4 * 6 vertices for a decal and 8
    // triangles for the shadow.
    const TerrainDecalArea area{10, 20, 12, 22, 11.0f, 21.0f, 0, -1, -1, 1, 1};
    const float tint[4] = {255, 128, 0, 255};
    for (int32_t fog : {0, 1}) {
        g::Recording().Clear();
        DrawTerrainDecalTinted(ground.c, *MakeGlideTerrainPolicy(true), area, tint, fog);
        const auto v = fx.Drawn();
        ASSERT_EQ(v.size(), 4u * 6u);
        // Without the cell fog a decal carries 1.0, the value of table entry 255, not a missing
        // coordinate.
        for (const auto& vertex : v)
            EXPECT_FLOAT_EQ(vertex.fog, fog ? FogIndexTable()[200] : 1.0f) << fog;
    }
    RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
    g::Recording().Clear();
    DrawTerrainShadow(ground.c, *MakeGlideTerrainPolicy(true), area);
    EXPECT_EQ(RenderState.TrianglesSubmitted, 8);
    EXPECT_EQ(RenderState.TrianglesDrawn, 8);
    EXPECT_EQ(fx.Calls("grDrawTriangle").size(), 8u);
}

TEST_F(GlideGround, WithoutTheExtensionNoGroundRecordCarriesAFogCoordinate)
{
    // SetUp has already opened the default board, so it is closed before the one without the
    // extension is opened.
    CloseGraphicsDevice(1);
    Open("no_fog.txt");
    EXPECT_EQ(Renderer.GetFogCapability(), 0);
    Ground ground;
    DrawTerrainOverlay(ground.c, *MakeGlideTerrainPolicy(false), 1, 0, 0, 0, 1);
    const auto v = fx.Drawn();
    // An empty drawing would let the loop below pass without checking anything.
    ASSERT_FALSE(v.empty());
    for (const auto& vertex : v)
        EXPECT_FALSE(vertex.hasFog);
    EXPECT_EQ(fx.Calls("grFogMode").size(), 0u);
}

// The board's ground is the shared routine's at Glide's scales, corner for corner, up to the encoding: colours
// rounded into the packed word, the fog value through the fog table.
TEST_F(GlideGround, TheGroundIsTheSharedRoutinesUpToEncoding)
{
    Ground ground;
    for (int32_t y = kY0; y < kY0 + kSide; ++y)
        for (int32_t x = kX0; x < kX0 + kSide; ++x) {
            // A checkerboard of bit 15, since % binds before <<, so both diagonals are compared.
            ground.tiles[size_t(y) * 256 + size_t(x)] = uint32_t(x + y) % 2 << 15;
            // Red differs by column in steps that need rounding, and fog by row: 140, 147, 104 and
            // 111. A corner that took its light from the wrong place would show up.
            ground.light[size_t((y - kY0) * kSide + (x - kX0))].addR = float(x - kX0) * 0.13f;
            ground.light[size_t((y - kY0) * kSide + (x - kX0))].fog = 100.0f + float(y * 7 % 50);
        }
    // Records the shared routine's triangles with colours scaled to 255 and texture coordinates to
    // 256, the scales the board uses. Both draws below must get the same arguments, or the
    // comparison means nothing.
    TerrainRecordingPolicy shared(255.0f, 256.0f);
    DrawTerrainOverlay(ground.c, shared, 1, 1, 0, 0, 1);
    DrawTerrainOverlay(ground.c, *MakeGlideTerrainPolicy(true), 1, 1, 0, 0, 1);
    const auto v = fx.Drawn();
    ASSERT_EQ(v.size(), 3 * shared.triangles.size());
    ASSERT_GE(shared.triangles.size(), 18u);
    // The same triangles in the same order; within one, the board has its own corner order.
    auto byPlace = [](auto a, auto b) { return std::make_pair(a.x, a.y) < std::make_pair(b.x, b.y); };
    for (size_t t = 0; t < shared.triangles.size(); ++t) {
        std::array<TerrainCorner, 3> sc = {shared.triangles[t].v[0], shared.triangles[t].v[1], shared.triangles[t].v[2]};
        std::array<g::RecordedVertex, 3> bc = {v[3 * t], v[3 * t + 1], v[3 * t + 2]};
        // The three corners of a triangle lie at different places, so sorting both sides by (x, y)
        // pairs them up whatever corner each list starts with.
        std::sort(sc.begin(), sc.end(), byPlace);
        std::sort(bc.begin(), bc.end(), byPlace);
        for (size_t k = 0; k < 3; ++k) {
            const TerrainCorner& c = sc[k];
            const g::RecordedVertex& b = bc[k];
            EXPECT_EQ(b.x, c.x);
            EXPECT_EQ(b.y, c.y);
            EXPECT_EQ(b.depth, c.depth);
            EXPECT_EQ(b.s, c.u);
            EXPECT_EQ(b.t, c.v);
            EXPECT_EQ(b.colour >> 16 & 0xFF, uint32_t(std::lround(c.r))) << t;
            EXPECT_EQ(b.colour >> 8 & 0xFF, uint32_t(std::lround(c.g)));
            EXPECT_EQ(b.colour >> 24, uint32_t(std::lround(c.a)));
            // The cast cuts the fraction just as the board does when it picks the table entry.
            EXPECT_FLOAT_EQ(b.fog, FogIndexTable()[size_t(c.fog)]);
        }
    }
}

// The routine hands every policy the light cell's fog as it stands: the board cuts it toward zero into its fog
// table, Direct3D rounds it into the specular alpha. Ground, arrows and shadows alike.
TEST_F(GlideGround, EachBackEndEncodesTheUnroundedCellFogItsOwnWay)
{
    struct Case
    {
        float fog;
        size_t glideEntry;
        uint32_t direct3DByte;
    };
    // 100.7 gives entry 100 on the board but byte 101 in Direct3D. 100.2 and 255 come out alike in
    // both, and 0.6 shows the split at the bottom: 0 against 1.
    const Case cases[] = {{100.7f, 100, 101}, {254.9f, 254, 255}, {100.2f, 100, 100}, {0.6f, 0, 1}, {255.0f, 255, 255}};
    const TerrainDecalArea area{10, 20, 12, 22, 11.0f, 21.0f, 0, -1, -1, 1, 1};
    auto paint = [](Ground& ground, float fog) {
        for (auto& l : ground.light)
            l.fog = fog;
    };
    for (const Case& k : cases) {
        Ground ground;
        paint(ground, k.fog);
        g::Recording().Clear();
        DrawTerrainOverlay(ground.c, *MakeGlideTerrainPolicy(true), 1, 1, 0, 0, 1);
        DrawTerrainShadow(ground.c, *MakeGlideTerrainPolicy(true), area);
        const auto v = fx.Drawn();
        // Nine cells of ground alone make 54 vertices, so more than that shows something was drawn
        // on top of the ground.
        ASSERT_GT(v.size(), 9u * 6u);
        for (const auto& vertex : v)
            ASSERT_FLOAT_EQ(vertex.fog, FogIndexTable()[k.glideEntry]) << k.fog;
    }
    // The Glide device is closed before the Direct3D one is opened, as both are reached through
    // the same global Renderer.
    CloseGraphicsDevice(1);

    Direct3DFixture d3d;
    d3d.List(LoadFakeMachine("one_device.txt"));
    ASSERT_TRUE(d3d.Open(0, 640, 480, 16, false));
    const float black[4] = {0, 0, 0, 255};
    ASSERT_EQ(Renderer.BeginFrame(black, 1), 1);
    for (const Case& k : cases) {
        Ground ground;
        paint(ground, k.fog);
        plat::d3d::Recording().Clear();
        DrawTerrainOverlay(ground.c, *MakeDirect3DTerrainPolicy(), 1, 1, 0, 0, 1);
        DrawTerrainShadow(ground.c, *MakeDirect3DTerrainPolicy(), area);
        // Counts the corners checked, so that a run with no or too few recorded primitives fails.
        // The bound is four corners a cell, as indexed triangles can share them.
        size_t corners = 0;
        for (const auto& e : d3d.Events("DrawIndexedPrimitive"))
            for (const plat::d3d::TLVertex& vertex : e.vertices) {
                // Fog travels in the top byte of the specular colour, so the other three bytes are
                // shifted away.
                ASSERT_EQ(vertex.specular >> 24, k.direct3DByte) << k.fog;
                ++corners;
            }
        ASSERT_GT(corners, 9u * 4u);
    }
}
