/*
 * Opens a pair of registry keys and reads settings through it. OpenSettingsPair comes first; the
 * queries work on whichever keys it left open, and only the DWORD query writes anything back.
 */
#include "shell/settings_keys.h"

bool OpenSettingsPair(RegistryKeyPair& pair, const char* subkey, plat::Registry& registry)
{
    pair.Close();
    std::string path = EditionBaseKey() + "\\" + subkey;
    // Creating asks for full access; where that fails, an existing user key may still open for
    // reading, and its stored values then count.
    if (!pair.user.Create(plat::Hive::CurrentUser, path, plat::RegAccess::All, registry))
        pair.user.Open(plat::Hive::CurrentUser, path, plat::RegAccess::Read, registry);
    pair.machine.Open(plat::Hive::LocalMachine, path, plat::RegAccess::Read, registry);
    return pair.user.IsOpen() || pair.machine.IsOpen();
}

uint32_t QuerySettingDword(RegistryKeyPair& pair, const char* name, uint32_t defaultValue)
{
    uint32_t value = 0;
    if (pair.user.QueryDword(name, value) || pair.machine.QueryDword(name, value))
        return value;
    // The result is not looked at: the default is used even when it could not be stored.
    pair.user.SetDword(name, defaultValue);
    return defaultValue;
}

bool HasSettingValue(const RegistryKeyPair& pair, const char* name)
{
    return pair.user.QueryValueInfo(name, nullptr, nullptr) || pair.machine.QueryValueInfo(name, nullptr, nullptr);
}

bool QuerySettingString(const RegistryKeyPair& pair, const char* name, std::string& value)
{
    value.clear();
    return pair.user.QueryString(name, value) || pair.machine.QueryString(name, value);
}
