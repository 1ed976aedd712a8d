/*
 * Wraps the platform layer for the rest of the program. The system's version record fills itself
 * during static initialisation, so the entry point need not ask for it. A registry key pair builds
 * its path from the edition's base key, opens the user and machine keys separately and works with
 * whichever opened. The program's version text comes from scanning the version resource for its
 * fixed information, whose two product version words are then formatted.
 */
#include "foundation/platform_services.h"
#include "platform/text.h"

#include "platform/resource.h"

#include <cctype>
#include <cstdio>
#include <cstring>

uint32_t StartupSwitches[3] = {1, 1, 0};

COsVersionInfo OsVersionInfo;

namespace {

bool FillOsVersionInfo()
{
    plat::OsVersion version = plat::GetOsVersion();
    OsVersionInfo.majorVersion = version.major;
    OsVersionInfo.minorVersion = version.minor;
    OsVersionInfo.buildNumber = version.build;
    OsVersionInfo.platformId = 2;
    std::snprintf(OsVersionInfo.csdVersion, sizeof OsVersionInfo.csdVersion, "%s", version.name.c_str());
    return true;
}

// Exists to run the fill as a static initialiser; initialisers of other translation units may run
// before it and see the record's defaults.
const bool s_osVersionFilled = FillOsVersionInfo();

uint32_t ReadU32(const uint8_t* p)
{
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::string EditionBaseKey()
{
    return plat::LoadString(7936);
}

bool RegistryKeyPair::Open(const char* subkey, plat::Registry& registry)
{
    // Both keys are dropped first, so a failed reopen cannot leave a key of the previous path
    // behind.
    Close();
    // A user key that refuses full access is tried again read only, so an open user key is not
    // proof that it can be written.
    std::string path = EditionBaseKey() + "\\" + subkey;
    if (!user.Open(plat::Hive::CurrentUser, path, plat::RegAccess::All, registry))
        user.Open(plat::Hive::CurrentUser, path, plat::RegAccess::Read, registry);
    machine.Open(plat::Hive::LocalMachine, path, plat::RegAccess::Read, registry);
    return user.IsOpen() || machine.IsOpen();
}

void RegistryKeyPair::Close()
{
    user.Close();
    machine.Close();
}

bool RegistryKeyPair::ListSubkeys(CStringArray& out) const
{
    out.SetSize(0);
    for (const plat::RegKey* key : {&user, &machine}) {
        uint32_t count = 0;
        if (!key->IsOpen() || !key->QueryInfo(&count, nullptr))
            continue;
        for (uint32_t i = count; i-- > 0;) {
            std::string name;
            if (!key->EnumSubKey(i, name))
                continue;
            bool listed = false;
            // A name present in both hives is listed once, in the user key's spelling.
            if (key == &machine) {
                for (const CString& existing : out)
                    listed = listed || plat::EqualNoCase(name, existing.c_str());
            }
            if (!listed)
                out.Add(CString(name.c_str()));
        }
    }
    return true;
}

bool GetProgramVersionText(CString& out)
{
    out = EmptyString;
    plat::ResourceBytes block;
    if (!plat::FindResource(plat::kResourceVersion, 1, block))
        return false;
    // The fixed information follows the block's header; find it by its signature on a 4-byte boundary.
    for (size_t at = 0; block.size >= 52 && at <= block.size - 52; at += 4) {
        if (ReadU32(block.data + at) != 0xFEEF04BD)
            continue;
        // The loop leaves room for the whole 52-byte structure, so the product version words at
        // offsets 16 and 20 lie inside the block.
        FormatProductVersion(ReadU32(block.data + at + 16), ReadU32(block.data + at + 20), out);
        return true;
    }
    return false;
}

void FormatProductVersion(uint32_t high, uint32_t low, CString& out)
{
    out.Format("%d.%d", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF));
    if (low == 0)
        return;
    CString tail;
    if ((low & 0xFFFF) != 0)
        tail.Format(".%d.%d", static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
    else
        tail.Format(".%d", static_cast<int>(low >> 16));
    out += tail;
}

void KeepDisplayOn(uint32_t flags)
{
    plat::SetThreadExecutionState(flags);
}

bool SystemTimeToLocal(const SystemTime& universal, SystemTime& local)
{
    return plat::UniversalToLocal(universal, local);
}
