// The game-setup side of the multiplayer layer: the stamp that names this build of the program, the setup record
// that a host sends to its clients, the one game-setup state that every setup screen works on (lists of game
// types, levels and computer players, the 15 player slots and their races, the start built from them), and the
// screen that sets up a game against computer players.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"
#include "shell/game_start.h"
#include "world/world.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CControl;
class CDialog;
class CScriptModule;
class CScriptObject;
class CStream;

// --- program stamp and setup record ---------------------------------------------------------------------------

// The file GUID of "Vantrel.exe" in the file system (zero when it is not registered); every read setup record
// overwrites it with the sender's.
extern plat::Guid ProgramStamp;
// Counts the host's publications; every read record stores the sender's.
extern int32_t SetupSerial;
// Fills ProgramStamp from the file system (start-up, once the file system is mounted).
void InitProgramStamp();
// A fresh look-up of this program's own stamp, for the checks that must not trust ProgramStamp.
plat::Guid LookUpProgramStamp();

// The record's commands for the clients (flags bits 1 to 3), combined with bit 0 (random positions).
constexpr int32_t kSetupRandomPositions = 0x1;
constexpr int32_t kSetupCommandStart = 2;
constexpr int32_t kSetupCommandCancel = 4;
constexpr int32_t kSetupCommandCheckFiles = 8;
// Bounds of what a record may carry: the script data block and the GUID list.
constexpr int32_t kSetupMaxScriptData = 64 * 1024;
constexpr int32_t kSetupMaxGuids = 64;
constexpr int32_t kSetupSlots = 15;
constexpr uint8_t kSetupNoRace = 255;

struct MultiplayerGameInfo
{
    int32_t flags = 0;
    int32_t computerCount = 0;
    std::vector<uint8_t> scriptData; // empty: no game-type script
    // [0] game type, [1] mission, [2] land, then the computer-player scripts, then banners.
    std::vector<plat::Guid> guids;
    int32_t slots[kSetupSlots] = {};
    uint8_t races[kSetupSlots] = {};

    // 111 + L + 16 m bytes, little-endian. 1 when the stream took them without error.
    int32_t Write(CStream& stream) const;
    // 1 when a whole, well-formed record was read: then the stamp, the serial and this record take its values.
    // A short or malformed record (L above 64 KB or the data, m above 64, a computer count outside the list, a
    // race byte other than 0-6 or 255) changes nothing and answers 0.
    int32_t Read(CStream& stream);
};

// --- the setup exchange in player data ------------------------------------------------------------------------

// Request kinds a client sets as its player data.
constexpr int32_t kSetupRequestSlot = 1;
constexpr int32_t kSetupRequestFile = 2;
constexpr int32_t kSetupRequestReceive = 4;
constexpr int32_t kSetupRequestStopDownloads = 8;
constexpr int32_t kSetupRequestBannerSend = 16;
constexpr int32_t kSetupRequestReady = 32;
constexpr int32_t kSetupRequestBanners = 64;
// Bounds of what a peer's block may carry; a block past them is dropped whole.
constexpr int32_t kSetupMaxBannerGuids = 64;
constexpr int32_t kSetupMaxNameBytes = 259;
constexpr int32_t kSetupMaxPublication = 64 * 1024; // inflated
constexpr int32_t kSetupMaxRequest = 12 + 16 * kSetupMaxBannerGuids; // inflated: id, kind, the largest payload
constexpr uint32_t kSetupMaxRequestBlock = 4096;                      // compressed, as read from the layer

// Either side takes 45 s of silence from the other (FILETIME units) as the end.
constexpr uint64_t kSetupSilenceLimit = 450000000;

// One client request. Only the fields of its kind are written.
struct SetupRequest
{
    int32_t sender = 0; // as written by the client; the host acts for the layer's sender instead
    int32_t kind = 0;
    uint8_t slot = 0, race = kSetupNoRace;  // 1
    plat::Guid guid{};                      // 2
    int32_t fileKind = 0;                   // 2
    int32_t value = 0;                      // 4 and 16 the transfer id, 32 the missing-files code
    std::vector<plat::Guid> guids;          // 64
};

// The operations a publication carries for the players.
constexpr int32_t kSetupOpSendFile = 1;
constexpr int32_t kSetupOpWantBanner = 2;
constexpr int32_t kSetupOpSendData = 3;
constexpr int32_t kSetupOpSendAgain = 4;
constexpr int32_t kSetupOpBannerList = 5;

struct SetupOperation
{
    int32_t player = 0;
    int32_t op = 0;
    int32_t transferId = 0; // 1, 3, 4
    int32_t kind = 0;       // 1, 4
    plat::Guid guid{};      // 2, 4
    std::string name;       // 1, 4
};

struct SetupNameEntry
{
    int32_t id = 0;
    std::string name;
};

// The host's whole setup as its player data: the record, the human players, the operations and, with the
// start command, the timing the clients take over.
struct SetupPublication
{
    MultiplayerGameInfo info;
    std::vector<SetupNameEntry> names;
    std::vector<SetupOperation> operations;
    int32_t sendCountdownReload = 0, ticksPerTurn = 0, tickRate = 0; // start command only
};

// The zlib block (level 6) of a request or a publication.
std::vector<uint8_t> WriteSetupRequest(const SetupRequest& request);
std::vector<uint8_t> WriteSetupPublication(const SetupPublication& publication);
// True when the block inflates within its bound and holds exactly one well-formed request (a known kind, a race
// of 0-6 or 255, at most 64 GUIDs). Nothing is taken from a bad one.
bool ReadSetupRequest(const uint8_t* data, size_t size, SetupRequest& out);
// The same for a publication: at most 64 KB inflated, names of at most 259 bytes, no id 0 in the name list,
// known operations only, nothing after its end. A bad one leaves the stamp and the serial as they were.
bool ReadSetupPublication(const uint8_t* data, size_t size, SetupPublication& out);
// The request that the player at this table index has set as his data, for the table's id of him: the layer
// knows who changed the data, so the id written in it never counts. False when he has none or it is bad.
bool ReadPlayerRequest(int32_t tableIndex, SetupRequest& out);
// The inflated bytes of a zlib block, false when it is corrupt, cut short or inflates past `limit`.
bool InflateSetupBlock(const uint8_t* data, size_t size, int32_t limit, std::vector<uint8_t>& out);

// --- game-setup state -----------------------------------------------------------------------------------------

// SetupFlags values (the screen against the computer uses 0, 1 and 512).
constexpr int32_t kSetupWaiting = 0x1;
constexpr int32_t kSetupChanged = 0x10;
constexpr int32_t kSetupFailed = 0x200;

// Control numbers of the setup screens.
constexpr int32_t kSetupStartButton = 265;
constexpr int32_t kSetupBackButton = 161;
constexpr int32_t kSetupLoadButton = 164;
constexpr int32_t kSetupExitButton = 266;
constexpr int32_t kSetupGameTypeCombo = 1316;
constexpr int32_t kSetupLevelList = 1297;
constexpr int32_t kSetupSurfaceText = 1157;
constexpr int32_t kSetupSizeText = 1341;
constexpr int32_t kSetupResourcesText = 1158;
constexpr int32_t kSetupFirstOptionCombo = 1118;
constexpr int32_t kSetupFirstOptionLabel = 1357;
constexpr int32_t kSetupOptionCount = 6;
constexpr int32_t kSetupRandomPositionsBox = 1363;
constexpr int32_t kSetupFirstSlotCombo = 1325;
constexpr int32_t kSetupFirstRaceCombo = 1342;

// The classic generator of the C library (x = x * 214013 + 2531011, 15 bits out), owned by the setup alone so
// that no other user of random numbers moves it or is moved by it.
class SetupRandom
{
public:
    explicit SetupRandom(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int32_t Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return int32_t(state_ >> 16 & 0x7FFF);
    }

private:
    uint32_t state_;
};

// A computer-player script and the game-type script a start hands on, with the start record.
struct SetupStartRecord
{
    GameStartSettings settings;
    CScriptObject* gameType = nullptr; // owned until the game takes it
    CScriptObject* computer[16] = {};  // owned until the players take them
};

// The banner files a player offers, and whether the host holds them all.
struct BannerOffer
{
    int32_t player = 0;
    int32_t done = 0;
    std::vector<plat::Guid> guids;
};

// Publication modes: set the block as the host's data, drop players without a slot.
constexpr int32_t kSetupPublishSend = 2;
constexpr int32_t kSetupPublishDrop = 4;
// SetupFlags: the game starts (the session semaphore stays taken); the countdown runs (its count in the top byte).
constexpr int32_t kSetupStarting = 0x40;
constexpr int32_t kSetupCountdown = 0x100;

// File kinds, also the missing-files codes; 0x80 marks the whole archive that holds the file.
constexpr int32_t kSetupFileGameType = 1;
constexpr int32_t kSetupFileMission = 2;
constexpr int32_t kSetupFileLand = 4;
constexpr int32_t kSetupFileComputer = 8;
constexpr int32_t kSetupFileOther = 16;
constexpr int32_t kSetupFileArchive = 0x80;
// A transfer record's direction as seen from this machine.
constexpr int32_t kSetupTransferSends = 0x100;
constexpr int32_t kSetupTransferReceives = 0x200;
// The changes of a received record and the files present for it.
constexpr int32_t kSetupTypeChanged = 0x1;
constexpr int32_t kSetupLevelChanged = 0x2;
constexpr int32_t kSetupTypePresent = 0x10;
constexpr int32_t kSetupLandPresent = 0x20;
constexpr int32_t kSetupMissionPresent = 0x40;
// SetupFlags of the transfers: a file was asked for, files come in, files go out, look for the next missing
// file, skip one display of the record; a client's passed file check; a message box is open.
constexpr int32_t kSetupRequested = 0x2;
constexpr int32_t kSetupIncoming = 0x4;
constexpr int32_t kSetupOutgoing = 0x8;
constexpr int32_t kSetupRecheck = 0x1000;
constexpr int32_t kSetupSkipShow = 0x2000;
constexpr int32_t kSetupFilesChecked = 0x100;
constexpr int32_t kSetupBoxOpen = 0x400;
// Control numbers of the network screen's transfers and chat.
constexpr int32_t kSetupUpdateBox = 1390;
constexpr int32_t kSetupRecvStatusText = 1433;
constexpr int32_t kSetupChatList = 1372;
constexpr int32_t kSetupMaxPlayersText = 1159;

// One file on its way between this machine and a peer.
struct SetupTransfer
{
    plat::Guid guid{};
    int32_t peer = 0;
    int32_t transferId = 0; // the session layer's; 0 before it exists
    int32_t flags = 0;      // the kind in the low byte, kSetupTransferSends or kSetupTransferReceives
    int32_t step = 0;       // 0 requested, 1 offered or started, 2 data flowing, 3 offered again
    int32_t retries = 0;
    int32_t retries2 = 0;
    std::string name; // what the host's operations call the file it sends (taken when it was read)
};

// Whether a name that a peer gives for a received file is one plain name: no folder, no drive, no "..".
bool SetupIsPlainFileName(const std::string& name);
// A level file name in "Levels" for a received level that names nothing present: "-001", "-002", ... are added
// while one does.
std::string MakeUniqueLevelName(const std::string& name, int32_t land);
// The banners this machine offers in the setup: its own that the file system knows, at most
// kSetupMaxBannerGuids. Only these go out when the host asks for a banner.
std::vector<plat::Guid> SetupOwnBanners();
// The session layer's report of a transfer's end; kept until the next timer of the setup screen applies it.
void NetSetupTransferDone(int32_t transferId, uint32_t peer, bool success);

class GameSetupState
{
public:
    GameSetupState();
    ~GameSetupState();
    GameSetupState(const GameSetupState&) = delete;
    GameSetupState& operator=(const GameSetupState&) = delete;

    int32_t FillLists(CDialog* dialog, int32_t network);
    void ReadOfficialGameTypes();
    int32_t BuildStartSettings(CDialog* dialog, int32_t localValue, int32_t network, int32_t shuffle,
                               const plat::Guid& levelGuid, const std::vector<std::string>& names);
    void SelectLevel(CDialog* dialog, int32_t index);
    void SelectGameType(CDialog* dialog, int32_t index);
    void SetGameOption(CDialog* dialog, int32_t option, int32_t selection);
    void SetSkirmishLevel(CDialog* dialog, int32_t index);
    void SetSkirmishSlot(CDialog* dialog, int32_t slot, int32_t selection);

    // Destroys the game-type instance and drops its module.
    void ReleaseGameType();
    // What leaving a screen empties: the lists, the cache, transfers and banner offers; the built start too.
    void EmptyLists();
    // Destroys the scripts of a built start that was not handed on.
    void EmptyStart();
    // Hands the built start to the session: the players, then their scripts and the game type. 1 when the game
    // runs.
    int32_t StartBuiltGame();
    // The game type's function 9 (races may be chosen), 0 without one.
    int32_t RacesSelectable();
    // The race rule of a level selection: race boxes free, or the map's races fixed.
    void ApplyLevelRaces(CDialog* dialog);
    // The command row of the game type that option box k shows, -1 when none.
    int32_t OptionRow(int32_t option);
    // The selection of the level list, -1 when none.
    int32_t SelectedLevel(CDialog* dialog);

    // Sets the request as this client's player data, written for its own id. 1, else 0 after leaving the screen.
    int32_t SendRequest(int32_t kind, CDialog* dialog, const SetupRequest& payload);
    // Seats a table player in the slot, or the first open one when it is taken; a negative slot only unseats.
    void MovePlayerToSlot(CDialog* dialog, int32_t player, int32_t slot, int32_t race);
    // The network screen leaves at its next timer: failure value, exit answer 6, command 133, no box left open.
    void LeaveScreen(CDialog* dialog);
    // The host's side at every timer of its screen, under the session semaphore: reads the requests, publishes
    // when due (every 5 s at least).
    void HostTick(CDialog* dialog);
    // Acts on every changed request. Whether a publication is due.
    int32_t PollRequests(CDialog* dialog);
    // Seats, checks and drops players, then writes the publication; sets it with kSetupPublishSend. The send
    // result (1 without it).
    int32_t PublishSetup(CDialog* dialog, int32_t mode, int32_t command);
    // --- missing files and transfers (client) ---
    // The kind of the first file of the record that this machine lacks (0 none) and its GUID; the present bits.
    int32_t FindMissingFile(const MultiplayerGameInfo& record, int32_t& present, plat::Guid& guid);
    // Asks the host for the next missing file of the last record, one at a time. 0 when the request failed.
    int32_t RequestMissingFile(CDialog* dialog);
    // The host's file check before a start: ready (request 32) or the missing-files message.
    int32_t CheckFilesBeforeStart(CDialog* dialog, const MultiplayerGameInfo& record);
    // Cancels every download, with request 8 to the host when notify. 0 when the request failed.
    int32_t CancelDownloads(CDialog* dialog, int32_t notify);
    // Acts on the operations of a publication. 0 when a request failed.
    int32_t ReadTransferOps(CDialog* dialog, const std::vector<SetupOperation>& operations);
    // Starts receiving the offered file into the requested records.
    int32_t BeginDownloads(CDialog* dialog, int32_t transferId, int32_t kind, const std::string& name);
    // Takes the record's slots, finds what is missing and what changed. 0 when a request failed.
    int32_t CompareReceivedSetup(CDialog* dialog, const MultiplayerGameInfo& record, int32_t& missing,
                                 int32_t& changes);
    // --- transfers (host) ---
    void AddUpload(int32_t player, int32_t tableIndex, const plat::Guid& guid, int32_t kind);
    void StartUpload(int32_t player);
    void CancelUploadsTo(int32_t player);
    void StartBannerDownload(int32_t player, int32_t transferId);
    void QueueBannerDownloads();
    // Cancels every transfer in both directions and empties the list.
    void CancelAllTransfers();
    // The host's transfer operations for its next publication (1 to 4).
    void TransferOperations(std::vector<SetupOperation>& operations);
    // Applies the transfer ends the session layer reported for this machine's session.
    void TakeTransferEnds(bool hosting);
    void TransferDone(bool hosting, int32_t transferId, int32_t peer, bool ok, bool sending,
                      const std::string& name);
    // The download box (1390) is checked; without a screen it counts as checked.
    bool DownloadsWanted(CDialog* dialog);

    // The network screen's opening: the host's lists, first level and own banners; a client's empty slots,
    // waiting for the first record.
    void InitHost(CDialog* dialog);
    void InitClient(CDialog* dialog);
    // The network screen's host edits; each publishes at the next timer.
    void HostSelectLevel(CDialog* dialog, int32_t index);
    void HostSelectGameType(CDialog* dialog, int32_t index);
    void HostSetOption(CDialog* dialog, int32_t option, int32_t selection);
    void HostSetSlot(CDialog* dialog, int32_t slot, int32_t item);
    // The host's slot boxes, redrawn when forced and every 500 ms (the blinking of players not ready).
    void RefreshSlots(CDialog* dialog, int32_t force);
    // A client's slots as the record has them; none while a file of the game is missing.
    void ShowReceivedSlots(CDialog* dialog, int32_t missing);
    void ClientClickSlot(CDialog* dialog, int32_t slot);
    void ToggleRandomPositions(CDialog* dialog);
    // Takes the chat lines; whether the timer's work may go on.
    int32_t UpdateChat(CDialog* dialog);
    // Whether the screen may go: the host cancels the game for everybody, a client leaves the session.
    int32_t Leave(CDialog* dialog);
    void OnScreenShown(CDialog* dialog);
    // A client's display of the host's record with its change and present bits.
    void ShowReceivedSetup(CDialog* dialog, const MultiplayerGameInfo& record, int32_t changes);
    // --- countdown and start ---
    // The host's start button: 1 when the countdown began (at least two ready humans in slots), else 0.
    int32_t BeginCountdown(CDialog* dialog);
    // One timer step of the countdown: the next count in the chat 1.5 s after the last, then the start. The
    // start's result, else 0.
    int32_t CountDown(CDialog* dialog);
    // Fixes the slots, builds the settings and publishes the start record. 0 when too few players remained.
    int32_t HostStartGame(CDialog* dialog);
    // A client's settings from the host's start record: 1 when the game will start, 0 when the screen leaves
    // (also for a game rate outside 1 to kMaxGameRate).
    int32_t ClientStartGame(CDialog* dialog, const MultiplayerGameInfo& record, int32_t sendReload,
                            int32_t ticksPerTurn, int32_t gameRate);
    // The network screen's end: a decided start runs the game and gives the session back; the lists go.
    void OnScreenClosed(CDialog* dialog);
    // The record of the host's screen; the slot values are left to the caller.
    void BuildGameInfo(MultiplayerGameInfo& record, CDialog* dialog);
    // The client's side at every timer of its screen: leaves when the host fell silent, keeps its own request
    // fresh, reads what the host published.
    void ClientTick(CDialog* dialog);
    // While files come in: the fields of the files that come say so, and the receive status blinks.
    void ShowReceiveStatus(CDialog* dialog);
    // Reads the host's publication when it changed. 0 when the screen must be left.
    int32_t ReadHostSetup(CDialog* dialog);
    // What follows a read (or unchanged) publication: the next missing file when one is due. 0 on a failed
    // request.
    int32_t AfterHostSetup(CDialog* dialog);
    // The first record: 1 when its stamp is this program's and its computer players were taken, else 0. The
    // record a host sets when its session starts (no GUID list, no command) passes the stamp check but keeps the
    // wait.
    int32_t AcceptFirstSetup(const MultiplayerGameInfo& record);

    int32_t SetupFlags = 1;
    std::map<plat::Guid, MissionInfo> levelCache;
    MissionInfo currentLevel;
    CScriptModule* gameTypeModule = nullptr; // counted
    CScriptObject* gameTypeScript = nullptr; // owned
    std::vector<plat::Guid> levels;
    std::vector<plat::Guid> gameTypes;
    std::vector<plat::Guid> officialGameTypes;
    std::vector<plat::Guid> computerPlayers;
    SetupStartRecord start;
    std::vector<std::string> slotNames;
    int32_t slotValues[kSetupSlots] = {};
    int32_t slotPlayerIds[kSetupSlots] = {};
    int32_t computerCount = 0;
    int32_t exitAnswer = 7;
    // The message box the network screen shows, if any (counted), and its answer (-1 none pending).
    CDialog* messageBox = nullptr;
    int32_t messageBoxResult = -1;
    // The last publication (host) or request (client), FILETIME units; the missing-files code a client reports.
    uint64_t lastExchange = 0;
    int32_t missingFiles = 0;
    // The game type, mission and land of the last record received (client).
    plat::Guid receivedGuids[3] = {};
    std::vector<BannerOffer> bannerOffers;
    std::vector<SetupTransfer> transfers;
    // The GUIDs of the host's last publication: the only files a client may ask it for.
    std::vector<plat::Guid> publishedGuids;
    // The blinking of the host's slot names; the own race the host last confirmed (client).
    uint32_t blinkTime = 0;
    bool blinkOn = false;
    int32_t ownRace = -1;
    // When the countdown began and when it last counted (FILETIME units).
    uint64_t countdownStart = 0, countdownStep = 0;
    // The chat lines shown in the last five seconds, with when they came (FILETIME units): the countdown empties the
    // chat list, and what came just before it is shown again rather than lost unread.
    std::vector<std::pair<uint64_t, std::string>> recentChat;
    // The host's last publication as this client read it.
    SetupPublication received;
    // Incoming records shown since the receive status last blinked.
    int32_t receiveBlink = 0;
    // The generator of the shuffle and the random races; seeded from the clock on every built start unless a
    // seed source is set (tests).
    SetupRandom random;
    std::function<uint32_t()> seedSource;
};

// The front end's screens 6 (host, "DIALOG86") and 7 (client, "DIALOG87") of an open session: 0 when handled.
int32_t NetGameScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

// Every machine's start of a network game from its built start: the object ids, the shared random seed, the
// players' slots in the table and the lockstep state (NetPrepareStart), then the game. 1 when it runs.
int32_t NetStartGame(GameSetupState& state, int32_t hosting);
void NetPrepareStart(const GameStartSettings& settings, int32_t hosting);

// The race boxes' items: random, then the races and their pairs.
std::vector<std::string> SetupRaceItems();

// The number of slots the level offers.
int32_t CountActiveSlots(const CLevelInfo& info);

// The one state of every setup screen.
GameSetupState& TheGameSetupState();

// Bounds of "gamescripts.txt": a longer line is not a GUID line and is skipped.
constexpr size_t kOfficialLineLimit = 128;
// The GUIDs that the text of "gamescripts.txt" lists, one "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" a
// line; other lines are skipped.
std::vector<plat::Guid> ParseOfficialGameTypes(const std::string& text);

// A file's list text: its entry's title translated, else its name without folder and extension.
std::string SetupFileText(const std::string& name, const struct CFileEntry& entry);

// The local player's name: the online user name while an online game is set up, else the profile's.
std::string SetupLocalPlayerName();

// Gives the control a tool-tip with the whole text when the text is wider than the control; drops it otherwise.
void SetTextWithToolTip(CControl* control, const char* text);

// --- the screen against the computer --------------------------------------------------------------------------

// The front end's screen 3 of the fifth family ("DIALOGA3"): 0 when the message is handled.
int32_t NetSetupScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
// The screen's dialog, built from its template (none when it cannot be built); the caller runs it with
// NetSetupScreenProc.
CDialog* CreateNetSetupScreen();
