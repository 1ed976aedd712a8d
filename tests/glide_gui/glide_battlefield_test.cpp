// The battlefield picture's frame (the level with 200 units, trees, their shadows, marks and arrows) drawn through
// the Glide board, the Direct3D device and the recording back end in Glide's and OpenGL's conventions: every back
// end receives the same triangles.
#include "fixtures/back_end_triangles.h"
#include "fixtures/battlefield_scene.h"
#include "fixtures/leak_check_pause.h"
#include "platform/d3d/d3d.h"
#include "platform/glide/glide3.h"
#include "platform/window.h"
#include "render/recording_back_end.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace glide_battlefield_test {

class GlideBattlefield : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepared = BattlefieldScene::Prepare(VANTREL_DATAKIT); }
    static void TearDownTestSuite() { BattlefieldScene::Finish(); }
    void SetUp() override
    {
        ASSERT_EQ(prepared, "");
        PauseLeakCheck(); // Mesa's shader compiler allocates where no suppression reaches
        std::string error;
        ASSERT_TRUE(window.Create("Vantrel", BattlefieldScene::kWidth, BattlefieldScene::kHeight, plat::WindowOpenGL,
                                  &error))
            << error;
    }
    void TearDown() override
    {
        window.Destroy();
        ResumeLeakCheck();
    }

    // The first frame finds the visible area and the view; the second, which the picture shows, is logged.
    // Answers the triangles the back end submitted and did not draw in it.
    static int32_t DrawLogged(BattlefieldScene& scene, bool& logging)
    {
        scene.Frame();
        RenderState.TrianglesSubmitted = RenderState.TrianglesDrawn = 0;
        logging = true;
        scene.Frame();
        logging = false;
        return RenderState.TrianglesSubmitted - RenderState.TrianglesDrawn;
    }

    static inline std::string prepared;
    plat::Window window;
};

TEST_F(GlideBattlefield, TheBattlefieldTrianglesAreTheSameOnEveryBackEnd)
{
    std::string error;
    std::vector<SceneTriangle> board, device;
    int32_t glideDropped = 0, direct3DDropped = 0;
    {
        BattlefieldScene scene;
        ASSERT_TRUE(scene.Open(window, "Glide 0", 16, &error)) << error;
        plat::glide::Recording().Clear();
        glideDropped = DrawLogged(scene, plat::glide::Recording().on);
        EXPECT_GE(scene.VisibleGroundObjectCount(), 100);
        board = GlideBoardTriangles();
    }
    ASSERT_GT(board.size(), 5000u);
    int32_t blended = 0, fogged = 0;
    for (const SceneTriangle& t : board) {
        blended += t[0].rgba[3] < 255.0f || t[1].rgba[3] < 255.0f || t[2].rgba[3] < 255.0f;
        fogged += t[0].fog >= 0 && t[0].fog < 255.0f;
    }
    std::printf("Glide board: %zu triangles, %d not opaque, %d fogged\n", board.size(), blended, fogged);
    EXPECT_GT(fogged, 1000);

    {
        BattlefieldScene scene;
        ASSERT_TRUE(scene.Open(window, "display Direct3D HAL", 32, &error)) << error;
        plat::d3d::Recording().Clear();
        direct3DDropped = DrawLogged(scene, plat::d3d::Recording().enabled);
        device = Direct3DDeviceTriangles();
    }
    const TriangleComparison d = CompareTriangles(board, device, true);
    // The hull shadows hand the triangle slot a depth already mapped, which Glide's depth range takes past 1: its
    // guard band drops them where the others draw them. Every triangle only Direct3D drew must be one of those.
    const int32_t onlyElsewhere = glideDropped - direct3DDropped;
    std::printf("Direct3D device: %zu triangles, unmatched %d, differing %d, worst %g px, depth %g, colour %g, "
                "uv %g, fog entries %g; dropped by Glide only %d\n",
                device.size(), d.unmatched, d.differing, double(d.worstXY), double(d.worstDepth), double(d.worstColour),
                double(d.worstUV), double(d.worstFog), onlyElsewhere);
    EXPECT_EQ(device.size(), board.size() + size_t(onlyElsewhere));
    EXPECT_EQ(d.unmatched, onlyElsewhere);
    EXPECT_EQ(d.differing, 0);
    for (size_t i : d.missed)
        if (onlyElsewhere == 0)
            ADD_FAILURE() << "Direct3D: " << DescribeTriangle(device[i]);

    for (const int32_t imitate : {kRendererGlide, kRendererOpenGL}) {
        std::vector<SceneTriangle> recorded;
        std::vector<int> slots;
        {
            BattlefieldScene scene;
            ASSERT_TRUE(scene.OpenRecording(window, imitate, &error)) << error;
            scene.Frame();
            RecordingBackEnd::ClearLog();
            scene.Frame();
            recorded = RecordedBackEndTriangles(imitate, BattlefieldScene::kHeight);
            for (const RecordedTriangle& t : RecordingBackEnd::Triangles())
                slots.push_back(t.slot);
        }
        const TriangleComparison r = CompareTriangles(board, recorded);
        std::printf("%s conventions: %zu triangles, unmatched %d, differing %d, worst %g px, depth %g, colour %g, "
                    "uv %g\n",
                    imitate == kRendererOpenGL ? "OpenGL" : "Glide", recorded.size(), r.unmatched, r.differing,
                    double(r.worstXY), double(r.worstDepth), double(r.worstColour), double(r.worstUV));
        // In Glide's conventions the recording back end drops what the board drops.
        const int32_t extra = imitate == kRendererGlide ? 0 : onlyElsewhere;
        EXPECT_EQ(recorded.size(), board.size() + size_t(extra)) << imitate;
        EXPECT_EQ(r.unmatched, extra) << imitate;
        EXPECT_EQ(r.differing, 0) << imitate;
        for (size_t i : r.missed)
            if (extra == 0 || slots[i] != RendererSlot::DrawTriangleFog)
                ADD_FAILURE() << imitate << ": " << DescribeTriangle(recorded[i]) << " slot " << slots[i];
    }
}

} // namespace glide_battlefield_test

#endif
