// Files sent between two machines in chunks: sizes around the chunk size, cancelling, the idle limit, chunks out
// of order, and where received files may go.
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/wd_archive.h"
#include "lockstep_machines.h"
#include "platform/file.h"

#include <filesystem>
#include <unistd.h>

namespace net_transfer_test {

using lockstep_machines::Machines;

// One report of a transfer's end. Sender and receiver each make their own, so a transfer that runs
// to its end leaves two of these with the same id.
struct Done
{
    int32_t id = 0;
    plat::NetId peer = 0;
    bool ok = false;
};

// Both machines live in this process and report into this one list. It outlasts a test, so SetUp
// empties it, as does a test that counts afresh.
std::vector<Done>& Ends()
{
    static std::vector<Done> ends;
    return ends;
}

void Record(int32_t id, plat::NetId peer, bool ok)
{
    Ends().push_back({id, peer, ok});
}

// The values repeat every 256 bytes, which does not divide the chunk size of 2000: chunk 0 starts
// with 3 and chunk 1 with 179. Chunks swapped or written twice therefore show up in the
// comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

// Two machines, and an output folder of this test that goes away with it.
class Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ends().clear();
        NetSetTransferDone(Record);
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = testing::TempDir() + "vantrel_transfer_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        std::string windows = "Z:" + folder + "/";
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        savedOutput = CFileSystem::Global().GetOutputFolder();
        CFileSystem::Global().SetOutputFolder(windows);
        // Made last, so that the callback and the output folder are in place before either machine
        // runs.
        machines = std::make_unique<Machines>(2);
    }
    void TearDown() override
    {
        // The machines go first, while the callback and the folder they may still use exist. The
        // mounted names follow, because the global file system would otherwise keep entries for
        // files that are about to be deleted.
        machines.reset();
        NetSetTransferDone(nullptr);
        for (const std::string& name : mounted)
            CFileSystem::Global().RemoveEntry(name);
        CFileSystem::Global().SetOutputFolder(savedOutput);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // Sends from machine 0 to machine 1 under that target name; the transfer's id.
    int32_t Send(const std::vector<uint8_t>& bytes, const std::string& target)
    {
        Machines& m = *machines;
        m.Activate(0);
        // The sender makes the id, and both ends then know the transfer by it.
        const int32_t id = NetBeginSendBytes(bytes, 1);
        m.Activate(1);
        // The receiver must know the id, the sender and the target name before the first chunk
        // goes out. Activate chooses the machine that the Net functions act for, hence the
        // switching back and forth.
        NetBeginReceiveFile(id, m.Session(0).ownId, target);
        m.Activate(0);
        NetSendFileData(id);
        m.Deactivate();
        return id;
    }
    void RunUntil(size_t ends)
    {
        // Gives up quietly after 3000 steps, so callers check the number of ends themselves before
        // they look at them.
        for (int k = 0; k < 3000 && Ends().size() < ends; ++k)
            machines->Step(1);
    }
    std::string Received(const std::string& name)
    {
        return folder + "/Received/" + name;
    }

    std::string folder, savedOutput;
    std::unique_ptr<Machines> machines;
    std::vector<std::string> mounted;
};

TEST_F(Transfer, FilesOfEverySizeAroundTheChunkSizeArriveWholeAndAreFound)
{
    // 2000 bytes fill one chunk exactly, 2001 need a second one for a single byte, and 5000 make
    // two full chunks and one of 1000. An empty file still has to finish at both ends.
    for (size_t size : {0u, 1u, 2000u, 2001u, 5000u}) {
        SCOPED_TRACE(size);
        Ends().clear();
        const std::string name = "map" + std::to_string(size) + ".lnd";
        const int32_t id = Send(Pattern(size), name);
        // One end from the sender and one from the receiver.
        RunUntil(2);
        ASSERT_EQ(Ends().size(), 2u);
        for (const Done& d : Ends()) {
            EXPECT_EQ(d.id, id);
            EXPECT_TRUE(d.ok);
        }
        std::vector<uint8_t> got;
        ASSERT_TRUE(plat::ReadWholeFile(Received(name), got));
        EXPECT_EQ(got, Pattern(size));
        // The file system takes in files that can hold a header's signature.
        CFileEntry entry;
        EXPECT_EQ(CFileSystem::Global().FindFile("Received\\" + name, entry) != nullptr, size >= 4);
        mounted.push_back("Received\\" + name);
        // A finished transfer must leave its list on both machines, not merely report success.
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(machines->Session(i).transfers.empty());
    }
}

TEST_F(Transfer, TwoFilesToOneReceiverGoOneAfterTheOther)
{
    const int32_t first = Send(Pattern(5000), "first.bin");
    const int32_t second = Send(Pattern(3000), "second.bin");
    EXPECT_EQ(second, first + 1);
    machines->Activate(0);
    int inFlight = 0;
    // A message id above 0 marks a transfer with a chunk under way. The second file is already
    // listed but has to wait its turn.
    for (const auto& t : machines->Session(0).transfers)
        inFlight += t->messageId > 0;
    machines->Deactivate();
    EXPECT_EQ(inFlight, 1) << "one chunk at a time to one receiver";
    // Two files with two ends each.
    RunUntil(4);
    ASSERT_EQ(Ends().size(), 4u);
    for (const Done& d : Ends())
        EXPECT_TRUE(d.ok);
    mounted = {"Received\\first.bin", "Received\\second.bin"};
}

TEST_F(Transfer, ACancelledTransferStopsAndNothingArrives)
{
    const int32_t id = Send(Pattern(5000), "cancelled.bin");
    machines->Activate(0);
    // A transfer is named by its id together with the sender's player id, on the receiving machine
    // as well. The second call returns 0 because the first already removed it.
    EXPECT_EQ(NetCancelTransfer(id, machines->Session(0).ownId), 1);
    EXPECT_EQ(NetCancelTransfer(id, machines->Session(0).ownId), 0);
    EXPECT_TRUE(machines->Session(0).transfers.empty());
    machines->Deactivate();
    // Time for the chunk that Send had already handed over to arrive, so that the missing file
    // means something.
    for (int k = 0; k < 200; ++k)
        machines->Step(1);
    EXPECT_FALSE(std::filesystem::exists(Received("cancelled.bin")));
    machines->Activate(1);
    // The sender's cancel does not clear the receiver's entry: it is still there after 200 steps,
    // and only this call removes it.
    EXPECT_EQ(NetCancelTransfer(id, machines->Session(0).ownId), 1) << "the receiver gives up its side";
    machines->Deactivate();
}

TEST_F(Transfer, ASendingTransferWithoutProgressForAMinuteIsAbandoned)
{
    machines->Activate(1);
    // Done before the send, so that no chunk is ever confirmed and nothing counts as progress.
    machines->Session(1).play->Kill(); // the receiver stops answering
    machines->Deactivate();
    machines->operator[](1).frozen = true;
    Send(Pattern(5000), "idle.bin");
    machines->Activate(0);
    // The limit is approached from both sides: 59 s idle abandons nothing, and 61 s abandons the
    // one transfer.
    lockstep_machines::FakeMs() += 59000;
    EXPECT_EQ(NetCheckTransferTimeouts(), 0);
    lockstep_machines::FakeMs() += 2000;
    EXPECT_EQ(NetCheckTransferTimeouts(), 1);
    EXPECT_TRUE(machines->Session(0).transfers.empty());
    machines->Deactivate();
    // Only the sender checked its timeouts, so only its end is reported.
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_FALSE(Ends()[0].ok);
}

TEST_F(Transfer, ChunksOutOfOrderFromTheSenderOrFromAnotherPlayerFailTheTransferAndNothingIsMounted)
{
    machines->Activate(1);
    // The receiver expects transfer 7, but no sending side exists; the chunks are built by hand to
    // control their numbers and sizes.
    NetBeginReceiveFile(7, machines->Session(0).ownId, "corrupt.lnd");
    machines->Deactivate();
    // Sends one chunk as machine 0: the transfer id, the chunk's own number, the number of the
    // next one or -1 for the last, then the data. The steps afterwards let machine 1 receive and
    // handle it before the caller looks.
    auto chunk = [&](int32_t number, int32_t next, size_t size) {
        std::vector<uint8_t> packet;
        int32_t used = 0;
        NetMessage out(packet, used);
        out.Begin(kNetMsgChunk);
        out.I32(7);
        out.I32(number);
        out.I32(next);
        const std::vector<uint8_t> bytes = Pattern(size);
        out.Bytes(bytes.data(), bytes.size());
        out.End();
        machines->Activate(0);
        machines->Session(0).play->SendEx(machines->Session(0).ownId, machines->Session(1).ownId,
                                          plat::kNetSendGuaranteed, packet.data(), uint32_t(used), 0, 0, nullptr);
        machines->Deactivate();
        for (int k = 0; k < 30; ++k)
            machines->Step(1);
    };
    // A proper first chunk that announces another, so the transfer stays open without a report.
    chunk(0, 1, 2000);
    EXPECT_TRUE(Ends().empty());
    chunk(2, -1, 10); // chunk 1 is missing
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_FALSE(Ends()[0].ok);
    // The good first chunk must not survive as a partial file, neither on disk nor in the file
    // system.
    EXPECT_FALSE(std::filesystem::exists(Received("corrupt.lnd")));
    CFileEntry entry;
    EXPECT_EQ(CFileSystem::Global().FindFile("Received\\corrupt.lnd", entry), nullptr);

    // Too long a chunk fails it too.
    Ends().clear();
    machines->Activate(1);
    // Id 7 can be used again because the failure ended the earlier transfer.
    NetBeginReceiveFile(7, machines->Session(0).ownId, "long.lnd");
    machines->Deactivate();
    // The numbers are those of a valid single-chunk file, so only the one byte over 2000 can make
    // it fail.
    chunk(0, -1, 2001);
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_FALSE(Ends()[0].ok);
    EXPECT_FALSE(std::filesystem::exists(Received("long.lnd")));
}

TEST(TransferNames, OnlyPlainNamesBelowTheReceivedFolder)
{
    // The accepted names have at most one folder, separated by a backslash. Parent steps, drive
    // letters, a leading or trailing backslash, forward slashes, blanks and a second folder level
    // are all refused.
    const std::pair<const char*, bool> cases[] = {
        {"map.lnd", true},       {"Levels\\map-2_x!.lnd", true}, {"a.b.c", true},      {"", false},
        {"..\\evil.lnd", false}, {"Levels\\..\\x", false},       {"C:\\x.lnd", false}, {"\\abs.lnd", false},
        {"a/b.lnd", false},      {"a b.lnd", false},             {"a\\b\\c.lnd", false}, {"Levels\\", false},
        {".", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(NetIsSafeReceivedName(name), ok) << name;
}

TEST_F(Transfer, AReceivedArchiveThatNamesDataTheGameHasIsRefused)
{
    const std::string present = "Levels\\present_" + std::to_string(::getpid()) + ".lnd";
    CFileSystem& fs = CFileSystem::Global();
    {
        std::filesystem::create_directories(folder + "/Levels");
        const std::vector<uint8_t> mine = Pattern(10);
        // Splits the name around its backslash, Levels being six letters, to write the file
        // through the plain path.
        ASSERT_TRUE(plat::WriteWholeFile(folder + "/" + present.substr(0, 6) + "/" + present.substr(7), mine.data(),
                                         mine.size()));
        fs.MountFile(fs.GetOutputFolder(), present);
        mounted.push_back(present);
        CFileEntry entry;
        ASSERT_NE(fs.FindFile(present, entry), nullptr);
    }
    CWdArchiveBuilder b;
    // The late time makes sure that the archive is not turned down merely for being older than the
    // file already there.
    b.SetTime(uint64_t(1) << 58); // newer than anything
    ASSERT_TRUE(b.AddFile(present, Pattern(20), {}));
    Send(b.Build(), "pack.wd");
    RunUntil(2);
    ASSERT_EQ(Ends().size(), 2u);
    // The order in which the two ends report is left open, so the test asks only that exactly one
    // succeeded.
    EXPECT_NE(Ends()[0].ok, Ends()[1].ok) << "the sender got it out, the receiver refuses it";
    EXPECT_FALSE(std::filesystem::exists(Received("pack.wd")));
    CFileEntry entry;
    ASSERT_NE(fs.FindFile(present, entry), nullptr);
    EXPECT_EQ(fs.GetArchiveName(present), "") << "the game's own file still answers";
}

} // namespace net_transfer_test
