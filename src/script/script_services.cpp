/*
 * Turns the GUID of a script file into a counted module object through a replaceable loader
 * function.
 */
#include "script/script_services.h"

#include "foundation/file_system.h"

#include <cstring>

namespace {

// Until the runtime installs its loader, a module stands for its registered file: identity and kind only.
CScriptModule* LoadRegisteredFile(const uint8_t identity[16])
{
    CFileSystem& files = CFileSystem::Global();
    std::string name;
    CFileEntry entry;
    if (!files.LookupGuid(plat::Guid::FromBytes(identity), name) || !files.FindFile(name, entry))
        return nullptr;
    return new CScriptModule(identity, entry.tag);
}

CScriptModule::Loader& CurrentLoader()
{
    // Built on first use, so SetLoader also works when called from another file's static
    // initialisation.
    static CScriptModule::Loader loader = &LoadRegisteredFile;
    return loader;
}

} // namespace

CScriptModule* CScriptModule::LoadByGuid(const uint8_t identity[16])
{
    // The result is null when the default loader finds no name for the GUID or no file under that
    // name.
    return CurrentLoader() ? CurrentLoader()(identity) : nullptr;
}

void CScriptModule::SetLoader(Loader loader)
{
    CurrentLoader() = loader ? loader : &LoadRegisteredFile;
}

CScriptModule::CScriptModule(const uint8_t identity[16], uint32_t kindTag) : m_kindTag(kindTag)
{
    std::memcpy(m_identity, identity, sizeof m_identity);
}

int32_t CScriptModule::Release()
{
    int32_t left = --m_refCount;
    // The count is copied to a local first, because the member no longer exists after the delete.
    if (left == 0)
        delete this;
    return left;
}
