/*
 * Keeps a borrowed pointer to a substitute registry, which must outlive its use; null selects the
 * global one.
 */
#include "ui/interface_registry.h"

#include "platform/registry.h"

namespace {

plat::Registry* s_registry = nullptr;

} // namespace

plat::Registry& InterfaceRegistry()
{
    return s_registry != nullptr ? *s_registry : plat::Registry::Global();
}

void SetInterfaceRegistry(plat::Registry* registry)
{
    s_registry = registry;
}
