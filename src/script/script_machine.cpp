#include "script/script_machine.h"

#include "foundation/object_base.h"
#include "platform/copy_arena.h"
#include "platform/log.h"
#include "script/native_table.h"
#include "script/script_image.h"

#include <cstddef>
#include <exception>
#include <vector>

namespace {

struct SAbortedCall : std::exception
{
    const char* what() const noexcept override { return "script call aborted by a native"; }
};

class CNativeDispatch final : public IScriptNativeHost
{
public:
    uint32_t CallNative(CScriptCpu& cpu, uint32_t index, const uint32_t* args, uint32_t argCount) override
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        if (entry == nullptr || entry->function == nullptr) {
            plat::Log("Script: native %u is not available; the script call ends", index);
            throw SAbortedCall();
        }
        return entry->function(SScriptNativeCall{cpu, index, args, argCount});
    }
};

struct SMachine
{
    // Its lists are written on script calls: in the copy arena, whose pages an autosave's copy does not share.
    static void* operator new(std::size_t size) { return plat::NewArenaObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept { plat::DeleteArenaObject(block, size); }

    CScriptCpu cpu;
    CNativeDispatch dispatch;
    // Asked at every script memory access: held here, not fetched through its function each time.
    const CScriptNativeTable& table = ScriptNativeTable();
    uint32_t boundRevision = ~0u;
    std::vector<uint32_t, plat::ArenaAllocator<uint32_t>> deferred;
    // Popped one by one, so its room is kept for the next call.
    std::vector<CRefPersistentObject*, plat::ArenaAllocator<CRefPersistentObject*>> deferredObjects;

    void Bind()
    {
        if (boundRevision == table.GetRevision() || cpu.GetDepth() != 0)
            return;
        // Every index a module may name gets a trap; one without a native ends the call that reaches it.
        std::vector<uint8_t> words(kScriptNativeCount, 0);
        for (uint32_t i = 0; i < table.GetSize(); ++i)
            words[i] = table.Get(i)->argWords;
        if (cpu.SetNatives(words.data(), kScriptNativeCount, &dispatch))
            boundRevision = table.GetRevision();
        else
            plat::Log("Script: the natives could not be bound to the script processor");
    }

    void FlushDeferred()
    {
        decltype(deferred) blocks;
        blocks.swap(deferred);
        for (uint32_t address : blocks)
            cpu.Free(address);
    }

    // A release may run an owner's event 0, an outermost call of its own that finds the list it is taking from.
    void FlushDeferredObjects()
    {
        while (!deferredObjects.empty()) {
            CRefPersistentObject* object = deferredObjects.back();
            deferredObjects.pop_back();
            object->Release();
        }
    }
};

SMachine& Machine()
{
    static SMachine* machine = new SMachine(); // lives until exit: modules may be released from static teardown
    return *machine;
}

} // namespace

CScriptCpu& ScriptCpu()
{
    SMachine& m = Machine();
    m.Bind();
    return m.cpu;
}

void FreeScriptMemory(uint32_t address)
{
    if (address == 0)
        return;
    SMachine& m = Machine();
    if (m.cpu.GetDepth() != 0)
        m.deferred.push_back(address);
    else
        m.cpu.Free(address);
}

void ReleaseAfterScriptCall(CRefPersistentObject* object)
{
    if (object == nullptr)
        return;
    SMachine& m = Machine();
    if (m.cpu.GetDepth() != 0)
        m.deferredObjects.push_back(object);
    else
        object->Release();
}

SScriptCallResult CallScriptCode(uint32_t address, const uint32_t* args, uint32_t argCount)
{
    SMachine& m = Machine();
    m.Bind();
    SScriptCallResult result = m.cpu.Call(address, args, argCount);
    if (m.cpu.GetDepth() == 0 && !m.deferredObjects.empty())
        m.FlushDeferredObjects();
    if (m.cpu.GetDepth() == 0 && !m.deferred.empty())
        m.FlushDeferred();
    return result;
}

void AbortScriptCall(const char* why)
{
    plat::Log("Script: %s; the script call ends", why);
    throw SAbortedCall();
}
