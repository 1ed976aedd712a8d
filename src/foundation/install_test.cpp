#include "foundation/install_test.h"
#include "platform/text.h"

#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "platform/log.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/resource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kFileSystemKeyId = 7939;
constexpr uint32_t kDataPathId = 7952;
constexpr uint32_t kFailureTextId = 8000;
constexpr uint32_t kFailureCaptionId = 8001;
constexpr uint32_t kArchiveFolderId = 8192;
constexpr uint32_t kFirstArchiveId = 8193;
constexpr uint32_t kFirstUpdateArchiveId = 8206;
constexpr uint32_t kLastArchiveId = 8212;
const char kRequiredArchivesValue[] = "RequiredArchives";

// The identities of the update archives, in the order of their names.
const plat::Guid kUpdateIdentities[7] = {
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x01}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x02}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x03}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x04}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x05}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x06}},
    {0x5f0c7d21, 0x9a4e, 0x4b73, {0x8e, 0x12, 0x3d, 0x6a, 0x01, 0xc4, 0x7b, 0x07}},
};

std::string FileSystemKeyPath()
{
    return EditionBaseKey() + "\\" + plat::LoadString(kFileSystemKeyId);
}

bool PassesMode0(plat::Registry& registry)
{
    plat::RegKey key;
    if (!key.Open(plat::Hive::LocalMachine, FileSystemKeyPath(), plat::RegAccess::Read, registry))
        return false;
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    if (!key.QueryValue(plat::LoadString(kDataPathId), &kind, &data))
        return false;
    return kind == plat::kRegSz && !data.empty() && data[0] != 0;
}

// The GUID of the entry registered under `name`; zero when there is none.
plat::Guid IdentityOf(const CFileSystem& fileSystem, const std::string& name)
{
    CFileEntry entry;
    if (!fileSystem.FindFile(name, entry) || !entry.guid)
        return plat::Guid{};
    return *entry.guid;
}

bool PassesMode1(plat::Registry& registry, const CFileSystem& fileSystem)
{
    const std::string folder = plat::LoadString(kArchiveFolderId) + "\\";
    for (const std::string& name : RequiredArchives(registry)) {
        if (!fileSystem.GetEntryInfo(folder + name) && !fileSystem.GetEntryInfo(name)) {
            plat::Log("Installation test: archive %s is missing\n", name.c_str());
            return false;
        }
        plat::Guid expected;
        if (!ExpectedArchiveIdentity(name, expected))
            continue;
        if (IdentityOf(fileSystem, folder + name) != expected && IdentityOf(fileSystem, name) != expected) {
            plat::Log("Installation test: archive %s is not the expected one\n", name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> RequiredArchives(plat::Registry& registry)
{
    std::vector<std::string> names;
    const std::string path = FileSystemKeyPath();
    for (plat::Hive hive : {plat::Hive::CurrentUser, plat::Hive::LocalMachine}) {
        plat::RegKey key;
        std::string value;
        if (!key.Open(hive, path, plat::RegAccess::Read, registry) || !key.QueryString(kRequiredArchivesValue, value))
            continue;
        size_t pos = 0;
        while (pos <= value.size()) {
            size_t end = value.find(';', pos);
            if (end == std::string::npos)
                end = value.size();
            std::string item = value.substr(pos, end - pos);
            size_t a = item.find_first_not_of(" \t");
            size_t b = item.find_last_not_of(" \t");
            if (a != std::string::npos)
                names.push_back(item.substr(a, b - a + 1));
            pos = end + 1;
        }
        return names;
    }
    for (uint32_t id = kFirstArchiveId; id <= kLastArchiveId; ++id) {
        std::string name;
        if (plat::LoadString(id, name))
            names.push_back(name);
    }
    return names;
}

bool ExpectedArchiveIdentity(const std::string& archiveName, plat::Guid& identity)
{
    for (uint32_t id = kFirstUpdateArchiveId; id <= kLastArchiveId; ++id) {
        if (plat::EqualNoCase(archiveName, plat::LoadString(id))) {
            identity = kUpdateIdentities[id - kFirstUpdateArchiveId];
            return true;
        }
    }
    return false;
}

bool CheckInstallation(int mode, plat::Registry& registry, const CFileSystem& fileSystem)
{
    return mode == 0 ? PassesMode0(registry) : PassesMode1(registry, fileSystem);
}

void InstallTest(int mode)
{
    if (CheckInstallation(mode, plat::Registry::Global(), CFileSystem::Global()))
        return;
    plat::ShowErrorBox(plat::LoadString(kFailureCaptionId).c_str(), plat::LoadString(kFailureTextId).c_str());
    // A start that fails must not look like a clean exit to whoever launched the game.
    std::exit(kInstallFailureExitCode);
}
