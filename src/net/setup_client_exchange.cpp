// A client's timer work on the network game screen: it leaves when the host falls silent, keeps its readiness
// request fresh and reads the host's publication. Runs without the session semaphore.
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

#include <zlib.h>

namespace {

constexpr uint64_t kSetupRequestPeriod = 30000000; // 3 s

// The largest block a publication of at most 64 KB inflated can be.
uint32_t MaxPublicationBlock()
{
    return uint32_t(compressBound(uLong(kSetupMaxPublication)));
}

} // namespace

void GameSetupState::ClientTick(CDialog* dialog)
{
    CNetSession* s = NetSession();
    const uint64_t now = NetFileTimeNow();
    if (!s || now < s->serverDataTime || now - s->serverDataTime > kSetupSilenceLimit) {
        LeaveScreen(dialog);
        return;
    }
    TakeTransferEnds(false);
    if (now < lastExchange || now - lastExchange >= kSetupRequestPeriod) {
        SetupRequest ready;
        ready.value = missingFiles;
        if (!SendRequest(kSetupRequestReady, dialog, ready))
            return;
        lastExchange = now;
    }
    ReadHostSetup(dialog);
    ShowReceiveStatus(dialog);
}

void GameSetupState::ShowReceiveStatus(CDialog* dialog)
{
    if (!(SetupFlags & (kSetupRequested | kSetupIncoming)) || (SetupFlags & (kSetupFailed | kSetupStarting)))
        return;
    const CString text = TranslateKey("translateMultiplayerRecvStatus");
    for (const SetupTransfer& t : transfers) {
        if (!(t.flags & kSetupTransferReceives))
            continue;
        const int32_t kind = t.flags & 0x1F;
        const int32_t id = kind == kSetupFileGameType                              ? kSetupGameTypeCombo
                           : kind == kSetupFileMission || kind == kSetupFileLand ? kSetupLevelList
                                                                                 : 0;
        if (CControl* field = dialog && id ? dialog->GetItem(id) : nullptr)
            field->SetText(text.c_str());
        // The status text blinks: every fifth record handled flips it.
        if (++receiveBlink >= 5) {
            receiveBlink = 0;
            if (CControl* status = dialog ? dialog->GetItem(kSetupRecvStatusText) : nullptr)
                if (status->ShowItem(5))
                    status->ShowItem(0);
        }
    }
}

int32_t GameSetupState::ReadHostSetup(CDialog* dialog)
{
    CNetSession* s = NetSession();
    if (!s) {
        LeaveScreen(dialog);
        return 0;
    }
    if (!s->playerTableChanged && !(SetupFlags & kSetupChanged))
        return AfterHostSetup(dialog);
    std::vector<uint8_t> block(260);
    uint32_t size = NetGetHostData(block.data(), uint32_t(block.size()));
    while (size > block.size() && size <= MaxPublicationBlock()) {
        block.resize(std::max<size_t>(size, block.size() + 260));
        size = NetGetHostData(block.data(), uint32_t(block.size()));
    }
    if (size == 0) {
        LeaveScreen(dialog);
        return 0;
    }
    SetupPublication publication;
    if (size > block.size() || !ReadSetupPublication(block.data(), size, publication)) {
        // A bad block is dropped; the next publication may be whole again.
        s->playerTableChanged = 0;
        return 1;
    }
    if (SetupFlags & kSetupWaiting) {
        if (AcceptFirstSetup(publication.info)) {
            // Still waiting: the next change of the host's data is the next record to look at.
            if (SetupFlags & kSetupWaiting)
                s->playerTableChanged = 0;
            received = std::move(publication);
            return 1;
        }
        // Another build of the program would run another game: leave and say why.
        LeaveScreen(dialog);
        messageBoxResult = -1;
        messageBox = ShowMessageBox(TranslateKey("translateMultiplayerOtherVersion").c_str(), 0, nullptr,
                                    &messageBoxResult, nullptr, nullptr, 0);
        if (messageBox)
            messageBox->AddRef();
        return 0;
    }
    s->players.clear();
    for (const SetupNameEntry& name : publication.names) {
        NetPlayerEntry entry;
        entry.id = plat::NetId(name.id);
        entry.name = name.name;
        s->players.push_back(entry);
    }
    const int32_t command = publication.info.flags & ~kSetupRandomPositions;
    if (command == kSetupCommandCancel) {
        LeaveScreen(dialog);
        SetupFlags = 0;
        s->playerTableChanged = 0;
        return 0;
    }
    if (command == kSetupCommandStart) {
        received = std::move(publication);
        return ClientStartGame(dialog, received.info, received.sendCountdownReload, received.ticksPerTurn,
                               received.tickRate);
    }
    if (command == kSetupCommandCheckFiles && !CheckFilesBeforeStart(dialog, publication.info))
        return 0;
    s->playerTableChanged = 0;
    received = std::move(publication);
    if (!ReadTransferOps(dialog, received.operations))
        return 0;
    int32_t missing = 0, changes = 0;
    if (!CompareReceivedSetup(dialog, received.info, missing, changes))
        return 0;
    if (SetupFlags & kSetupSkipShow)
        SetupFlags &= ~kSetupSkipShow;
    else {
        ShowReceivedSetup(dialog, received.info, changes);
        if ((changes & kSetupMissionPresent) && (changes & kSetupLandPresent) && gameTypeScript)
            ShowReceivedSlots(dialog, missing);
    }
    return AfterHostSetup(dialog);
}

int32_t GameSetupState::AfterHostSetup(CDialog* dialog)
{
    if (SetupFlags & (kSetupRequested | kSetupIncoming))
        return 1;
    if ((SetupFlags & kSetupRecheck) && DownloadsWanted(dialog))
        return RequestMissingFile(dialog);
    return 1;
}

int32_t GameSetupState::AcceptFirstSetup(const MultiplayerGameInfo& record)
{
    for (plat::Guid& guid : receivedGuids)
        guid = plat::Guid{};
    messageBoxResult = -1;
    if (CDialog* box = std::exchange(messageBox, nullptr))
        box->Release();
    missingFiles = 0;
    transfers.clear();
    SetupFlags &= ~kSetupWaiting;
    if (!(ProgramStamp == LookUpProgramStamp()))
        return 0;
    // The record a host sets when its session starts lists no files, not even the empty game type, mission and
    // land: taking it as the first would leave the host's computer players unknown here for good, their slots
    // "???" and empty in this machine's start. The wait goes on for the record of the host's screen.
    if (record.guids.empty() && (record.flags & ~kSetupRandomPositions) == 0) {
        SetupFlags |= kSetupWaiting;
        return 1;
    }
    CFileSystem& fs = CFileSystem::Global();
    for (int32_t i = 0; i < record.computerCount && size_t(3 + i) < record.guids.size(); ++i) {
        const plat::Guid& guid = record.guids[size_t(3 + i)];
        computerPlayers.push_back(guid);
        const std::string name = fs.GetNameByGuid(guid);
        CFileEntry entry;
        slotNames.push_back(name.empty() ? std::string() : (fs.FindFile(name, entry), SetupFileText(name, entry)));
    }
    return 1;
}
