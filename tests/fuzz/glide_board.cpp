// Descriptions of Glide boards: the reader must refuse or take any text, and whatever it takes must list and open
// without crashing.
#include "platform/glide/glide3.h"
#include "render/device_list.h"
#include "render/glide/glide.h"
#include "render/renderer_interface.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::glide::BoardDescription board;
    if (plat::glide::ParseBoardDescription(text, board)) {
        plat::glide::SetBoard(board);
        GraphicsDeviceList.SetSize(0);
        EnumerateGlideDevices();
        if (GlideOpen("glide3x.dll", nullptr, 1, 640, 480))
            Renderer.BeginFrame(nullptr, 1);
        GlideClose(0);
        GraphicsDeviceList.SetSize(0);
        plat::glide::ResetBoard();
    }
    return 0;
}
