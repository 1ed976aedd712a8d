/*
 * Holds the natives in a vector where position is index, so entries are only appended or cleared
 * all together.
 */
#include "script/native_table.h"

#include "script/script_cpu.h"
#include "script/script_image.h"

int32_t CScriptNativeTable::Add(std::string_view name, uint32_t argWords, ScriptNativeFunction function)
{
    // Checked before anything changes, so a refused native uses up no index and leaves the
    // revision alone.
    if (m_entries.size() >= kScriptNativeCount || argWords > CScriptCpu::kMaxNativeArgs)
        return -1;
    m_entries.push_back({std::string(name), static_cast<uint8_t>(argWords), function});
    ++m_revision;
    return static_cast<int32_t>(m_entries.size() - 1);
}

// The pointer is good only until the next Add or Clear.
const SScriptNativeEntry* CScriptNativeTable::Get(uint32_t index) const
{
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

int32_t CScriptNativeTable::Find(std::string_view name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

void CScriptNativeTable::Clear()
{
    m_entries.clear();
    ++m_revision;
}

CScriptNativeTable& ScriptNativeTable()
{
    static CScriptNativeTable table;
    return table;
}
