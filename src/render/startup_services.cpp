#include "render/startup_services.h"

#include "shell/settings_keys.h"

namespace {

void ReadEnumerationFlag(const char* name)
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, "Graphics\\Enumeration");
    QuerySettingDword(pair, name, 1);
}

} // namespace

void EnumerateGlideDevices()
{
    ReadEnumerationFlag("Glide");
}


void RendererPassThrough(int) {}
