/*
 * Keeps player profiles as files under "Players" and the one in use in PlayerProfile. A profile is
 * identified by the kind and name stored in its own head, so FindProfileFile opens the candidates
 * until one matches, and loading, saving and creating start with that search. The fields written
 * here carry no tags: head, seen videos, settings and, for kind 3, connection data follow each
 * other, so the reading and writing functions must keep the same order. Failures come back as 0,
 * false or an empty string.
 */
#include "dialogs/player_profile.h"

#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "gameview/game_interface.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "players/profile_designs.h"
#include "ui/list_box.h"

#include <cstring>
#include <string>

PlayerProfileState PlayerProfile;

namespace {

constexpr uint32_t kProfileWriteMode = 0x6000 | kStreamWrite;
constexpr uint32_t kProfileReadMode = 0x6000 | kStreamRead;
constexpr uint32_t kProfilePatternId = 6913; // "Players\*\UserInfo.dat"
constexpr uint32_t kProfilePathId = 6917;    // "Players\%s\UserInfo.dat"
constexpr const char* kPlayersFolder = "Players";
constexpr uint32_t kVideoFileId = 5889; // "%s.wd1" in the video folder

// A string as the profile stores it, refused (stream state 4) beyond kMaxProfileString.
bool ReadProfileString(CStream& stream, CString& out)
{
    uint32_t length = 0;
    out = CString();
    if (!stream.ReadU32(length).IsUsable())
        return false;
    // The length comes from the file, so it is checked before a buffer of that size is made. The
    // error state also stops the callers, which test IsUsable between fields.
    if (length > kMaxProfileString) {
        stream.SetState(kStreamError);
        return false;
    }
    std::string text(length, '\0');
    stream.Read(text.data(), int32_t(length));
    if (!stream.IsUsable())
        return false;
    out = CString(text.c_str(), int32_t(length));
    return true;
}

// Writes the length and then the characters without a terminator, as ReadProfileString expects:
// "abc" is stored as 3 followed by three bytes.
void WriteProfileString(CStream& stream, const CString& text)
{
    stream.WriteU32(uint32_t(text.GetLength()));
    stream.Write(text.c_str(), text.GetLength());
}

// A list begins with two 32-bit words: the count, and a second one that is read only to get past
// it and that the writers set to 0. The count is checked against kMaxProfileListCount before a
// caller loops over it.
bool ReadCount(CStream& stream, uint32_t& count)
{
    uint32_t growth = 0;
    count = 0;
    stream.ReadU32(count).ReadU32(growth);
    return stream.CheckReadCount(count, 4, kMaxProfileListCount);
}

// Replaces the list's old content. When a string fails, the answer is false and the strings read
// before it stay in the list.
bool ReadStringList(CStream& stream, std::vector<CString>& list)
{
    list.clear();
    uint32_t count = 0;
    if (!ReadCount(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        CString text;
        if (!ReadProfileString(stream, text))
            return false;
        list.push_back(text);
    }
    return true;
}

void WriteStringList(CStream& stream, const std::vector<CString>& list)
{
    stream.WriteU32(uint32_t(list.size())).WriteU32(0);
    for (const CString& text : list)
        WriteProfileString(stream, text);
}

bool ReadDesignList(CStream& stream, std::vector<CUnitDesign>& list)
{
    list.clear();
    uint32_t count = 0;
    if (!ReadCount(stream, count))
        return false;
    for (uint32_t i = 0; i < count && stream.IsUsable(); ++i) {
        CUnitDesign design;
        design.Load(stream);
        // The stream is tested again after Load, so a design that was only partly read does not
        // join the list.
        if (stream.IsUsable())
            list.push_back(design);
    }
    return stream.IsUsable();
}

void WriteDesignList(CStream& stream, std::vector<CUnitDesign>& list)
{
    stream.WriteU32(uint32_t(list.size())).WriteU32(0);
    for (CUnitDesign& design : list)
        design.Save(stream);
}

// The values of a profile without connection data: a zeroed provider, -1 for both serial settings
// and empty lists. CreateProfile writes the same values into a new kind 3 file.
void ResetConnection()
{
    PlayerProfileState& p = PlayerProfile;
    std::memset(p.connectionProvider, 0, sizeof p.connectionProvider);
    p.modemName = CString();
    p.serialSettings[0] = p.serialSettings[1] = -1;
    p.recentAddresses.clear();
    p.recentPhoneNumbers.clear();
}

// The order must match the kind 3 branch of ReadProfileBody; a field added here has to be added
// there and in CreateProfile at the same place.
void WriteConnection(CStream& stream)
{
    const PlayerProfileState& p = PlayerProfile;
    stream.Write(p.connectionProvider, 16);
    WriteProfileString(stream, p.modemName);
    stream.WriteI32(p.serialSettings[0]).WriteI32(p.serialSettings[1]);
    WriteStringList(stream, p.recentAddresses);
    WriteStringList(stream, p.recentPhoneNumbers);
}

// The name is a parameter because CreateProfile writes a new player's name while PlayerProfile may
// still hold another one. The online name and the three design lists do come from the current
// state.
void WriteHead(CStream& stream, int32_t kind, const CString& name)
{
    stream.WriteU32(kProfileMagic).WriteI32(kind);
    WriteProfileString(stream, name);
    WriteProfileString(stream, PlayerProfile.onlineUserName);
    // The second text is a password: it never reaches the disk.
    WriteProfileString(stream, CString());
    for (int32_t list = 1; list <= 3; ++list)
        WriteDesignList(stream, ProfileDesignList(list));
}

// Gathers the matching paths before a caller opens any of them. A negative handle means there was
// no match, so the list is empty and nothing has to be closed; FindNext answers 0 as long as it
// delivers another name.
std::vector<std::string> ProfileFileNames()
{
    CFileSystem& fs = CFileSystem::Global();
    const std::string pattern = plat::LoadString(kProfilePatternId);
    std::vector<std::string> names;
    std::string name;
    const int handle = fs.FindFirst(pattern, name);
    if (handle < 0)
        return names;
    do
        names.push_back(name);
    while (fs.FindNext(handle, name) == 0);
    fs.FindClose(handle);
    return names;
}

// The player name of a profile file of the kind; false when the file is not one.
bool ReadProfileName(const std::string& path, int32_t kind, CString& name)
{
    CVfsFile file;
    if (!file.Open(path.c_str(), kProfileReadMode))
        return false;
    uint32_t magic = 0;
    int32_t fileKind = 0;
    // Magic, kind and name are the first three fields, so a file can be judged without reading its
    // designs or settings.
    file.ReadU32(magic).ReadI32(fileKind);
    if (!file.IsUsable() || magic != kProfileMagic || fileKind != kind)
        return false;
    return ReadProfileString(file, name);
}

// Kinds count from 0 (0 AUR, 1 KOR, 2 SEL), while the races in the player name functions count
// from 1. Null for any other kind makes MakeProfilePath leave the extension out.
const char* ExtensionKey(int32_t kind)
{
    switch (kind) {
    case 0: return "translatePlayerNameExtensionAUR";
    case 1: return "translatePlayerNameExtensionKOR";
    case 2: return "translatePlayerNameExtensionSEL";
    case 3: return "translatePlayerNameExtensionSkirmishNetwork";
    default: return nullptr;
    }
}

// Replaces separators, wildcards and other characters that file names cannot hold, so the name
// stays a single folder name: "a\b?" becomes "a_b_". A null or empty name gives "_", because the
// path needs some folder name.
std::string SanitisedName(const char* name)
{
    std::string out = name ? name : "";
    for (char& c : out)
        if (std::strchr("\\/:*?\"<>|", c) != nullptr)
            c = '_';
    return out.empty() ? "_" : out;
}

bool ProfilePathTaken(const CString& path)
{
    CFileEntry entry;
    return CFileSystem::Global().FindFile(path.c_str(), entry) != nullptr;
}

// Puts the text in front, then looks from the end for an older entry that is equal apart from case
// and removes it, answering 1. The loop stops at index 1, so the new entry is not compared with
// itself. Adding "a" to "b", "A" leaves "a", "b".
int32_t AddRecent(std::vector<CString>& list, const char* text)
{
    list.insert(list.begin(), CString(text ? text : ""));
    for (size_t i = list.size(); i-- > 1;) {
        if (plat::EqualNoCase(list[i].c_str(), list[0].c_str())) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            return 1;
        }
    }
    return 0;
}

// The video the side's record of the video section names, when its file exists.
CString SideVideo(int32_t kind)
{
    if (kind < 0 || kind > 2)
        return CString();
    const int32_t section = ParDatabase().GetSpecialValue(16);
    if (section == -1)
        return CString();
    // The upper 16 bits choose the section and the lower 16 the record in it. A section value of
    // 0x00120000 with kind 2 asks for record 0x00120002.
    const CRecordField* record = ParDatabase().GetRecord(int32_t((uint32_t(section) & 0xFFFF0000u) | uint32_t(kind)));
    // Word 0 is the record's class; the first text names the video.
    const char* name = record ? record->GetText(1) : nullptr;
    if (name == nullptr || *name == 0)
        return CString();
    // Clearing the low byte of 5889 gives 5888, the id of the string that holds the folder.
    const std::string folder = plat::LoadString(kVideoFileId & ~0xFFu);
    const CString file = MakeFileName(folder.c_str(), "%s", FormatResString(kVideoFileId, name).c_str());
    return ProfilePathTaken(file) ? CString(name) : CString();
}

} // namespace

// Fills in a resource text only when its single "%" begins "%s"; any other text comes back
// unchanged. The argument is inserted by hand, not through printf, so a "%" in a player's name
// stays an ordinary character. With "Bob", "Players\%s\UserInfo.dat" becomes
// "Players\Bob\UserInfo.dat"; a null argument counts as empty.
CString FormatResString(uint32_t id, const char* argument)
{
    const std::string format = plat::LoadString(id);
    const size_t at = format.find('%');
    const bool oneString = at != std::string::npos && format.compare(at, 2, "%s") == 0 &&
                           format.find('%', at + 2) == std::string::npos;
    if (!oneString)
        return CString(format.c_str());
    return CString((format.substr(0, at) + (argument ? argument : "") + format.substr(at + 2)).c_str());
}

// Compares the name stored in the file and not the folder's, which may have replaced characters,
// an extension or a number. The match is exact, including case, and the first file that fits wins.
CString FindProfileFile(const char* name, int32_t kind)
{
    const std::string wanted = name ? name : "";
    for (const std::string& path : ProfileFileNames()) {
        CString found;
        if (ReadProfileName(path, kind, found) && std::string(found.c_str(), size_t(found.GetLength())) == wanted)
            return CString(path.c_str());
    }
    return CString();
}

std::vector<CString> ListProfiles(int32_t kind)
{
    std::vector<CString> names;
    for (const std::string& path : ProfileFileNames()) {
        CString found;
        // Profiles with an empty name are left out of the list; CreateProfile looks for one of
        // them as its template.
        if (ReadProfileName(path, kind, found) && !found.IsEmpty())
            names.push_back(found);
    }
    return names;
}

void FillProfileList(CListBox* list, int32_t kind)
{
    if (list == nullptr)
        return;
    for (const CString& name : ListProfiles(kind))
        list->InsertItem(list->GetCount(), name.c_str(), 0);
}

// Tries the plain name first and then adds numbers until the path is free. With an extension "X",
// "Bob" gives "Players\Bob.X\UserInfo.dat", then "Players\Bob01.X\UserInfo.dat". After 9999 the
// result is empty, which callers must treat as failure.
CString MakeProfilePath(const char* name, int32_t kind)
{
    const std::string base = SanitisedName(name);
    const char* key = ExtensionKey(kind);
    if (key == nullptr)
        return FormatResString(kProfilePathId, base.c_str());
    const std::string extension = TranslateKey(key).c_str();
    CString path = FormatResString(kProfilePathId, (base + "." + extension).c_str());
    for (int32_t counter = 1; ProfilePathTaken(path); ++counter) {
        if (counter > 9999)
            return CString();
        char number[16];
        std::snprintf(number, sizeof number, "%02d", counter);
        path = FormatResString(kProfilePathId, (base + number + "." + extension).c_str());
    }
    return path;
}

// Reads straight into PlayerProfile and the game settings, in the order SaveCurrentProfile writes.
// The magic is only read past, because LoadProfile gets its path from FindProfileFile, which has
// already checked it.
bool ReadProfileBody(CStream& stream)
{
    PlayerProfileState& p = PlayerProfile;
    uint32_t magic = 0;
    stream.ReadU32(magic).ReadI32(p.kind);
    ReadProfileString(stream, p.playerName);
    ReadProfileString(stream, p.onlineUserName);
    // A password that an older file kept is read past and forgotten: the login screen asks for it.
    CString storedPassword;
    ReadProfileString(stream, storedPassword);
    p.onlineSecondText = CString();
    for (int32_t list = 1; list <= 3; ++list)
        if (stream.IsUsable())
            ReadDesignList(stream, ProfileDesignList(list));
    if (stream.IsUsable())
        ReadStringList(stream, p.seenVideos);
    if (stream.IsUsable())
        GameSettings::Read(stream);
    if (!stream.IsUsable())
        return false;
    if (p.kind == 3) {
        ResetConnection();
        stream.Read(p.connectionProvider, 16);
        if (stream.IsUsable()) {
            ReadProfileString(stream, p.modemName);
            stream.ReadI32(p.serialSettings[0]).ReadI32(p.serialSettings[1]);
            if (stream.IsUsable())
                ReadStringList(stream, p.recentAddresses);
            if (stream.IsUsable())
                ReadStringList(stream, p.recentPhoneNumbers);
        }
        // By now the profile and its settings are complete, so damaged connection data is reset as
        // a whole and the load still succeeds.
        if (!stream.IsUsable())
            ResetConnection();
    }
    return true;
}

int32_t LoadProfile(const char* name, int32_t kind)
{
    const CString path = FindProfileFile(name, kind);
    if (path.IsEmpty())
        return 0;
    CVfsFile file;
    if (!file.Open(path.c_str(), kProfileReadMode))
        return 0;
    if (!ReadProfileBody(file))
        return 0;
    const std::string text = path.c_str();
    // Keeps the path up to and including its last backslash: "Players\Bob.X\UserInfo.dat" gives
    // "Players\Bob.X\".
    PlayerProfile.folder = CString(text.substr(0, text.rfind('\\') + 1).c_str());
    if (GameOptions.schemeName.empty() || GameOptions.schemeName == "Interface")
        GameOptions.schemeName = "InterfaceKORsolid";
    return 1;
}

// The kind's defaults are set before the template is loaded, so that the template's settings can
// replace them. The answer is 0 when the kind already has a profile of this name, no path is free
// or the file cannot be opened or closed.
int32_t CreateProfile(const char* name, int32_t kind)
{
    GameOptions.schemeName = kind == 0   ? "InterfaceAURsolid"
                             : kind == 2 ? "InterfaceSELsolid"
                                         : "InterfaceKORsolid";
    GameOptions.messageLines = kind == 3 ? 8 : 1;
    const InterfaceInputOptions& input = GetInterfaceInputOptions();
    // Camera step and scroll speed are handed back as they were; only the third value depends on
    // the kind.
    SetInterfaceInputOptions(input.cameraKeyStep, input.edgeScrollSpeed, kind == 3 ? 20 : 8);
    if (!FindProfileFile(name, kind).IsEmpty())
        return 0;
    const CString path = MakeProfilePath(name, kind);
    if (path.IsEmpty())
        return 0;
    CVfsFile file;
    if (!file.Open(path.c_str(), kProfileWriteMode))
        return 0;
    WriteHead(file, kind, CString(name ? name : ""));
    // A new side profile has seen its side's video, when that video is installed.
    PlayerProfile.seenVideos.clear();
    const CString video = SideVideo(kind);
    if (!video.IsEmpty())
        PlayerProfile.seenVideos.push_back(video);
    WriteStringList(file, PlayerProfile.seenVideos);
    // An installed template profile of the kind gives the new profile its settings.
    LoadProfile("", kind);
    GameSettings::Write(file);
    // The same fields in the same order as WriteConnection, but with blank values, so a new
    // profile does not take over the current player's addresses and phone numbers.
    if (kind == 3) {
        const uint8_t none[16] = {};
        file.Write(none, 16);
        WriteProfileString(file, CString());
        file.WriteI32(-1).WriteI32(-1);
        WriteStringList(file, {});
        WriteStringList(file, {});
    }
    return file.Close() ? 1 : 0;
}

// Rewrites the whole file of the current profile. It does not create one: without a loaded
// profile, or when no file with its name and kind is found, the answer is 0.
int32_t SaveCurrentProfile()
{
    PlayerProfileState& p = PlayerProfile;
    if (p.kind == kNoProfileKind)
        return 0;
    const CString path = FindProfileFile(p.playerName.c_str(), p.kind);
    if (path.IsEmpty())
        return 0;
    CVfsFile file;
    if (!file.Open(path.c_str(), kProfileWriteMode))
        return 0;
    WriteHead(file, p.kind, p.playerName);
    WriteStringList(file, p.seenVideos);
    GameSettings::Write(file);
    if (p.kind == 3)
        WriteConnection(file);
    return file.Close() ? 1 : 0;
}

// Takes the path of the profile's file and works on the folder around it:
// "Players\Bob.X\UserInfo.dat" leads to "Players\Bob.X" with the leaf "Bob.X".
// "Players\UserInfo.dat" is refused, since its folder has no second level.
int32_t DeleteProfileFolder(const char* profilePath)
{
    const std::string path = profilePath ? profilePath : "";
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return 0;
    const std::string folder = path.substr(0, slash);
    // Only "Players\<one folder>": no further level, no "." or ".." and nothing absolute.
    const size_t first = folder.find('\\');
    if (first == std::string::npos || !plat::EqualNoCase(folder.substr(0, first), kPlayersFolder))
        return 0;
    const std::string leaf = folder.substr(first + 1);
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find_first_of("\\/:") != std::string::npos)
        return 0;
    CFileSystem& fs = CFileSystem::Global();
    std::string disk, players;
    if (!fs.MapOutputName(folder, disk) || !fs.MapOutputName(kPlayersFolder, players))
        return 0;
    // A link could lead the folder out of "Players": its real place must lie in the real "Players".
    std::string realFolder, realPlayers;
    // The "/" belongs to the comparison; without it a neighbouring folder such as "PlayersOld"
    // would also pass as lying in "Players".
    if (!plat::RealPath(disk, realFolder) || !plat::RealPath(players, realPlayers) ||
        realFolder.compare(0, realPlayers.size() + 1, realPlayers + "/") != 0 || !plat::FolderExists(realFolder))
        return 0;
    std::vector<plat::FindData> files;
    if (!plat::ScanFolder(realFolder, "*", files))
        return 0;
    for (const plat::FindData& entry : files) {
        if (entry.isFolder)
            continue;
        plat::DeleteFile(realFolder + "/" + entry.name);
        // The file system knows the file by its "Players\..." name, so its entry is removed under
        // that name and not under the real disk path used for deleting.
        fs.RemoveEntry(folder + "\\" + entry.name);
    }
    plat::RemoveFolder(realFolder);
    return 1;
}

// Changes only the list in memory; SaveCurrentProfile writes it out, and only for kind 3.
int32_t AddRecentAddress(const char* text)
{
    return AddRecent(PlayerProfile.recentAddresses, text);
}

int32_t AddRecentPhoneNumber(const char* text)
{
    return AddRecent(PlayerProfile.recentPhoneNumbers, text);
}

// Answers the video's index, whether found or new. Names are compared with case, and name must not
// be null. A known video returns without touching the disk, while a new one is appended and the
// profile saved at once.
int32_t AddSeenVideo(const char* name)
{
    std::vector<CString>& seen = PlayerProfile.seenVideos;
    for (size_t i = 0; i < seen.size(); ++i)
        if (std::strcmp(seen[i].c_str(), name) == 0)
            return int32_t(i);
    seen.emplace_back(name);
    SaveCurrentProfile();
    return int32_t(seen.size()) - 1;
}

// The folder LoadProfile stored, with its closing backslash, so a file name can be appended
// directly; empty while no profile is in use.
CString ProfileFolder()
{
    return PlayerProfile.kind == kNoProfileKind ? CString() : PlayerProfile.folder;
}

CString GetProfilePlayerName()
{
    return PlayerProfile.playerName;
}
