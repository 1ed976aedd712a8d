/*
 * Exercises the settings store by changing it through RegKey handles and then building another
 * Registry on the same two files to see what really reached the disk. The fixture gives each test
 * its own folder, a user hive and a machine hive in it, and a log sink that collects messages for
 * checking. Later tests feed the parser directly, check how the environment chooses the files, and
 * let several threads or several Registry objects write at once. A second Registry stands in for a
 * second process, since it has its own view of the files.
 */
#include "platform/registry.h"

#include "platform/file.h"
#include "platform/log.h"
#include "platform/temp_folder.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The sink is a plain function and cannot carry a pointer to the test, so the lines are gathered
// in a global that SetUp empties before each test.
std::vector<std::string> g_logLines;
void CaptureLog(const char* line)
{
    g_logLines.push_back(line);
}

// A file that cannot be read gives a marker text, so that it is not mistaken for an empty file.
std::string RegistryTestSlurp(const std::string& path)
{
    std::vector<uint8_t> data;
    if (!plat::ReadWholeFile(path, data))
        return "<missing>";
    return std::string(data.begin(), data.end());
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_logLines.clear();
        plat::SetLogSink(CaptureLog);
    }
    // Without this, messages from later tests would still be sent to CaptureLog.
    void TearDown() override { plat::SetLogSink(nullptr); }

    // The "home" folder does not exist in a new temporary folder, so a test that does not create
    // it also checks that the first save makes it.
    std::string UserPath() const { return tmp / "home/user.reg"; }
    std::string MachinePath() const { return tmp / "machine.reg"; }
    std::unique_ptr<plat::Registry> Load() { return std::make_unique<plat::Registry>(UserPath(), MachinePath()); }

    TempFolder tmp;
};

TEST_F(RegistryTest, EverythingRoundTripsThroughTheFile)
{
    // Holds each byte value once, including zero, quote, backslash and line breaks, and serves
    // both as binary data and as a value name.
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    // Brackets, percent, semicolon and tab could be taken for syntax in the hive's text, so they
    // have to be escaped in a key line. A backslash is left out because it separates the levels of
    // a path.
    const std::string oddKey = "we[ir]d %20 ;key\t\xc3\xa9";
    {
        auto reg = Load();
        plat::RegKey key;
        ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, "Software\\Maker\\Game", plat::RegAccess::All, *reg));
        EXPECT_TRUE(key.SetDword("Frequency", 22050));
        EXPECT_TRUE(key.SetString("Renderer", "Open \"GL\" \\ \t\n"));
        EXPECT_TRUE(key.SetValue("Blob", plat::kRegBinary, allBytes.data(), allBytes.size()));
        EXPECT_TRUE(key.SetValue("Empty", plat::kRegBinary, nullptr, 0));
        EXPECT_TRUE(key.SetValue("OneByte", plat::kRegSz, "0", 1)); // no terminating zero
        EXPECT_TRUE(key.SetValue("Odd dword", plat::kRegDword, "abc", 3));
        // A kind the store has no name for must be kept as a number, together with a name made of
        // all the byte values.
        EXPECT_TRUE(key.SetValue(allBytes, 0x12345678, "x", 1));
        // The empty name is a value of its own. The size of 8 is the seven letters and the
        // terminating zero, which QueryString leaves out again.
        EXPECT_TRUE(key.SetValue("", plat::kRegSz, "default", 8));
        plat::RegKey sub;
        ASSERT_TRUE(sub.Create(key, oddKey, plat::RegAccess::All));
        plat::RegKey root;
        // An empty path opens the root of the hive, which can hold values like other keys.
        ASSERT_TRUE(root.Open(plat::Hive::CurrentUser, "", plat::RegAccess::All, *reg));
        EXPECT_TRUE(root.SetDword("AtRoot", 1));
        plat::RegKey empty;
        // Create makes both missing levels even though the handle it returns is only for reading.
        EXPECT_TRUE(empty.Create(plat::Hive::LocalMachine, "Empty\\Nested", plat::RegAccess::Read, *reg));
    }
    // The first Registry and its keys are gone by now, so whatever these two find was read from
    // the files.
    auto first = Load();
    auto second = Load();
    plat::RegKey key;
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, "Software\\Maker\\Game", plat::RegAccess::Read, *first));
    uint32_t dword = 0, kind = 0, size = 0;
    EXPECT_TRUE(key.QueryDword("Frequency", dword));
    EXPECT_EQ(dword, 22050u);
    std::string text;
    EXPECT_TRUE(key.QueryString("Renderer", text));
    EXPECT_EQ(text, "Open \"GL\" \\ \t\n");
    std::vector<uint8_t> data;
    EXPECT_TRUE(key.QueryValue("Blob", &kind, &data));
    EXPECT_EQ(kind, plat::kRegBinary);
    EXPECT_EQ(std::string(data.begin(), data.end()), allBytes);
    EXPECT_TRUE(key.QueryValueInfo("OneByte", &kind, &size));
    EXPECT_EQ(kind, plat::kRegSz);
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(key.QueryString("OneByte", text));
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(key.QueryDword("Odd dword", dword)); // a dword of 3 bytes is kept, but is no number
    EXPECT_TRUE(key.QueryValueInfo("Odd dword", &kind, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(key.QueryValue(allBytes, &kind, &data));
    EXPECT_EQ(kind, 0x12345678u);
    EXPECT_TRUE(key.QueryString("", text));
    EXPECT_EQ(text, "default");
    plat::RegKey odd;
    EXPECT_TRUE(odd.Open(key, oddKey, plat::RegAccess::Read));
    plat::RegKey nested;
    EXPECT_TRUE(nested.Open(plat::Hive::LocalMachine, "empty\\NESTED", plat::RegAccess::Read, *second));

    std::string error;
    // Three checks on the text form: the file parses, writing the tree and parsing it again gives
    // an equal tree, and writing it once more gives the file byte for byte. The last means that a
    // save without changes leaves the text as it was.
    auto a = std::make_unique<plat::RegNode>(), b = std::make_unique<plat::RegNode>();
    ASSERT_TRUE(plat::Registry::Parse(RegistryTestSlurp(UserPath()), *a, &error)) << error;
    ASSERT_TRUE(plat::Registry::Parse(plat::Registry::Serialize(*a), *b, &error)) << error;
    EXPECT_TRUE(plat::Registry::TreesEqual(*a, *b));
    EXPECT_EQ(plat::Registry::Serialize(*a), RegistryTestSlurp(UserPath()));
    EXPECT_TRUE(g_logLines.empty());
}

TEST_F(RegistryTest, NamesMatchIgnoringCaseAndEnumerateInOrder)
{
    auto reg = Load();
    plat::RegKey key;
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, "Network\\DPLobby", plat::RegAccess::All, *reg));
    plat::RegKey child;
    // The fourth name matches "Alpha" ignoring case, so it opens the existing key and the count
    // below is 3, not 4.
    for (const char* name : {"zeta", "Alpha", "beta", "ALPHA"})
        ASSERT_TRUE(child.Create(key, name, plat::RegAccess::All));
    EXPECT_TRUE(key.SetDword("Second", 2));
    EXPECT_TRUE(key.SetDword("First", 1));
    EXPECT_TRUE(key.SetDword("SECOND", 3)); // replaces, keeps its first spelling and place

    uint32_t subkeys = 0, values = 0;
    ASSERT_TRUE(key.QueryInfo(&subkeys, &values));
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(values, 2u);
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.EnumSubKey(i, name); ++i)
        names.push_back(name);
    // Subkeys come sorted by name although "zeta" was made first; values, by contrast, keep the
    // order in which they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(key.EnumValue(0, name, &kind, &data));
    EXPECT_EQ(name, "Second");
    // A dword is stored with its lowest byte first. The 3 at index 0 shows that the write to
    // "SECOND" replaced the old value in its place.
    EXPECT_EQ(data, (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_FALSE(key.EnumValue(2, name));

    plat::RegKey again;
    ASSERT_TRUE(again.Open(plat::Hive::CurrentUser, "NETWORK\\dplobby\\ZETA", plat::RegAccess::Read, *reg));
    EXPECT_TRUE(key.DeleteValue("second"));
    EXPECT_FALSE(key.DeleteValue("second"));
    // Deleting the value at index 0 moves the next one up, so a loop that deletes while it counts
    // upwards would skip entries.
    ASSERT_TRUE(key.EnumValue(0, name));
    EXPECT_EQ(name, "First");

    // The other hive is separate.
    EXPECT_FALSE(again.Open(plat::Hive::LocalMachine, "Network", plat::RegAccess::Read, *reg));
}

TEST_F(RegistryTest, AccessRulesAndBadPaths)
{
    auto reg = Load();
    plat::RegKey key;
    EXPECT_FALSE(key.Open(plat::Hive::CurrentUser, "Missing", plat::RegAccess::Read, *reg));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.SetDword("x", 1)); // closed
    // Each of these paths has an empty part: before the first separator, after the last, or
    // between two. Such a path is refused, not tidied up.
    for (const char* bad : {"\\Lead", "Trail\\", "Double\\\\Sep"})
        EXPECT_FALSE(key.Create(plat::Hive::CurrentUser, bad, plat::RegAccess::All, *reg)) << bad;
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, "Sound", plat::RegAccess::All, *reg));
    EXPECT_TRUE(key.SetDword("SoundType", 1));

    plat::RegKey reader;
    ASSERT_TRUE(reader.Open(plat::Hive::CurrentUser, "Sound", plat::RegAccess::Read, *reg));
    // The right to write belongs to the handle, not to the key: another handle with full access is
    // open on the same key at this moment.
    EXPECT_FALSE(reader.SetDword("SoundType", 2));
    EXPECT_FALSE(reader.DeleteValue("SoundType"));
    uint32_t value = 0;
    EXPECT_TRUE(reader.QueryDword("SoundType", value));
    EXPECT_EQ(value, 1u);
    std::string text;
    EXPECT_FALSE(reader.QueryString("SoundType", text)); // wrong kind

    // Moving hands over the open key and leaves the source closed, so only one of the two handles
    // can still be used.
    plat::RegKey moved(std::move(reader));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(moved.QueryDword("soundtype", value));
}

TEST_F(RegistryTest, UnwritablePlaceRefusesWritesButReads)
{
    // A plain file where the hive's folder should be: nobody, not even root, can write there.
    std::ofstream(tmp / "blocker") << "x";
    plat::Registry reg(tmp / "blocker/user.reg", MachinePath());
    EXPECT_FALSE(reg.IsWritable(plat::Hive::CurrentUser));
    // Each hive is judged by its own path, so the blocked user hive does not stop writes to the
    // machine hive.
    EXPECT_TRUE(reg.IsWritable(plat::Hive::LocalMachine));
    plat::RegKey key;
    EXPECT_FALSE(key.Create(plat::Hive::CurrentUser, "Sound", plat::RegAccess::All, reg));
    // The root exists, as the next line shows; it is the request for write access that fails,
    // already at Open and not only at the first write.
    EXPECT_FALSE(key.Open(plat::Hive::CurrentUser, "", plat::RegAccess::All, reg));
    EXPECT_TRUE(key.Open(plat::Hive::CurrentUser, "", plat::RegAccess::Read, reg));
}

TEST_F(RegistryTest, CorruptHiveIsKeptAsideAndReported)
{
    plat::CreateFolder(tmp / "home");
    const std::string bad = "VANTREL-REGISTRY 1\n[Sound]\n\"Frequency\"=dword:123\n";
    std::ofstream(UserPath()) << bad;
    // The first name for the kept copy is already taken, so the bad file must go to ".corrupt.1"
    // and leave the older copy as it is.
    std::ofstream(UserPath() + ".corrupt") << "an older one";
    auto reg = Load();
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_NE(g_logLines[0].find("line 3"), std::string::npos) << g_logLines[0];
    EXPECT_NE(g_logLines[0].find(".corrupt.1"), std::string::npos) << g_logLines[0];
    EXPECT_EQ(RegistryTestSlurp(UserPath() + ".corrupt.1"), bad);
    EXPECT_EQ(RegistryTestSlurp(UserPath() + ".corrupt"), "an older one");

    plat::RegKey key;
    // The key line before the bad value was well formed, but nothing of a corrupt file is taken
    // over.
    EXPECT_FALSE(key.Open(plat::Hive::CurrentUser, "Sound", plat::RegAccess::Read, *reg));
    ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, "Sound", plat::RegAccess::All, *reg));
    EXPECT_TRUE(key.SetDword("Frequency", 44100));
    // Saving writes a new hive file; the copy put aside must still hold the old text.
    EXPECT_EQ(RegistryTestSlurp(UserPath() + ".corrupt.1"), bad);
}

TEST_F(RegistryTest, CorruptHiveThatCannotBeMovedStaysReadOnly)
{
    // A file we can read but neither rename nor replace.
    const std::string path = "/proc/self/status";
    // The process status text does not begin with the registry header, so it counts as corrupt,
    // and the rename that would put it aside fails under /proc.
    plat::Registry reg(UserPath(), path);
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_NE(g_logLines[0].find("cannot be moved aside"), std::string::npos) << g_logLines[0];
    EXPECT_FALSE(reg.IsWritable(plat::Hive::LocalMachine));
    plat::RegKey key;
    EXPECT_TRUE(key.Open(plat::Hive::LocalMachine, "", plat::RegAccess::Read, reg));
    // Even with read access Create is refused here, because the key is missing and would have to
    // be added.
    EXPECT_FALSE(key.Create(plat::Hive::LocalMachine, "Sound", plat::RegAccess::Read, reg));
    EXPECT_FALSE(key.Open(plat::Hive::LocalMachine, "", plat::RegAccess::All, reg));
    EXPECT_TRUE(reg.IsWritable(plat::Hive::CurrentUser));
}

TEST(RegistryParse, RefusesMalformedText)
{
    struct Case
    {
        const char* text;
        // The line the error must name, or 0 where the text is empty and the message is not
        // checked. Some cases turn on small differences: 4294967296 is one more than 32 bits can
        // hold, and "V" after "v" or [k] after [K] repeats a name, since case is ignored.
        int line;
    } cases[] = {
        {"", 0},
        {"[Key]\n", 1},
        {"VANTREL-REGISTRY 2\n", 1},
        {"VANTREL-REGISTRY 1\n\"v\"=dword:00000001\n", 2},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=dword:0000001\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=dword:0000000g\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=sz:\"abc\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=sz:\"a\\qb\"\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=sz:\"a\\x4\"\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=sz:\"ab\" x\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=hex:1\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=hex:01,\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=hex(x):01\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=hex(4294967296):01\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=str:\"a\"\n", 3},
        {"VANTREL-REGISTRY 1\n[K]\n\"v\"=hex:01\n\"V\"=hex:02\n", 4},
        {"VANTREL-REGISTRY 1\n[K]\n[k]\n", 3},
        {"VANTREL-REGISTRY 1\n[A\\\\B]\n", 2},
        {"VANTREL-REGISTRY 1\n[A%2]\n", 2},
        {"VANTREL-REGISTRY 1\n[A]B]\n", 2},
        {"VANTREL-REGISTRY 1\n[A\n", 2},
        {"VANTREL-REGISTRY 1\n[A]\njunk\n", 3},
    };
    for (const Case& c : cases) {
        plat::RegNode root;
        std::string error;
        EXPECT_FALSE(plat::Registry::Parse(c.text, root, &error)) << c.text;
        if (c.line > 0) {
            // rfind with position 0 can match only at the start, so this tests that the message
            // begins with the line number.
            EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << error;
        }
        // Several cases have a good [K] line before the bad one, so this shows that a failed parse
        // hands over no half-built tree.
        EXPECT_TRUE(root.children.empty());
    }

    plat::RegNode root;
    std::string error;
    // What a hand-edited file may contain: a comment before the header, CRLF line ends, blank
    // lines, spaces after a key and an empty hex value. [a] is no repeat here, because A had only
    // come into being as the parent of B.
    EXPECT_TRUE(plat::Registry::Parse("; made by hand\r\nVANTREL-REGISTRY 1\r\n\r\n[A\\B]  \r\n\"x\"=hex:\r\n[a]\r\n",
                                      root, &error))
        << error;
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0]->name, "A");
    EXPECT_EQ(root.children[0]->children[0]->values[0].kind, plat::kRegBinary);
}

// Goes through the order of precedence. Without VANTREL_HOME the user file follows
// XDG_CONFIG_HOME, then HOME, and the machine file follows VANTREL_MACHINE_REG, then /etc.
// VANTREL_HOME overrides them all, even the machine path that is set beside it.
TEST(RegistryPaths, EnvironmentChoosesTheFiles)
{
    ::unsetenv("VANTREL_HOME");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("VANTREL_MACHINE_REG", "/m/machine.reg", 1);
    EXPECT_EQ(plat::Registry::DefaultUserPath(), "/cfg/vantrel/user.reg");
    EXPECT_EQ(plat::Registry::DefaultMachinePath(), "/m/machine.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("VANTREL_MACHINE_REG");
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(plat::Registry::DefaultUserPath(), "/home/me/.config/vantrel/user.reg");
    EXPECT_EQ(plat::Registry::DefaultMachinePath(), "/etc/vantrel/machine.reg");
    ::setenv("VANTREL_HOME", "/vh", 1);
    ::setenv("VANTREL_MACHINE_REG", "/m/machine.reg", 1);
    EXPECT_EQ(plat::Registry::DefaultUserPath(), "/vh/user.reg");
    EXPECT_EQ(plat::Registry::DefaultMachinePath(), "/vh/machine.reg");
}

TEST_F(RegistryTest, SeveralThreadsReadAndWrite)
{
    auto reg = Load();
    plat::RegKey setup;
    ASSERT_TRUE(setup.Create(plat::Hive::CurrentUser, "Shared", plat::RegAccess::All, *reg));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads share one Registry and the "setup" handle, but each writes to a key of its
        // own. That is why a thread can expect to read back exactly the number it has just set.
        threads.emplace_back([&, t] {
            plat::RegKey key;
            // A failed assertion in a lambda leaves only the lambda, so the other threads run on
            // and can still be joined.
            ASSERT_TRUE(
                key.Create(plat::Hive::CurrentUser, "Shared\\T" + std::to_string(t), plat::RegAccess::All, *reg));
            for (uint32_t i = 0; i < 20; ++i) {
                EXPECT_TRUE(key.SetDword("Count", i));
                uint32_t value = 0, subkeys = 0;
                EXPECT_TRUE(key.QueryDword("Count", value));
                EXPECT_EQ(value, i);
                // Counts the children of the shared key while other threads may still be adding
                // theirs; only the success of the call is checked, since the number may change.
                EXPECT_TRUE(setup.QueryInfo(&subkeys, nullptr));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    auto reloaded = Load();
    plat::RegKey key;
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, "Shared", plat::RegAccess::Read, *reloaded));
    uint32_t subkeys = 0;
    EXPECT_TRUE(key.QueryInfo(&subkeys, nullptr));
    EXPECT_EQ(subkeys, 4u);
}

// Two processes with the game's settings open save in turns, each applying only its own changes to what the
// other saved; none of the values either of them set is lost, and each takes in the other's values.
TEST_F(RegistryTest, TwoWritersAtOnceKeepEachOthersValues)
{
    auto first = Load();
    auto second = Load(); // a second process: its own view of the same files
    constexpr int kValues = 100;
    auto writer = [](plat::Registry* reg, char prefix) {
        plat::RegKey key;
        ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, "Shared", plat::RegAccess::All, *reg));
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(key.SetDword(prefix + std::to_string(i), uint32_t(i)));
    };
    std::thread a(writer, first.get(), 'A');
    std::thread b(writer, second.get(), 'B');
    a.join();
    b.join();

    auto reloaded = Load();
    plat::RegKey key;
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, "Shared", plat::RegAccess::Read, *reloaded));
    uint32_t values = 0;
    ASSERT_TRUE(key.QueryInfo(nullptr, &values));
    EXPECT_EQ(values, 2u * kValues);
    uint32_t v = 0;
    EXPECT_TRUE(key.QueryDword("A99", v));
    EXPECT_EQ(v, 99u);
    EXPECT_TRUE(key.QueryDword("B0", v));

    // A later save of one takes in what the other saved since, and a deletion reaches the file.
    plat::RegKey mine, theirs;
    ASSERT_TRUE(mine.Open(plat::Hive::CurrentUser, "Shared", plat::RegAccess::All, *first));
    ASSERT_TRUE(theirs.Open(plat::Hive::CurrentUser, "Shared", plat::RegAccess::All, *second));
    ASSERT_TRUE(theirs.SetString("Theirs", "x"));
    ASSERT_TRUE(theirs.DeleteValue("B7"));
    // This save is what brings the changes of the other Registry into this one: the two checks
    // that follow use a handle opened before those changes were made.
    ASSERT_TRUE(mine.SetString("Mine", "y"));
    std::string text;
    EXPECT_TRUE(mine.QueryString("Theirs", text));
    EXPECT_FALSE(mine.QueryValueInfo("B7", nullptr, nullptr));
    auto last = Load();
    ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, "Shared", plat::RegAccess::Read, *last));
    EXPECT_TRUE(key.QueryString("Theirs", text));
    EXPECT_TRUE(key.QueryString("Mine", text));
    EXPECT_FALSE(key.QueryValueInfo("B7", nullptr, nullptr));
    // Its neighbour B8 must survive, so the deletion of B7 took away nothing else.
    EXPECT_TRUE(key.QueryValueInfo("B8", nullptr, nullptr));
}

// Several processes that start at once with no settings folder yet (the game and the setup program on a first
// run): each one's first key is created while another makes the folders, and every key reaches the file. Many
// rounds, since the moment a folder appears is short.
TEST_F(RegistryTest, WritersStartingAtOnceAllCreateTheirFirstKey)
{
    constexpr int kRounds = 30, kWriters = 8;
    for (int round = 0; round < kRounds; ++round) {
        // Three folder levels are missing at the start of each round, so the writers can collide
        // at each level.
        const std::string home = tmp / ("round" + std::to_string(round) + "/config/vantrel");
        std::vector<std::unique_ptr<plat::Registry>> regs;
        // All the Registry objects are built before a thread starts, so none of them has seen the
        // folders that another will make.
        for (int w = 0; w < kWriters; ++w)
            regs.push_back(std::make_unique<plat::Registry>(home + "/user.reg", home + "/machine.reg"));
        std::atomic<int> ready{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                ready.fetch_add(1);
                // Holds the writers back until all eight have arrived, so that their first saves
                // fall as close together as possible.
                while (ready.load() < kWriters)
                    std::this_thread::yield();
                plat::RegKey key;
                if (!key.Create(plat::Hive::CurrentUser, "Writer" + std::to_string(w), plat::RegAccess::All,
                                *regs[size_t(w)]))
                    failed.fetch_add(1);
            });
        for (auto& th : threads)
            th.join();
        ASSERT_EQ(failed.load(), 0) << "round " << round;
        plat::Registry reloaded(home + "/user.reg", home + "/machine.reg");
        plat::RegKey root;
        uint32_t keys = 0;
        ASSERT_TRUE(root.Open(plat::Hive::CurrentUser, "", plat::RegAccess::Read, reloaded));
        ASSERT_TRUE(root.QueryInfo(&keys, nullptr));
        // A successful Create is not enough: each writer's key must also have outlived the saves
        // of the other seven.
        ASSERT_EQ(keys, uint32_t(kWriters)) << "round " << round;
    }
}

// A FIFO would hold start-up waiting for a writer, and a folder could never be saved: both are refused when the
// hive opens, with a message, and the hive stays empty and read-only.
TEST_F(RegistryTest, HivePathsThatAreNotRegularFilesAreRefused)
{
    plat::CreateFolder(tmp / "home");
    ASSERT_EQ(::mkfifo(UserPath().c_str(), 0600), 0);
    plat::CreateFolder(MachinePath());
    auto reg = Load();
    // One message for each hive: the user path is a FIFO and the machine path a folder.
    ASSERT_EQ(g_logLines.size(), 2u);
    for (const std::string& line : g_logLines)
        EXPECT_NE(line.find("not a regular file"), std::string::npos) << line;
    for (plat::Hive hive : {plat::Hive::CurrentUser, plat::Hive::LocalMachine}) {
        EXPECT_FALSE(reg->IsWritable(hive));
        plat::RegKey key;
        EXPECT_FALSE(key.Create(hive, "Sound", plat::RegAccess::All, *reg));
        // Refused for writing, yet the empty root can still be read, so callers that only look up
        // settings need no special case.
        EXPECT_TRUE(key.Open(hive, "", plat::RegAccess::Read, *reg));
    }
}

// A hive kept elsewhere behind a symbolic link stays behind it.
TEST_F(RegistryTest, ASymlinkedHiveIsSavedThroughTheLink)
{
    plat::CreateFolder(tmp / "home");
    plat::CreateFolder(tmp / "dotfiles");
    std::ofstream(tmp / "dotfiles/user.reg") << "VANTREL-REGISTRY 1\n[Sound]\n\"Volume\"=dword:00000005\n";
    ASSERT_EQ(::symlink((tmp / "dotfiles/user.reg").c_str(), UserPath().c_str()), 0);
    {
        auto reg = Load();
        EXPECT_TRUE(reg->IsWritable(plat::Hive::CurrentUser));
        plat::RegKey key;
        ASSERT_TRUE(key.Open(plat::Hive::CurrentUser, "Sound", plat::RegAccess::All, *reg));
        ASSERT_TRUE(key.SetDword("Frequency", 22050));
    }
    struct stat st;
    // lstat describes the link itself, where stat would follow it. A save that renamed a new file
    // over the path would have turned the link into a regular file.
    ASSERT_EQ(::lstat(UserPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // 22050 is 0x5622, written with eight digits. The new value must be in the file behind the
    // link, next to the volume that was there before.
    EXPECT_NE(RegistryTestSlurp(tmp / "dotfiles/user.reg").find("\"Frequency\"=dword:00005622"), std::string::npos);
    EXPECT_NE(RegistryTestSlurp(tmp / "dotfiles/user.reg").find("\"Volume\"=dword:00000005"), std::string::npos);
}

// Duplicates are found by name ignoring case however many values a key holds.
TEST(RegistryParse, ManyValuesInOneKey)
{
    std::string text = "VANTREL-REGISTRY 1\n[Big]\n";
    for (int i = 0; i < 5000; ++i)
        text += "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
    plat::RegNode root;
    std::string error;
    ASSERT_TRUE(plat::Registry::Parse(text, root, &error)) << error;
    EXPECT_EQ(root.children[0]->values.size(), 5000u);
    EXPECT_FALSE(plat::Registry::Parse(text + "\"VALUE4999\"=dword:00000002\n", root, &error));
    EXPECT_EQ(error.rfind("line 5003:", 0), 0u) << error;
}

} // namespace
