// A client's files for the host's setup: it finds what it lacks, asks for one file at a time, receives it into
// the received folder under a name of its own choosing, and answers the host's file check before a start.
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/log.h"
#include "shell/session_console.h"
#include "ui/message_box.h"

#include <algorithm>

namespace {

// Counters are raised before they are compared with this, so counts 1 to 3 pass and the fourth
// sends the request again.
constexpr int32_t kSetupRetryLimit = 3;

bool SetupMissingFilesReceives(const SetupTransfer& t)
{
    return (t.flags & kSetupTransferReceives) != 0;
}

// Once players are listed, the first of them is taken for the host; hostId serves while the list
// is empty, and 0 means there is no session.
plat::NetId HostId()
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    return s->players.empty() ? s->hostId : s->players[0].id;
}

// Scripts go below their own folder of the received folder; the layer allows one folder there.
std::string ScriptTarget(int32_t id, const std::string& name)
{
    std::string target = LoadResString(id, nullptr, name.c_str()).c_str();
    // One leading folder is cut when there are two or more backslashes: "a\b\c" becomes "b\c",
    // while "b\c" has a single one and stays whole.
    if (std::count(target.begin(), target.end(), '\\') > 1)
        target.erase(0, target.find('\\') + 1);
    return target;
}

} // namespace

bool GameSetupState::DownloadsWanted(CDialog* dialog)
{
    CButton* box = dynamic_cast<CButton*>(dialog ? dialog->GetItem(kSetupUpdateBox) : nullptr);
    return !box || box->IsChecked();
}

// Returns the kind of the first GUID with no file here, or 0 when none is missing. The scan goes
// on after that hit to gather the present bits of the first three entries. These are added to
// present without clearing it, so the caller sets its start value; guid is written only on a miss.
int32_t GameSetupState::FindMissingFile(const MultiplayerGameInfo& record, int32_t& present, plat::Guid& guid)
{
    CFileSystem& fs = CFileSystem::Global();
    const int32_t computers = std::clamp<int32_t>(record.computerCount, 0, int32_t(record.guids.size()));
    const int32_t presentBits[3] = {kSetupTypePresent, kSetupMissionPresent, kSetupLandPresent};
    int32_t missing = 0;
    for (size_t i = 0; i < record.guids.size(); ++i) {
        const plat::Guid& g = record.guids[i];
        // An unset entry is neither present nor missing: a record with no land GUID can return 0
        // and still lack kSetupLandPresent.
        if (g.IsZero())
            continue;
        const bool have = !fs.GetNameByGuid(g).empty();
        if (have && i < 3)
            present |= presentBits[i];
        if (!have && missing == 0) {
            // Entries 0, 1 and 2 give 1, 2 and 4. With two computer players, entries 3 and 4 are
            // computer files and entry 5 onwards is of the other kind.
            missing = i < 3 ? (1 << i) : i < size_t(3 + computers) ? kSetupFileComputer : kSetupFileOther;
            guid = g;
        }
    }
    return missing;
}

// One transfer runs at a time, so any entry in the list, even a banner being sent, puts the
// request off and still counts as success. Zero comes back only when sending fails.
int32_t GameSetupState::RequestMissingFile(CDialog* dialog)
{
    if (!transfers.empty())
        return 1;
    int32_t present = 0;
    plat::Guid guid;
    const int32_t kind = FindMissingFile(received.info, present, guid);
    SetupFlags &= ~kSetupRecheck;
    if (kind == 0) {
        // With no file left to fetch, this makes ShowReceivedSetup redraw although the GUIDs in
        // the record have not changed.
        SetupFlags |= kSetupChanged;
        return 1;
    }
    SetupTransfer t;
    t.guid = guid;
    t.peer = int32_t(HostId());
    t.flags = kind | kSetupTransferReceives;
    transfers.push_back(t);
    SetupRequest request;
    request.guid = guid;
    request.fileKind = kind;
    if (!SendRequest(kSetupRequestFile, dialog, request))
        return 0;
    SetupFlags |= kSetupRequested;
    return 1;
}

// Moves a waiting download from step 0 to step 1 under the id the host gave it; the same id coming
// again at step 1 counts as a repeat. A refused name leaves the entry at step 0, and 0 is returned
// only when a request can't be sent.
int32_t GameSetupState::BeginDownloads(CDialog* dialog, int32_t transferId, int32_t kind, const std::string& name)
{
    if (transferId <= 0)
        return 1;
    for (SetupTransfer& t : transfers) {
        if (!SetupMissingFilesReceives(t))
            continue;
        if (t.step == 0 && t.transferId == 0) {
            // The host names the file; only a plain name is taken, and it never reaches outside the received
            // folder.
            std::string target;
            if (!(kind & kSetupFileArchive)) {
                if (!SetupIsPlainFileName(name)) {
                    plat::Log("setup: the host's file name \"%s\" is refused", name.c_str());
                    continue;
                }
                switch (kind & 0x1F) {
                case kSetupFileGameType: target = ScriptTarget(6147, name); break;
                case kSetupFileMission: target = MakeUniqueLevelName(name, 0); break;
                case kSetupFileLand: target = MakeUniqueLevelName(name, 1); break;
                case kSetupFileComputer: target = ScriptTarget(6149, name); break;
                default: break;
                }
            }
            t.transferId = transferId;
            // The receive is opened before the host is told to go ahead, so the id and its target
            // are known when data arrives.
            NetBeginReceiveFile(transferId, plat::NetId(t.peer), target);
            SetupRequest request;
            request.value = transferId;
            if (!SendRequest(kSetupRequestReceive, dialog, request))
                return 0;
            t.step = 1;
            t.retries = 0;
            SetupFlags = (SetupFlags & ~kSetupRequested) | kSetupIncoming;
        } else if (t.step == 1 && t.transferId == transferId && ++t.retries > kSetupRetryLimit) {
            SetupRequest request;
            request.value = transferId;
            if (!SendRequest(kSetupRequestReceive, dialog, request))
                return 0;
            t.retries = 0;
        }
    }
    return 1;
}

// Works in two passes: first the operations meant for this player, then the transfers still
// waiting for an answer. A failed send ends the call at once with 0.
int32_t GameSetupState::ReadTransferOps(CDialog* dialog, const std::vector<SetupOperation>& operations)
{
    CNetSession* s = NetSession();
    const int32_t own = s ? int32_t(s->ownId) : 0;
    for (const SetupOperation& op : operations) {
        if (op.op == kSetupOpSendFile && transfers.empty())
            return 1;
        if (op.player != own)
            continue;
        switch (op.op) {
        case kSetupOpSendFile:
            if (!BeginDownloads(dialog, op.transferId, op.kind, op.name))
                return 0;
            break;
        // The host offers a file once more. A matching download is cancelled and reset, a client
        // with no transfers opens a new entry, and with some other transfer under way the
        // operation is passed over.
        case kSetupOpSendAgain: {
            auto t = std::find_if(transfers.begin(), transfers.end(), [&](const SetupTransfer& r) {
                return SetupMissingFilesReceives(r) && r.guid == op.guid && (r.step == 1 || r.step == 2);
            });
            if (t != transfers.end()) {
                NetCancelTransfer(t->transferId, plat::NetId(t->peer));
                // BeginDownloads starts an entry only at step 0 and without an id, so both must be
                // cleared before the call below.
                t->transferId = 0;
                t->step = 0;
                t->retries = t->retries2 = 0;
            } else if (transfers.empty()) {
                SetupTransfer r;
                r.guid = op.guid;
                r.peer = int32_t(HostId());
                r.flags = (op.kind & 0x9F) | kSetupTransferReceives;
                transfers.push_back(r);
            } else {
                break;
            }
            if (!BeginDownloads(dialog, op.transferId, op.kind, op.name))
                return 0;
            break;
        }
        case kSetupOpWantBanner: {
            auto t = std::find_if(transfers.begin(), transfers.end(), [&](const SetupTransfer& r) {
                return (r.flags & kSetupTransferSends) && r.step == 1 && r.guid == op.guid;
            });
            SetupRequest request;
            // A banner already announced isn't opened twice; the host's repeats are counted, and
            // past the limit the same id is announced again.
            if (t != transfers.end()) {
                if (++t->retries2 > kSetupRetryLimit) {
                    request.value = t->transferId;
                    if (!SendRequest(kSetupRequestBannerSend, dialog, request))
                        return 0;
                    t->retries2 = 0;
                }
            } else if (transfers.empty()) {
                // The host may ask only for a banner this machine offers: any other GUID would fetch any of
                // its data files.
                const std::vector<plat::Guid> own = SetupOwnBanners();
                if (std::find(own.begin(), own.end(), op.guid) == own.end()) {
                    plat::Log("setup: the host asks for %s, which is no banner offered here",
                              op.guid.ToString().c_str());
                    break;
                }
                uint8_t bytes[16];
                op.guid.ToBytes(bytes);
                SetupTransfer r;
                r.guid = op.guid;
                r.peer = int32_t(HostId());
                r.flags = kSetupFileOther | kSetupTransferSends;
                // A banner starts at step 1, since its id is made here and no file request comes
                // first. It stays there until the host's kSetupOpSendData.
                r.step = 1;
                r.transferId = NetBeginSendFile(bytes, 0);
                if (r.transferId <= 0)
                    break;
                transfers.push_back(r);
                request.value = r.transferId;
                if (!SendRequest(kSetupRequestBannerSend, dialog, request))
                    return 0;
                SetupFlags |= kSetupOutgoing;
            }
            break;
        }
        case kSetupOpSendData:
            for (SetupTransfer& t : transfers)
                if ((t.flags & kSetupTransferSends) && t.transferId == op.transferId) {
                    // The data is started once: the first operation moves step 1 to step 2, and
                    // repeats after that are merely counted.
                    if (t.step == 1) {
                        t.step = 2;
                        NetSendFileData(t.transferId);
                    } else if (t.step == 2) {
                        ++t.retries;
                    }
                }
            break;
        case kSetupOpBannerList:
            if (!SendRequest(kSetupRequestBanners, dialog, SetupRequest{}))
                return 0;
            break;
        default:
            break;
        }
    }
    // Requests that stayed unanswered for three publications go again.
    for (SetupTransfer& t : transfers) {
        SetupRequest request;
        int32_t kind = 0;
        if (SetupMissingFilesReceives(t) && t.step == 0) {
            kind = kSetupRequestFile;
            request.guid = t.guid;
            request.fileKind = t.flags & 0x1F;
        } else if ((t.flags & kSetupTransferSends) && t.step == 1) {
            kind = kSetupRequestBannerSend;
            request.value = t.transferId;
        }
        // The kind is tested first, so a transfer with nothing to repeat doesn't count up. From 0,
        // three passes raise the counter to 1, 2 and 3; the fourth makes it 4, sends and starts
        // over.
        if (kind == 0 || ++t.retries2 <= kSetupRetryLimit)
            continue;
        t.retries2 = 0;
        if (!SendRequest(kind, dialog, request))
            return 0;
    }
    return 1;
}

// Drops the downloads but keeps a banner being sent, along with its kSetupOutgoing flag. The host
// hears of it only when notify is set.
int32_t GameSetupState::CancelDownloads(CDialog* dialog, int32_t notify)
{
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (SetupMissingFilesReceives(*it)) {
            if (it->transferId > 0)
                NetCancelTransfer(it->transferId, plat::NetId(it->peer));
            it = transfers.erase(it);
        } else {
            ++it;
        }
    }
    SetupFlags &= ~(kSetupRequested | kSetupIncoming);
    if (notify && !SendRequest(kSetupRequestStopDownloads, dialog, SetupRequest{}))
        return 0;
    return 1;
}

// Compares the record with the one before through receivedGuids, and asks for a missing file if
// downloads are wanted. The caller gets both present and changed bits in changes, the same bits
// ShowReceivedSetup reads.
int32_t GameSetupState::CompareReceivedSetup(CDialog* dialog, const MultiplayerGameInfo& record, int32_t& missing,
                                             int32_t& changes)
{
    std::copy(std::begin(record.slots), std::end(record.slots), slotValues);
    plat::Guid guid;
    missing = FindMissingFile(record, changes, guid);
    missingFiles = missing;
    plat::Guid now[3];
    for (size_t i = 0; i < 3 && i < record.guids.size(); ++i)
        now[i] = record.guids[i];
    if (!(now[0] == receivedGuids[0]))
        changes |= kSetupTypeChanged;
    if (!(now[1] == receivedGuids[1]) || !(now[2] == receivedGuids[2]))
        changes |= kSetupLevelChanged;
    std::copy(std::begin(now), std::end(now), receivedGuids);
    if (changes & (kSetupTypeChanged | kSetupLevelChanged)) {
        // A download of a file the host no longer uses is of no use.
        const auto stale = std::find_if(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) {
            const int32_t kind = t.flags & 0x1F;
            return SetupMissingFilesReceives(t) && (((changes & kSetupTypeChanged) && kind == kSetupFileGameType) ||
                                   ((changes & kSetupLevelChanged) &&
                                    (kind == kSetupFileMission || kind == kSetupFileLand)));
        });
        if (stale != transfers.end()) {
            // receivedGuids already holds the new values. Clearing the group concerned makes the
            // next record count as changed again, even if it names the same files.
            if ((stale->flags & 0x1F) == kSetupFileGameType)
                receivedGuids[0] = plat::Guid{};
            else
                receivedGuids[1] = receivedGuids[2] = plat::Guid{};
            // This removes every download, not just the stale one, and sends no stop request. If
            // the list is then empty, RequestMissingFile can ask for a file again below.
            CancelDownloads(dialog, 0);
            SetupFlags |= kSetupSkipShow;
        }
    }
    // The slots need both halves of the level, so the values copied from the record above are
    // overwritten with -1 when either is absent.
    if (!(changes & kSetupMissionPresent) || !(changes & kSetupLandPresent))
        std::fill(std::begin(slotValues), std::end(slotValues), -1);
    if (missing == 0) {
        ShowSetupItem(dialog, kSetupRecvStatusText, false);
    } else if (DownloadsWanted(dialog)) {
        return RequestMissingFile(dialog);
    }
    return 1;
}

// Ends in one of two ways: a ready request to the host, or a message box about missing files.
// SetupFlags is assigned whole in both, so earlier flags don't survive.
int32_t GameSetupState::CheckFilesBeforeStart(CDialog* dialog, const MultiplayerGameInfo& record)
{
    CancelAllTransfers();
    SetupFlags &= ~(kSetupIncoming | kSetupOutgoing);
    int32_t present = 0;
    plat::Guid guid;
    if (FindMissingFile(record, present, guid) == 0) {
        SetupFlags = kSetupFilesChecked;
        missingFiles = 0;
        SetupRequest ready;
        return SendRequest(kSetupRequestReady, dialog, ready);
    }
    // The member is emptied before the old box is closed, so it can't go on pointing to a released
    // box. A result of -1 means no answer yet, and such a box must be ended first.
    if (CDialog* box = std::exchange(messageBox, nullptr)) {
        if (messageBoxResult == -1)
            box->EndDialog(-1);
        box->Release();
    }
    messageBoxResult = -1;
    messageBox = ShowMessageBox(TranslateKey("translateMultiplayerMissingFiles").c_str(), 0, nullptr,
                                &messageBoxResult, nullptr, nullptr, 0);
    if (messageBox)
        messageBox->AddRef();
    SetupFlags = kSetupBoxOpen;
    if (CListBox* chat = SetupList(dialog, kSetupChatList))
        chat->ResetContent();
    return 1;
}
