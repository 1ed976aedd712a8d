// A machine of a network game's set-up as a process of its own, on the sample data of a folder: it runs the
// network game screen (the host's or a client's) through its procedure as the front end does, the host picks a
// four-side mission, a computer player in the last slot and random positions and starts the countdown once
// everybody is ready; a client whose data lacks files of the game receives them from the host. Once started,
// every machine plays the model game of the lockstep role from a state that folds in the start settings.
//
//   net_peer setup host <data folder> <output folder> <port file> <players> <ticks> <seed>
//   net_peer setup join <data folder> <output folder> <port> <name> <ticks> <seed>
//
// Lines besides the lockstep role's: READY <port>, GET <kind> <guid> (a file this machine asked the host for),
// COUNTDOWN, STARTED <settings hash>, MISSING <kind> (what the start's record still lacks, 0 when nothing), and
// FAILED <why>.
#include "net_peer_lockstep.h"

#include "dialogs/player_profile.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/log.h"
#include "platform/resource.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace net_peer_setup {

using net_peer_lockstep::Clock;
using net_peer_lockstep::Say;

constexpr auto kSetupLimit = std::chrono::seconds(150);
constexpr auto kTimerPeriod = std::chrono::milliseconds(20);
constexpr auto kSteadyReady = std::chrono::seconds(4);
constexpr int32_t kStartCommand = 264;
// The sample data's four-side mission on the small field (by name: the sample missions' numbers move when one
// is added), and the computer player the host seats.
const char* const kSquareMission = "Levels\\Square.mis";
constexpr int32_t kSquareSides = 4;
const char* const kComputerName = "Scripts\\AIPlayers\\Steady.eco";
// The host's own banner, which nobody else has.
const uint8_t kBannerGuid[16] = {0x5A, 0x7E, 0x44, 0x4B, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

void SayLog(const char* line)
{
    Say(std::string("LOG ") + (line ? line : ""));
}

std::string WindowsFolder(const std::string& folder)
{
    std::string path = "Z:" + folder;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.back() != '\\')
        path += '\\';
    return path;
}

// The data, the texts and the front end's look set, as the program's start has them; then a profile of this
// player's name.
std::string InitProcess(const std::string& data, const std::string& output, const std::string& player)
{
    plat::SetLogSink(&SayLog);
    CFileSystem& fs = CFileSystem::Global();
    fs.Clear();
    fs.SetOutputFolder(WindowsFolder(output));
    fs.ScanFolder(WindowsFolder(data), ">");
    if (!LoadLanguages())
        return "the data folder has no language file";
    CVfsFile scheme;
    char look[261] = {};
    if (!scheme.OpenFormatted("Interface", "%s.int", "Interface"))
        return "the data folder has no front-end scheme";
    scheme.ReadLine(look, 260, 0, nullptr);
    scheme.Close();
    for (size_t n = std::strlen(look); n > 0 && (look[n - 1] == '\r' || look[n - 1] == ' ');)
        look[--n] = 0;
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    if (!LoadInterfaceData(("Interface\\" + std::string(look) + ".dat").c_str()))
        return std::string("the look set ") + look + " does not load";
    InitProgramStamp();
    if (!CreateProfile(player.c_str(), 0) || !LoadProfile(player.c_str(), 0))
        return "no profile for " + player;
    return {};
}

// The host's banner in its profile folder: a data file that names itself by its GUID.
bool WriteHostBanner()
{
    const std::string name = std::string(ProfileFolder().c_str()) + plat::LoadString(6916);
    CVfsFile out;
    if (!out.Open(name.c_str(), kStreamWrite))
        return false;
    const plat::Guid guid = plat::Guid::FromBytes(kBannerGuid);
    WriteFileHeader(out, &guid, "Banner", 0, false);
    for (int i = 0; i < 3000; ++i)
        out.WriteU8(uint8_t(i * 7 + 1));
    return out.Close();
}

CDialog* FromTemplate(const char* name)
{
    auto* dialog = new CDialog;
    if (!dialog->CreateFromTemplate(name, GetInterfaceScheme(kLookDialog))) {
        dialog->Release();
        return nullptr;
    }
    return dialog;
}

// What both sides agree on at the start: the settings (without which slot is one's own) and who plays which slot.
uint64_t SettingsHash(const GameStartSettings& settings, const CNetSession& session)
{
    using net_peer_lockstep::ModelGame;
    uint64_t h = ModelGame::Mix(settings.flags, uint64_t(settings.worldArgument));
    uint8_t mission[16];
    settings.missionGuid.ToBytes(mission);
    for (uint8_t b : mission)
        h = ModelGame::Mix(h, b);
    for (int32_t slot = 0; slot < 16; ++slot) {
        h = ModelGame::Mix(h, settings.slots[slot] & ~kSlotLocal);
        for (const char* c = settings.names[slot].c_str(); c && *c; ++c)
            h = ModelGame::Mix(h, uint8_t(*c));
    }
    for (const NetPlayerEntry& e : session.players)
        h = ModelGame::Mix(h, uint64_t(e.id) << 8 | e.state);
    return h;
}

bool AllReady(const CNetSession& session, int players)
{
    NetLockSession();
    const bool ready = int(session.players.size()) == players &&
                       std::all_of(session.players.begin(), session.players.end(),
                                   [](const NetPlayerEntry& e) { return e.state == 7; });
    NetUnlockSession();
    return ready;
}

// The host's choices, made through the screen's controls: the mission, the computer player and random positions.
std::string ChooseGame(GameSetupState& state, CDialog* dialog)
{
    CFileEntry mission;
    if (!CFileSystem::Global().FindFile(kSquareMission, mission) || !mission.guid)
        return "no four-side mission";
    const auto level = std::find(state.levels.begin(), state.levels.end(), *mission.guid);
    if (level == state.levels.end())
        return "the four-side mission is not listed";
    SetupList(dialog, kSetupLevelList)->SetCurSel(int32_t(level - state.levels.begin()));
    NetGameScreenProc(dialog, kMsgSelectionChanged, kSetupLevelList, 0);
    // Fewer sides would leave a player without a slot, and the countdown drops him.
    if (const int32_t sides = CountActiveSlots(state.currentLevel.descriptor); sides != kSquareSides)
        return "the four-side mission has " + std::to_string(sides) + " sides";
    CFileEntry computer;
    if (!CFileSystem::Global().FindFile(kComputerName, computer) || !computer.guid)
        return "no computer player";
    const auto it = std::find(state.computerPlayers.begin(), state.computerPlayers.end(), *computer.guid);
    if (it == state.computerPlayers.end())
        return "the computer player is not listed";
    // Items: none, closed, the host himself, then the computer players.
    const int32_t slot = 3;
    CComboBox* combo = SetupCombo(dialog, kSetupFirstSlotCombo + slot);
    if (!combo)
        return "no slot box";
    combo->SetCurSel(3 + int32_t(it - state.computerPlayers.begin()));
    NetGameScreenProc(dialog, kMsgComboChanged, kSetupFirstSlotCombo + slot, 0);
    CButton* random = dynamic_cast<CButton*>(dialog->GetItem(kSetupRandomPositionsBox));
    if (!random)
        return "no random-positions box";
    random->SetCheck(1);
    NetGameScreenProc(dialog, kMsgCommand, kSetupRandomPositionsBox, 0);
    return {};
}

// What the screen and the set-up hold, released however the run ends (before the session goes, as at the end of
// a game): a set-up that fails must not leave it behind for the leak check.
struct ScreenHold
{
    CDialog* dialog = nullptr;
    ScreenHold() = default;
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;
    ~ScreenHold()
    {
        GameSetupState& state = TheGameSetupState();
        state.EmptyStart();
        state.EmptyLists();
        state.ReleaseGameType();
        if (dialog) {
            dialog->CloseItems();
            dialog->Release();
        }
        ReleaseInterfaceData();
    }
};

int Run(bool hosting, const std::string& data, const std::string& output, const std::string& where,
        const std::string& player, int players, int ticks, uint32_t seed)
{
    if (const std::string error = InitProcess(data, output, player); !error.empty()) {
        Say("FAILED " + error);
        ReleaseInterfaceData();
        return 2;
    }
    if (hosting && !WriteHostBanner()) {
        Say("FAILED no banner");
        ReleaseInterfaceData();
        return 2;
    }
    CNetSession session;
    net_peer_lockstep::Machine machine(session);
    ScreenHold hold;
    plat::NetSessionDesc desc;
    desc.application = LookUpProgramStamp();
    desc.flags = plat::kNetSessionMigrateHost | plat::kNetSessionReliableProtocol;
    desc.maxPlayers = 15;
    const std::string name = "0Game";
    desc.name = NetEncodeName(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    if (hosting) {
        NetSetConnection("127.0.0.1", plat::NetPlay::kNetAnyPort);
        if (session.play->Open(desc, plat::kNetOpenCreate) != plat::NetResult::Ok || !NetStartSession(1)) {
            Say("FAILED no session");
            return 2;
        }
        {
            std::ofstream(where + ".tmp") << session.play->Port() << "\n";
        }
        std::rename((where + ".tmp").c_str(), where.c_str());
        Say("READY " + std::to_string(session.play->Port()));
    } else if (const int joined = net_peer_lockstep::JoinSession(session, desc, uint16_t(std::atoi(where.c_str())));
               joined != 0) {
        return joined;
    }

    GameSetupState& state = TheGameSetupState();
    CDialog* dialog = hold.dialog = FromTemplate(hosting ? "DIALOG86" : "DIALOG87");
    if (!dialog) {
        Say("FAILED no screen");
        return 2;
    }
    NetGameScreenProc(dialog, kMsgInit, 0, 0);
    NetGameScreenProc(dialog, kMsgSlideDone, 0, 0);
    if (hosting)
        if (const std::string error = ChooseGame(state, dialog); !error.empty()) {
            Say("FAILED " + error);
            return 2;
        }
    std::set<plat::Guid> asked;
    const Clock::time_point until = Clock::now() + kSetupLimit;
    bool counting = false;
    Clock::time_point readySince{};
    while (state.SetupFlags != kSetupStarting) {
        if (Clock::now() > until || (state.SetupFlags & kSetupFailed)) {
            Say("FAILED setup flags " + std::to_string(state.SetupFlags));
            return 4;
        }
        NetGameScreenProc(dialog, kMsgTimer, 0, 0);
        for (const SetupTransfer& t : state.transfers)
            if ((t.flags & kSetupTransferReceives) && asked.insert(t.guid).second)
                Say("GET " + std::to_string(t.flags & 0xFF) + " " + t.guid.ToString());
        // A client's first keepalive says nothing is missing before it has seen the setup; the next one, 3 s
        // later, tells the truth. A player presses start once everybody has stayed ready that long.
        if (!hosting || counting || !AllReady(session, players) || !state.transfers.empty())
            readySince = Clock::time_point{};
        else if (readySince == Clock::time_point{})
            readySince = Clock::now();
        if (readySince != Clock::time_point{} && Clock::now() - readySince > kSteadyReady) {
            NetGameScreenProc(dialog, kMsgCommand, kStartCommand, 0);
            counting = (state.SetupFlags & kSetupCountdown) != 0;
            if (counting)
                Say("COUNTDOWN");
        }
        if (state.SetupFlags != kSetupStarting)
            std::this_thread::sleep_for(kTimerPeriod);
    }
    // A decided start keeps the session semaphore until the game runs.
    NetPrepareStart(state.start.settings, hosting);
    session.lastGuaranteedSend = NetFileTimeNow();
    const uint64_t hash = SettingsHash(state.start.settings, session);
    NetUnlockSession();
    int32_t present = 0;
    plat::Guid lacking;
    const MultiplayerGameInfo& record = hosting ? MultiplayerGameInfo{} : state.received.info;
    const int32_t missing = state.FindMissingFile(record, present, lacking);
    Say("MISSING " + std::to_string(missing));
    Say("STARTED " + std::to_string(hash));
    machine.Seed(hash);
    return machine.Play(session, ticks, seed);
}

} // namespace net_peer_setup

int RunSetupPeer(int argc, char** argv)
{
    const std::string role = argc > 2 ? argv[2] : "";
    if (role == "host" && argc == 9)
        return net_peer_setup::Run(true, argv[3], argv[4], argv[5], "Host", std::atoi(argv[6]), std::atoi(argv[7]),
                                   uint32_t(std::atoi(argv[8])));
    if (role == "join" && argc == 9)
        return net_peer_setup::Run(false, argv[3], argv[4], argv[5], argv[6], 0, std::atoi(argv[7]),
                                   uint32_t(std::atoi(argv[8])));
    std::fprintf(stderr, "usage: net_peer setup host <data> <output> <port file> <players> <ticks> <seed>\n"
                         "       net_peer setup join <data> <output> <port> <name> <ticks> <seed>\n");
    return 1;
}
