#include "objects/par_database.h"
#include "platform/text.h"

#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "objects/record_types.h"
#include "platform/log.h"
#include "platform/resource.h"

#include <cstring>
#include <vector>

namespace {

// Far above any real database; a compressed stream cannot say how long it is, so this bounds what it may
// expand to.
constexpr int64_t kMaxDatabaseBytes = 256 << 20;

constexpr uint32_t kParametersFolderId = 5120;
constexpr uint32_t kDatabaseFileId = 5123;

} // namespace

bool CParDatabase::Load(CStream& stream)
{
    std::vector<uint8_t> bytes;
    int64_t bound = stream.GetReadBound();
    if (bound > kMaxDatabaseBytes) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    uint8_t chunk[4096];
    while (stream.IsUsable()) {
        int32_t got = stream.ReadAvailable(chunk, int32_t(sizeof chunk));
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (int64_t(bytes.size()) > kMaxDatabaseBytes) {
            stream.SetState(kStreamMisuse);
            return false;
        }
        if (got < int32_t(sizeof chunk))
            break;
    }
    if (stream.GetState() == kStreamError)
        return false;
    std::string error;
    if (!LoadBytes(bytes.data(), bytes.size(), &error)) {
        plat::Log("parameter database: %s", error.c_str());
        stream.SetState(kStreamMisuse);
        return false;
    }
    return true;
}

bool CParDatabase::Save(CStream& stream)
{
    std::vector<uint8_t> bytes = SaveBytes();
    stream.Write(bytes.data(), int32_t(bytes.size()));
    if (!stream.IsUsable())
        stream.SetState(kStreamMisuse);
    return true;
}

bool CParDatabase::LoadFromFile()
{
    CArchive archive(CVfsFile::CreateOpenByResource(kDatabaseFileId));
    if (!archive.IsUsable()) {
        plat::Log("parameter database: \"%s\\%s\" cannot be opened", plat::LoadString(kParametersFolderId).c_str(),
                  plat::LoadString(kDatabaseFileId).c_str());
        archive.Close();
        return false;
    }
    m_fileNames.clear();
    m_research.clear();
    m_classes.clear();
    std::string why;
    // Loading appends; a load from file starts the arrays afresh (the name index stays, as the first
    // load's names keep their ids).
    bool ok = Load(archive);
    archive.Close();
    if (ok) {
        m_fileNames.push_back(plat::LoadString(kDatabaseFileId));
        // A later load keeps the first load's names, so its indexing stops at once; only a first load can
        // find a name used twice.
        const bool firstIndex = m_names.IsEmpty();
        if (!BuildNameIndex() && firstIndex)
            plat::Log("parameter database: the type name \"%s\" is used twice; later names cannot be found",
                      DuplicateName().c_str());
        RecordTypeProblems problems;
        if (RecordTypesValidated())
            // References were resolved by the first load; the size checks still guard this one.
            CheckRecordTypes(*this, BuiltInRecordLayouts(), BuiltInRecordReferences(), false, &problems);
        else
            ValidateRecordTypes(*this, &problems);
        for (const RecordTypeProblem& problem : problems.warnings)
            plat::Log("parameter database: %s", problem.text.c_str());
        for (const RecordTypeProblem& problem : problems.faults)
            plat::Log("parameter database: %s", problem.text.c_str());
        if (!problems.faults.empty())
            why = "its records do not fit the program's record layouts";
        else if (CheckResearchIndexes(&why))
            FindSpecialLinks(&why);
    } else {
        why = "the file is not a parameter database or is damaged";
    }
    if (!why.empty()) {
        plat::Log("parameter database: \"%s\" refused: %s", plat::LoadString(kDatabaseFileId).c_str(), why.c_str());
        Clear();
        m_specialId = m_link1 = m_link2 = -1;
        return false;
    }
    return true;
}

bool GetParFileInfo(const char* name, uint8_t guid[16], uint32_t& tag)
{
    std::memset(guid, 0, 16);
    tag = 0;
    std::string file = name ? name : "";
    // The saved-game writer passes the stored file name, which already ends in ".par".
    bool hasExtension = file.size() >= 4 && plat::EqualNoCase(file.substr(file.size() - 4), ".par");
    if (!hasExtension)
        file += ".par";
    CFileEntry entry;
    if (!CFileSystem::Global().FindFile(plat::LoadString(kParametersFolderId) + "\\" + file, entry))
        return false;
    tag = entry.tag;
    if (entry.guid)
        entry.guid->ToBytes(guid);
    return tag != 0;
}
