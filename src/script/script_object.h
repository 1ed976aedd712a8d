// A script instance: one running copy of a compiled script for one owner. Its block lies in guest memory, where
// compiled code reads it: the owner (as a script handle), the wait counter and the module, then the instance
// data that every handler receives as its first argument. The host side counts the calls running on the
// instance, so an owner that destroys its instance from inside one of its handlers only marks it: the block
// and the module reference go once the guest call has returned.
#pragma once

#include "script/script_module.h"

#include <cstddef>
#include <cstdint>

class CArchive;
class CStreamable;

class CScriptObject
{
public:
    // Bytes of the header before the instance data: owner, wait counter, module.
    static constexpr uint32_t kHeaderSize = 12;
    // Instances larger than this are refused (no module of a real script comes near).
    static constexpr uint32_t kMaxInstanceSize = 16u << 20;
    // What Save writes in place of the instance's address to say an instance follows.
    static constexpr uint32_t kPresentMarker = 1;

    // A new instance of the module for the owner (none allowed): instance data zero but word 1 = 200, wait
    // counter 0, one module reference taken. None when the module is missing, not linked or guest memory is
    // exhausted.
    static CScriptObject* Create(CScriptModule* module, CStreamable* owner);
    // Calls event 0, releases the module and frees the instance; while a call runs on the instance, the release
    // and the freeing wait until it has returned. None is ignored.
    static void Destroy(CScriptObject* instance);

    // Instances live in the copy arena (platform/copy_arena.h), as the game's objects do: each one's call count
    // changes on the first script step after an autosave's fork.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    void SetDataWord1(uint32_t value) { WriteDataWord(1, value); }

    // Handlers by number; a number the module has no handler for (or outside its table) calls nothing and
    // gives 0. A fault in the script is reported on the console and gives 0; the caller carries on.
    uint32_t CallEvent(uint32_t event);
    uint32_t CallEvent1(uint32_t event, uint32_t a);
    uint32_t CallEvent3(uint32_t event, uint32_t a, uint32_t b, uint32_t c);
    uint32_t CallEvent5(uint32_t event, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    uint32_t CallEvent6(uint32_t event, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);
    uint32_t CallFunction(uint32_t function);
    uint32_t CallFunction1(uint32_t function, uint32_t a);
    uint32_t CallFunction2(uint32_t function, uint32_t a, uint32_t b);
    uint32_t CallFunction3(uint32_t function, uint32_t a, uint32_t b, uint32_t c);
    uint32_t CallFunction4(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // The state tick: counts the wait down, or runs the state handler named by data word 0 and keeps its result
    // as the new wait counter.
    void RunState();

    // Writes a single 0 for none; else a marker, the instance size, the module (stored once per archive), the
    // wait counter and whatever the script's event 1 writes.
    static bool Save(CArchive& archive, CScriptObject* instance);
    // Reads what Save wrote into `place` (none for a 0 word). A saved instance whose module is missing or whose
    // size differs from its module's instance size is refused: false, none placed, the archive's state set.
    static bool Load(CArchive& archive, CScriptObject*& place, CStreamable* owner);

    CScriptModule* GetModule() const { return m_module.Get(); }
    // Guest address of the instance data.
    uint32_t GetData() const { return m_block + kHeaderSize; }
    uint32_t GetOwnerHandle() const;
    // The owner, none when it has died since.
    CStreamable* GetOwner() const;
    // Gives an instance made without owner to the object that takes it over.
    void SetOwner(CStreamable* owner);
    int32_t GetWaitCounter() const;
    void SetWaitCounter(int32_t value);
    uint32_t ReadDataWord(uint32_t index) const;
    // False for a word outside the instance data.
    bool WriteDataWord(uint32_t index, uint32_t value);
    bool IsDestroyPending() const { return m_destroyPending; }

private:
    CScriptObject() = default;
    ~CScriptObject();
    CScriptObject(const CScriptObject&) = delete;
    CScriptObject& operator=(const CScriptObject&) = delete;

    static CScriptObject* Allocate(CScriptModule* module, uint32_t ownerHandle);
    uint32_t Invoke(const char* kind, uint32_t number, uint32_t address, const uint32_t* args, uint32_t argCount);
    uint32_t CallEventWords(uint32_t event, const uint32_t* args, uint32_t argCount);
    uint32_t CallFunctionWords(uint32_t function, const uint32_t* args, uint32_t argCount);
    // Runs event 1 with the archive as the current script archive.
    void Serialize(CArchive& archive);
    // Ends one call; destroys the instance when it was the last running one and destruction waits.
    void Leave();
    void Finish();

    CScriptModuleRef m_module;
    uint32_t m_block = 0; // guest address of the header
    uint32_t m_busy = 0;  // calls running on this instance
    bool m_destroyPending = false;
    bool m_destroying = false; // Destroy has begun (event 0 may still run)
};
