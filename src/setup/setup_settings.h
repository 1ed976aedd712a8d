// The setup program's settings: values under the edition's base key, read from the user hive first and then the
// machine hive, a value missing from both written to the user hive with its default. Every write that fails is
// logged, since the game would otherwise start with settings the player never saw applied.
#pragma once
#include "platform/registry.h"

#include <cstdint>
#include <string>

// The settings store the setup program reads and writes (the global one unless a test gives its own).
plat::Registry& SetupRegistry();
void SetSetupRegistry(plat::Registry* registry);

// A DWORD under "<base key>\<subkey>" by the convention above.
uint32_t ReadSetupDword(const char* subkey, const char* name, uint32_t defaultValue);
// Writes a DWORD / a text (with its terminating zero) to the user hive; false (and logged) on failure.
bool WriteSetupDword(const char* subkey, const char* name, uint32_t value);
bool WriteSetupString(const char* subkey, const char* name, const std::string& value);

// The machine key outside the base key that holds the autorun switch.
constexpr const char* kAutorunKeyPath = "SOFTWARE\\Kestrow\\Vantrel";
constexpr const char* kAutorunValueName = "NotStartAutorun";
// Opens (creating when missing) the machine key with all access; false when the machine hive refuses.
bool OpenAutorunKey(plat::RegKey& key);
// True when the value reads, in at most two bytes, as the one-character text "1".
bool AutorunSwitchedOff(const plat::RegKey& key);
// Writes "0" or "1" as one byte without terminator; false (and logged) on failure.
bool WriteAutorunSwitch(plat::RegKey& key, bool off);
