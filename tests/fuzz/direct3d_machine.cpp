// Descriptions of fake display drivers: the reader must refuse or take any text, and whatever it takes must
// enumerate without crashing.
#include "platform/d3d/d3d.h"
#include "render/d3d/direct3d.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::d3d::FakeMachine machine;
    if (plat::d3d::ParseFakeMachine(text, machine)) {
        plat::d3d::SetMachine(machine);
        EnumerateDirectDrawDrivers();
        ReleaseDirect3DInterfaces();
        plat::d3d::ResetMachine();
    }
    return 0;
}
