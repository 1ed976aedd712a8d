#include "net/net_services.h"
#include "net/net_setup.h"

#include <vector>

std::string NetEncodeName(const uint8_t* bytes, size_t count)
{
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += char('A' + (bytes[i] & 0xF));
        text += char('A' + (bytes[i] >> 4));
    }
    return text;
}

size_t NetDecodeName(const std::string& text, uint8_t* buffer, size_t size)
{
    const size_t count = text.size() / 2;
    if (!buffer || size < count)
        return count;
    // Letters outside A to P come from a peer that does not speak the encoding; only their low four bits count,
    // so every text decodes to some bytes and nothing reads or writes out of place.
    for (size_t i = 0; i < count; ++i)
        buffer[i] = uint8_t(((text[2 * i] - 'A') & 0xF) | (((text[2 * i + 1] - 'A') & 0xF) << 4));
    return count;
}

int32_t NetSetSessionName(const uint8_t* bytes, size_t count)
{
    CNetSession* s = NetSession();
    plat::NetSessionDesc desc;
    if (!s || !s->play || s->play->GetSessionDesc(desc) != plat::NetResult::Ok)
        return 0;
    desc.name = NetEncodeName(bytes, count);
    desc.password.clear(); // the session keeps its password; it is never read back out
    return s->play->SetSessionDesc(desc) == plat::NetResult::Ok;
}

size_t NetGetSessionName(uint8_t* buffer, size_t size)
{
    CNetSession* s = NetSession();
    plat::NetSessionDesc desc;
    if (!s || !s->play || s->play->GetSessionDesc(desc) != plat::NetResult::Ok)
        return 0;
    return NetDecodeName(desc.name, buffer, size);
}

namespace {

uint32_t PlayerData(plat::NetId id, void* buffer, uint32_t size)
{
    CNetSession* s = NetSession();
    if (!s || !s->play)
        return 0;
    uint32_t got = size;
    const plat::NetResult r = s->play->GetPlayerData(id, buffer, got);
    return r == plat::NetResult::Ok || r == plat::NetResult::BufferTooSmall ? got : 0;
}

} // namespace

int32_t NetFindPlayer(plat::NetId id)
{
    CNetSession* s = NetSession();
    if (!s)
        return -1;
    for (size_t i = 0; i < s->players.size(); ++i)
        if (s->players[i].id == id)
            return int32_t(i);
    return -1;
}

uint32_t NetGetPlayerData(int32_t tableIndex, void* buffer, uint32_t size)
{
    CNetSession* s = NetSession();
    if (!s || tableIndex < 0 || size_t(tableIndex) >= s->players.size())
        return 0;
    return PlayerData(s->players[size_t(tableIndex)].id, buffer, size);
}

uint32_t NetGetHostData(void* buffer, uint32_t size)
{
    return PlayerData(plat::kNetServerPlayer, buffer, size);
}

int32_t NetSetOwnData(const void* bytes, uint32_t count)
{
    CNetSession* s = NetSession();
    if (!s || !s->play || !s->ownId)
        return 0;
    return s->play->SetPlayerData(s->ownId, bytes, count, plat::kNetSetGuaranteed) == plat::NetResult::Ok;
}

int32_t NetDropPlayer(int32_t tableIndex)
{
    CNetSession* s = NetSession();
    if (!s || tableIndex < 0 || size_t(tableIndex) >= s->players.size())
        return 1;
    const plat::NetId id = s->players[size_t(tableIndex)].id;
    if (id == s->ownId) {
        NetEndSession(0);
        return 1;
    }
    s->players.erase(s->players.begin() + tableIndex);
    s->playerTableChanged = 1;
    if (s->play)
        s->play->DestroyPlayer(id);
    return 1;
}

int32_t NetPublishInitialSetup(int32_t host)
{
    CNetSession* s = NetSession();
    if (!s || !s->ownId)
        return 0;
    // The table needs the local player on both sides (a client's is rebuilt from the host's name list later).
    s->players.clear();
    NetPlayerEntry own;
    own.id = s->ownId;
    if (s->play) {
        std::string longName;
        s->play->GetPlayerName(s->ownId, own.name, longName);
        for (plat::NetId id : s->play->Players())
            if (id != s->ownId) {
                NetPlayerEntry other;
                other.id = id;
                s->play->GetPlayerName(id, other.name, longName);
                other.dataChanged = 1;
                other.lastChange = NetFileTimeNow();
                s->players.push_back(other);
            }
    }
    own.lastChange = NetFileTimeNow();
    own.state = 7;
    s->players.insert(s->players.begin(), own);
    s->playerTableChanged = 1;
    if (!host) {
        // Joining counts as hearing the host: its silence is measured from here until its data changes.
        s->serverDataTime = NetFileTimeNow();
        return 1;
    }
    // An empty record with the host alone in the name list: clients see a setup before the screen publishes.
    SetupPublication initial;
    initial.names.push_back({int32_t(s->ownId), own.name});
    const std::vector<uint8_t> block = WriteSetupPublication(initial);
    return NetSetOwnData(block.data(), uint32_t(block.size()));
}
