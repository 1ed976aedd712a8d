// The renderer's settings under the edition's base key: the user key first, then the machine key; a value
// missing from both is written to the user key with its default when the reader says so.
#pragma once
#include "platform/registry.h"

#include <cstdint>
#include <string>

// The store the renderer reads (the program's global one unless a test sets another; none restores it).
plat::Registry& RenderRegistry();
void SetRenderRegistry(plat::Registry* registry);

class RenderSettingsKey
{
public:
    // Opens "<base key>\<subkey>": the user key created for writing, the machine key for reading.
    bool Open(const char* subkey);
    void Close();

    // A value of that name exists in either key (names compared ignoring case).
    bool IsPresent(const char* name) const;
    // A DWORD from the user key, else from the machine key; false when neither holds one of four bytes.
    bool QueryDword(const char* name, uint32_t& value) const;
    // The same; when neither holds it, the default is written to the user key and returned.
    uint32_t ReadDword(const char* name, uint32_t fallback);
    int32_t ReadInt(const char* name, int32_t fallback) { return static_cast<int32_t>(ReadDword(name, fallback)); }
    // A text from the user key, else the machine key; false when neither holds one.
    bool QueryString(const char* name, std::string& value) const;
    bool WriteDword(const char* name, uint32_t value);

private:
    plat::RegKey user_;
    plat::RegKey machine_;
};
