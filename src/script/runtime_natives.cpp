/*
 * Implements the runtime's natives on top of the handle table, the console and the current
 * archive. A save or load sets the archive; the serializers then receive the address of a script
 * variable and move its value between guest memory and that archive, the archive's mode deciding
 * the direction. Objects cross as handles, which are turned into host objects and back. With no
 * archive set, a serializer reports an error and leaves the variable alone.
 */
#include "script/runtime_natives.h"

#include "foundation/archive.h"
#include "foundation/object_base.h"
#include "scene/text_console.h"
#include "script/script_cpu.h"
#include "script/script_error.h"
#include "script/script_handles.h"

#include <string>

namespace {

CArchive* g_scriptArchive = nullptr;

uint32_t Arg(const SScriptNativeCall& call)
{
    return call.argCount > 0 ? call.args[0] : 0;
}

// The archive for a serializer and the variable's address checked writable; none (after a report) when the
// script serializes outside its event 1 run by a save or load, or names memory that is not its own.
CArchive* SerializerArchive(const SScriptNativeCall& call, const char* name)
{
    const uint32_t address = Arg(call);
    // Writability of all four bytes is required for saving too, although saving only reads them.
    if (g_scriptArchive == nullptr || !call.cpu.IsWritable(address, 4)) {
        ScriptErrorP(name, 0, address);
        return nullptr;
    }
    return g_scriptArchive;
}

bool IsLoading(const CArchive& archive)
{
    return (archive.GetMode() & kStreamRead) != 0;
}

// A handle that does not lead to a counted object is ignored.
void DropReference(uint32_t handle)
{
    if (auto* counted = ScriptHandles().ToObjectAs<CRefPersistentObject>(handle))
        counted->Release();
}

void SerializeObject(const SScriptNativeCall& call, CArchive& archive, bool counted)
{
    const uint32_t address = Arg(call);
    if (!IsLoading(archive)) {
        uint32_t handle = 0;
        call.cpu.ReadU32(address, handle);
        archive.WriteObject(ScriptHandles().ToObject(handle));
        return;
    }
    if (counted) {
        uint32_t handle = 0;
        call.cpu.ReadU32(address, handle);
        // The variable is cleared before its old reference goes, so it does not name an object
        // that the release may destroy.
        call.cpu.WriteU32(address, 0);
        DropReference(handle);
    }
    // A counted variable keeps the reference the read gives; any other holds the object by handle only.
    CStreamable* object = nullptr;
    if (counted)
        archive.ReadObject(object);
    else
        archive.ReadObjectUncounted(object);
    call.cpu.WriteU32(address, ScriptHandles().FromObject(object));
}

} // namespace

void SetScriptArchive(CArchive* archive)
{
    g_scriptArchive = archive;
}

CArchive* GetScriptArchive()
{
    return g_scriptArchive;
}

uint32_t& GameRandomSeed()
{
    static uint32_t seed = 1;
    return seed;
}

int32_t ScriptRand(int32_t n)
{
    if (n < 1)
        return 0;
    uint32_t& seed = GameRandomSeed();
    // The product wraps at 32 bits by design, and the result comes from bits 16 to 30. From seed 1
    // the state becomes 2745024, whose upper part is 41, so n = 10 gives 1. No result exceeds
    // 32767, however large n is.
    seed = seed * 214013u + 2531011u;
    return static_cast<int32_t>(((seed >> 16) & 0x7FFF) % static_cast<uint32_t>(n));
}

uint32_t NativeScriptPrintText(const SScriptNativeCall& call)
{
    std::string text;
    ScriptHandles().ReadText(call.cpu, Arg(call), text);
    // Printed through "%s" so that percent signs in the script's text are not taken as formats.
    return static_cast<uint32_t>(DisplayPrintf("%s", text.c_str()));
}

uint32_t NativeScriptPrintInt(const SScriptNativeCall& call)
{
    return static_cast<uint32_t>(DisplayPrintf("%d", static_cast<int32_t>(Arg(call))));
}

uint32_t NativeScriptReleaseObject(const SScriptNativeCall& call)
{
    DropReference(Arg(call));
    return 0;
}

uint32_t NativeScriptAddRefObject(const SScriptNativeCall& call)
{
    if (auto* counted = ScriptHandles().ToObjectAs<CRefPersistentObject>(Arg(call)))
        counted->AddRef();
    // The argument comes back even when nothing was counted.
    return Arg(call);
}

uint32_t NativeSerializeScriptInt(const SScriptNativeCall& call)
{
    CArchive* archive = SerializerArchive(call, "Serialize");
    if (archive == nullptr)
        return 0;
    uint32_t value = 0;
    if (IsLoading(*archive)) {
        archive->ReadU32(value);
        call.cpu.WriteU32(Arg(call), value);
    } else {
        call.cpu.ReadU32(Arg(call), value);
        archive->WriteU32(value);
    }
    return 0;
}

uint32_t NativeSerializeScriptObject(const SScriptNativeCall& call)
{
    if (CArchive* archive = SerializerArchive(call, "Serialize"))
        SerializeObject(call, *archive, false);
    return 0;
}

uint32_t NativeSerializeScriptCountedObject(const SScriptNativeCall& call)
{
    if (CArchive* archive = SerializerArchive(call, "Serialize"))
        SerializeObject(call, *archive, true);
    return 0;
}

uint32_t NativeScriptRand(const SScriptNativeCall& call)
{
    return static_cast<uint32_t>(ScriptRand(static_cast<int32_t>(Arg(call))));
}
