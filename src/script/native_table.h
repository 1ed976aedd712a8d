// The ordered table of the game's natives. A compiled module names a native only by its index here, so the
// natives are added once, at start-up, in one fixed order, and the table then stays as it is. Each entry says
// how many 32-bit argument words the native pops (the object it acts on counted) and which host function
// answers it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CScriptCpu;

// One call of a native: its index, the argument words the script pushed (first argument first) and the
// processor it came from, through which the native may read guest memory or call back into scripts.
struct SScriptNativeCall
{
    CScriptCpu& cpu;
    uint32_t index;
    const uint32_t* args;
    uint32_t argCount;
};

using ScriptNativeFunction = uint32_t (*)(const SScriptNativeCall& call);

struct SScriptNativeEntry
{
    std::string name; // what error reports and look-ups call it; families share one name
    uint8_t argWords = 0;
    ScriptNativeFunction function = nullptr;
};

class CScriptNativeTable
{
public:
    // Appends a native; its index is the table's size before. -1 (nothing added) when the table is full or
    // the native pops more words than the processor passes.
    int32_t Add(std::string_view name, uint32_t argWords, ScriptNativeFunction function);
    const SScriptNativeEntry* Get(uint32_t index) const;
    // Index of the first native of that name (exact, case counts); -1 when none has it.
    int32_t Find(std::string_view name) const;
    uint32_t GetSize() const { return static_cast<uint32_t>(m_entries.size()); }
    // Empties the table (program exit; tests start over with it).
    void Clear();
    // Changes with every addition and clearing, so the processor knows to rebind its traps.
    uint32_t GetRevision() const { return m_revision; }

private:
    std::vector<SScriptNativeEntry> m_entries;
    uint32_t m_revision = 0;
};

CScriptNativeTable& ScriptNativeTable();
