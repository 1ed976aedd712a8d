// CSoundHandle: the wave packs of one database type, shared by type id among all objects of that type (and
// the talk sets of the players). Entry n of a handle is the pack of the type record's word n when that word
// names one; object events play from the first eight. Acquiring needs no sound device: a handle of a type
// without packs is empty and plays nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CWavePack;

class CSoundHandle
{
public:
    // The handle of that type id with a reference added, created (with its packs) when absent; never none.
    static CSoundHandle* Acquire(int32_t id);
    static int LiveCount();

    CSoundHandle(const CSoundHandle&) = delete;
    CSoundHandle& operator=(const CSoundHandle&) = delete;

    // Drops one reference; at zero the handle leaves its table and releases its packs. Returns the count left.
    int32_t Release();
    int32_t Id() const { return m_id; }
    int32_t RefCount() const { return m_refCount; }

    int32_t PackCount() const { return static_cast<int32_t>(m_packs.size()); }
    // The pack of an entry; none for an empty entry or an index outside the handle.
    CWavePack* GetPack(int32_t index) const;

    // Every object's birth and end counts a reference: handles live in the copy arena, whose pages an autosave's
    // copy does not share, so that the count's write after an autosave is no page fault.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

private:
    explicit CSoundHandle(int32_t id) : m_id(id) {}
    ~CSoundHandle();

    std::vector<CWavePack*> m_packs;
    int32_t m_id;
    int32_t m_refCount = 1;
};
