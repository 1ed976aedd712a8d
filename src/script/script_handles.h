// Object and text values as scripts see them: 32-bit handles into host tables, never host addresses. An object
// keeps one handle while it lives (so scripts may compare objects); destroying the object retires the handle,
// and every use looks the handle up again, so a stale or made-up value reads as none. Text handles lie in a
// range of the guest address space that is never mapped, so a text argument is either a handle or the guest
// address of a zero-terminated text.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CGameObject;
class CScriptCpu;
class CStreamable;

class CScriptHandles
{
public:
    static constexpr uint32_t kTextBase = 0xE0000000;
    static constexpr uint32_t kTextSlots = 4096; // a text handle stays valid for this many newer texts
    static constexpr uint32_t kMaxTextLength = 4096;

    CScriptHandles();
    ~CScriptHandles();
    CScriptHandles(const CScriptHandles&) = delete;
    CScriptHandles& operator=(const CScriptHandles&) = delete;

    // The object's handle (made on first use); 0 for none.
    uint32_t FromObject(const CStreamable* object);
    // The object of a handle; none for 0, an unknown value or an object that has died since.
    CStreamable* ToObject(uint32_t handle) const;
    template <class T> T* ToObjectAs(uint32_t handle) const { return dynamic_cast<T*>(ToObject(handle)); }
    // The game object of a handle, as ToObjectAs<CGameObject> but without a cast on each call (natives ask
    // this thousands of times a tick); none for anything else.
    CGameObject* ToGameObject(uint32_t handle) const;
    // Retires the object's handle (the destruction hook calls this for every object).
    void Forget(const CStreamable* object);

    // A handle for a text that a native hands to a script.
    uint32_t FromText(std::string text);
    // The text of an argument word: a text handle's text or the zero-terminated text at that guest address.
    // False (out empty) for none, a stale handle or an address that is not readable guest memory.
    bool ReadText(const CScriptCpu& cpu, uint32_t word, std::string& out) const;

    // Retires every handle.
    void Clear();
    uint32_t GetObjectCount() const { return static_cast<uint32_t>(m_byObject.size()); }

private:
    struct SSlot
    {
        const CStreamable* object = nullptr;
        CGameObject* gameObject = nullptr; // the object as a game object, none for other kinds
        uint8_t generation = 1;
    };
    struct SText
    {
        std::string text;
        uint32_t generation = 0;
    };
    std::vector<SSlot> m_slots;        // slot 0 unused: handle 0 is none
    std::vector<uint32_t> m_freeSlots; // reused oldest first, so a retired handle stays unused for long
    size_t m_freeHead = 0;
    std::unordered_map<const CStreamable*, uint32_t> m_byObject;
    std::vector<SText> m_texts;
    uint32_t m_nextText = 0;
};

// The run's handle tables; the first use installs the destruction hook that retires handles.
CScriptHandles& ScriptHandles();
