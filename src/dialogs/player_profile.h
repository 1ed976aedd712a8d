// PlayerProfile: what belongs to one player rather than to one game, kept in "Players\<folder>\UserInfo.dat"
// (zlib-compressed): the player's name, the options (GameSettings), the unit designs, the videos seen, the
// online account's user name and, for skirmish and network players, the last connection. Kinds 0 to 2 are the
// campaign sides, 3 skirmish and network play, -1 the map editor's own profile.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <string>
#include <vector>

class CDialog;
class CListBox;
class CStream;

constexpr uint32_t kProfileMagic = 0x01004955;
constexpr int32_t kNoProfileKind = INT32_MIN; // no profile loaded yet
constexpr int32_t kEditorProfileKind = -1;

// Bounds a profile file must keep; a longer string or list marks the file as damaged.
constexpr uint32_t kMaxProfileString = 4096;
constexpr uint32_t kMaxProfileListCount = 4096;

struct PlayerProfileState
{
    int32_t kind = kNoProfileKind;
    CString playerName;
    CString onlineUserName;
    // Sent with the user name in the online handshake. Kept for the run only: the file always stores it empty.
    CString onlineSecondText;
    CString folder; // "Players\<folder>\" of the loaded profile
    std::vector<CString> seenVideos;
    uint8_t connectionProvider[16] = {};
    CString modemName;
    int32_t serialSettings[2] = {-1, -1};
    std::vector<CString> recentAddresses;
    std::vector<CString> recentPhoneNumbers;
    int32_t deleteAnswer = -1;
};

extern PlayerProfileState PlayerProfile;

// 1 when the profile file was written; 0 when one of that name and kind exists or writing failed.
int32_t CreateProfile(const char* name, int32_t kind);
// 1 when the profile file was found and read (its settings applied); 0 otherwise.
int32_t LoadProfile(const char* name, int32_t kind);
// Rewrites the current profile's file; 0 without a current profile or when its file is gone.
int32_t SaveCurrentProfile();
// The virtual path of the profile file of that name (exact) and kind, or empty.
CString FindProfileFile(const char* name, int32_t kind);
// The non-empty player names of every profile of the kind, in the file system's search order.
std::vector<CString> ListProfiles(int32_t kind);
void FillProfileList(CListBox* list, int32_t kind);
// A free path for a new profile: the name made safe for a folder, the kind's extension and, when taken, a
// counter. Empty when no free name is left.
CString MakeProfilePath(const char* name, int32_t kind);
// Deletes the files of the profile file's folder and the folder; refuses anything that is not a folder of
// "Players" under the output folder. 1 when the folder was found and emptied.
int32_t DeleteProfileFolder(const char* profilePath);

// Inserts at the front and drops one older copy (ignoring case); 1 when one was dropped.
int32_t AddRecentAddress(const char* text);
int32_t AddRecentPhoneNumber(const char* text);
// The name's index in the seen videos (exact); a new name is appended and the profile saved.
int32_t AddSeenVideo(const char* name);

// The string resource filled with one text argument; the resource must hold exactly one "%s" and no other
// conversion, else it is taken as it stands.
CString FormatResString(uint32_t id, const char* argument);

// The profile's folder, where its saved games go ("Players\<folder>\"), or empty without a profile.
CString ProfileFolder();
// The current profile's player name.
CString GetProfilePlayerName();

// The player screens' procedure (templates "DIALOG01", "DIALOG81", "DIALOGA1").
int32_t PlayerScreenProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);

// The profile file's parts as they are streamed; exposed for the fuzz target and the tests.
bool ReadProfileBody(CStream& stream);
