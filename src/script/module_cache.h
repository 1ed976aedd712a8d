// The process-wide cache of loaded script modules, keyed by the 16-byte GUID of the module's file, so that a
// second load of a file hands out the module already in memory. The cache holds no reference: a module stands
// in it from its load until its last release. The all-zero GUID (no file) is never cached.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

class CScriptModule;

class CScriptModuleCache
{
public:
    CScriptModule* Find(const uint8_t guid[16]) const;
    // Names `module` under the GUID; a node already there now names this module (the module it named stays
    // alive for its own holders).
    void Enter(const uint8_t guid[16], CScriptModule* module);
    // Drops the node of the module's GUID only when it names this module: a module that a saved game replaced
    // in the cache must not take its successor out when it goes.
    void Remove(const uint8_t guid[16], const CScriptModule* module);
    size_t GetSize() const { return m_modules.size(); }

private:
    std::map<std::array<uint8_t, 16>, CScriptModule*> m_modules;
};

CScriptModuleCache& ScriptModuleCache();
