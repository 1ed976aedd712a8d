/*
 * Checks that the program's data are in place and ends the program when they are not. Both checks
 * give their finding as text, and an empty text means the check passed, so the yes-or-no form and
 * the stopping form share one path. Mode 0 looks only at the settings; mode 1 works out the list
 * of required archives and asks the file system for each, so they must be registered by then.
 */
#include "foundation/install_test.h"
#include "platform/text.h"

#include "foundation/crash_log.h"
#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "platform/file.h"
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
// The ids run without gaps from 8193 to 8212, which makes twenty names; the last seven, 8206 to
// 8212, must match kUpdateIdentities entry for entry.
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

// Carries no hive name, so the same path serves both hives; messages put the hive in front
// themselves.
std::string FileSystemKeyPath()
{
    return EditionBaseKey() + "\\" + plat::LoadString(kFileSystemKeyId);
}

std::string DataPathValue(plat::Registry& registry)
{
    plat::RegKey key;
    std::string value;
    if (key.Open(plat::Hive::LocalMachine, FileSystemKeyPath(), plat::RegAccess::Read, registry))
        key.QueryString(plat::LoadString(kDataPathId), value);
    return value;
}

std::string ProblemOfMode0(plat::Registry& registry)
{
    const std::string where = "HKEY_LOCAL_MACHINE\\" + FileSystemKeyPath();
    const std::string valueName = plat::LoadString(kDataPathId);
    const std::string file = registry.HivePath(plat::Hive::LocalMachine);
    // Built before the checks because each of the three messages ends with it.
    const std::string read = "; the machine settings file read: " + file +
                             (plat::FileExists(file) ? "" : " (it does not exist)") +
                             " (VANTREL_MACHINE_REG or VANTREL_HOME choose another)";
    plat::RegKey key;
    if (!key.Open(plat::Hive::LocalMachine, FileSystemKeyPath(), plat::RegAccess::Read, registry))
        return "there is no key " + where + read;
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    if (!key.QueryValue(valueName, &kind, &data))
        return "there is no value " + valueName + " under " + where + read;
    // data[0] may be read only once the data are known not to be empty. A text made up of nothing
    // but its closing zero also counts as empty.
    if (kind != plat::kRegSz || data.empty() || data[0] == 0)
        return "the value " + valueName + " under " + where + " is empty or not text" + read;
    return {};
}

// The GUID of the entry registered under `name`; zero when there is none.
plat::Guid IdentityOf(const CFileSystem& fileSystem, const std::string& name)
{
    CFileEntry entry;
    if (!fileSystem.FindFile(name, entry) || !entry.guid)
        return plat::Guid{};
    return *entry.guid;
}

std::string ProblemOfMode1(plat::Registry& registry, const CFileSystem& fileSystem)
{
    const std::string folder = plat::LoadString(kArchiveFolderId) + "\\";
    const std::string dataPath = DataPathValue(registry);
    const std::string inData = " in the data folder " + (dataPath.empty() ? std::string("(no DataPath value)") : dataPath);
    for (const std::string& name : RequiredArchives(registry)) {
        if (!fileSystem.GetEntryInfo(folder + name) && !fileSystem.GetEntryInfo(name))
            return "archive " + name + " is missing: neither " + folder + name + " nor " + name + " is" + inData;
        plat::Guid expected;
        if (!ExpectedArchiveIdentity(name, expected))
            continue;
        // Reported only when neither place holds the expected identity. A place without an entry
        // yields the zero GUID, which equals none of the expected ones, so one matching copy is
        // enough.
        if (IdentityOf(fileSystem, folder + name) != expected && IdentityOf(fileSystem, name) != expected)
            return "archive " + name + " is not the expected one (its identity differs)" + inData;
    }
    return {};
}

} // namespace

std::vector<std::string> RequiredArchives(plat::Registry& registry)
{
    std::vector<std::string> names;
    const std::string path = FileSystemKeyPath();
    // The first hive that has the value decides alone; the lists of the two hives are never
    // merged.
    for (plat::Hive hive : {plat::Hive::CurrentUser, plat::Hive::LocalMachine}) {
        plat::RegKey key;
        std::string value;
        if (!key.Open(hive, path, plat::RegAccess::Read, registry) || !key.QueryString(kRequiredArchivesValue, value))
            continue;
        size_t pos = 0;
        // With pos equal to the size, substr still gives an empty item, so an empty value takes
        // one pass and adds nothing. For "A.wd; B.wd" the items are "A.wd" and " B.wd", and pos
        // goes from 5 to 11, past the size of 10.
        while (pos <= value.size()) {
            size_t end = value.find(';', pos);
            // Without this, end + 1 would wrap round to 0 and the loop would start over forever.
            if (end == std::string::npos)
                end = value.size();
            std::string item = value.substr(pos, end - pos);
            size_t a = item.find_first_not_of(" \t");
            size_t b = item.find_last_not_of(" \t");
            if (a != std::string::npos)
                names.push_back(item.substr(a, b - a + 1));
            pos = end + 1;
        }
        // Also returned when no name was found, so that an empty value does not fall through to
        // the built-in list.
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
            // Id 8208, for example, takes entry 2, the third identity.
            identity = kUpdateIdentities[id - kFirstUpdateArchiveId];
            return true;
        }
    }
    return false;
}

// Any mode other than 0 is treated as mode 1.
std::string DescribeInstallationProblem(int mode, plat::Registry& registry, const CFileSystem& fileSystem)
{
    return mode == 0 ? ProblemOfMode0(registry) : ProblemOfMode1(registry, fileSystem);
}

bool CheckInstallation(int mode, plat::Registry& registry, const CFileSystem& fileSystem)
{
    return DescribeInstallationProblem(mode, registry, fileSystem).empty();
}

// Returns only when the test passes. std::exit does not unwind the stack, so destructors of local
// objects in the callers do not run.
void InstallTest(int mode)
{
    const std::string problem = DescribeInstallationProblem(mode, plat::Registry::Global(), CFileSystem::Global());
    if (problem.empty())
        return;
    // The box keeps its short text; what was checked and found missing goes to the standard error stream (or the
    // console, once one listens) and, once the output folder is known, to the error log.
    plat::Log("Installation test: %s", problem.c_str());
    // In mode 0 the first operand already fails, so the file system is not asked for its output
    // folder.
    if (mode != 0 && !CFileSystem::Global().GetOutputFolder().empty())
        WriteErrorLog("Installation test: %s\r\n", problem.c_str());
    plat::ShowErrorBox(plat::LoadString(kFailureCaptionId).c_str(), plat::LoadString(kFailureTextId).c_str());
    // A start that fails must not look like a clean exit to whoever launched the game.
    std::exit(kInstallFailureExitCode);
}
