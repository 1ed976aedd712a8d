/*
 * Finds the user's two banner files and handles the 16-byte GUIDs of banners and unit scripts.
 * Path building, the file lookup and the null test feed one another: a banner enters the collected
 * list only after its path was found and its GUID proved not null.
 */
#include "gameview/banners.h"

#include "dialogs/player_profile.h"
#include "foundation/file_system.h"
#include "objects/object_creation.h"
#include "objects/unit_design.h"
#include "platform/resource.h"

#include <algorithm>
#include <cstring>

namespace {

// Loaded once and kept, at most 255 characters, as the resource texts are.
const std::string& BannerName(uint32_t id)
{
    static std::string names[2];
    static bool loaded[2] = {};
    // Each slot keeps the first text loaded into it, and every id but 6916 shares slot 1, so a
    // third id would need a slot of its own.
    const int index = id == 6916 ? 0 : 1;
    if (!loaded[index]) {
        names[index] = plat::LoadString(id).substr(0, 255);
        loaded[index] = true;
    }
    return names[index];
}

int32_t BannerPath(uint32_t id, CString& name)
{
    std::string path = ProfileFolder().c_str();
    // An empty folder gets no backslash, which leaves the bare file name.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += BannerName(id);
    if (CFileSystem::Global().GetEntryInfo(path) == 0) {
        name = EmptyString;
        return 0;
    }
    name = path.c_str();
    return 1;
}

} // namespace

int32_t GetUserBannerPath(CString& name)
{
    return BannerPath(6916, name);
}

int32_t GetUserStatBannerPath(CString& name)
{
    return BannerPath(6918, name);
}

bool IsNullGuid(const uint8_t guid[16])
{
    return std::all_of(guid, guid + 16, [](uint8_t b) { return b == 0; });
}

GuidBytes GetFileGuid(const char* name)
{
    GuidBytes guid{};
    CFileEntry entry;
    // A file that is found but carries no GUID also gives the null one.
    if (name && *name && CFileSystem::Global().FindFile(name, entry) && entry.guid)
        entry.guid->ToBytes(guid.data());
    return guid;
}

void CollectBannerGuids(CGuidArray& guids)
{
    guids.clear();
    for (const GuidBytes& guid : ListUnitScriptFiles())
        guids.push_back(guid);
    CString name;
    if (GetUserBannerPath(name))
        if (GuidBytes guid = GetFileGuid(name.c_str()); !IsNullGuid(guid.data()))
            guids.push_back(guid);
    if (GetUserStatBannerPath(name))
        if (GuidBytes guid = GetFileGuid(name.c_str()); !IsNullGuid(guid.data()))
            guids.push_back(guid);
}

int32_t FindGuid(const CGuidArray& guids, const uint8_t guid[16])
{
    for (size_t i = 0; i < guids.size(); ++i)
        if (std::memcmp(guids[i].data(), guid, 16) == 0)
            return int32_t(i);
    return -1;
}

void SetDefaultUnitScript(CUnitDesign& design)
{
    // Cleared first so that no former identity remains if the call below writes none.
    std::memset(design.scriptIdentity, 0, sizeof design.scriptIdentity);
    bool armed = false, flying = false;
    // Also sets armed and flying, which the default's choice needs, so it must come first.
    const uint32_t classId = ClassifyDesign(design, armed, flying);
    GetDefaultUnitScript(classId, armed, flying, design.scriptIdentity, true);
}
