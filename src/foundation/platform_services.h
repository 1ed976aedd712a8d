// Small services over the operating system: registry key pairs, the program's version text, keeping the
// display awake, the system's version record, local time and the start-up switches.
#pragma once
#include "foundation/array.h"
#include "foundation/string.h"
#include "platform/registry.h"
#include "platform/system_info.h"

#include <cstdint>
#include <string>
#include <vector>

// The user key (all access) and the machine key (read only) of one path under the edition's base key; either
// may be absent.
class RegistryKeyPair
{
public:
    // Opens "<base key>\<subkey>" in both hives; true when at least one of them opened.
    bool Open(const char* subkey, plat::Registry& registry = plat::Registry::Global());
    void Close();

    // The names of the user key's subkeys, then those of the machine key's not already listed (compared
    // ignoring case); each key from its highest index down. Always true.
    bool ListSubkeys(CStringArray& out) const;

    plat::RegKey user;
    plat::RegKey machine;
};

// The edition's base key path ("Software\...") from the string table.
std::string EditionBaseKey();

// "major.minor" of the product version, then ".a.b" or ".a" from its low double word when that is not 0.
// False (and `out` empty) when the program has no version block.
bool GetProgramVersionText(CString& out);
// The same text from the product version's high and low double words.
void FormatProductVersion(uint32_t high, uint32_t low, CString& out);

// Keeps the display (and the system) awake while the flags ask for it: the entry point passes
// continuous | display required | system required.
constexpr uint32_t kKeepDisplayOnFlags = 0x80000003u;
void KeepDisplayOn(uint32_t flags);

// The system's version record, filled before the entry point; the platform id is 2 (the NT family, whose
// time conversion the program uses).
struct COsVersionInfo
{
    uint32_t size = 148;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
    char csdVersion[128] = {};
};
extern COsVersionInfo OsVersionInfo;

using SystemTime = plat::CalendarTime;
// Universal to local time in the current time zone.
bool SystemTimeToLocal(const SystemTime& universal, SystemTime& local);

// Three switches the game view's command dispatch reads: 1, 1 and 0 at start.
extern uint32_t StartupSwitches[3];
