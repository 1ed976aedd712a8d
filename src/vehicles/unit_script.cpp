/*
 * Wraps a CScriptObject behind the CUnitScript interface, so callers pass an array of words while
 * the runtime has a separate entry point for each argument count. UnitScriptHost answers the
 * installed host or else a built-in one, whose Create and Load make these wrappers; a wrapper
 * destroys its instance when it is deleted. The free functions at the end turn a script's command
 * rows into a button list, a text or a module GUID. They accept a null script and use the
 * interface alone, so they also work with scripts of a replacement host.
 */
#include "vehicles/unit_script.h"

#include "foundation/archive.h"
#include "foundation/string.h"
#include "objects/command_list.h"
#include "objects/game_object.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <cstring>

namespace {

// A script instance of the runtime.
class CRuntimeUnitScript : public CUnitScript
{
public:
    // Takes over the instance, which must not be null: the methods use it unchecked. Create and
    // Load test for null before they build a wrapper.
    explicit CRuntimeUnitScript(CScriptObject* instance) : m_instance(instance) {}
    ~CRuntimeUnitScript() override { CScriptObject::Destroy(m_instance); }
    CScriptObject* Instance() const { return m_instance; }

    CScriptModule* GetModule() const override { return m_instance->GetModule(); }

    uint32_t CallEvent(uint32_t event, const uint32_t* a, uint32_t count) override
    {
        // The array must hold at least count words. Counts without a matching entry point, such as
        // 2 or 4, answer 0 and the handler is not run.
        switch (count) {
        case 0:
            return m_instance->CallEvent(event);
        case 1:
            return m_instance->CallEvent1(event, a[0]);
        case 3:
            return m_instance->CallEvent3(event, a[0], a[1], a[2]);
        case 5:
            return m_instance->CallEvent5(event, a[0], a[1], a[2], a[3], a[4]);
        case 6:
            return m_instance->CallEvent6(event, a[0], a[1], a[2], a[3], a[4], a[5]);
        default:
            return 0;
        }
    }

    uint32_t CallFunction(uint32_t function, const uint32_t* a, uint32_t count) override
    {
        // Functions take 0 to 4 words, a different set of counts from events; a larger count
        // answers 0 without a call.
        switch (count) {
        case 0:
            return m_instance->CallFunction(function);
        case 1:
            return m_instance->CallFunction1(function, a[0]);
        case 2:
            return m_instance->CallFunction2(function, a[0], a[1]);
        case 3:
            return m_instance->CallFunction3(function, a[0], a[1], a[2]);
        case 4:
            return m_instance->CallFunction4(function, a[0], a[1], a[2], a[3]);
        default:
            return 0;
        }
    }

    void RunState() override { m_instance->RunState(); }

    std::string GetCommandStateText(uint32_t row) const override
    {
        // The one description that needs the instance's data as well as the module, because it
        // depends on the script's current state. The others depend on the row alone.
        return Text(GetModule()->GetCommandStateText(row, m_instance->GetData()));
    }
    std::string GetCommandText(uint32_t row) const override { return Text(GetModule()->GetCommandText(row)); }
    std::string GetCommandLabel(uint32_t row) const override { return Text(GetModule()->GetCommandLabel(row)); }
    uint32_t GetCommandValue(uint32_t row) const override { return GetModule()->GetCommandValue(row); }
    uint32_t GetCommandFlags(uint32_t row) const override { return GetModule()->GetCommandFlags(row); }

private:
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // one. Callers then need a single test, empty().
    static std::string Text(const char* text) { return text ? text : ""; }

    CScriptObject* m_instance;
};

// Returns the slot by reference so that the reader and the setter share one pointer.
CUnitScriptHost*& InstalledHost()
{
    static CUnitScriptHost* host = nullptr;
    return host;
}

} // namespace

// The caller owns the wrapper, and deleting it destroys the instance inside.
CUnitScript* CUnitScriptHost::Create(CScriptModule* module, CGameObject* owner)
{
    CScriptObject* instance = CScriptObject::Create(module, owner);
    return instance ? new CRuntimeUnitScript(instance) : nullptr;
}

bool CUnitScriptHost::Save(CArchive& archive, CUnitScript* script)
{
    // A script that is not a runtime wrapper, for example one made by another host, is written in
    // the same way as no script.
    auto* runtime = dynamic_cast<CRuntimeUnitScript*>(script);
    return CScriptObject::Save(archive, runtime ? runtime->Instance() : nullptr);
}

// A true answer with a null out means that the archive held no script; on a false answer out is
// null as well. Callers must test both.
bool CUnitScriptHost::Load(CArchive& archive, CUnitScript*& out, CGameObject* owner)
{
    out = nullptr;
    CScriptObject* instance = nullptr;
    if (!CScriptObject::Load(archive, instance, owner))
        return false;
    if (instance)
        out = new CRuntimeUnitScript(instance);
    return true;
}

uint32_t CUnitScriptHost::ObjectValue(CGameObject* object)
{
    return ScriptHandles().FromObject(object);
}

CUnitScriptHost& UnitScriptHost()
{
    static CUnitScriptHost runtime;
    return InstalledHost() ? *InstalledHost() : runtime;
}

void SetUnitScriptHost(CUnitScriptHost* host)
{
    // Keeps the bare pointer and takes no ownership, so the host must outlive its use or be
    // replaced with null first.
    InstalledHost() = host;
}

void BuildScriptCommandList(const CUnitScript* script, CCommandList& list)
{
    if (!script)
        return;
    // Walks rows 5 to 124, both ends included, so the list comes out in ascending order of code. A
    // row without state text gets no button.
    for (uint32_t row = kFirstOrderCode; row <= kLastOrderCode; ++row) {
        const std::string state = script->GetCommandStateText(row);
        if (state.empty())
            continue;
        CCommandEntry entry;
        entry.code = int32_t(row);
        entry.name = CString(state.c_str());
        const std::string label = script->GetCommandLabel(row);
        entry.argumentText = CString(label.c_str());
        entry.hasArgumentText = label.empty() ? 0 : 1;
        entry.description = CString(script->GetCommandText(row).c_str());
        entry.argument = int32_t(script->GetCommandValue(row));
        const uint32_t flagWord = script->GetCommandFlags(row);
        // Bit 0 and bit 1 are split into two 0-or-1 fields: a flag word of 2 gives allFlag 0 and
        // anyFlag 1.
        entry.allFlag = int32_t(flagWord & 1);
        entry.anyFlag = int32_t((flagWord >> 1) & 1);
        list.Add(entry);
    }
}

int32_t GetScriptCommandText(const CUnitScript* script, int32_t code, CString& out)
{
    // Negative codes are caught before the cast to unsigned, which would turn -1 into a huge row
    // number. When the answer is 0, out keeps its old content.
    const std::string text = script && code >= 0 ? script->GetCommandStateText(uint32_t(code)) : std::string();
    if (text.empty())
        return 0;
    out = CString(text.c_str());
    return 1;
}

// Writes all 16 bytes in either case, so the buffer needs no clearing beforehand.
void GetScriptModuleGuid(const CUnitScript* script, uint8_t out[16])
{
    if (script && script->GetModule())
        std::memcpy(out, script->GetModule()->GetGuid(), 16);
    else
        std::memset(out, 0, 16);
}
