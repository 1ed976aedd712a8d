// Files that the setup moves between host and clients: the host offers requested files and fetches banners it
// lacks, every transfer's end is kept until the screen's next timer, and a received file must be the file that
// was asked for or it is deleted.
#include "foundation/file_system.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "platform/log.h"
#include "shell/session_console.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

struct TransferEnd
{
    CNetSession* session = nullptr;
    plat::NetId self = 0; // with the session: a later session object may take the same address
    int32_t id = 0;
    int32_t peer = 0;
    bool ok = false;
    bool sending = false;
    std::string name;
};

// The layer reports on its own thread; the screens act on their timer.
std::mutex& EndsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<TransferEnd>& Ends()
{
    static std::vector<TransferEnd> ends;
    return ends;
}

bool Receives(const SetupTransfer& t)
{
    return (t.flags & kSetupTransferReceives) != 0;
}

bool SendsTo(const SetupTransfer& t, int32_t player)
{
    return (t.flags & kSetupTransferSends) && t.peer == player;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The name an operation gives for a file: its virtual name without folder and extension.
std::string ShortName(const plat::Guid& guid)
{
    std::string name = CFileSystem::Global().GetNameByGuid(guid);
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool Listed(const std::vector<plat::Guid>& list, const plat::Guid& guid)
{
    return std::find(list.begin(), list.end(), guid) != list.end();
}

} // namespace

bool SetupIsPlainFileName(const std::string& name)
{
    return name.find('\\') == std::string::npos && NetIsSafeReceivedName(name) && name.find("..") == std::string::npos;
}

std::string MakeUniqueLevelName(const std::string& name, int32_t land)
{
    CFileSystem& fs = CFileSystem::Global();
    const int32_t id = land ? 4865 : 4866;
    std::string candidate = LoadResString(id, nullptr, name.c_str()).c_str();
    // A received level lands in the received folder: a name taken there would be refused as well.
    auto taken = [&](const std::string& n) {
        return fs.GetEntryInfo(n) != 0 || fs.GetEntryInfo(std::string(kNetReceivedFolder) + "\\" + n) != 0;
    };
    for (int32_t n = 1; taken(candidate) && n < 1000; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d", int(n));
        candidate = LoadResString(id, nullptr, (name + suffix).c_str()).c_str();
    }
    return candidate;
}

void NetSetupTransferDone(int32_t transferId, uint32_t peer, bool success)
{
    TransferEnd end;
    end.session = NetSession();
    end.self = end.session ? end.session->ownId : 0;
    end.id = transferId;
    end.peer = int32_t(peer);
    end.ok = success;
    if (const NetTransfer* t = NetReportingTransfer()) {
        end.sending = t->messageId != -1;
        end.name = t->targetName;
    }
    std::lock_guard<std::mutex> hold(EndsLock());
    // Ends of a session whose screen never looks again must not pile up.
    if (Ends().size() >= 1024)
        Ends().erase(Ends().begin());
    Ends().push_back(std::move(end));
}

void GameSetupState::TakeTransferEnds(bool hosting)
{
    std::vector<TransferEnd> mine;
    {
        std::lock_guard<std::mutex> hold(EndsLock());
        auto& ends = Ends();
        CNetSession* s = NetSession();
        for (auto it = ends.begin(); it != ends.end();) {
            if (it->session == s && s && it->self == s->ownId) {
                mine.push_back(std::move(*it));
                it = ends.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const TransferEnd& end : mine)
        TransferDone(hosting, end.id, end.peer, end.ok, end.sending, end.name);
}

void GameSetupState::TransferDone(bool hosting, int32_t transferId, int32_t peer, bool ok, bool sending,
                                  const std::string& name)
{
    CFileSystem& fs = CFileSystem::Global();
    const int32_t direction = sending ? kSetupTransferSends : kSetupTransferReceives;
    auto record = std::find_if(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) {
        return (t.flags & direction) && t.transferId == transferId && t.peer == peer;
    });
    // A failed reception left nothing behind (the layer writes a file whole or not at all); a completed one
    // names the file it wrote below the received folder, and that file must be the one asked for: a peer could
    // send anything under any name.
    const std::string received = std::string(kNetReceivedFolder) + "\\";
    if (!sending && ok && name.size() > received.size() && SameName(name.substr(0, received.size()), received)) {
        const std::string found = record == transfers.end() ? std::string() : fs.GetNameByGuid(record->guid);
        const bool archive = record != transfers.end() && (record->flags & kSetupFileArchive);
        if (found.empty() || !(SameName(found, name) || (archive && SameName(fs.GetArchiveName(found), name)))) {
            plat::Log("setup: received \"%s\" is not the file asked for; deleted", name.c_str());
            fs.DeleteFile(name);
            ok = false;
        }
    }
    if (record == transfers.end()) {
        if (hosting)
            SetupFlags |= kSetupChanged;
        return;
    }
    const auto anyLeft = [&](int32_t bit) {
        return std::any_of(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) { return t.flags & bit; });
    };
    if (sending) {
        if (ok) {
            transfers.erase(record);
            if (!anyLeft(kSetupTransferSends))
                SetupFlags &= ~kSetupOutgoing;
        } else if (hosting) {
            uint8_t bytes[16];
            record->guid.ToBytes(bytes);
            const int32_t index = NetFindPlayer(plat::NetId(peer));
            const int32_t again = index >= 0 ? NetBeginSendFile(bytes, index) : -1;
            if (again > 0) {
                record->transferId = again;
                record->step = 3;
            } else {
                transfers.erase(record);
            }
        }
    } else {
        const int32_t kind = record->flags & 0xFF;
        const plat::Guid guid = record->guid;
        transfers.erase(record);
        if (!hosting && ok && kind == kSetupFileComputer) {
            const std::string file = fs.GetNameByGuid(guid);
            CFileEntry entry;
            for (size_t i = 0; i < computerPlayers.size(); ++i)
                if (computerPlayers[i] == guid && !file.empty() && fs.FindFile(file, entry)) {
                    // The slot-name list has the none, closed and own entries before the computer players.
                    const size_t at = 3 + i;
                    if (at < slotNames.size())
                        slotNames[at] = SetupFileText(file, entry);
                }
        }
        if (!anyLeft(kSetupTransferReceives))
            SetupFlags &= ~kSetupIncoming;
        if (!hosting)
            SetupFlags |= kSetupChanged | kSetupRecheck;
    }
    if (hosting)
        SetupFlags |= kSetupChanged;
}

void GameSetupState::AddUpload(int32_t player, int32_t tableIndex, const plat::Guid& guid, int32_t kind)
{
    if (kind != kSetupFileGameType && kind != kSetupFileMission && kind != kSetupFileLand &&
        kind != kSetupFileComputer && kind != kSetupFileOther)
        return;
    if (std::any_of(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) { return SendsTo(t, player); }))
        return;
    // Only what the setup names goes out: a peer may not fetch any other file of this machine by its GUID.
    const bool named = Listed(publishedGuids, guid);
    CFileSystem& fs = CFileSystem::Global();
    const std::string name = fs.GetNameByGuid(guid);
    if (!named || name.empty())
        return;
    SetupTransfer t;
    t.guid = guid;
    t.peer = player;
    t.flags = kind | kSetupTransferSends;
    t.step = 1;
    const std::string archive = fs.GetArchiveName(name);
    if (!archive.empty()) {
        CFileEntry entry;
        if (!fs.FindFile(archive, entry) || !entry.guid)
            return;
        t.guid = *entry.guid;
        t.flags |= kSetupFileArchive;
    }
    t.name = ShortName(t.guid);
    uint8_t bytes[16];
    t.guid.ToBytes(bytes);
    t.transferId = NetBeginSendFile(bytes, tableIndex);
    if (t.transferId <= 0)
        return;
    transfers.push_back(t);
    SetupFlags |= kSetupOutgoing;
}

void GameSetupState::StartUpload(int32_t player)
{
    for (SetupTransfer& t : transfers)
        if (SendsTo(t, player) && (t.step == 1 || t.step == 3)) {
            t.step = 2;
            NetSendFileData(t.transferId);
        }
}

void GameSetupState::CancelUploadsTo(int32_t player)
{
    CNetSession* s = NetSession();
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (SendsTo(*it, player)) {
            if (s && it->transferId > 0)
                NetCancelTransfer(it->transferId, s->ownId);
            it = transfers.erase(it);
        } else {
            ++it;
        }
    }
    if (transfers.empty())
        SetupFlags &= ~kSetupOutgoing;
    SetupFlags |= kSetupChanged;
}

void GameSetupState::StartBannerDownload(int32_t player, int32_t transferId)
{
    if (transferId <= 0)
        return;
    for (SetupTransfer& t : transfers) {
        if (!Receives(t) || t.peer != player)
            continue;
        if (t.step == 0) {
            NetBeginReceiveFile(transferId, plat::NetId(player), std::string());
            t.transferId = transferId;
            t.step = 1;
        } else if ((t.step == 1 || t.step == 2) && t.transferId == transferId) {
            // He asks again for the transfer that is coming in (his repeat crossed our answer, or he missed it):
            // what has arrived stays, and the next publication tells him again that he may send.
            t.step = 1;
        } else if (t.step == 1 || t.step == 2) {
            // The player began afresh: the record stays and follows the new transfer.
            NetCancelTransfer(t.transferId, plat::NetId(player));
            NetBeginReceiveFile(transferId, plat::NetId(player), std::string());
            t.transferId = transferId;
            t.step = 1;
        }
        return;
    }
}

void GameSetupState::QueueBannerDownloads()
{
    CFileSystem& fs = CFileSystem::Global();
    for (BannerOffer& offer : bannerOffers) {
        if (offer.done)
            continue;
        const bool busy = std::any_of(transfers.begin(), transfers.end(),
                                      [&](const SetupTransfer& t) { return t.peer == offer.player; });
        if (busy || NetFindPlayer(plat::NetId(offer.player)) < 0)
            return;
        const auto lacking = std::find_if(offer.guids.begin(), offer.guids.end(), [&](const plat::Guid& guid) {
            return fs.GetNameByGuid(guid).empty();
        });
        if (lacking == offer.guids.end()) {
            offer.done = 1;
            continue;
        }
        SetupTransfer t;
        t.guid = *lacking;
        t.peer = offer.player;
        t.flags = kSetupFileOther | kSetupTransferReceives;
        transfers.push_back(t);
        SetupFlags |= kSetupIncoming;
    }
}

void GameSetupState::CancelAllTransfers()
{
    CNetSession* s = NetSession();
    for (const SetupTransfer& t : transfers)
        if (s && t.transferId > 0)
            NetCancelTransfer(t.transferId, Receives(t) ? plat::NetId(t.peer) : s->ownId);
    transfers.clear();
}

void GameSetupState::TransferOperations(std::vector<SetupOperation>& operations)
{
    CNetSession* s = NetSession();
    // Transfers with players who left end here.
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (NetFindPlayer(plat::NetId(it->peer)) < 0) {
            if (s && it->transferId > 0)
                NetCancelTransfer(it->transferId, Receives(*it) ? plat::NetId(it->peer) : s->ownId);
            it = transfers.erase(it);
        } else {
            ++it;
        }
    }
    const auto anyLeft = [&](int32_t bit) {
        return std::any_of(transfers.begin(), transfers.end(), [&](const SetupTransfer& t) { return t.flags & bit; });
    };
    if ((SetupFlags & kSetupOutgoing) && !anyLeft(kSetupTransferSends))
        SetupFlags = (SetupFlags & ~kSetupOutgoing) | kSetupChanged;
    if ((SetupFlags & (kSetupRequested | kSetupIncoming)) && !anyLeft(kSetupTransferReceives))
        SetupFlags = (SetupFlags & ~kSetupIncoming) | kSetupChanged;
    if (!(SetupFlags & kSetupCountdown))
        QueueBannerDownloads();
    for (SetupTransfer& t : transfers) {
        SetupOperation op;
        op.player = t.peer;
        if ((t.flags & kSetupTransferSends) && t.step == 1) {
            op.op = kSetupOpSendFile;
            op.transferId = t.transferId;
            op.kind = t.flags & 0x9F;
            op.name = t.name;
        } else if (Receives(t) && t.step == 0) {
            op.op = kSetupOpWantBanner;
            op.guid = t.guid;
        } else if (Receives(t) && t.step == 1) {
            op.op = kSetupOpSendData;
            op.transferId = t.transferId;
            t.step = 2;
        } else if ((t.flags & kSetupTransferSends) && t.step == 3) {
            op.op = kSetupOpSendAgain;
            op.transferId = t.transferId;
            op.kind = t.flags & 0x9F;
            op.guid = t.guid;
            op.name = t.name;
        } else {
            continue;
        }
        operations.push_back(op);
    }
}
