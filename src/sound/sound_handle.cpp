/*
 * Handles are found by type id in one registry, which counts no reference of its own. Acquire
 * either adds a reference or builds the handle from the type's database record, and the last
 * Release takes it out and deletes it. Both hold the registry lock throughout, so a handle about
 * to be deleted cannot be found and two threads cannot build the same one.
 */
#include "sound/sound_handle.h"

#include "foundation/hash_map.h"
#include "objects/par_database.h"
#include "platform/copy_arena.h"
#include "sound/wave_pack.h"

#include <mutex>

namespace {

constexpr uint32_t kHandleBuckets = 101;

struct HandleRegistry
{
    HandleRegistry() { map.InitHashTable(kHandleBuckets); }
    std::recursive_mutex lock;
    CIntMap<uint32_t, PlainKind<CSoundHandle*>> map;
};

HandleRegistry& Registry()
{
    static HandleRegistry registry;
    return registry;
}

} // namespace

// Only the handle itself comes from the arena; its list of packs uses the ordinary heap.
void* CSoundHandle::operator new(std::size_t size)
{
    return plat::NewArenaObject(size);
}

void CSoundHandle::operator delete(void* block, std::size_t size) noexcept
{
    plat::DeleteArenaObject(block, size);
}

CSoundHandle* CSoundHandle::Acquire(int32_t id)
{
    HandleRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    CSoundHandle* handle = nullptr;
    if (registry.map.Lookup(uint32_t(id), handle)) {
        ++handle->m_refCount;
        return handle;
    }
    handle = new CSoundHandle(id);
    if (const CTypeRecord* record = ParDatabase().GetRecord(id)) {
        // One entry per field, empty ones included, so that an entry's index equals its field
        // number.
        handle->m_packs.assign(size_t(record->FieldCount()), nullptr);
        for (int i = 0; i < record->FieldCount(); ++i) {
            const char* name = record->GetText(i);
            if (name && *name)
                handle->m_packs[size_t(i)] = CWavePack::Get(name);
        }
    }
    // The count starts at 1, which is the caller's reference.
    registry.map.SetAt(uint32_t(id), handle);
    return handle;
}

int CSoundHandle::LiveCount()
{
    HandleRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.map.GetCount();
}

CWavePack* CSoundHandle::GetPack(int32_t index) const
{
    if (index < 0 || index >= PackCount())
        return nullptr;
    return m_packs[size_t(index)];
}

CSoundHandle::~CSoundHandle()
{
    // Gives back the packs fetched in Acquire; entries without a pack are skipped.
    for (CWavePack* pack : m_packs)
        if (pack)
            pack->Release();
}

int32_t CSoundHandle::Release()
{
    HandleRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    int32_t left = --m_refCount;
    if (left > 0)
        return left;
    // The guard holds the registry's mutex, not a member, so it can still unlock after the handle
    // is deleted.
    registry.map.RemoveKey(uint32_t(m_id));
    delete this;
    return 0;
}
