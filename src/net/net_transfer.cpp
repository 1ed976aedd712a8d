// File transfer: a file goes to a receiver in numbered chunks over guaranteed sends, one chunk in flight per
// receiver; the receiver collects them in order and stores the file below the received folder of the output
// folder, where the file system finds it. A received file never stands in for data the game already has.
#include "net/net_services.h"
#include "net/net_setup.h"

#include "foundation/file_system.h"
#include "platform/file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

// Serves both directions: a sender holds the whole file and moves position past what was accepted
// for sending, while a receiver appends to data and leaves position at zero.
struct NetTransferStream
{
    std::vector<uint8_t> data;
    size_t position = 0;
};

// Defined here because the owned NetTransferStream is a complete type only in this file, and
// unique_ptr needs that to delete it.
NetTransfer::~NetTransfer() = default;

namespace {

// A receiver keeps at most this much of one file: the sender decides how many chunks come.
constexpr size_t kMaxReceivedSize = size_t(64) << 20;

NetTransferDone& DoneHook()
{
    // The setup screens hear every end unless a test listens instead.
    static NetTransferDone done = NetSetupTransferDone;
    return done;
}

// Needs an existing session; the pointer is not tested.
std::vector<std::unique_ptr<NetTransfer>>& List()
{
    return NetSession()->transfers;
}

// Set for the length of one done call and visible to that thread alone, which lets the callback
// look up more than the id, peer and result it is given.
thread_local const NetTransfer* reporting = nullptr;

// Must run before Remove, because the callback may still read the transfer through
// NetReportingTransfer.
void Report(const NetTransfer& t, bool ok)
{
    if (NetTransferDone done = DoneHook()) {
        reporting = &t;
        done(t.id, t.peer, ok);
        reporting = nullptr;
    }
}

// Frees the transfer, so references to it and iterators over the list are dead afterwards. Callers
// leave their loop at once or work from a separate list.
void Remove(NetTransfer* t)
{
    auto& list = List();
    list.erase(std::remove_if(list.begin(), list.end(), [t](const auto& p) { return p.get() == t; }), list.end());
}

bool Sending(const NetTransfer& t)
{
    // messageId carries the role as well: -1 marks a receiver, 0 a sender with nothing in flight,
    // and a positive number the chunk under way.
    return t.messageId != -1;
}

// Ends because a transfer that starts has its chunk moved from 0 to 1 or -1, and one that fails is
// removed, so neither can be picked again.
void StartWaiting()
{
    while (NetTransfer* t = NetPickNextTransfer()) {
        if (NetSendNextChunk(*t) < 0) {
            Report(*t, false);
            Remove(t);
        }
    }
}

// A received archive may not name anything the game has: it would stand in for it.
bool ArchiveNamesPresentData(const std::string& folder, const std::string& name)
{
    // The archive is mounted alone in a scratch file system so its entries can be listed and
    // looked up in the global one. It must not be mounted globally yet, or its own entries would
    // be found there and count as clashes.
    CFileSystem scratch;
    scratch.MountFile(folder, name);
    std::string entry;
    const int handle = scratch.FindFirst(">", entry);
    bool clash = false;
    for (int more = handle >= 0 ? 0 : -1; more == 0 && !clash; more = scratch.FindNext(handle, entry)) {
        CFileEntry found;
        clash = entry != name && CFileSystem::Global().FindFile(entry, found) != nullptr;
    }
    if (handle >= 0)
        scratch.FindClose(handle);
    return clash;
}

} // namespace

const NetTransfer* NetReportingTransfer()
{
    return reporting;
}

void NetSetTransferDone(NetTransferDone done)
{
    // Passing null brings back the setup screens' handler.
    DoneHook() = done ? done : NetSetupTransferDone;
}

bool NetIsSafeReceivedName(const std::string& name)
{
    if (name.empty() || name.size() > 200)
        return false;
    size_t start = 0;
    int levels = 0;
    // The bound is inclusive so that a trailing backslash yields one more, empty part: \"a\\\" is
    // refused there. One folder and a file name pass, while a third level does not.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || ++levels > 2)
            return false;
        // Colons and forward slashes are outside this set, so drive letters and the other path
        // separator are refused. The cast matters because isalnum is undefined for negative char
        // values.
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '!' && c != '.')
                return false;
        start = end + 1;
    }
    return true;
}

int32_t NetBeginSendBytes(const std::vector<uint8_t>& bytes, int32_t playerIndex)
{
    CNetSession* s = NetSession();
    if (!s)
        return -1;
    // A negative playerIndex keeps this id, which addresses everyone.
    plat::NetId peer = plat::kNetIdSystem;
    if (playerIndex >= 0) {
        if (size_t(playerIndex) >= s->players.size())
            return -1;
        peer = s->players[size_t(playerIndex)].id;
    }
    int32_t id = 0;
    // New ids follow the highest one among the sends: with 1 and 3 in use the next is 4. Receives
    // are left out since their ids were chosen by another machine.
    for (const auto& t : s->transfers)
        if (Sending(*t))
            id = std::max(id, t->id);
    auto t = std::make_unique<NetTransfer>();
    t->id = id + 1;
    t->peer = peer;
    // At -1 the transfer is prepared but not released; NetSendFileData sets the chunk to 0, which
    // lets NetPickNextTransfer choose it.
    t->chunk = -1;
    t->stream = std::make_unique<NetTransferStream>();
    t->stream->data = bytes;
    s->transfers.push_back(std::move(t));
    return id + 1;
}

int32_t NetBeginSendFile(const uint8_t fileGuid[16], int32_t playerIndex)
{
    plat::Guid guid;
    std::memcpy(&guid, fileGuid, 16);
    CFileSystem& fs = CFileSystem::Global();
    const std::string name = fs.GetNameByGuid(guid);
    // The file system keeps the Windows form of a path; the disk wants the mapped one.
    std::string disk;
    std::vector<uint8_t> bytes;
    if (name.empty() || !plat::MapPath(fs.GetRealPath(name), disk) || !plat::ReadWholeFile(disk, bytes))
        return -1;
    return NetBeginSendBytes(bytes, playerIndex);
}

int32_t NetSendFileData(int32_t id)
{
    CNetSession* s = NetSession();
    if (!s)
        return 1;
    // The messageId test keeps a transfer with a chunk in flight from being set back to its
    // beginning. An unknown id changes nothing, and the answer is 1 all the same.
    for (const auto& t : s->transfers)
        if (Sending(*t) && t->id == id && t->messageId == 0) {
            t->chunk = 0;
            break;
        }
    StartWaiting();
    return 1;
}

// Picks the first released, unstarted transfer whose receiver is free. One addressed to everyone
// overlaps with each peer, so it waits for the sends in flight and holds back others while it
// runs.
NetTransfer* NetPickNextTransfer()
{
    CNetSession* s = NetSession();
    auto busy = [&](plat::NetId peer) {
        for (const auto& t : s->transfers)
            if (Sending(*t) && t->messageId > 0 && (t->peer == peer || t->peer == plat::kNetIdSystem || peer == plat::kNetIdSystem))
                return true;
        return false;
    };
    for (const auto& t : s->transfers)
        if (Sending(*t) && t->messageId == 0 && t->chunk == 0 && !busy(t->peer))
            return t.get();
    return nullptr;
}

// Answers 1 when the chunk was accepted, 0 when there is none to send and -1 on failure. With
// chunks of 1000, a file of 2500 bytes goes out as 0, 1 and 2 with 1000, 1000 and 500 bytes,
// naming 1, 2 and -1 as what follows. An empty file still sends one empty last chunk.
int32_t NetSendNextChunk(NetTransfer& t)
{
    CNetSession* s = NetSession();
    if (t.chunk < 0 || !t.stream)
        return 0;
    NetTransferStream& in = *t.stream;
    const size_t size = std::min<size_t>(s->settings.fileChunkSize, in.data.size() - in.position);
    const bool last = in.position + size >= in.data.size();
    const int32_t next = last ? -1 : t.chunk + 1;
    std::vector<uint8_t> packet;
    int32_t used = 0;
    NetMessage out(packet, used);
    out.Begin(kNetMsgChunk);
    out.I32(t.id);
    out.I32(t.chunk);
    out.I32(next);
    out.Bytes(in.data.data() + in.position, size);
    out.End();
    uint32_t messageId = 0;
    // An asynchronous send has to answer Pending; another result counts as failure. Position and
    // chunk move on only afterwards, so a refused send leaves them as they were.
    if (!s->play || s->play->SendEx(s->ownId, t.peer, plat::kNetSendGuaranteed | plat::kNetSendAsync, packet.data(),
                                    uint32_t(used), 0, s->settings.fileSendTimeoutMs, &messageId) !=
                        plat::NetResult::Pending)
        return -1;
    in.position += size;
    t.chunk = next;
    t.messageId = int32_t(messageId);
    t.lastProgress = NetFileTimeNow();
    return 1;
}

// Drives a transfer onward: the completion of one chunk sends the next, and a negative chunk means
// the one just completed was the last.
void NetTransferSendComplete(uint32_t messageId, plat::NetId receiver, bool ok)
{
    CNetSession* s = NetSession();
    for (const auto& p : s->transfers) {
        NetTransfer& t = *p;
        if (!Sending(t) || t.messageId <= 0 || uint32_t(t.messageId) != messageId)
            continue;
        // For a transfer to everyone the receiver is not compared; the message number alone
        // decides.
        if (t.peer != plat::kNetIdSystem && t.peer != receiver)
            continue;
        t.messageId = 0;
        if (!ok) {
            Report(t, false);
            Remove(&t);
        } else if (t.chunk < 0) {
            Report(t, true);
            Remove(&t);
        } else if (NetSendNextChunk(t) < 0) {
            Report(t, false);
            Remove(&t);
        }
        // The receiver may now be free for a transfer that was held back. Returning right after is
        // required because Remove may have invalidated the loop.
        StartWaiting();
        return;
    }
}

int32_t NetBeginReceiveFile(int32_t id, plat::NetId sender, const std::string& targetName)
{
    CNetSession* s = NetSession();
    auto t = std::make_unique<NetTransfer>();
    t->id = id;
    t->peer = sender;
    t->messageId = -1;
    t->chunk = 0;
    t->targetName = targetName;
    t->stream = std::make_unique<NetTransferStream>();
    t->lastProgress = NetFileTimeNow();
    s->transfers.push_back(std::move(t));
    return 1;
}

// Collects one chunk and, after the last, stores and mounts the file. A result of 0 makes
// NetReceiveChunk report failure and drop the transfer.
int32_t NetWriteTransferChunk(NetTransfer& t, const uint8_t* chunk, uint32_t size, int32_t number, int32_t next)
{
    CNetSession* s = NetSession();
    // Chunks come in order, each no longer than a chunk may be, and say truly what follows.
    if (number != t.chunk || size > s->settings.fileChunkSize || (next != -1 && next != number + 1) || !t.stream ||
        t.stream->data.size() + size > kMaxReceivedSize) {
        t.chunk = 0;
        return 0;
    }
    t.stream->data.insert(t.stream->data.end(), chunk, chunk + size);
    t.chunk = next;
    t.lastProgress = NetFileTimeNow();
    if (next != -1)
        return 1;
    CFileSystem& fs = CFileSystem::Global();
    std::string name = t.targetName;
    if (name.empty()) {
        // Without a target name the file gets a fresh one in the Temp folder.
        name = fs.MakeUniqueName(std::string(kNetReceivedFolder) + "\\Temp\\????????.tmp");
        if (name.empty())
            return 0;
    } else {
        if (!NetIsSafeReceivedName(name))
            return 0;
        name = std::string(kNetReceivedFolder) + "\\" + name;
    }
    CFileEntry present;
    std::string disk;
    // A name the file system already knows is refused before anything is written, so a received
    // file replaces none.
    if (fs.FindFile(name, present) || !fs.MapOutputName(name, disk))
        return 0;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(disk).parent_path(), error);
    if (!plat::WriteWholeFile(disk, t.stream->data.data(), t.stream->data.size())) {
        t.chunk = 0;
        return 0;
    }
    t.tempName = disk;
    // The check reads the archive from disk, hence after the write, and must precede the global
    // mount below. On a clash the file is deleted again.
    if (ArchiveNamesPresentData(fs.GetOutputFolder(), name)) {
        std::filesystem::remove(disk, error);
        t.chunk = 0;
        return 0;
    }
    fs.MountFile(fs.GetOutputFolder(), name);
    // From here on the name includes the received folder, which is how the done callback sees it.
    t.targetName = name;
    return 1;
}

int32_t NetReceiveChunk(const uint8_t* body, uint32_t size, plat::NetId sender)
{
    CNetSession* s = NetSession();
    NetReader in(body, size);
    in.I32();
    const int32_t id = in.I32(), number = in.I32(), next = in.I32();
    if (!in.Ok()) {
        ++s->droppedMessages;
        return 0;
    }
    const uint32_t length = uint32_t(in.Left());
    const uint8_t* bytes = in.Bytes(length);
    for (const auto& p : s->transfers) {
        NetTransfer& t = *p;
        // Ids are counted by each sender for itself, so two senders may use the same number; the
        // peer has to match as well.
        if (Sending(t) || t.id != id || t.peer != sender)
            continue;
        const int32_t ok = NetWriteTransferChunk(t, bytes, length, number, next);
        if (!ok || next == -1) {
            Report(t, ok != 0);
            Remove(&t);
        }
        return 1;
    }
    ++s->droppedMessages;
    return 0;
}

// The machine's own id as peer selects a send, another id a receive from that machine. The done
// callback is not told.
int32_t NetCancelTransfer(int32_t id, plat::NetId peer)
{
    CNetSession* s = NetSession();
    const bool sending = peer == s->ownId;
    for (const auto& p : s->transfers) {
        NetTransfer& t = *p;
        if (t.id != id || Sending(t) != sending || (!sending && t.peer != peer))
            continue;
        if (t.messageId > 0 && s->play)
            s->play->CancelMessage(uint32_t(t.messageId));
        Remove(&t);
        return 1;
    }
    return 0;
}

int32_t NetCheckTransferTimeouts()
{
    CNetSession* s = NetSession();
    const uint64_t now = NetFileTimeNow();
    // Gathered first, because removing from the transfer list while walking it would break the
    // loop. Receives and sends without a chunk in flight are not timed.
    std::vector<NetTransfer*> idle;
    for (const auto& t : s->transfers)
        if (Sending(*t) && t->messageId > 0 && now - t->lastProgress > uint64_t(s->settings.transferIdleMs) * 10000)
            idle.push_back(t.get());
    for (NetTransfer* t : idle) {
        Report(*t, false);
        if (s->play)
            s->play->CancelMessage(uint32_t(t->messageId));
        Remove(t);
    }
    return idle.empty() ? 0 : 1;
}

void NetClearTransfers()
{
    // Drops the transfers without reporting their end.
    if (CNetSession* s = NetSession())
        s->transfers.clear();
}
