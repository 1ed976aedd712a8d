#include "sound/sound_handle.h"

#include <map>

namespace {

std::map<int32_t, CSoundHandle*>& Table()
{
    static std::map<int32_t, CSoundHandle*> table;
    return table;
}

} // namespace

CSoundHandle* CSoundHandle::Acquire(int32_t id)
{
    if (id == -1)
        return nullptr;
    auto it = Table().find(id);
    if (it != Table().end()) {
        ++it->second->m_refCount;
        return it->second;
    }
    CSoundHandle* handle = new CSoundHandle(id);
    Table()[id] = handle;
    return handle;
}

int CSoundHandle::LiveCount()
{
    return static_cast<int>(Table().size());
}

CSoundHandle::~CSoundHandle()
{
    Table().erase(m_id);
}

int32_t CSoundHandle::Release()
{
    int32_t left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}
