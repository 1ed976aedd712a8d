// The host's timer work on the network game screen: it reads the clients' requests, keeps the slots in order,
// drops silent clients and publishes its setup as its player data.
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <algorithm>

namespace {

constexpr uint64_t kSetupPublishPeriod = 50000000; // 5 s in FILETIME units

// Bits of NetPlayerEntry::state: this one is set when the player's banner list arrives, the next
// while he lacks no files and his banners are done, the last by any ready report.
constexpr uint8_t kReadyBanners = 0x1;
constexpr uint8_t kReadyFiles = 0x2;
constexpr uint8_t kReadyAnswered = 0x4;

bool SetupHostExchangeListed(const std::vector<plat::Guid>& list, const plat::Guid& guid)
{
    return std::find(list.begin(), list.end(), guid) != list.end();
}

} // namespace

// Works under the session lock. Finished transfers are taken in before the requests, and both
// before publishing, so that one publication carries their results.
void GameSetupState::HostTick(CDialog* dialog)
{
    // An open box has the last word: a failed start's cancel stays published until the host leaves.
    if (SetupFlags & kSetupBoxOpen)
        return;
    NetLockSession();
    TakeTransferEnds(true);
    const int32_t due = PollRequests(dialog);
    if (SetupFlags == kSetupStarting) {
        // The start keeps the semaphore until the game runs.
        if (dialog)
            dialog->EndDialog(-1);
        return;
    }
    CNetSession* s = NetSession();
    const uint64_t now = NetFileTimeNow();
    // Besides the period, a due request or a changed player table publishes at once. A clock set
    // back also publishes, instead of leaving the screen silent until the old time is reached
    // again.
    if (now - lastExchange >= kSetupPublishPeriod || now < lastExchange || due || (s && s->playerTableChanged)) {
        lastExchange = now;
        // During the countdown a player without a slot is dropped instead of seated.
        PublishSetup(dialog, (SetupFlags & kSetupCountdown) ? 1 | kSetupPublishSend | kSetupPublishDrop
                                                            : 1 | kSetupPublishSend,
                     0);
        ++SetupSerial;
        RefreshSlots(dialog, 1);
    }
    RefreshSlots(dialog, 0);
    if (s)
        s->playerTableChanged = 0;
    NetUnlockSession();
}

// Handles each changed player entry once and returns nonzero if HostTick should publish now rather
// than wait out the period.
int32_t GameSetupState::PollRequests(CDialog* dialog)
{
    CNetSession* s = NetSession();
    if (!s || SetupFlags == kSetupStarting)
        return 0;
    int32_t due = 0;
    for (size_t i = 0; i < s->players.size(); ++i) {
        if (!s->players[i].dataChanged)
            continue;
        // Cleared before reading, so a request that cannot be read is passed over and not tried
        // again on each tick.
        s->players[i].dataChanged = 0;
        SetupRequest request;
        if (!ReadPlayerRequest(int32_t(i), request))
            continue;
        NetPlayerEntry& entry = s->players[i];
        switch (request.kind) {
        case kSetupRequestSlot:
            MovePlayerToSlot(dialog, request.sender, request.slot, request.race);
            break;
        case kSetupRequestFile:
            if (!(SetupFlags & kSetupCountdown) && !request.guid.IsZero()) {
                // The table index goes along because the send is begun by index, while the
                // transfer record is kept by player id.
                AddUpload(request.sender, int32_t(i), request.guid, request.fileKind);
                due = 1;
            }
            break;
        case kSetupRequestReceive:
            if (!(SetupFlags & kSetupCountdown)) {
                StartUpload(request.sender);
                due = 1;
            }
            break;
        case kSetupRequestStopDownloads:
            CancelUploadsTo(request.sender);
            break;
        case kSetupRequestBannerSend:
            // Here the value is the client's transfer id. Unlike uploads, this is also accepted
            // during the countdown.
            StartBannerDownload(request.sender, request.value);
            due = 1;
            break;
        case kSetupRequestReady: {
            entry.state |= kReadyAnswered;
            // He lacks nothing: whatever still goes to him is not needed.
            if (request.value == 0 &&
                std::any_of(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) {
                    return (t.flags & kSetupTransferSends) && t.peer == request.sender;
                }))
                CancelUploadsTo(request.sender);
            const auto offer = std::find_if(bannerOffers.begin(), bannerOffers.end(),
                                            [&](const BannerOffer& o) { return o.player == request.sender; });
            // A player who offered no banners has nothing outstanding. An offer becomes done in
            // QueueBannerDownloads once all its GUIDs have a name here.
            const bool bannersTaken = offer == bannerOffers.end() || offer->done;
            // The bit can go off again: a later report with a nonzero value clears it, as does a
            // zero value while his banners are still being fetched.
            entry.state = uint8_t(request.value == 0 && bannersTaken ? entry.state | kReadyFiles
                                                                     : entry.state & ~kReadyFiles);
            break;
        }
        case kSetupRequestBanners: {
            // Set for an empty list too, since it is what stops PublishSetup from asking him
            // again.
            entry.state |= kReadyBanners;
            const bool offered = std::any_of(bannerOffers.begin(), bannerOffers.end(),
                                             [&](const BannerOffer& o) { return o.player == request.sender; });
            // The first non-empty list counts. Later ones are ignored until the offer is removed
            // when he leaves the table.
            if (!request.guids.empty() && !offered)
                bannerOffers.push_back({request.sender, 0, request.guids});
            due = 1;
            break;
        }
        default:
            break;
        }
    }
    // While counting down, the result of CountDown replaces whatever the requests made due.
    if (SetupFlags & kSetupCountdown)
        return CountDown(dialog);
    SetupFlags &= ~kSetupChanged;
    return due;
}

// Fills the record from the dialog's controls and the script. GUID places are fixed: 0 game type,
// 1 level, 2 land, then computerCount computer players, then banners. A place without a selection
// keeps a zero GUID so that the later ones do not shift.
void GameSetupState::BuildGameInfo(MultiplayerGameInfo& record, CDialog* dialog)
{
    record.scriptData.clear();
    if (gameTypeScript && gameTypeScript->GetModule()) {
        // The option values live in the instance's variables; they travel word by word.
        const uint32_t words = gameTypeScript->GetModule()->GetInstanceSize() / 4;
        for (uint32_t w = 0; w < words; ++w) {
            // Bytes go out lowest first regardless of the machine: 0x01020304 becomes 04 03 02 01.
            const uint32_t value = gameTypeScript->ReadDataWord(w);
            for (int b = 0; b < 4; ++b)
                record.scriptData.push_back(uint8_t(value >> (8 * b)));
        }
    }
    CButton* randomBox = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupRandomPositionsBox) : nullptr);
    // This assignment starts the flags afresh, so PublishSetup must add its command after this
    // call.
    record.flags = randomBox && randomBox->IsChecked() ? kSetupRandomPositions : 0;
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        const int32_t race = ComboSelection(SetupCombo(dialog, kSetupFirstRaceCombo + k));
        // A missing selection or one outside 0 to 6 is sent as kSetupNoRace.
        record.races[k] = race >= 0 && race <= 6 ? uint8_t(race) : kSetupNoRace;
    }
    record.guids.assign(3, plat::Guid{});
    const int32_t type = ComboSelection(SetupCombo(dialog, kSetupGameTypeCombo));
    if (type >= 0 && size_t(type) < gameTypes.size()) {
        record.guids[0] = gameTypes[size_t(type)];
        const int32_t level = SelectedLevel(dialog);
        if (level >= 0) {
            record.guids[1] = levels[size_t(level)];
            // The land file the mission names, which a client without the level must fetch too (not the
            // terrain set the land uses, which every installation has).
            record.guids[2] = currentLevel.descriptor.levelGuid;
        }
    }
    // The record carries at most 64 GUIDs; computer players come before banners.
    const size_t room = size_t(kSetupMaxGuids) - 3;
    // With 64 places and 3 fixed ones, 61 remain; 5 computer players then leave 56 for banners.
    const size_t computers = std::min(computerPlayers.size(), room);
    record.computerCount = int32_t(computers);
    record.guids.insert(record.guids.end(), computerPlayers.begin(), computerPlayers.begin() + computers);
    // Offers still being fetched stay out, so the host does not name banners it cannot yet send. A
    // banner shared by two players is listed once.
    for (const BannerOffer& offer : bannerOffers)
        if (offer.done)
            for (const plat::Guid& guid : offer.guids)
                if (record.guids.size() < size_t(kSetupMaxGuids) && !SetupHostExchangeListed(record.guids, guid))
                    record.guids.push_back(guid);
}

// Puts seats and offers in order before building the record, because the record is made from them.
// Returns 0 without a session, 1 if the mode does not ask for sending, otherwise the result of
// NetSetOwnData.
int32_t GameSetupState::PublishSetup(CDialog* dialog, int32_t mode, int32_t command)
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    const bool races = !gameTypeScript || RacesSelectable();
    // Seats: one slot per table player; one without is seated, or dropped while the countdown wants it.
    for (size_t i = 0; i < s->players.size();) {
        const int32_t id = int32_t(s->players[i].id);
        int32_t seat = -1;
        for (int32_t k = 0; k < kSetupSlots; ++k)
            if (slotPlayerIds[k] == id) {
                if (seat < 0) {
                    seat = k;
                } else {
                    // A player found in several slots keeps the lowest one.
                    slotValues[k] = 0;
                    slotPlayerIds[k] = 0;
                }
            }
        // Entry 0, the host's own, is exempt. After a drop the index stays, as the next entry
        // moves into this place.
        if (seat < 0 && (mode & kSetupPublishDrop) && i > 0) {
            NetDropPlayer(int32_t(i));
            continue;
        }
        if (seat < 0)
            for (int32_t k = 0; k < kSetupSlots; ++k)
                if (slotValues[k] == 0) {
                    // With no open slot he remains in the table unseated and is left out of the
                    // published names.
                    slotValues[k] = 256;
                    slotPlayerIds[k] = id;
                    if (races)
                        if (CComboBox* combo = SetupCombo(dialog, kSetupFirstRaceCombo + k))
                            combo->SetCurSel(0);
                    break;
                }
        ++i;
    }
    // Slots that name nobody are opened; a human slot without a player too.
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        if (slotPlayerIds[k] != 0) {
            const bool present = NetFindPlayer(plat::NetId(slotPlayerIds[k])) >= 0;
            slotValues[k] = present ? 256 : 0;
            if (!present)
                slotPlayerIds[k] = 0;
        } else if (slotValues[k] == 256) {
            slotValues[k] = 0;
        }
    }
    // Clients silent for 45 s (or with a contact in the future) leave.
    const uint64_t now = NetFileTimeNow();
    for (size_t i = 1; i < s->players.size();) {
        const uint64_t last = s->players[i].lastChange;
        // The future case is tested first, which keeps the unsigned subtraction from wrapping.
        if (last > now || now - last > kSetupSilenceLimit) {
            // His slots are freed before the drop, while the entry still holds his id.
            for (int32_t k = 0; k < kSetupSlots; ++k)
                if (slotPlayerIds[k] == int32_t(s->players[i].id)) {
                    slotValues[k] = 0;
                    slotPlayerIds[k] = 0;
                }
            NetDropPlayer(int32_t(i));
            continue;
        }
        ++i;
    }
    // Done before BuildGameInfo, so banners of players who left are no longer published.
    bannerOffers.erase(std::remove_if(bannerOffers.begin(), bannerOffers.end(),
                                      [](const BannerOffer& o) { return NetFindPlayer(plat::NetId(o.player)) < 0; }),
                       bannerOffers.end());

    SetupPublication publication;
    BuildGameInfo(publication.info, dialog);
    publication.info.flags += command;
    // A human is published as his place among the table players who hold a slot.
    std::vector<plat::NetId> holders;
    for (const NetPlayerEntry& entry : s->players)
        for (int32_t k = 0; k < kSetupSlots; ++k)
            if (slotValues[k] == 256 && slotPlayerIds[k] == int32_t(entry.id)) {
                // Holders follow the order of the player table, not that of the slots.
                holders.push_back(entry.id);
                publication.names.push_back({int32_t(entry.id), entry.name});
                break;
            }
    for (int32_t k = 0; k < kSetupSlots; ++k) {
        int32_t value = slotValues[k];
        if (value == 256) {
            const auto at = std::find(holders.begin(), holders.end(), plat::NetId(slotPlayerIds[k]));
            if (at == holders.end()) {
                slotValues[k] = 0;
                slotPlayerIds[k] = 0;
                value = 0;
            } else {
                // With A, B and C in the table and B unseated, the holders are A and C, so the
                // slot of C is published as 257.
                value = 256 + int32_t(at - holders.begin());
            }
        } else if (value > 256) {
            // Values above 256 belong to the published form alone, so one found in the host's own
            // table goes out as open. Values below 256 pass unchanged.
            value = 0;
        }
        publication.info.slots[k] = value;
    }
    // AddUpload serves a file only if its GUID is in this list, so it must match what clients are
    // told.
    publishedGuids = publication.info.guids;
    // Also advances the transfers: it ends those of absent players, queues banner downloads and
    // moves steps on, so it belongs once in each publication.
    TransferOperations(publication.operations);
    // The question is repeated in every publication until the player's banner list has come in.
    for (const NetPlayerEntry& entry : s->players)
        if (!(entry.state & kReadyBanners)) {
            SetupOperation op;
            op.player = int32_t(entry.id);
            op.op = kSetupOpBannerList;
            publication.operations.push_back(op);
        }
    // Without the send bit the seats, offers and transfers above have still been updated; just the
    // player data stays as it was.
    if (!(mode & kSetupPublishSend))
        return 1;
    const std::vector<uint8_t> block = WriteSetupPublication(publication);
    return NetSetOwnData(block.data(), uint32_t(block.size()));
}
