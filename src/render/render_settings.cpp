/*
 * Reads and writes renderer settings through a pair of registry keys, with the user's value hiding
 * the machine's. Open must come before the queries, and every key it opens belongs to the registry
 * that RenderRegistry answers at that moment. Changing the registry later does not move keys
 * already open.
 */
#include "render/render_settings.h"

#include "foundation/platform_services.h"

namespace {

plat::Registry*& Override()
{
    static plat::Registry* registry = nullptr;
    return registry;
}

} // namespace

plat::Registry& RenderRegistry()
{
    return Override() ? *Override() : plat::Registry::Global();
}

void SetRenderRegistry(plat::Registry* registry)
{
    Override() = registry;
}

bool RenderSettingsKey::Open(const char* subkey)
{
    Close();
    std::string path = EditionBaseKey() + "\\" + subkey;
    plat::Registry& registry = RenderRegistry();
    // Where the user key cannot be created with full access, an existing one is still opened for
    // reading, so its values keep their precedence.
    if (!user_.Create(plat::Hive::CurrentUser, path, plat::RegAccess::All, registry))
        user_.Open(plat::Hive::CurrentUser, path, plat::RegAccess::Read, registry);
    machine_.Open(plat::Hive::LocalMachine, path, plat::RegAccess::Read, registry);
    // One key is enough, as the queries try both.
    return user_.IsOpen() || machine_.IsOpen();
}

void RenderSettingsKey::Close()
{
    user_.Close();
    machine_.Close();
}

bool RenderSettingsKey::IsPresent(const char* name) const
{
    return user_.QueryValueInfo(name, nullptr, nullptr) || machine_.QueryValueInfo(name, nullptr, nullptr);
}

bool RenderSettingsKey::QueryDword(const char* name, uint32_t& value) const
{
    return user_.QueryDword(name, value) || machine_.QueryDword(name, value);
}

uint32_t RenderSettingsKey::ReadDword(const char* name, uint32_t fallback)
{
    uint32_t value = 0;
    if (QueryDword(name, value))
        return value;
    // The written default becomes the user's own value, so a different fallback passed later has
    // no effect. The fallback is returned whether or not the write succeeds.
    user_.SetDword(name, fallback);
    return fallback;
}

bool RenderSettingsKey::QueryString(const char* name, std::string& value) const
{
    return user_.QueryString(name, value) || machine_.QueryString(name, value);
}

bool RenderSettingsKey::WriteDword(const char* name, uint32_t value)
{
    return user_.SetDword(name, value);
}
