// The settings convention of every subsystem: a subkey of the base key is opened in both hives, the user's
// created when missing; a value is read from the user's key first, then the machine's, and when neither has
// it the default is written to the user's key and used.
#pragma once
#include "foundation/platform_services.h"

#include <cstdint>
#include <string>

// Opens "<base key>\<subkey>": the user key created with all access, the machine key for reading. True
// when either opened.
bool OpenSettingsPair(RegistryKeyPair& pair, const char* subkey, plat::Registry& registry = plat::Registry::Global());

// A DWORD by the convention; a missing one is written back to the user key with the default.
uint32_t QuerySettingDword(RegistryKeyPair& pair, const char* name, uint32_t defaultValue);
// True when either key has a value of that name (any kind).
bool HasSettingValue(const RegistryKeyPair& pair, const char* name);
// A text: user key, then machine key; false when neither has one.
bool QuerySettingString(const RegistryKeyPair& pair, const char* name, std::string& value);
