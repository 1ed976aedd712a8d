#include "setup/setup_settings.h"

#include "foundation/platform_services.h"
#include "platform/log.h"
#include "shell/settings_keys.h"

#include <vector>

namespace {

plat::Registry* g_registry = nullptr;

bool OpenUserKey(const char* subkey, plat::RegKey& key)
{
    const std::string path = EditionBaseKey() + "\\" + subkey;
    return key.Create(plat::Hive::CurrentUser, path, plat::RegAccess::All, SetupRegistry());
}

} // namespace

plat::Registry& SetupRegistry()
{
    return g_registry ? *g_registry : plat::Registry::Global();
}

void SetSetupRegistry(plat::Registry* registry)
{
    g_registry = registry;
}

uint32_t ReadSetupDword(const char* subkey, const char* name, uint32_t defaultValue)
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, subkey, SetupRegistry());
    uint32_t value = 0;
    if (pair.user.QueryDword(name, value) || pair.machine.QueryDword(name, value))
        return value;
    if (!pair.user.SetDword(name, defaultValue))
        plat::Log("Setup: the default of %s\\%s could not be written\n", subkey, name);
    return defaultValue;
}

bool WriteSetupDword(const char* subkey, const char* name, uint32_t value)
{
    plat::RegKey key;
    if (OpenUserKey(subkey, key) && key.SetDword(name, value))
        return true;
    plat::Log("Setup: %s\\%s could not be written\n", subkey, name);
    return false;
}

bool WriteSetupString(const char* subkey, const char* name, const std::string& value)
{
    plat::RegKey key;
    if (OpenUserKey(subkey, key) && key.SetString(name, value))
        return true;
    plat::Log("Setup: %s\\%s could not be written\n", subkey, name);
    return false;
}

bool OpenAutorunKey(plat::RegKey& key)
{
    return key.Create(plat::Hive::LocalMachine, kAutorunKeyPath, plat::RegAccess::All, SetupRegistry());
}

bool AutorunSwitchedOff(const plat::RegKey& key)
{
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    // A value longer than the two-byte buffer it is read into does not read at all.
    if (!key.QueryValue(kAutorunValueName, &kind, &data) || data.size() > 2 || data.empty())
        return false;
    return data[0] == '1' && (data.size() == 1 || data[1] == 0);
}

bool WriteAutorunSwitch(plat::RegKey& key, bool off)
{
    const char text = off ? '1' : '0';
    if (key.SetValue(kAutorunValueName, plat::kRegSz, &text, 1))
        return true;
    plat::Log("Setup: %s\\%s could not be written\n", kAutorunKeyPath, kAutorunValueName);
    return false;
}
