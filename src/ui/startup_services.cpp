#include "ui/startup_services.h"

#include "foundation/platform_services.h"

namespace {

bool loaded = false;

} // namespace

void LoadInterfaceSettings()
{
    if (loaded)
        return;
    loaded = true;
    RegistryKeyPair pair;
    pair.Open("Interface");
}

void ReleaseInterfaceSchemes() {}
