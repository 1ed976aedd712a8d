// Script instances from saved games: the header, the module (read once per archive) and whatever the module's
// own event 1 reads back. Nothing may crash, hang or leak, whatever the module's code does.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "script/native_table.h"
#include "script/runtime_natives.h"
#include "script/script_machine.h"
#include "script/script_object.h"

#include <cstdint>
#include <vector>

namespace {

uint32_t Nop(const SScriptNativeCall&)
{
    return 0;
}

// The natives of the runtime tests' modules at the same indexes; the object serializers stay no-ops, since a
// saved object that no game object holds would have no owner here.
void InstallNatives()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CScriptNativeTable& table = ScriptNativeTable();
    table.Clear();
    const struct
    {
        uint32_t words;
        ScriptNativeFunction function;
    } natives[] = {
        {1, &Nop},
        {1, &Nop},
        {0, &Nop},
        {0, nullptr},
        {0, &Nop},
        {1, &NativeSerializeScriptInt},
        {0, &Nop},
        {1, &NativeScriptPrintInt},
        {0, &Nop},
        {1, &NativeScriptPrintText},
        {1, &Nop},
        {1, &Nop},
        {1, &NativeScriptAddRefObject},
        {1, &NativeScriptReleaseObject},
        {1, &NativeScriptRand},
    };
    for (const auto& native : natives)
        table.Add("", native.words, native.function);
    ScriptCpu().SetBudget(200000); // saved code may loop forever
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000)
        return 0;
    InstallNatives();
    std::vector<uint8_t> bytes(data, data + size);
    void* block = bytes.data();
    int32_t blockSize = static_cast<int32_t>(size);
    CArchive archive(new CMemoryStream(&block, &blockSize, kStreamRead));
    std::vector<CScriptObject*> instances;
    for (int i = 0; i < 4; ++i) {
        CScriptObject* instance = nullptr;
        if (!CScriptObject::Load(archive, instance, nullptr))
            break;
        if (instance == nullptr)
            continue;
        instances.push_back(instance);
        instance->RunState();
        instance->CallFunction1(0, 1);
    }
    for (CScriptObject* instance : instances)
        CScriptObject::Destroy(instance);
    archive.Close();
    return 0;
}
