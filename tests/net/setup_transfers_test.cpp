// Missing files of the setup: a client asks the host for what it lacks and receives it over the session layer;
// the names a host gives stay inside the received folder, a file that is not the one asked for is deleted, the
// host sends only files its setup names, and received levels never take a present level's name.
#include "dialogs/player_profile.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "lockstep_machines.h"
#include "net/net_setup.h"
#include "platform/file.h"

#include <filesystem>
#include <unistd.h>

namespace setup_transfers_test {

using lockstep_machines::Machines;

plat::Guid Filled(uint8_t seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(seed * 3 + i);
    return plat::Guid::FromBytes(bytes);
}

// A data file that names itself by this GUID.
std::vector<uint8_t> DataFile(const plat::Guid& guid, size_t payload)
{
    DataFileHeader header;
    header.flags = MakeHeaderFlags(false, false, "", 0, true);
    header.guid = guid;
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    for (size_t i = 0; i < payload; ++i)
        bytes.push_back(uint8_t(i * 13 + 5));
    return bytes;
}

// The player's own banner without a profile: its name in the profile folder, which is then none.
const char* const kClientBanner = "BannerUser.tex";

// A host and a client of one process, and an output folder of this test that goes away with it. The host's
// own files lie in a folder of their own, mounted only while the host works: the two machines share one file
// system.
class SetupTransfers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = testing::TempDir() + "vantrel_setup_transfers_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder_ + "/host/AIPlayers");
        savedOutput_ = CFileSystem::Global().GetOutputFolder();
        CFileSystem::Global().SetOutputFolder(Windows(folder_ + "/out/"));
        m_ = std::make_unique<Machines>(2);
        // Another test may have read a record of another build; this one is of ours.
        ProgramStamp = LookUpProgramStamp();
        for (NetPlayerEntry& e : m_->Session(0).players)
            e.state = 7;
        for (GameSetupState* state : {&host_, &client_})
            for (int32_t k = 0; k < kSetupSlots; ++k)
                state->slotValues[k] = k < 2 ? 0 : -1;
        // What the client's screen lists before the computer players: none, closed and its own name.
        client_.slotNames = {"none", "closed", "me"};
        hostId_ = m_->Session(0).ownId;
    }
    void TearDown() override
    {
        m_.reset();
        NetSetTransferDone(nullptr);
        CFileSystem& fs = CFileSystem::Global();
        for (const std::string& name : mounted_)
            fs.RemoveEntry(name);
        fs.SetOutputFolder(savedOutput_);
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    static std::string Windows(std::string path)
    {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return "Z:" + path;
    }
    // The host's computer player "Bot" of this GUID.
    void GiveHost(const plat::Guid& guid, size_t size)
    {
        const std::vector<uint8_t> bytes = DataFile(guid, size);
        ASSERT_TRUE(plat::WriteWholeFile(folder_ + "/host/AIPlayers/Bot.eco", bytes.data(), bytes.size()));
        host_.computerPlayers = {guid};
        hostHas_ = true;
    }
    void HostTick()
    {
        m_->Activate(0);
        CFileSystem& fs = CFileSystem::Global();
        if (hostHas_)
            fs.MountFile(Windows(folder_ + "/host"), "AIPlayers\\Bot.eco");
        host_.HostTick(nullptr);
        if (hostHas_)
            fs.RemoveEntry("AIPlayers\\Bot.eco");
        // Once it is read for sending, the host's copy must not stand beside the client's.
        if (!host_.transfers.empty())
            hostHas_ = false;
    }
    // Timers of both machines, one network step between them, until the condition holds. The step waits for
    // what was sent: the client leaves a host it has not heard for a while on the fake clock.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000; ++i) {
            EXPECT_TRUE(m_->AwaitDelivery());
            m_->Step(1);
            HostTick();
            m_->Activate(1);
            CFileSystem& fs = CFileSystem::Global();
            if (clientHas_)
                fs.MountFile(Windows(folder_ + "/client"), clientFile_);
            client_.ClientTick(nullptr);
            if (clientHas_)
                fs.RemoveEntry(clientFile_);
            if (!client_.transfers.empty())
                clientHas_ = false;
            m_->Deactivate();
            if (done())
                return true;
        }
        return false;
    }
    // The client wants this file from the host: its record, as a missing file makes it.
    void Want(const plat::Guid& guid, int32_t kind)
    {
        SetupTransfer t;
        t.guid = guid;
        t.peer = int32_t(hostId_);
        t.flags = kind | kSetupTransferReceives;
        client_.transfers = {t};
    }

    std::string folder_, savedOutput_;
    std::unique_ptr<Machines> m_;
    GameSetupState host_, client_;
    plat::NetId hostId_ = 0;
    bool hostHas_ = false, clientHas_ = false;
    std::string clientFile_ = kClientBanner; // the client's own file, mounted only while the client works
    std::vector<std::string> mounted_;
};

TEST_F(SetupTransfers, AMissingComputerPlayerIsAskedForReceivedAndNamedInItsSlot)
{
    const plat::Guid bot = Filled(1);
    GiveHost(bot, 5000); // more than one chunk
    mounted_.push_back("Received\\AIPlayers\\Bot.eco");
    CFileSystem& fs = CFileSystem::Global();
    ASSERT_TRUE(fs.GetNameByGuid(bot).empty());

    // Whichever of the host's records the client hears first, the file is asked for only once the record that
    // names the computer player was taken.
    ASSERT_TRUE(RunUntil([&] { return !client_.transfers.empty(); }));
    EXPECT_EQ(client_.computerPlayers, std::vector<plat::Guid>{bot});
    EXPECT_EQ(client_.transfers[0].guid, bot);
    EXPECT_EQ(client_.transfers[0].flags, kSetupFileComputer | kSetupTransferReceives);
    EXPECT_EQ(client_.missingFiles, kSetupFileComputer);
    ASSERT_EQ(client_.slotNames.size(), 4u);
    EXPECT_EQ(client_.slotNames[3], ""); // shown as "???" until it comes

    ASSERT_TRUE(RunUntil([&] { return !fs.GetNameByGuid(bot).empty() && client_.transfers.empty(); }));
    EXPECT_EQ(fs.GetNameByGuid(bot), "Received\\AIPlayers\\Bot.eco");
    std::vector<uint8_t> got;
    ASSERT_TRUE(plat::ReadWholeFile(folder_ + "/out/Received/AIPlayers/Bot.eco", got));
    EXPECT_EQ(got, DataFile(bot, 5000));
    EXPECT_EQ(client_.slotNames[3], "Bot");
    // Nothing is missing any more: the next keepalive says so and the host forgets the transfer.
    ASSERT_TRUE(RunUntil([&] { return client_.missingFiles == 0 && host_.transfers.empty(); }));
    EXPECT_EQ(host_.SetupFlags & kSetupOutgoing, 0);
    EXPECT_EQ(client_.SetupFlags & (kSetupRequested | kSetupIncoming), 0);
}

TEST_F(SetupTransfers, TheHostFetchesABannerItLacksFromThePlayerWhoOffersIt)
{
    const plat::Guid flag = Filled(11);
    PlayerProfile = PlayerProfileState{};
    std::filesystem::create_directories(folder_ + "/client");
    const std::vector<uint8_t> bytes = DataFile(flag, 3000);
    ASSERT_TRUE(plat::WriteWholeFile(folder_ + "/client/" + kClientBanner, bytes.data(), bytes.size()));
    clientHas_ = true;
    client_.SetupFlags = 0; // past the first record
    const int32_t clientId = int32_t(m_->Session(1).ownId);
    host_.bannerOffers.push_back({clientId, 0, {flag}});
    CFileSystem& fs = CFileSystem::Global();

    // Asked for (operation 2), sent by the client (request 16, operation 3), taken and checked by the host.
    ASSERT_TRUE(RunUntil([&] { return !host_.transfers.empty(); }));
    EXPECT_EQ(host_.transfers[0].guid, flag);
    EXPECT_EQ(host_.transfers[0].flags, kSetupFileOther | kSetupTransferReceives);
    ASSERT_TRUE(RunUntil([&] { return host_.bannerOffers[0].done == 1; }));
    const std::string name = fs.GetNameByGuid(flag);
    mounted_.push_back(name);
    EXPECT_EQ(name.rfind("Received\\Temp\\", 0), 0u) << name;
    EXPECT_TRUE(host_.transfers.empty());
    EXPECT_EQ(host_.SetupFlags & kSetupIncoming, 0);
    // The record lists the banner for every player now.
    MultiplayerGameInfo record;
    host_.BuildGameInfo(record, nullptr);
    EXPECT_EQ(record.guids.back(), flag);
    ASSERT_TRUE(RunUntil([&] { return client_.transfers.empty(); }));
    EXPECT_EQ(client_.SetupFlags & kSetupOutgoing, 0);
}

// A host that asks for another file of the client as a banner gets nothing: the client sends only the banners
// it offers, whatever the host claims it offered.
TEST_F(SetupTransfers, AHostAsksOnlyForTheBannersThePlayerOffers)
{
    const plat::Guid secret = Filled(12);
    PlayerProfile = PlayerProfileState{};
    std::filesystem::create_directories(folder_ + "/client/AIPlayers");
    const std::vector<uint8_t> bytes = DataFile(secret, 3000);
    ASSERT_TRUE(plat::WriteWholeFile(folder_ + "/client/AIPlayers/Plan.eco", bytes.data(), bytes.size()));
    clientFile_ = "AIPlayers\\Plan.eco";
    clientHas_ = true;
    client_.SetupFlags = 0; // past the first record
    host_.bannerOffers.push_back({int32_t(m_->Session(1).ownId), 0, {secret}});

    // The host asks (operation 2) at every publication; the client never begins a transfer.
    int publications = 0;
    RunUntil([&] { return ++publications == 200 || !client_.transfers.empty(); });
    EXPECT_TRUE(client_.transfers.empty());
    EXPECT_EQ(client_.SetupFlags & kSetupOutgoing, 0);
    ASSERT_FALSE(host_.transfers.empty()) << "the host still wants it";
    EXPECT_EQ(host_.transfers[0].step, 0) << "and never hears of a transfer";
    m_->Activate(1);
    EXPECT_TRUE(m_->Session(1).transfers.empty());
    m_->Deactivate();
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/out/Received/Temp"));
}

TEST_F(SetupTransfers, ABannerAskedForAgainKeepsWhatHasArrived)
{
    m_->Activate(0);
    const int32_t clientId = int32_t(m_->Session(1).ownId);
    SetupTransfer wanted;
    wanted.guid = Filled(14);
    wanted.peer = clientId;
    wanted.flags = kSetupFileOther | kSetupTransferReceives;
    host_.transfers = {wanted};
    auto& layer = m_->Session(0).transfers;
    host_.StartBannerDownload(clientId, 5);
    ASSERT_EQ(host_.transfers.at(0).step, 1);
    ASSERT_EQ(layer.size(), 1u);
    NetTransfer* reception = layer[0].get();
    const std::vector<uint8_t> first(100, 7);
    ASSERT_EQ(NetWriteTransferChunk(*reception, first.data(), uint32_t(first.size()), 0, 1), 1);
    std::vector<SetupOperation> ops;
    host_.TransferOperations(ops);
    ASSERT_EQ(host_.transfers[0].step, 2);

    // His repeat of request 16 crossed our operation 3: the first chunk stays, and he hears operation 3 again.
    host_.StartBannerDownload(clientId, 5);
    ASSERT_EQ(layer.size(), 1u);
    ASSERT_EQ(layer[0].get(), reception);
    EXPECT_EQ(reception->chunk, 1);
    ops.clear();
    host_.TransferOperations(ops);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].op, kSetupOpSendData);
    EXPECT_EQ(ops[0].transferId, 5);

    // A transfer he began afresh replaces the old reception.
    host_.StartBannerDownload(clientId, 6);
    EXPECT_EQ(host_.transfers[0].transferId, 6);
    EXPECT_EQ(host_.transfers[0].step, 1);
    ASSERT_EQ(layer.size(), 1u);
    EXPECT_EQ(layer[0]->id, 6);
    EXPECT_EQ(layer[0]->chunk, 0);
    m_->Deactivate();
}

TEST_F(SetupTransfers, AFileThatIsNotTheOneAskedForIsDeleted)
{
    const plat::Guid wanted = Filled(2), other = Filled(3);
    client_.SetupFlags = 0; // past the first record
    Want(wanted, kSetupFileComputer);
    m_->Activate(0);
    const int32_t id = NetBeginSendBytes(DataFile(other, 100), 1);
    m_->Activate(1);
    SetupOperation offer;
    offer.player = int32_t(m_->Session(1).ownId);
    offer.op = kSetupOpSendFile;
    offer.transferId = id;
    offer.kind = kSetupFileComputer;
    offer.name = "Impostor";
    ASSERT_EQ(client_.ReadTransferOps(nullptr, {offer}), 1);
    ASSERT_EQ(client_.transfers.at(0).step, 1);
    m_->Activate(0);
    NetSendFileData(id);
    m_->Deactivate();
    mounted_.push_back("Received\\AIPlayers\\Impostor.eco");
    ASSERT_TRUE(RunUntil([&] { return client_.transfers.empty(); }));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/out/Received/AIPlayers/Impostor.eco"));
    CFileSystem& fs = CFileSystem::Global();
    EXPECT_TRUE(fs.GetNameByGuid(other).empty());
    EXPECT_TRUE(fs.GetNameByGuid(wanted).empty());
}

TEST_F(SetupTransfers, AHostsNameForAFileNeverLeavesTheReceivedFolder)
{
    const std::pair<const char*, bool> names[] = {
        {"Bot", true},           {"Bot-2_x", true}, {"..\\..\\x", false}, {"..", false},  {"C:\\x", false},
        {"\\x", false},          {"a\\b", false},   {"a/b", false},       {"", false},    {"a b", false},
        {"x..\\y", false},
    };
    for (const auto& [name, ok] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SetupIsPlainFileName(name), ok);
        Want(Filled(4), kSetupFileComputer);
        SetupOperation offer;
        offer.player = int32_t(m_->Session(1).ownId);
        offer.op = kSetupOpSendFile;
        offer.transferId = 9;
        offer.kind = kSetupFileComputer;
        offer.name = name;
        m_->Activate(1);
        ASSERT_EQ(client_.ReadTransferOps(nullptr, {offer}), 1);
        // A refused name begins no reception; the file stays asked for.
        EXPECT_EQ(client_.transfers.at(0).step, ok ? 1 : 0);
        EXPECT_EQ(m_->Session(1).transfers.size(), ok ? 1u : 0u);
        NetClearTransfers();
        m_->Deactivate();
    }
}

TEST_F(SetupTransfers, TheHostSendsOnlyWhatItsSetupNamesAndOneFileAtATime)
{
    const plat::Guid bot = Filled(5);
    GiveHost(bot, 10);
    CFileSystem& fs = CFileSystem::Global();
    fs.MountFile(Windows(folder_ + "/host"), "AIPlayers\\Bot.eco");
    mounted_.push_back("AIPlayers\\Bot.eco");
    m_->Activate(0);
    const int32_t client = int32_t(m_->Session(1).ownId);
    struct Case
    {
        const char* name;
        std::vector<plat::Guid> published;
        plat::Guid guid;
        int32_t kind;
        size_t records;
    };
    const std::vector<Case> cases = {
        {"named in the setup", {bot}, bot, kSetupFileComputer, 1},
        {"not named", {Filled(6)}, bot, kSetupFileComputer, 0},
        {"unknown kind", {bot}, bot, 3, 0},
        {"archive bit from a peer", {bot}, bot, kSetupFileComputer | kSetupFileArchive, 0},
        {"a file it lacks", {Filled(6)}, Filled(6), kSetupFileComputer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.CancelAllTransfers();
        host_.publishedGuids = c.published;
        host_.AddUpload(client, 1, c.guid, c.kind);
        ASSERT_EQ(host_.transfers.size(), c.records);
        if (c.records) {
            EXPECT_EQ(host_.transfers[0].name, "Bot");
            EXPECT_EQ(host_.transfers[0].step, 1);
            EXPECT_NE(host_.SetupFlags & kSetupOutgoing, 0);
            // A second request while one goes to him changes nothing.
            host_.AddUpload(client, 1, c.guid, c.kind);
            EXPECT_EQ(host_.transfers.size(), 1u);
            std::vector<SetupOperation> ops;
            host_.TransferOperations(ops);
            ASSERT_EQ(ops.size(), 1u);
            EXPECT_EQ(ops[0].op, kSetupOpSendFile);
            EXPECT_EQ(ops[0].player, client);
            EXPECT_EQ(ops[0].kind, kSetupFileComputer);
            EXPECT_EQ(ops[0].name, "Bot");
            // He stops downloading: the file stops going.
            host_.CancelUploadsTo(client);
            EXPECT_TRUE(host_.transfers.empty());
            EXPECT_EQ(host_.SetupFlags & kSetupOutgoing, 0);
        }
    }
    m_->Deactivate();
}

TEST_F(SetupTransfers, StoppingTheDownloadsCancelsThemAndTellsTheHost)
{
    const plat::Guid bot = Filled(12);
    GiveHost(bot, 50000); // long enough to be under way when it stops
    ASSERT_TRUE(RunUntil([&] { return !client_.transfers.empty() && client_.transfers[0].step == 1; }));
    const int32_t clientId = int32_t(m_->Session(1).ownId);
    ASSERT_TRUE(RunUntil([&] {
        return std::any_of(host_.transfers.begin(), host_.transfers.end(),
                           [](const SetupTransfer& t) { return t.step == 2; });
    }));
    m_->Activate(1);
    ASSERT_EQ(client_.CancelDownloads(nullptr, 1), 1);
    EXPECT_TRUE(client_.transfers.empty());
    EXPECT_TRUE(m_->Session(1).transfers.empty());
    EXPECT_EQ(client_.SetupFlags & (kSetupRequested | kSetupIncoming), 0);
    m_->Deactivate();
    // The host hears request 8 and stops sending.
    for (int i = 0; i < 2000 && !host_.transfers.empty(); ++i) {
        EXPECT_TRUE(m_->AwaitDelivery());
        m_->Step(1);
        HostTick();
    }
    EXPECT_TRUE(host_.transfers.empty());
    m_->Activate(0);
    SetupRequest last;
    ASSERT_TRUE(ReadPlayerRequest(NetFindPlayer(plat::NetId(clientId)), last));
    EXPECT_EQ(last.kind, kSetupRequestStopDownloads);
    for (const auto& t : m_->Session(0).transfers)
        EXPECT_NE(t->peer, plat::NetId(clientId)) << "nothing goes to him any more";
    m_->Deactivate();
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/out/Received/AIPlayers/Bot.eco"));
}

TEST_F(SetupTransfers, AReceivedLevelTakesTheFirstFreeNumberedName)
{
    CFileSystem& fs = CFileSystem::Global();
    const std::string disk = folder_ + "/host/Levels";
    std::filesystem::create_directories(disk);
    auto present = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = DataFile(Filled(uint8_t(7 + mounted_.size())), 4);
        std::string file = folder_ + "/host/" + name;
        for (char& c : file)
            if (c == '\\')
                c = '/';
        ASSERT_TRUE(plat::WriteWholeFile(file, bytes.data(), bytes.size()));
        fs.MountFile(Windows(folder_ + "/host"), name);
        mounted_.push_back(name);
    };
    const std::string unique = "Delta" + std::to_string(::getpid());
    EXPECT_EQ(MakeUniqueLevelName(unique, 0), "Levels\\" + unique + ".mis");
    present("Levels\\" + unique + ".mis");
    EXPECT_EQ(MakeUniqueLevelName(unique, 0), "Levels\\" + unique + "-001.mis");
    EXPECT_EQ(MakeUniqueLevelName(unique, 1), "Levels\\" + unique + ".lnd");
    // A level received before under the numbered name counts as present too.
    std::filesystem::create_directories(folder_ + "/host/Received/Levels");
    present("Received\\Levels\\" + unique + "-001.mis");
    EXPECT_EQ(MakeUniqueLevelName(unique, 0), "Levels\\" + unique + "-002.mis");
}

TEST_F(SetupTransfers, ADownloadOfAFileTheHostNoLongerUsesIsCancelled)
{
    Want(Filled(8), kSetupFileMission);
    client_.transfers[0].transferId = 3;
    client_.transfers[0].step = 1;
    m_->Activate(1);
    NetBeginReceiveFile(3, hostId_, "Levels\\x.mis");
    client_.SetupFlags = kSetupIncoming;
    client_.receivedGuids[1] = Filled(8);
    MultiplayerGameInfo record;
    record.guids = {plat::Guid{}, Filled(9), Filled(10)};
    client_.received.info = record;
    int32_t missing = 0, changes = 0;
    ASSERT_EQ(client_.CompareReceivedSetup(nullptr, record, missing, changes), 1);
    EXPECT_EQ(missing, kSetupFileMission);
    EXPECT_NE(changes & kSetupLevelChanged, 0);
    // The old download went, without a word to the host; the new mission is asked for at once.
    EXPECT_NE(client_.SetupFlags & kSetupSkipShow, 0);
    EXPECT_TRUE(m_->Session(1).transfers.empty());
    ASSERT_EQ(client_.transfers.size(), 1u);
    EXPECT_EQ(client_.transfers[0].guid, Filled(9));
    EXPECT_EQ(client_.transfers[0].step, 0);
    for (int32_t k = 0; k < kSetupSlots; ++k)
        EXPECT_EQ(client_.slotValues[k], -1) << "no slot without the level's files";
    m_->Deactivate();
}

} // namespace setup_transfers_test
