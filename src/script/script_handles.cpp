/*
 * Maps live objects and recent texts to 32-bit words and back. FromObject gives an object a slot
 * and a handle; lookups compare the handle's generation with the slot's, and Forget, reached from
 * the destruction hook, changes that generation so old handles stop matching. Texts go into a
 * fixed ring whose slots are overwritten in turn. The tables take no lock, so calls must not
 * overlap across threads.
 */
#include "script/script_handles.h"

#include "foundation/object_base.h"
#include "objects/game_object.h"
#include "script/script_cpu.h"

namespace {

// Handles: bits 0-19 the slot, bits 20-27 the slot's generation (never 0), so handles stay below the guest's
// code area and never collide with text handles.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kMaxSlots = 1u << kSlotBits;
constexpr uint32_t kTextSlotBits = 12;

void OnDestroyed(const CStreamable* object)
{
    ScriptHandles().Forget(object);
}

} // namespace

CScriptHandles::CScriptHandles() : m_slots(1), m_texts(kTextSlots) {}

CScriptHandles::~CScriptHandles() = default;

uint32_t CScriptHandles::FromObject(const CStreamable* object)
{
    if (object == nullptr)
        return 0;
    if (auto found = m_byObject.find(object); found != m_byObject.end())
        return found->second;
    uint32_t slot = 0;
    // Retired slots are used before the table grows. The head index makes the vector a queue
    // without shifting elements; both are reset once the last entry is taken.
    if (m_freeHead < m_freeSlots.size()) {
        slot = m_freeSlots[m_freeHead++];
        if (m_freeHead == m_freeSlots.size()) {
            m_freeSlots.clear();
            m_freeHead = 0;
        }
    } else if (m_slots.size() < kMaxSlots) {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    } else {
        return 0; // a million live objects: scripts see none rather than an ambiguous value
    }
    m_slots[slot].object = object;
    m_slots[slot].gameObject = dynamic_cast<CGameObject*>(const_cast<CStreamable*>(object));
    // The first object gets slot 1, generation 1, so 0x00100001; after it is forgotten, the next
    // holder of slot 1 gets 0x00200001.
    const uint32_t handle = uint32_t(m_slots[slot].generation) << kSlotBits | slot;
    m_byObject.emplace(object, handle);
    return handle;
}

CStreamable* CScriptHandles::ToObject(uint32_t handle) const
{
    const uint32_t slot = handle & (kMaxSlots - 1);
    if (handle >= kTextBase || slot == 0 || slot >= m_slots.size())
        return nullptr;
    const SSlot& s = m_slots[slot];
    if (s.object == nullptr || (handle >> kSlotBits) != s.generation)
        return nullptr;
    return const_cast<CStreamable*>(s.object);
}

CGameObject* CScriptHandles::ToGameObject(uint32_t handle) const
{
    const uint32_t slot = handle & (kMaxSlots - 1);
    if (handle >= kTextBase || slot == 0 || slot >= m_slots.size())
        return nullptr;
    const SSlot& s = m_slots[slot];
    // Forget leaves gameObject set, so this test of object must come before the return.
    if (s.object == nullptr || (handle >> kSlotBits) != s.generation)
        return nullptr;
    return s.gameObject;
}

// Uses the pointer just as a map key, never reading the object, which is being destroyed. Must run
// before the address is reused, or a new object there would inherit the old handle.
void CScriptHandles::Forget(const CStreamable* object)
{
    if (object == nullptr)
        return;
    auto found = m_byObject.find(object);
    if (found == m_byObject.end())
        return;
    const uint32_t slot = found->second & (kMaxSlots - 1);
    m_byObject.erase(found);
    SSlot& s = m_slots[slot];
    s.object = nullptr;
    s.generation = static_cast<uint8_t>(s.generation == 255 ? 1 : s.generation + 1);
    m_freeSlots.push_back(slot);
}

uint32_t CScriptHandles::FromText(std::string text)
{
    const uint32_t slot = m_nextText++ % kTextSlots;
    SText& t = m_texts[slot];
    t.text = std::move(text);
    t.generation = (t.generation + 1) & ((1u << (28 - kTextSlotBits)) - 1);
    if (t.generation == 0)
        t.generation = 1;
    // In a fresh table the first text yields 0xE0001000 and the 4097th, back in slot 0,
    // 0xE0002000.
    return kTextBase | t.generation << kTextSlotBits | slot;
}

bool CScriptHandles::ReadText(const CScriptCpu& cpu, uint32_t word, std::string& out) const
{
    out.clear();
    if (word == 0)
        return false;
    if (word >= kTextBase && word < kTextBase + 0x10000000) {
        const SText& t = m_texts[word & (kTextSlots - 1)];
        // A stale handle fails here and is never tried as a guest address.
        if (t.generation == 0 || ((word - kTextBase) >> kTextSlotBits) != t.generation)
            return false;
        out = t.text;
        return true;
    }
    return cpu.ReadString(word, out, kMaxTextLength);
}

void CScriptHandles::Clear()
{
    // Retires slots inline, because Forget would erase from the map while this loop walks it.
    for (auto& [object, handle] : m_byObject) {
        SSlot& s = m_slots[handle & (kMaxSlots - 1)];
        s.object = nullptr;
        s.generation = static_cast<uint8_t>(s.generation == 255 ? 1 : s.generation + 1);
        m_freeSlots.push_back(handle & (kMaxSlots - 1));
    }
    m_byObject.clear();
    for (SText& t : m_texts)
        t.text.clear(), t.generation = (t.generation + 1) & 0xFFFF;
}

CScriptHandles& ScriptHandles()
{
    // Lives until exit: objects destroyed during static teardown still call the hook.
    static CScriptHandles* handles = [] {
        auto* h = new CScriptHandles();
        // Installed before the first reference is returned, so no object gets a handle here
        // without the hook in place.
        SetStreamableDestroyHook(&OnDestroyed);
        return h;
    }();
    return *handles;
}
