// A shared sound set of a type (or a unit's talk pack), counted and kept in a table by id while in use.
// Acquiring never needs a sound device; the sound code fills the handle's contents when it plays.
#pragma once
#include <cstdint>

class CSoundHandle
{
public:
    // The handle of that id with a reference added, created when absent; none for -1.
    static CSoundHandle* Acquire(int32_t id);
    static int LiveCount();

    CSoundHandle(const CSoundHandle&) = delete;
    CSoundHandle& operator=(const CSoundHandle&) = delete;

    // Drops one reference; at zero the handle leaves its table and is freed. Returns the count left.
    int32_t Release();
    int32_t Id() const { return m_id; }
    int32_t RefCount() const { return m_refCount; }

private:
    explicit CSoundHandle(int32_t id) : m_id(id) {}
    ~CSoundHandle();

    int32_t m_id;
    int32_t m_refCount = 1;
};
