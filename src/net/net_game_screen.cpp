// The network game screen: the host's screen 6 and a client's screen 7 share one procedure. The host edits the
// game, kicks players from slots and starts the countdown; a client asks for slots and races; both chat.
#include "foundation/translation.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "online/online_services.h"
#include "script/script_object.h"
#include "sound/play_requests.h"
#include "sound/sound_sample.h"
#include "ui/edit_box.h"
#include "ui/message_box.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

constexpr int32_t kBackCommand = 133;
constexpr int32_t kStartCommand = 264;
constexpr int32_t kChatInput = 1373;
constexpr int32_t kOnlineScreenCommand = 12;
// Colour code put in front of a player's name in RefreshSlots. Names may carry a code of the same
// form themselves, which is why that method looks for a leading "<0x".
constexpr const char* kNotReady = "<0xff0000ff>";

// Tells host from client by the session state alone. The running bit is masked out before the
// comparison, so setting it does not change the answer.
bool Hosting()
{
    return (NetSessionFlags.load() & kNetStateBits & ~kNetGameRunning) == kNetGameOpen;
}

// A null dialog, a missing control or one that is not a button all count as unchecked, so callers
// need no test of their own.
bool RandomChecked(CDialog* dialog)
{
    CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr);
    return box && box->IsChecked();
}

// How long a chat line counts as just come: a player reads a line in that time (FILETIME units, 5 s).
constexpr uint64_t kRecentChatTime = 50000000;

bool Counting(const GameSetupState& state)
{
    return (state.SetupFlags & kSetupCountdown) != 0;
}

// Race boxes of occupied slots show unless random positions hide the map's races.
bool RaceBoxShown(GameSetupState& state, CDialog* dialog)
{
    // Hides the boxes only when all three conditions hold: the box is checked, a game type is
    // loaded and its script does not let players choose races. The order matters, because the
    // script is asked only once it is known to exist.
    return !(RandomChecked(dialog) && state.gameTypeScript && !state.RacesSelectable());
}

// Renames the human entry of a slot's combo box, entry 2. Deleting and inserting at the same index
// leaves the entries behind it where they were, and the code that turns selections into slot
// values counts on those positions. A list with two entries or fewer has no human entry and stays
// untouched.
void SetSlotName(CDialog* dialog, int32_t slot, const std::string& name)
{
    CComboBox* combo = SetupCombo(dialog, kSetupFirstSlotCombo + slot);
    if (!combo || !combo->List())
        return;
    CListBox* list = combo->List();
    if (list->GetCount() > 2) {
        list->DeleteString(2);
        list->InsertItem(2, name.c_str(), 0);
    }
}

// Files of a game the host no longer offers stop going out.
void CancelUploadsOf(GameSetupState& state, int32_t kinds)
{
    CNetSession* s = NetSession();
    auto& transfers = state.transfers;
    for (auto it = transfers.begin(); it != transfers.end();) {
        // Both tests must hold: the transfer sends, and its kind is among those asked for. The
        // mask 0x1F limits the comparison to the low five bits, so a higher bit shared by both
        // values cannot match by accident.
        if ((it->flags & kSetupTransferSends) && (it->flags & kinds & 0x1F)) {
            // An entry without a positive id has nothing to cancel in the network layer and is
            // just removed from the list.
            if (s && it->transferId > 0)
                NetCancelTransfer(it->transferId, s->ownId);
            // erase returns the element after the removed one, so the iterator moves on only in
            // the other branch.
            it = transfers.erase(it);
        } else {
            ++it;
        }
    }
    // The outgoing flag covers all uploads together, so it falls only when no sending transfer of
    // whatever kind is left.
    if (std::none_of(transfers.begin(), transfers.end(),
                     [](const SetupTransfer& t) { return t.flags & kSetupTransferSends; }))
        state.SetupFlags = (state.SetupFlags & ~kSetupOutgoing) | kSetupChanged;
}

} // namespace

// Changes the level while keeping the players seated. Seats and races are noted first, the level
// is switched, and the players are then dealt out again from slot 0 up, in the order of the
// session's player table and not of their old slots. If the table lists A and then B, who sat in
// slots 3 and 0, A gets slot 0 and B slot 1.
void GameSetupState::HostSelectLevel(CDialog* dialog, int32_t index)
{
    CNetSession* s = NetSession();
    // Gathered before SelectLevel, since the ids are cleared below and the races are read from the
    // combo boxes of the old seats.
    std::vector<std::pair<int32_t, int32_t>> seated; // player, race selection
    if (s)
        for (const NetPlayerEntry& e : s->players)
            for (int32_t k = 0; k < kSetupSlots; ++k)
                if (slotPlayerIds[k] == int32_t(e.id)) {
                    seated.push_back({int32_t(e.id), ComboSelection(SetupCombo(dialog, kSetupFirstRaceCombo + k))});
                    break;
                }
    SelectLevel(dialog, index);
    CancelUploadsOf(*this, kSetupFileMission | kSetupFileLand);
    std::fill(std::begin(slotPlayerIds), std::end(slotPlayerIds), 0);
    // Stops at the first slot the new level does not have, marked by a negative value. Players
    // beyond that point stay in the session without a slot.
    for (size_t i = 0; i < seated.size() && int32_t(i) < kSetupSlots && slotValues[i] >= 0; ++i) {
        slotValues[i] = 256;
        slotPlayerIds[i] = seated[i].first;
        if (CComboBox* race = SetupCombo(dialog, kSetupFirstRaceCombo + int32_t(i)))
            race->SetCurSel(seated[i].second);
    }
    // Forced, so the new seating shows now and not at the next blink.
    RefreshSlots(dialog, 1);
}

// Switches the game type and then withdraws the uploads of game type files; mission and land
// transfers go on, as the level is still the same.
void GameSetupState::HostSelectGameType(CDialog* dialog, int32_t index)
{
    SelectGameType(dialog, index);
    CancelUploadsOf(*this, kSetupFileGameType);
}

// Applies one option of the game type, then brings the race boxes into line, because an option can
// change whether the script lets players choose races. The loop ends at the first slot the map
// lacks.
void GameSetupState::HostSetOption(CDialog* dialog, int32_t option, int32_t selection)
{
    SetGameOption(dialog, option, selection);
    const bool races = RacesSelectable() != 0;
    const bool shown = RaceBoxShown(*this, dialog);
    for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0; ++k) {
        // With fixed races each box goes back to the race the map gives its slot. That race sits
        // in bits 2 and 3 of the slot's word: 0x0B is binary 1011, shifted right by two it is 2,
        // and the mask keeps 2.
        if (!races)
            if (CComboBox* combo = SetupCombo(dialog, kSetupFirstRaceCombo + k))
                combo->SetCurSel(int32_t(currentLevel.descriptor.slots[size_t(k)].word >> 2 & 3));
        // Computers have values from 2 and humans 256, so one test covers both; slots with value 0
        // or 1 have no race to show.
        if (slotValues[k] >= 2)
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, shown);
    }
}

// Carries out the host's choice in a slot's combo box. Item 2 seats the host himself there; the
// other items empty the slot, moving a human who sat in it, and then store the new value. Entries
// and values differ by the human entry: items 0 and 1 are values 0 and 1, item 3 is value 2, item
// 4 is value 3.
void GameSetupState::HostSetSlot(CDialog* dialog, int32_t slot, int32_t item)
{
    CNetSession* s = NetSession();
    if (!s || slot < 0 || slot >= kSetupSlots || slotValues[slot] < 0)
        return;
    const int32_t host = int32_t(s->ownId);
    // Without a loaded game type the races count as free to choose.
    const bool races = !gameTypeScript || RacesSelectable();
    CComboBox* combo = SetupCombo(dialog, kSetupFirstSlotCombo + slot);
    if (item == 2) {
        // Stays -1 when the host had no other slot, in which case the race box below keeps its
        // selection.
        int32_t race = -1;
        for (int32_t k = 0; k < kSetupSlots; ++k)
            if (slotPlayerIds[k] == host && k != slot) {
                // The race is read before the old slot is opened and its box hidden, so that it
                // can follow the host to the new slot.
                race = ComboSelection(SetupCombo(dialog, kSetupFirstRaceCombo + k));
                slotValues[k] = 0;
                slotPlayerIds[k] = 0;
                if (CComboBox* old = SetupCombo(dialog, kSetupFirstSlotCombo + k))
                    old->SetCurSel(0);
                ShowSetupItem(dialog, kSetupFirstRaceCombo + k, false);
            }
        slotValues[slot] = 256;
        slotPlayerIds[slot] = host;
        if (CComboBox* raceBox = SetupCombo(dialog, kSetupFirstRaceCombo + slot); raceBox && race >= 0)
            raceBox->SetCurSel(race);
        ShowSetupItem(dialog, kSetupFirstRaceCombo + slot, RaceBoxShown(*this, dialog));
        EnableSetupItem(dialog, kSetupFirstRaceCombo + slot, races);
        return;
    }
    // The host cannot take himself out of the game.
    if (slotPlayerIds[slot] == host) {
        // The combo box already shows the refused choice, so it is put back to the human entry.
        if (combo)
            combo->SetCurSel(2);
        return;
    }
    if (slotValues[slot] == 256 && slotPlayerIds[slot] != 0) {
        // A kicked human goes to the first open slot, or stays without one; where the map gives the races, the
        // race he had goes with him.
        SetSlotName(dialog, slot, SetupLocalPlayerName());
        const int32_t kicked = slotPlayerIds[slot];
        const int32_t race = ComboSelection(SetupCombo(dialog, kSetupFirstRaceCombo + slot));
        slotPlayerIds[slot] = 0;
        // The new value is stored before the search for another seat.
        slotValues[slot] = item > 2 ? item - 1 : item;
        MovePlayerToSlot(dialog, kicked, -1, kSetupNoRace);
        for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0; ++k)
            if (slotValues[k] == 0 && k != slot) {
                slotValues[k] = 256;
                slotPlayerIds[k] = kicked;
                // Only where races are fixed is the old race carried over; where they are free,
                // the box of the new slot keeps its selection.
                if (CComboBox* raceBox = SetupCombo(dialog, kSetupFirstRaceCombo + k); raceBox && !races)
                    raceBox->SetCurSel(race);
                break;
            }
    }
    // Item 2 has returned above, so larger items lie one past their value.
    slotValues[slot] = item > 2 ? item - 1 : item;
    slotPlayerIds[slot] = 0;
    // Humans were dealt with above, so a value from 2 on means a computer here, and only such a
    // slot gets a race box.
    const bool computer = slotValues[slot] >= 2;
    ShowSetupItem(dialog, kSetupFirstRaceCombo + slot, computer && RaceBoxShown(*this, dialog));
    EnableSetupItem(dialog, kSetupFirstRaceCombo + slot, races);
}

// Redraws the host's slot boxes from slotValues and slotPlayerIds. Between blinks it does nothing
// unless forced; every 500 ms the blink phase flips and forces a redraw by itself.
void GameSetupState::RefreshSlots(CDialog* dialog, int32_t force)
{
    const uint32_t now = plat::TickCountMs();
    // Unsigned subtraction keeps the interval right when the tick counter wraps around: from
    // 0xFFFFFF00 to 0x00000100 it gives 512.
    if (now - blinkTime >= 500) {
        blinkTime = now;
        blinkOn = !blinkOn;
        force = 1;
    }
    if (!force || !dialog)
        return;
    CNetSession* s = NetSession();
    const bool races = !gameTypeScript || RacesSelectable();
    const bool shown = RaceBoxShown(*this, dialog);
    const int32_t host = s ? int32_t(s->ownId) : 0;
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        CComboBox* combo = SetupCombo(dialog, kSetupFirstSlotCombo + k);
        const int32_t v = slotValues[k];
        // A negative value marks a slot the map does not have, so both of its boxes disappear.
        if (v < 0) {
            ShowSetupItem(dialog, kSetupFirstSlotCombo + k, false);
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, false);
            continue;
        }
        ShowSetupItem(dialog, kSetupFirstSlotCombo + k, true);
        if (v == 0 || v == 1) {
            // Nobody sits here, so the human entry offers the host's own name again, and the value
            // is also the index of the entry to select.
            SetSlotName(dialog, k, SetupLocalPlayerName());
            if (combo)
                combo->SetCurSel(v);
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, false);
        } else if (v < 256) {
            // Computer values skip the human entry: value 2 selects entry 3.
            if (combo)
                combo->SetCurSel(v + 1);
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, shown);
            EnableSetupItem(dialog, kSetupFirstRaceCombo + k, races);
        } else {
            // On the host a human slot holds 256 and the player is found through slotPlayerIds. A
            // player who has left the table gives -1, an empty name and not ready.
            const int32_t index = s ? NetFindPlayer(plat::NetId(slotPlayerIds[k])) : -1;
            std::string name = index >= 0 ? s->players[size_t(index)].name : std::string();
            const bool ready = index >= 0 && s->players[size_t(index)].state == 7;
            // A transfer in either direction counts, as long as its peer sits in this slot.
            const bool exchanging = std::any_of(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) {
                return t.peer == slotPlayerIds[k];
            });
            // A name that brings its own colour code is marked on every blink, and steadily while he is not ready
            // and no files keep him busy.
            const bool coded = name.rfind("<0x", 0) == 0;
            // A plain name blinks while its player is not ready or still exchanges files, and
            // rests once he is ready and idle.
            const bool marked = coded ? blinkOn || (!ready && !exchanging) : blinkOn && (!ready || exchanging);
            if (marked)
                name = kNotReady + name;
            SetSlotName(dialog, k, name);
            if (combo)
                combo->SetCurSel(2);
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, shown);
            // The host can change his own race here but not those of other humans, who ask for
            // theirs by request.
            EnableSetupItem(dialog, kSetupFirstRaceCombo + k, races && slotPlayerIds[k] == host);
        }
    }
}

// The client's counterpart of RefreshSlots: it shows the slots as the host sent them. Here a human
// slot holds 256 plus the player's index in the session table, so 258 is players[2], and no combo
// entries are selected; the text is set directly.
void GameSetupState::ShowReceivedSlots(CDialog* dialog, int32_t missing)
{
    CNetSession* s = NetSession();
    // Without the game type, mission or land the slots cannot be shown properly, so all of them
    // are marked as not there and hidden.
    const bool lacking = (missing & (kSetupFileGameType | kSetupFileMission | kSetupFileLand)) || !gameTypeScript;
    const bool races = RacesSelectable() != 0;
    const int32_t own = s ? NetFindPlayer(s->ownId) : -1;
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        if (lacking)
            slotValues[k] = -1;
        const int32_t v = slotValues[k];
        const int32_t field = kSetupFirstSlotCombo + k, raceBox = kSetupFirstRaceCombo + k;
        CControl* control = dialog ? dialog->GetItem(field) : nullptr;
        if (v < 0) {
            ShowSetupItem(dialog, field, false);
            ShowSetupItem(dialog, raceBox, false);
            continue;
        }
        std::string text;
        bool showRace = false, enableRace = false;
        if (v == 0 || v == 1) {
            text = size_t(v) < slotNames.size() ? slotNames[size_t(v)] : std::string();
        } else if (v < 256) {
            // The names follow the order of the host's combo entries, so a computer value skips
            // the human entry: value 2 reads slotNames[3]. A name that is missing or empty shows
            // as question marks.
            const size_t at = size_t(v) + 1;
            text = at < slotNames.size() && !slotNames[at].empty() ? slotNames[at] : "???";
            showRace = true;
        } else if (s && size_t(v - 256) < s->players.size()) {
            text = s->players[size_t(v - 256)].name;
            showRace = true;
            enableRace = races && v - 256 == own;
            // Remembers the race currently shown for the client's own slot. NetGameScreenProc puts
            // the box back to it when the player picks another race that the host has not granted
            // yet.
            if (enableRace)
                ownRace = ComboSelection(SetupCombo(dialog, raceBox));
        } else {
            // The index points past the player table, or there is no session, so the slot is
            // treated as open until newer data arrives.
            slotValues[k] = 0;
            text = slotNames.empty() ? std::string() : slotNames[0];
        }
        ShowSetupItem(dialog, field, true);
        if (control)
            control->SetText(text.c_str());
        ShowSetupItem(dialog, raceBox, showRace);
        EnableSetupItem(dialog, raceBox, enableRace);
    }
}

// Asks the host for an open slot; nothing changes on this side until the host answers. Only slots
// with value 0 can be asked for.
void GameSetupState::ClientClickSlot(CDialog* dialog, int32_t slot)
{
    if (slot < 0 || slot >= kSetupSlots || slotValues[slot] != 0)
        return;
    CNetSession* s = NetSession();
    const int32_t own = s ? 256 + NetFindPlayer(s->ownId) : -1;
    SetupRequest request;
    request.slot = uint8_t(slot);
    // Race 0 is sent if the client has no slot yet. Otherwise the loop takes the race from the box
    // of his present slot, so he keeps it when he moves.
    request.race = 0;
    for (int32_t k = 0; k < kSetupSlots; ++k)
        if (slotValues[k] == own) {
            const int32_t race = ComboSelection(SetupCombo(dialog, kSetupFirstRaceCombo + k));
            request.race = race < 0 ? kSetupNoRace : uint8_t(race);
        }
    // The time is noted only if the request really went out.
    if (SendRequest(kSetupRequestSlot, dialog, request))
        lastExchange = NetFileTimeNow();
}

void GameSetupState::ToggleRandomPositions(CDialog* dialog)
{
    if (!Hosting()) {
        // Only the host decides.
        if (CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr))
            box->SetCheck(box->IsChecked() ? 0 : 1);
        return;
    }
    const bool shown = RaceBoxShown(*this, dialog);
    for (int32_t k = 0; k < kSetupSlots && slotValues[k] >= 0; ++k)
        if (slotValues[k] >= 2)
            ShowSetupItem(dialog, kSetupFirstRaceCombo + k, shown);
    // With the stamp at zero, any interval measured from the last exchange is long over. Changes
    // in the host's combo boxes end the same way.
    lastExchange = 0;
}

// Runs first on every timer message and decides whether the tick goes on: 0 keeps
// NetGameScreenProc from calling HostTick or ClientTick. It also turns answered message boxes into
// a Back command. In exitAnswer, 7 means that leaving still needs the question and 6 that it is
// settled.
int32_t GameSetupState::UpdateChat(CDialog* dialog)
{
    const uint32_t flags = NetSessionFlags.load();
    if ((flags & kNetLobbyConnection) && exitAnswer == 6) {
        // Cleared before the command is sent, so the next tick does not send it again. Leave sees
        // a value other than 7 and goes without asking a second time.
        exitAnswer = -1;
        if (dialog)
            dialog->SendMessage(kMsgCommand, kBackCommand, 0);
        return 0;
    }
    if ((SetupFlags & kSetupFailed) || ((SetupFlags & kSetupBoxOpen) && messageBoxResult != -1)) {
        // Set to 6 so that Leave does not put the exit question after a failure or an answered
        // box.
        exitAnswer = 6;
        if (dialog)
            dialog->SendMessage(kMsgCommand, kBackCommand, 0);
        return 0;
    }
    // While the game starts or a box waits for its answer, chat is not even fetched.
    if ((SetupFlags & kSetupStarting) || (SetupFlags & kSetupBoxOpen))
        return 0;
    std::vector<std::string> lines;
    NetGetChatLines(lines);
    CListBox* chat = SetupList(dialog, kSetupChatList);
    // One time stamp for the whole batch. New lines go to the end, so recentChat stays sorted by
    // age and the clean-up need only look at the front.
    const uint64_t now = NetFileTimeNow();
    for (const std::string& line : lines) {
        AddWrappedListText(chat, line.c_str(), 1);
        recentChat.emplace_back(now, line);
    }
    // Only the last few seconds are kept: the countdown shows those again.
    while (!recentChat.empty() && now - recentChat.front().first > kRecentChatTime)
        recentChat.erase(recentChat.begin());
    if (chat && !lines.empty())
        chat->EnsureVisible(chat->GetCount() - 1);
    // During the countdown new chat makes a sound, once per tick however many lines came.
    if (!lines.empty() && Counting(*this))
        if (CSoundSample* click = CSoundSample::Get("Interface\\ButtonSEL.wav"))
            PlayInterfaceSound(click);
    return 1;
}

// Leaves the network game; 0 means the screen stays. The host cancels transfers, tells the
// clients, changes the session name and then drops the players; a client only drops himself. The
// online and lobby steps come last, using the flags read at the top, before the session was taken
// apart.
int32_t GameSetupState::Leave(CDialog* dialog)
{
    const uint32_t flags = NetSessionFlags.load();
    // The box writes its answer into exitAnswer and the screen stays for now. UpdateChat sends
    // Back again when the answer is 6; if it is 7, the next Back simply asks anew.
    if ((flags & kNetLobbyConnection) && exitAnswer == 7) {
        ShowMessageBox(TranslateKey("translateExitQuestion").c_str(), 4, nullptr, &exitAnswer, nullptr, nullptr, 0);
        return 0;
    }
    CNetSession* s = NetSession();
    if (Hosting()) {
        CancelAllTransfers();
        // The cancel flag goes out in the host's player data before the players are dropped.
        SetupPublication cancel;
        cancel.info.flags = kSetupCommandCancel;
        const std::vector<uint8_t> block = WriteSetupPublication(cancel);
        NetSetOwnData(block.data(), uint32_t(block.size()));
        uint8_t name[260] = {};
        const size_t size = NetGetSessionName(name, sizeof name);
        // The size is checked against the buffer before the name is changed and written back. Only
        // the first letter is replaced, the one OnScreenShown had set.
        if (size > 0 && size <= sizeof name) {
            name[0] = '3';
            NetSetSessionName(name, size);
        }
        if (s)
            for (size_t i = s->players.size(); i-- > 1;)
                NetDropPlayer(int32_t(i));
    } else {
        // Once the countdown or the start is under way a client can no longer back out.
        if (Counting(*this) || (SetupFlags & kSetupStarting))
            return 0;
        if (s) {
            const int32_t own = NetFindPlayer(s->ownId);
            if (own >= 0)
                NetDropPlayer(own);
        }
    }
    if (flags & kNetOnlineGame) {
        OnlineReturnToChannel();
        if (dialog)
            dialog->SendMessage(kMsgCommand, kOnlineScreenCommand, 0);
    }
    if (flags & kNetLobbyConnection)
        NetQuitLobbyGame();
    ReleaseGameType();
    // Clears countdown, failure and box flags together, so none of them carries over to the next
    // game.
    SetupFlags = 0;
    return 1;
}

// Handles the messages of both screens. The role is worked out anew for each message, and changes
// by the player are refused while the countdown runs.
int32_t NetGameScreenProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t)
{
    GameSetupState& state = TheGameSetupState();
    const bool host = Hosting();
    switch (message) {
    case kMsgInit:
        // Leaving a lobby game will ask first, until the question has been answered.
        state.exitAnswer = 7;
        if (CEdit* input = dynamic_cast<CEdit*>(dialog ? dialog->GetItem(kChatInput) : nullptr))
            input->SetMode(1);
        if (CListBox* chat = SetupList(dialog, kSetupChatList))
            chat->ResetContent();
        if (host)
            state.InitHost(dialog);
        else
            state.InitClient(dialog);
        // A screen that does not slide in never hears that its slide is done: it is shown now, or the session
        // keeps the letter that hides it from those who search.
        if (dialog && !(dialog->GetDialogState() & kDialogSlides)) {
            NetRememberConnection();
            state.OnScreenShown(dialog);
        }
        return 1;
    case kMsgCommand:
        if (wparam == kBackCommand) {
            if (!state.Leave(dialog))
                return 0;
            return 1;
        }
        if (wparam == kStartCommand && host) {
            // A second press must not begin another countdown. From a client the command falls
            // through and starts nothing.
            if (!(state.SetupFlags & (kSetupCountdown | kSetupStarting)))
                state.BeginCountdown(dialog);
            return 0;
        }
        if (wparam == kSetupRandomPositionsBox) {
            state.ToggleRandomPositions(dialog);
            return 0;
        }
        // Matters only while files are requested or coming in; unchecking the box then cancels the
        // downloads.
        if (wparam == kSetupUpdateBox && !host && (state.SetupFlags & (kSetupRequested | kSetupIncoming))) {
            if (!state.DownloadsWanted(dialog)) {
                ShowSetupItem(dialog, kSetupRecvStatusText, false);
                state.CancelDownloads(dialog, 1);
            }
            return 0;
        }
        return 1;
    case kMsgEnded:
        state.OnScreenClosed(dialog);
        return 1;
    case kMsgComboChanged: {
        // The setup is fixed while counting, for the host as well as for the clients.
        if (Counting(state))
            return 0;
        const int32_t selection = ComboSelection(SetupCombo(dialog, wparam));
        // A change in one of the host's race boxes matches none of the branches below: the box
        // itself holds the race, and only the time stamp is reset.
        if (host) {
            if (wparam >= kSetupFirstOptionCombo && wparam < kSetupFirstOptionCombo + kSetupOptionCount)
                state.HostSetOption(dialog, wparam - kSetupFirstOptionCombo, selection);
            else if (wparam == kSetupGameTypeCombo)
                state.HostSelectGameType(dialog, selection);
            else if (wparam >= kSetupFirstSlotCombo && wparam < kSetupFirstSlotCombo + kSetupSlots)
                state.HostSetSlot(dialog, wparam - kSetupFirstSlotCombo, selection);
            state.lastExchange = 0;
        } else if (wparam >= kSetupFirstRaceCombo && wparam < kSetupFirstRaceCombo + kSetupSlots) {
            SetupRequest request;
            request.slot = uint8_t(wparam - kSetupFirstRaceCombo);
            request.race = selection < 0 ? kSetupNoRace : uint8_t(selection);
            if (state.SendRequest(kSetupRequestSlot, dialog, request)) {
                // Shown once the host took it.
                if (CComboBox* combo = SetupCombo(dialog, wparam))
                    combo->SetCurSel(state.ownRace);
                state.lastExchange = NetFileTimeNow();
            }
        }
        return 0;
    }
    case kMsgSelectionChanged:
        if (host && wparam == kSetupLevelList)
            state.HostSelectLevel(dialog, state.SelectedLevel(dialog));
        return 0;
    case kMsgSlideDone:
        NetRememberConnection();
        state.OnScreenShown(dialog);
        return 1;
    case kMsgTimer:
        if (state.UpdateChat(dialog)) {
            if (host)
                state.HostTick(dialog);
            else
                state.ClientTick(dialog);
        }
        return 1;
    case kMsgClick:
        if (!host && !Counting(state) && wparam >= kSetupFirstSlotCombo && wparam < kSetupFirstSlotCombo + kSetupSlots)
            state.ClientClickSlot(dialog, wparam - kSetupFirstSlotCombo);
        return 1;
    case kMsgEditEnter: {
        if (Counting(state) || wparam != kChatInput)
            return 1;
        CControl* input = dialog ? dialog->GetItem(kChatInput) : nullptr;
        const std::string text = input ? input->GetText() : "";
        // A missing input box gives empty text too, so beyond this point input is not null.
        if (text.empty())
            return 0;
        // In an online game a leading slash makes the line a command for the online service, not
        // chat for the players.
        if ((NetSessionFlags.load() & kNetOnlineGame) && text[0] == '/')
            OnlineSendLine(text);
        else
            NetSendChatText(SetupLocalPlayerName() + ": " + text, nullptr, 0xFFFF);
        input->SetText("");
        return 0;
    }
    default:
        return 1;
    }
}

// Runs once the screen is fully there, after its slide or straight from kMsgInit. The host opens
// the session to searchers by changing the first letter of its name; a client only flags a change
// and tells the online service.
void GameSetupState::OnScreenShown(CDialog* dialog)
{
    uint8_t name[260] = {};
    const size_t size = NetGetSessionName(name, sizeof name);
    const uint32_t flags = NetSessionFlags.load();
    if (Hosting()) {
        // The service sends those who ask to join to the session it heard of here.
        if (flags & kNetOnlineGame)
            OnlineAnnounceSetupScreen(1);
        if (size > 0 && size <= sizeof name) {
            // An online game takes precedence over a lobby connection when both flags are set.
            name[0] = uint8_t((flags & kNetOnlineGame) ? 'B' : (flags & kNetLobbyConnection) ? 'b' : '1');
            NetSetSessionName(name, size);
        }
        lastExchange = 0;
    } else {
        SetupFlags |= kSetupChanged;
        if (flags & kNetOnlineGame)
            OnlineAnnounceSetupScreen(0);
    }
    if (CListBox* chat = SetupList(dialog, kSetupChatList))
        chat->ResetContent();
}
