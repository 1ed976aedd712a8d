// Writes the seed corpora of the session layer's fuzz targets. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_net --gtest_also_run_disabled_tests
//   --gtest_filter='NetFuzzSeeds.*'
#include "net/net_services.h"
#include "platform/netplay.h"
#include "platform/netplay_wire.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace w = plat::netwire;

// Turns hand-built values into files, one per seed, in a folder named after the fuzz target. The
// packet test fills in structures and passes them through the real encoders, so the seeds follow
// the current wire format and must be written again when it changes. The name test stores encoded
// text, plus inputs that skip the encoder. The tests share no state, and a repeated run overwrites
// files of the same name.
void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    // A fatal assertion leaves only this helper, not the calling test, so without the variable
    // each further call fails here too and nothing is written.
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    auto folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    // Binary mode keeps a 0x0A byte from being expanded on Windows. The temporary stream closes at
    // the end of the statement; an empty vector still creates a file of zero length.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(NetFuzzSeeds, DISABLED_Packets)
{
    const plat::Guid app{0x5A17E001, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    w::Packet join;
    join.kind = w::kJoin;
    join.application = app;
    join.password = "pw";
    Save("netplay_packet", "join.bin", w::Encode(join));

    w::Packet reply;
    reply.kind = w::kJoinReply;
    reply.id = 3;
    reply.token = 0x1122334455667788ull;
    reply.hostId = 1;
    reply.nextId = 4;
    reply.text = "AAPPPB";
    reply.nodes.push_back(w::NodeInfo{2, 0x0100007F, 40000, 0});
    // One player carries data and the next has none, so the seed covers both a filled and an empty
    // block.
    reply.players.push_back(w::PlayerInfo{1, 0x100, "Host", "Host long", {1, 2, 3}});
    reply.players.push_back(w::PlayerInfo{2, 0, "Ann", "Ann", {}});
    Save("netplay_packet", "join_reply.bin", w::Encode(reply));

    w::Packet hello;
    hello.kind = w::kHello;
    hello.id = 3;
    hello.token = 99;
    Save("netplay_packet", "hello.bin", w::Encode(hello));

    w::Packet data;
    data.kind = w::kSetData;
    data.players.push_back(w::PlayerInfo{2, 0, "", "", std::vector<uint8_t>(40, 0xAB)});
    Save("netplay_packet", "set_data.bin", w::Encode(data));

    w::Packet chat;
    chat.kind = w::kChat;
    chat.id = 2;
    chat.text = "<0x00ff00ff>Ann:<*> hello";
    Save("netplay_packet", "chat.bin", w::Encode(chat));

    w::Packet message;
    message.kind = w::kMessage;
    message.id = 2;
    message.to = 1;
    message.messageId = 7;
    message.payload = {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    Save("netplay_packet", "message.bin", w::Encode(message));

    w::Packet desc;
    desc.kind = w::kSessionDesc;
    desc.sessionFlags = 0x8404;
    desc.maxPlayers = 15;
    desc.text = "GAME";
    Save("netplay_packet", "session_desc.bin", w::Encode(desc));

    // Queries and enumeration replies have encoders of their own, but their seeds join the same
    // corpus as the packets.
    Save("netplay_packet", "query.bin", w::EncodeQuery(w::EnumQuery{app, 5}));
    w::EnumReply found;
    found.application = app;
    found.name = "GAME";
    found.port = 17180;
    Save("netplay_packet", "enum_reply.bin", w::EncodeReply(found));

    plat::NetSystemMessage system;
    system.type = plat::kNetSysChat;
    system.player = 2;
    system.text = "hello";
    Save("netplay_packet", "system_chat.bin", plat::EncodeSystemMessage(system));
    // Half of a valid reply, rounded down, gives the target input that starts correctly and ends
    // early.
    std::vector<uint8_t> cut = w::Encode(reply);
    cut.resize(cut.size() / 2);
    Save("netplay_packet", "join_reply_cut.bin", cut);
}

TEST(NetFuzzSeeds, DISABLED_Names)
{
    const uint8_t setup[] = {0x00, 0xFF, 0x1F, 0x80, 0x7E};
    const std::string text = NetEncodeName(setup, sizeof setup);
    Save("net_decode_name", "setup.bin", std::vector<uint8_t>(text.begin(), text.end()));
    // Written as it stands, without NetEncodeName, so the decoder also meets text that did not
    // come from the encoder.
    const std::string odd = "AAPPQz~";
    Save("net_decode_name", "odd.bin", std::vector<uint8_t>(odd.begin(), odd.end()));
    Save("net_decode_name", "empty.bin", {});
}

} // namespace
