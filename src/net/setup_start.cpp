// The start of a network game: the host's countdown in the chat, the start record that fixes slots and timing,
// each client's settings built from it, and the lockstep state every machine begins the game with.
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "objectclasses/effect_random.h"
#include "objects/object_id_table.h"
#include "online/online_services.h"
#include "script/runtime_natives.h"
#include "shell/game_timing.h"
#include "shell/tick_services.h"
#include "ui/message_box.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint64_t kCountdownStep = 15000000; // 1.5 s in FILETIME units
constexpr int32_t kCountdownFrom = 5;
constexpr uint8_t kReady = 7;

// The session name's state letter: the open, counting-down or closed game, in the form its kind of game uses.
void SetSessionLetter(char plain, char online, char lobby)
{
    uint8_t name[260] = {};
    const size_t size = NetGetSessionName(name, sizeof name);
    if (size == 0 || size > sizeof name)
        return;
    const uint32_t flags = NetSessionFlags.load();
    name[0] = uint8_t((flags & kNetOnlineGame) ? online : (flags & kNetLobbyConnection) ? lobby : plain);
    NetSetSessionName(name, size);
}

void ShowBox(GameSetupState& state, const char* key)
{
    if (CDialog* box = std::exchange(state.messageBox, nullptr)) {
        if (state.messageBoxResult == -1)
            box->EndDialog(-1);
        box->Release();
    }
    state.messageBoxResult = -1;
    state.messageBox = ShowMessageBox(TranslateKey(key).c_str(), 0, nullptr, &state.messageBoxResult, nullptr,
                                      nullptr, 0);
    if (state.messageBox)
        state.messageBox->AddRef();
}

int32_t HumanSlots(const int32_t* values)
{
    return int32_t(std::count(values, values + kSetupSlots, 256));
}

} // namespace

int32_t GameSetupState::BeginCountdown(CDialog* dialog)
{
    CNetSession* s = NetSession();
    if (!s || HumanSlots(slotValues) < 2)
        return 0;
    NetLockSession();
    const int32_t ready = int32_t(std::count_if(s->players.begin(), s->players.end(),
                                                [](const NetPlayerEntry& e) { return e.state == kReady; }));
    if (ready < 2) {
        NetUnlockSession();
        return 0;
    }
    for (size_t i = s->players.size(); i-- > 1;)
        if (s->players[i].state != kReady)
            NetDropPlayer(int32_t(i));
    NetUnlockSession();
    CancelAllTransfers();
    SetupFlags = kSetupCountdown;
    PublishSetup(dialog, 1 | kSetupPublishSend | kSetupPublishDrop, kSetupCommandCheckFiles);
    // The chat list makes room for the count; the lines of the last seconds stay, or a line that came as the host
    // pressed Start was gone before anyone had read it.
    if (CListBox* chat = SetupList(dialog, kSetupChatList)) {
        chat->ResetContent();
        for (const auto& recent : recentChat)
            AddWrappedListText(chat, recent.second.c_str(), 1);
    }
    SetupFlags = kSetupCountdown | kCountdownFrom << 24;
    SetSessionLetter('2', 'C', 'c');
    if (NetSessionFlags.load() & (kNetOnlineGame | kNetLobbyConnection))
        OnlineAnnounceGame(0);
    // The first count goes at the next timer.
    countdownStart = NetFileTimeNow();
    countdownStep = countdownStart - kCountdownStep;
    lastExchange = NetFileTimeNow();
    return 1;
}

int32_t GameSetupState::CountDown(CDialog* dialog)
{
    const uint64_t now = NetFileTimeNow();
    // A timer step, never a wait: the session stays free for the network thread.
    if (now >= countdownStep && now - countdownStep < kCountdownStep)
        return 0;
    const int32_t count = int32_t(uint32_t(SetupFlags) >> 24);
    if (count == 0)
        return HostStartGame(dialog);
    countdownStep = now;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(count));
    NetSendChatText(text, nullptr, 0xFFFF);
    SetupFlags = (SetupFlags & 0xFFFF) | (count - 1) << 24;
    return 0;
}

int32_t GameSetupState::HostStartGame(CDialog* dialog)
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    // Clients not heard since the countdown began are silent: the slot rules drop them.
    const uint64_t now = NetFileTimeNow();
    for (size_t i = 1; i < s->players.size(); ++i)
        if (s->players[i].lastChange < countdownStart || s->players[i].lastChange > now)
            s->players[i].lastChange = 0;
    PublishSetup(dialog, kSetupPublishDrop, 0);
    if (s->players.size() < 2 || HumanSlots(slotValues) < 2) {
        ShowBox(*this, "translateMultiplayerNoPlayers");
        SetupFlags = kSetupBoxOpen;
        return 0;
    }
    int32_t command = kSetupCommandCancel;
    SetupFlags = 0;
    int32_t keptValues[kSetupSlots], keptIds[kSetupSlots];
    std::copy(std::begin(slotValues), std::end(slotValues), keptValues);
    std::copy(std::begin(slotPlayerIds), std::end(slotPlayerIds), keptIds);
    for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0; ++k) {
        if (slotValues[k] == 256) {
            const int32_t index = NetFindPlayer(plat::NetId(slotPlayerIds[k]));
            slotValues[k] = index >= 0 ? 256 + index : 0;
            if (index < 0)
                slotPlayerIds[k] = 0;
        } else {
            slotPlayerIds[k] = 0;
        }
    }
    std::vector<std::string> names;
    for (const NetPlayerEntry& e : s->players)
        names.push_back(e.name);
    if (BuildStartSettings(dialog, 256, 1, 1, plat::Guid{}, names)) {
        command = kSetupCommandStart;
        SetupFlags = kSetupStarting;
        NetSendChatText(TranslateKey("translateMultiplayerStartSession").c_str(), nullptr, 0xFFFF);
    } else {
        // The screen stays as it was under the box; the clients hear the cancel below, and the box holds the
        // host's timer so that no later publication takes its place.
        std::copy(std::begin(keptValues), std::end(keptValues), slotValues);
        std::copy(std::begin(keptIds), std::end(keptIds), slotPlayerIds);
        ShowBox(*this, "translateMultiplayerStartFailed");
        SetupFlags = kSetupBoxOpen;
    }
    SetupPublication publication;
    if (command == kSetupCommandStart) {
        // The settings own the game type now; the record still carries its option values.
        CScriptObject* own = std::exchange(gameTypeScript, start.gameType);
        BuildGameInfo(publication.info, dialog);
        gameTypeScript = own;
    } else {
        BuildGameInfo(publication.info, dialog);
    }
    publication.info.flags += command;
    std::copy(std::begin(slotValues), std::end(slotValues), publication.info.slots);
    // The drop above left only players who hold a slot; their table order is what the slot values count.
    for (const NetPlayerEntry& e : s->players)
        publication.names.push_back({int32_t(e.id), e.name});
    publication.sendCountdownReload = s->settings.sendCountdownReload;
    publication.ticksPerTurn = NetGetTicksPerTurn();
    publication.tickRate = GetGameRate();
    const std::vector<uint8_t> block = WriteSetupPublication(publication);
    NetSetOwnData(block.data(), uint32_t(block.size()));
    return 1;
}

int32_t GameSetupState::ClientStartGame(CDialog* dialog, const MultiplayerGameInfo& record, int32_t sendReload,
                                        int32_t ticksPerTurn, int32_t gameRate)
{
    CNetSession* s = NetSession();
    std::copy(std::begin(record.slots), std::end(record.slots), slotValues);
    for (int32_t k = 0; k < kSetupSlots; ++k)
        if (int8_t(record.races[k]) >= 0)
            if (CComboBox* combo = SetupCombo(dialog, kSetupFirstRaceCombo + k))
                combo->SetCurSel(record.races[k]);
    const int32_t index = s ? NetFindPlayer(s->ownId) : -1;
    const int32_t own = 256 + index;
    bool found = false;
    for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0 && !found; ++k)
        found = index >= 0 && slotValues[k] == own;
    // Every machine must tick at the host's rate, or the game's timers part; a rate no host can have refuses the
    // start rather than guessing one.
    const bool rateValid = gameRate >= 1 && uint32_t(gameRate) <= kMaxGameRate;
    if (!found || !rateValid) {
        SetupFlags = kSetupFailed;
    } else {
        NetLockSession();
        if (CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr))
            box->SetCheck((record.flags & kSetupRandomPositions) ? 1 : 0);
        std::vector<std::string> names;
        for (const NetPlayerEntry& e : s->players)
            names.push_back(e.name);
        for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0; ++k)
            if (slotValues[k] > 255 && size_t(slotValues[k] - 256) < names.size())
                SetTextWithToolTip(dialog ? dialog->GetItem(kSetupFirstSlotCombo + k) : nullptr,
                                   names[size_t(slotValues[k] - 256)].c_str());
        const plat::Guid mission = record.guids.size() > 1 ? record.guids[1] : plat::Guid{};
        if (BuildStartSettings(dialog, own, 1, 0, mission, names)) {
            SetupFlags = kSetupStarting;
            s->settings.sendCountdownReload = sendReload;
            NetSetTicksPerTurn(ticksPerTurn);
            SetGameRate(uint32_t(gameRate));
        } else {
            NetUnlockSession();
            SetupFlags = kSetupFailed;
        }
    }
    if (SetupFlags == kSetupStarting) {
        if (dialog)
            dialog->EndDialog(-1);
        s->playerTableChanged = 0;
        return 1;
    }
    LeaveScreen(dialog);
    return 0;
}

void GameSetupState::OnScreenClosed(CDialog*)
{
    if (CDialog* box = std::exchange(messageBox, nullptr)) {
        if (messageBoxResult == -1)
            box->EndDialog(-1);
        box->Release();
    }
    if (SetupFlags == kSetupStarting) {
        SetupFlags = 0;
        NetStartGame(*this, (NetSessionFlags.load() & kNetClient) ? 0 : 1);
        // Taken when the start was decided: the player table stayed as the start saw it.
        if (NetSession() && NetHoldsSession())
            NetUnlockSession();
    }
    CancelAllTransfers();
    EmptyLists();
}

int32_t NetStartGame(GameSetupState& state, int32_t hosting)
{
    NetPrepareStart(state.start.settings, hosting);
    return state.StartBuiltGame();
}

void NetPrepareStart(const GameStartSettings& settings, int32_t hosting)
{
    CNetSession* s = NetSession();
    ResetObjectIds();
    ClearObjectIdTable();
    // Every machine starts the game's shared generators alike: a skirmish played before must leave no trace.
    GameRandomSeed() = 1;
    ResetEffectRandomSeed();
    if (s) {
        // From now on a table entry's state byte is the slot its player plays.
        for (NetPlayerEntry& e : s->players)
            e.state = 255;
        for (int32_t slot = 0; slot < kSetupSlots; ++slot) {
            const uint32_t kind = settings.slots[slot] & 0x1F;
            if (kind != uint32_t(kSlotComputer) && kind != uint32_t(kSlotEmpty) && kind < s->players.size())
                s->players[kind].state = uint8_t(slot);
        }
        // The host is the player the layer flags as the server, else the first of the table.
        if (!s->players.empty() && s->hostId == 0)
            s->hostId = s->players[0].id;
        NetStartLockstep(hosting != 0);
    }
}
