/*
 * Runs compiled script handlers on behalf of one owner and keeps that instance's memory valid
 * while they run. Events, functions and states all pass through Invoke, which puts the address of
 * the instance data in front of the arguments and counts the call in m_busy. Leave ends each
 * counted call and frees the instance once the count is 0 and destruction is pending, so nothing
 * may touch members after it. Save and Load store size, module and wait counter in a fixed order,
 * then let event 1 move the variables through the current script archive.
 */
#include "script/script_object.h"

#include "foundation/archive.h"
#include "platform/copy_arena.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "scene/text_console.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_module.h"

namespace {

// Byte offsets from m_block, not from the instance data. The three words fill the 12 bytes of
// kHeaderSize, so data word 0 lies at m_block + 12.
constexpr uint32_t kOwnerOffset = 0;
constexpr uint32_t kWaitOffset = 4;
constexpr uint32_t kModuleOffset = 8;
constexpr uint32_t kInitialWord1 = 200;

} // namespace

CScriptObject* CScriptObject::Allocate(CScriptModule* module, uint32_t ownerHandle)
{
    // At least 8 bytes are needed because data word 0 holds the state number and word 1 is written
    // below. The upper limit also keeps the sum with kHeaderSize from wrapping.
    if (module == nullptr || !module->IsLinked() || module->GetInstanceSize() < 8 ||
        module->GetInstanceSize() > kMaxInstanceSize)
        return nullptr;
    CScriptCpu& cpu = ScriptCpu();
    const uint32_t block = cpu.AllocData(module->GetInstanceSize() + kHeaderSize);
    if (block == 0) {
        plat::Log("Script: no guest memory left for a script instance");
        return nullptr;
    }
    auto* instance = new CScriptObject();
    // The assignment takes the module reference. It comes after the guest allocation, so the early
    // returns above have nothing to give back.
    instance->m_module = module;
    instance->m_block = block;
    cpu.WriteU32(block + kOwnerOffset, ownerHandle);
    // Guest code cannot use a host pointer, so the module is represented in the header by the
    // address of its linked code.
    cpu.WriteU32(block + kModuleOffset, module->GetCodeAddress());
    // WriteDataWord checks its bounds through m_module and finds the data through m_block, so both
    // must be set by now. The wait counter and the other data words stay as AllocData returned
    // them.
    instance->WriteDataWord(1, kInitialWord1);
    return instance;
}

void* CScriptObject::operator new(size_t size)
{
    if (void* block = plat::CopyArena::Global().Allocate(size))
        return block;
    // When the arena gives no block the ordinary heap serves instead; operator delete tells the
    // two apart by whether the arena accepts the block back.
    return ::operator new(size);
}

void CScriptObject::operator delete(void* block, size_t size) noexcept
{
    if (block && !plat::CopyArena::Global().Free(block, size))
        ::operator delete(block);
}

CScriptObject* CScriptObject::Create(CScriptModule* module, CStreamable* owner)
{
    return Allocate(module, ScriptHandles().FromObject(owner));
}

CScriptObject::~CScriptObject()
{
    // The guest block goes before the module reference, since dropping the last reference destroys
    // the module too.
    FreeScriptMemory(m_block);
    m_module.Clear();
}

void CScriptObject::Destroy(CScriptObject* instance)
{
    if (instance == nullptr || instance->m_destroying)
        return;
    instance->m_destroying = true; // an owner destroyed again from inside event 0 does not run it twice
    ++instance->m_busy;            // event 0 must not finish the instance under this call
    instance->CallEvent(0);
    // Set only after event 0, because Invoke calls nothing once destruction is pending. When a
    // running handler destroys its own instance, m_busy goes 1, 2 here, 3 in event 0, back to 2,
    // then 1 at Leave; the outer Invoke's Leave reaches 0 and frees it.
    instance->m_destroyPending = true;
    instance->Leave();
}

void CScriptObject::Serialize(CArchive& archive)
{
    // Event 1 may save or load a game object that owns a script of its own; that nested event 1 must hand the
    // archive back, not clear it, or the rest of this script's variables would be skipped.
    CArchive* outer = GetScriptArchive();
    SetScriptArchive(&archive);
    CallEvent(1);
    SetScriptArchive(outer);
}

// Each call must match one earlier increment of m_busy. The instance may be deleted on return, so
// callers use only locals afterwards.
void CScriptObject::Leave()
{
    if (--m_busy == 0 && m_destroyPending)
        Finish();
}

void CScriptObject::Finish()
{
    delete this;
}

uint32_t CScriptObject::Invoke(const char* kind, uint32_t number, uint32_t address, const uint32_t* args,
                               uint32_t argCount)
{
    // Address 0 is how a missing handler arrives here, so callers need not test for one.
    if (address == 0 || m_destroyPending)
        return 0;
    // Room for the instance data address and at most 7 arguments; argCount is not checked, so a
    // wider call needs a larger array. CallEvent6 fills 7 of the 8 words.
    uint32_t words[8];
    words[0] = GetData();
    for (uint32_t i = 0; i < argCount; ++i)
        words[i + 1] = args[i];
    ++m_busy;
    const SScriptCallResult result = CallScriptCode(address, words, argCount + 1);
    // Reporting must come before Leave: it reads the owner handle from the guest block and the
    // GUID from the module, and both may be gone afterwards.
    if (!result.Ok()) {
        const std::string what = CScriptCpu::DescribeResult(result);
        DisplayPrintf("\nError in script -> (%08X)->%s %u: %s", GetOwnerHandle(), kind, number, what.c_str());
        plat::Log("Script: %s %u of module %s failed: %s", kind, number,
                  plat::Guid::FromBytes(m_module->GetGuid()).ToString().c_str(), what.c_str());
    }
    Leave();
    return result.value;
}

uint32_t CScriptObject::CallEventWords(uint32_t event, const uint32_t* args, uint32_t argCount)
{
    return Invoke("event", event, m_module->GetEventHandler(event), args, argCount);
}

uint32_t CScriptObject::CallFunctionWords(uint32_t function, const uint32_t* args, uint32_t argCount)
{
    return Invoke("function", function, m_module->GetFunctionHandler(function), args, argCount);
}

uint32_t CScriptObject::CallEvent(uint32_t event)
{
    return CallEventWords(event, nullptr, 0);
}

uint32_t CScriptObject::CallEvent1(uint32_t event, uint32_t a)
{
    const uint32_t args[] = {a};
    return CallEventWords(event, args, 1);
}

uint32_t CScriptObject::CallEvent3(uint32_t event, uint32_t a, uint32_t b, uint32_t c)
{
    // The order is kept behind the instance data: a, b, c = 10, 20, 30 reach the handler as four
    // words, the data address, 10, 20, 30.
    const uint32_t args[] = {a, b, c};
    return CallEventWords(event, args, 3);
}

uint32_t CScriptObject::CallEvent5(uint32_t event, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    const uint32_t args[] = {a, b, c, d, e};
    return CallEventWords(event, args, 5);
}

uint32_t CScriptObject::CallEvent6(uint32_t event, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                   uint32_t f)
{
    const uint32_t args[] = {a, b, c, d, e, f};
    return CallEventWords(event, args, 6);
}

uint32_t CScriptObject::CallFunction(uint32_t function)
{
    return CallFunctionWords(function, nullptr, 0);
}

uint32_t CScriptObject::CallFunction1(uint32_t function, uint32_t a)
{
    const uint32_t args[] = {a};
    return CallFunctionWords(function, args, 1);
}

uint32_t CScriptObject::CallFunction2(uint32_t function, uint32_t a, uint32_t b)
{
    const uint32_t args[] = {a, b};
    return CallFunctionWords(function, args, 2);
}

uint32_t CScriptObject::CallFunction3(uint32_t function, uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t args[] = {a, b, c};
    return CallFunctionWords(function, args, 3);
}

uint32_t CScriptObject::CallFunction4(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t args[] = {a, b, c, d};
    return CallFunctionWords(function, args, 4);
}

void CScriptObject::RunState()
{
    if (m_destroyPending)
        return;
    // A state handler that returns 3 makes the next three ticks only count 3, 2, 1 down to 0; the
    // fourth runs a handler again. A result of 0 or below runs one on the very next tick.
    const int32_t wait = GetWaitCounter();
    if (wait >= 1) {
        SetWaitCounter(wait - 1);
        return;
    }
    // Read afresh on each run, so a handler changes state by writing data word 0.
    const uint32_t state = ReadDataWord(0);
    const uint32_t handler = m_module->GetStateHandler(state);
    if (handler == 0)
        return;
    // A second count around Invoke's own. Without it, a handler that destroys its instance would
    // have it freed inside Invoke, and the test of m_destroyPending below would read freed memory.
    ++m_busy;
    const uint32_t next = Invoke("state", state, handler, nullptr, 0);
    if (!m_destroyPending)
        SetWaitCounter(static_cast<int32_t>(next));
    Leave();
}

uint32_t CScriptObject::GetOwnerHandle() const
{
    uint32_t value = 0;
    ScriptCpu().ReadU32(m_block + kOwnerOffset, value);
    return value;
}

CStreamable* CScriptObject::GetOwner() const
{
    return ScriptHandles().ToObject(GetOwnerHandle());
}

void CScriptObject::SetOwner(CStreamable* owner)
{
    ScriptCpu().WriteU32(m_block + kOwnerOffset, ScriptHandles().FromObject(owner));
}

int32_t CScriptObject::GetWaitCounter() const
{
    uint32_t value = 0;
    ScriptCpu().ReadU32(m_block + kWaitOffset, value);
    return static_cast<int32_t>(value);
}

void CScriptObject::SetWaitCounter(int32_t value)
{
    ScriptCpu().WriteU32(m_block + kWaitOffset, uint32_t(value));
}

uint32_t CScriptObject::ReadDataWord(uint32_t index) const
{
    uint32_t value = 0;
    // The 64-bit product keeps a huge index from wrapping: 0x40000000 * 4 would be 0 in 32 bits
    // and pass. With an instance size of 8, index 1 ends at 8 and is read, while index 2 ends at
    // 12 and gives 0.
    if (uint64_t(index) * 4 + 4 <= m_module->GetInstanceSize())
        ScriptCpu().ReadU32(GetData() + index * 4, value);
    return value;
}

bool CScriptObject::WriteDataWord(uint32_t index, uint32_t value)
{
    return uint64_t(index) * 4 + 4 <= m_module->GetInstanceSize() && ScriptCpu().WriteU32(GetData() + index * 4, value);
}

bool CScriptObject::Save(CArchive& archive, CScriptObject* instance)
{
    // An instance waiting for destruction is stored as none, so loading does not bring it back.
    if (instance == nullptr || instance->m_destroyPending) {
        archive.WriteU32(0);
        return true;
    }
    // Load reads these fields in the same order. The variables come last because event 1 can run
    // only once the module is known and the instance exists. Write errors stay in the archive's
    // state; the result here is true either way.
    archive.WriteU32(kPresentMarker);
    archive.WriteU32(instance->m_module->GetInstanceSize());
    archive.WriteObject(instance->m_module.Get());
    archive.WriteI32(instance->GetWaitCounter());
    instance->Serialize(archive);
    return true;
}

bool CScriptObject::Load(CArchive& archive, CScriptObject*& place, CStreamable* owner)
{
    place = nullptr;
    uint32_t present = 0;
    archive.ReadU32(present);
    // A 0 marker is a valid answer, true with nothing placed; only an archive that can no longer
    // be used gives false.
    if (!archive.IsUsable() || present == 0)
        return archive.IsUsable();
    uint32_t size = 0;
    archive.ReadU32(size);
    CScriptModule* module = nullptr;
    archive.ReadObjectAs<CScriptModule>(module, CScriptModule::kClassId);
    int32_t wait = 0;
    archive.ReadI32(wait);
    // Shared exit for failures before an instance exists. It captures by reference, so it sees the
    // module as read above.
    auto refuse = [&](const char* why) {
        plat::Log("Script: a saved script instance is refused: %s", why);
        archive.SetState(kStreamMisuse);
        if (module) { // a module that no other instance holds goes with the refusal
            module->AddRef();
            module->Release();
        }
        return false;
    };
    if (!archive.IsUsable())
        return refuse("the saved game ends or fails inside it");
    if (module == nullptr)
        return refuse("its module is missing");
    // Event 1 will fill variables laid out for this module, so a size that disagrees is refused
    // before guest memory is allocated.
    if (size != module->GetInstanceSize())
        return refuse("its size differs from its module's instance size");
    CScriptObject* instance = Allocate(module, ScriptHandles().FromObject(owner));
    if (instance == nullptr)
        return refuse("it cannot be created");
    // The counter lies in the header, outside the data words, so it is restored here and not left
    // to event 1.
    instance->SetWaitCounter(wait);
    instance->Serialize(archive);
    if (!archive.IsUsable()) {
        // The variables did not read back whole; no half-loaded instance is handed out. Event 0 must not run.
        instance->m_destroyPending = true;
        instance->Finish();
        plat::Log("Script: a saved script instance is refused: its variables do not read back");
        return false;
    }
    // Set only after the variables have read back whole; on every failure path the caller finds
    // none here.
    place = instance;
    return true;
}
