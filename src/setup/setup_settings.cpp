#include "setup/setup_settings.h"

#include "foundation/platform_services.h"
#include "platform/log.h"
#include "setup/setup_host.h"
#include "shell/settings_keys.h"

#include <vector>

namespace {

plat::Registry* g_registry = nullptr;
// The settings store whose failed write the person was told of; one box a store is enough.
const plat::Registry* g_reportedStore = nullptr;

// A setting that cannot be written is said on the standard error stream and, the first time, in a message box
// naming the settings file, since the choices made in the dialog will not be kept.
void ReportUnwritten(plat::Hive hive, const std::string& what)
{
    plat::Registry& store = SetupRegistry();
    const std::string file = store.HivePath(hive);
    plat::Log("Setup: %s could not be written to %s\n", what.c_str(), file.c_str());
    if (g_reportedStore == &store)
        return;
    g_reportedStore = &store;
    TheSetupHost().MessageBox(nullptr,
                              "The settings cannot be saved to " + file + " (" + what +
                                  " could not be written). The choices made here will not be kept.",
                              "Vantrel Setup", BoxButtons::Ok);
}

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
    g_reportedStore = nullptr;
}

uint32_t ReadSetupDword(const char* subkey, const char* name, uint32_t defaultValue)
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, subkey, SetupRegistry());
    uint32_t value = 0;
    if (pair.user.QueryDword(name, value) || pair.machine.QueryDword(name, value))
        return value;
    if (!pair.user.SetDword(name, defaultValue))
        ReportUnwritten(plat::Hive::CurrentUser, std::string("the default of ") + subkey + "\\" + name);
    return defaultValue;
}

bool WriteSetupDword(const char* subkey, const char* name, uint32_t value)
{
    plat::RegKey key;
    if (OpenUserKey(subkey, key) && key.SetDword(name, value))
        return true;
    ReportUnwritten(plat::Hive::CurrentUser, std::string(subkey) + "\\" + name);
    return false;
}

bool WriteSetupString(const char* subkey, const char* name, const std::string& value)
{
    plat::RegKey key;
    if (OpenUserKey(subkey, key) && key.SetString(name, value))
        return true;
    ReportUnwritten(plat::Hive::CurrentUser, std::string(subkey) + "\\" + name);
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
    ReportUnwritten(plat::Hive::LocalMachine, std::string(kAutorunKeyPath) + "\\" + kAutorunValueName);
    return false;
}
