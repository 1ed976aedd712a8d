// A settings store of its own for one test, which the renderer reads while the test runs.
#pragma once
#include "foundation/platform_services.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "render/render_settings.h"

#include <cstdint>
#include <string>

// Lives for the length of a test: the constructor hands the renderer a pointer to registry_, and
// the destructor takes it back before the members are destroyed, so the renderer is not left with
// a dangling pointer.
class RenderRegistryFixture
{
public:
    RenderRegistryFixture() : registry_(folder_ / "user.reg", folder_ / "machine.reg")
    {
        SetRenderRegistry(&registry_);
    }
    ~RenderRegistryFixture() { SetRenderRegistry(nullptr); }

    plat::RegKey Key(plat::Hive hive, const char* subkey)
    {
        plat::RegKey key;
        key.Create(hive, EditionBaseKey() + "\\" + subkey, plat::RegAccess::All, registry_);
        return key;
    }
    void SetDword(plat::Hive hive, const char* subkey, const char* name, uint32_t value)
    {
        Key(hive, subkey).SetDword(name, value);
    }
    void SetString(plat::Hive hive, const char* subkey, const char* name, const char* value)
    {
        Key(hive, subkey).SetString(name, value);
    }
    // The result is false when the key cannot be opened as well as when the value cannot be read;
    // in the first case the query is not made.
    bool UserDword(const char* subkey, const char* name, uint32_t& value)
    {
        plat::RegKey key;
        return key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + subkey, plat::RegAccess::Read, registry_) &&
               key.QueryDword(name, value);
    }
    bool UserHas(const char* subkey, const char* name)
    {
        plat::RegKey key;
        return key.Open(plat::Hive::CurrentUser, EditionBaseKey() + "\\" + subkey, plat::RegAccess::Read, registry_) &&
               key.QueryValueInfo(name, nullptr, nullptr);
    }

private:
    // Must stay declared before registry_, which is built from paths inside this folder and has to
    // be destroyed first.
    TempFolder folder_;
    plat::Registry registry_;
};
