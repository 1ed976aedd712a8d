#include "script/script_services.h"

#include <cstring>

namespace {

CScriptModule::Loader& CurrentLoader()
{
    static CScriptModule::Loader loader = nullptr;
    return loader;
}

} // namespace

CScriptModule* CScriptModule::LoadByGuid(const uint8_t identity[16])
{
    return CurrentLoader() ? CurrentLoader()(identity) : nullptr;
}

void CScriptModule::SetLoader(Loader loader)
{
    CurrentLoader() = loader;
}

CScriptModule::CScriptModule(const uint8_t identity[16], uint32_t kindTag) : m_kindTag(kindTag)
{
    std::memcpy(m_identity, identity, sizeof m_identity);
}

int32_t CScriptModule::Release()
{
    int32_t left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}
