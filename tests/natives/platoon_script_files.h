// The sample data's two built platoon scripts (human and computer), mounted under their names for the tests
// that run them, with the natives and order table they need.
#pragma once
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "script/native_registration.h"
#include "vehicles/order_descriptor.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// False when the scripts were not built (no clang); then nothing is mounted.
inline bool MountPlatoonScripts()
{
    BuildOrderDescriptors();
    ScriptNativeTable().Clear();
    if (!RegisterScriptNatives())
        return false;
    UnmountScriptFiles();
    for (int table = 0; table < 2; ++table) {
        const std::string name = "Platoon" + std::to_string(table);
        std::ifstream in(VANTREL_BINARY_DIR "/scripts/" + name + ".eco", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return false;
        MountTestFile("Scripts\\Units\\" + name + ".eco", bytes);
    }
    return true;
}
