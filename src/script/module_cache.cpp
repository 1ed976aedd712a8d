/*
 * Copies the 16 GUID bytes into a map key and stores bare pointers under it, so a module has to be
 * removed before it is destroyed.
 */
#include "script/module_cache.h"

#include <algorithm>

namespace {

std::array<uint8_t, 16> Key(const uint8_t guid[16])
{
    std::array<uint8_t, 16> key;
    std::copy(guid, guid + 16, key.begin());
    return key;
}

bool IsZero(const uint8_t guid[16])
{
    return std::all_of(guid, guid + 16, [](uint8_t b) { return b == 0; });
}

} // namespace

CScriptModule* CScriptModuleCache::Find(const uint8_t guid[16]) const
{
    auto found = m_modules.find(Key(guid));
    return found == m_modules.end() ? nullptr : found->second;
}

void CScriptModuleCache::Enter(const uint8_t guid[16], CScriptModule* module)
{
    // A module with the zero GUID is passed over without a sign to the caller, so Find never hands
    // it out for another one.
    if (!IsZero(guid))
        m_modules[Key(guid)] = module;
}

void CScriptModuleCache::Remove(const uint8_t guid[16], const CScriptModule* module)
{
    auto found = m_modules.find(Key(guid));
    if (found != m_modules.end() && found->second == module)
        m_modules.erase(found);
}

CScriptModuleCache& ScriptModuleCache()
{
    static CScriptModuleCache* cache = new CScriptModuleCache(); // modules may outlive static teardown
    return *cache;
}
