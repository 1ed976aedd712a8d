// Objects handed to ecolink from anywhere: reading an ELF object and linking it must never crash, read outside
// the input or write outside the blocks it builds, and whatever it accepts must pass the module checks the game
// applies when it loads a module.
#include "script/eco_linker.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScriptImage image;
    std::string error;
    if (LinkEcoFromElf(data, size, image, error)) {
        std::string why;
        if (!image.Validate(kScriptNativeCount, why))
            std::abort();
        const uint8_t guid[16] = {1};
        if (MakeEcoFile(image, guid, 2).size() < image.code.size())
            std::abort();
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }
    return 0;
}
