// A device closed while the program ends, from a static object's destructor (as the drawing benchmarks close
// theirs), after textures went to the card: the close must find the back end's own tables still standing.
#include "fixtures/direct3d_fixture.h"
#include "scene/texture/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace direct3d_close_test {

// Made before the first upload, so ended after every table that an upload makes on first use.
struct DeviceClosedAtExit
{
    Direct3DFixture fx;
    CTexture* texture = nullptr;

    ~DeviceClosedAtExit()
    {
        CloseGraphicsDevice(1);
        if (texture)
            texture->Release();
    }
};

void OpenUploadAndExit()
{
    static DeviceClosedAtExit device;
    device.fx.List(LoadFakeMachine("one_device.txt"));
    if (!device.fx.Open(0, 640, 480, 16, false))
        std::exit(2);
    const float black[4] = {0, 0, 0, 255};
    Renderer.BeginFrame(black, 1);
    device.texture = CTexture::Create(64, 64, 1, 0, "close at exit");
    device.texture->images[0]->Fill(0xFF336699);
    device.texture->Select(0, kFullDetail);
    Renderer.EndFrame(1);
    if (!device.texture->images[0]->residentLevel)
        std::exit(3);
    std::exit(0);
}

} // namespace direct3d_close_test

TEST(Direct3DClose, ADeviceClosedAsTheProgramEndsAfterUploadsEndsCleanly)
{
    // A process of its own that runs only this test: nothing before it made the tables.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(direct3d_close_test::OpenUploadAndExit(), ::testing::ExitedWithCode(0), "");
}
