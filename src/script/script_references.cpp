#include "script/script_references.h"

#include "foundation/archive.h"
#include "foundation/object_base.h"
#include "script/runtime_natives.h"
#include "script/script_cpu.h"
#include "script/script_error.h"
#include "script/script_handles.h"

#include <map>

namespace {

struct STaken
{
    const CStreamable* object = nullptr; // what the handle named when the count began
    uint32_t count = 0;
};

std::map<uint32_t, STaken>& Taken()
{
    static std::map<uint32_t, STaken> taken;
    return taken;
}

CRefPersistentObject* Counted(uint32_t handle)
{
    return ScriptHandles().ToObjectAs<CRefPersistentObject>(handle);
}

// The live count of a handle; an entry whose handle has been retired or reused since is dropped.
STaken* Find(uint32_t handle)
{
    auto it = Taken().find(handle);
    if (it == Taken().end())
        return nullptr;
    if (it->second.count == 0 || ScriptHandles().ToObject(handle) != it->second.object) {
        Taken().erase(it);
        return nullptr;
    }
    return &it->second;
}

void Take(uint32_t handle)
{
    CRefPersistentObject* object = Counted(handle);
    if (object == nullptr)
        return;
    if (STaken* entry = Find(handle)) {
        ++entry->count;
        return;
    }
    Taken()[handle] = {object, 1};
}

// Gives back one reference the scripts took; false when they hold none on this handle.
bool Give(uint32_t handle)
{
    STaken* entry = Find(handle);
    if (entry == nullptr)
        return false;
    if (--entry->count == 0)
        Taken().erase(handle);
    return true;
}

uint32_t ScriptReferencesArg(const SScriptNativeCall& call)
{
    return call.argCount > 0 ? call.args[0] : 0;
}

} // namespace

uint32_t NativeScriptAddRefTracked(const SScriptNativeCall& call)
{
    const uint32_t result = NativeScriptAddRefObject(call);
    Take(ScriptReferencesArg(call));
    return result;
}

uint32_t NativeScriptReleaseTracked(const SScriptNativeCall& call)
{
    const uint32_t handle = ScriptReferencesArg(call);
    if (Counted(handle) == nullptr)
        return 0; // none, or an object gone since: nothing to drop
    if (!Give(handle)) {
        ScriptErrorP("Release", 0, handle);
        return 0;
    }
    return NativeScriptReleaseObject(call);
}

uint32_t NativeSerializeScriptTrackedObject(const SScriptNativeCall& call)
{
    CArchive* archive = GetScriptArchive();
    const uint32_t address = ScriptReferencesArg(call);
    if (archive == nullptr || !call.cpu.IsWritable(address, 4) || (archive->GetMode() & kStreamRead) == 0)
        return NativeSerializeScriptCountedObject(call); // saving, or a misuse it reports
    // Loading: the variable's old reference is dropped only when the scripts took it.
    uint32_t held = 0;
    call.cpu.ReadU32(address, held);
    if (held != 0 && Counted(held) != nullptr) {
        if (Give(held)) {
            Counted(held)->Release();
        } else {
            ScriptErrorP("Serialize", 0, held);
        }
    }
    call.cpu.WriteU32(address, 0);
    NativeSerializeScriptCountedObject(call);
    uint32_t loaded = 0;
    call.cpu.ReadU32(address, loaded);
    Take(loaded); // the reference the read gave this holder
    return 0;
}

uint32_t GetScriptTakenReferences(uint32_t handle)
{
    const STaken* entry = Find(handle);
    return entry ? entry->count : 0;
}

void ClearScriptTakenReferences()
{
    Taken().clear();
}
