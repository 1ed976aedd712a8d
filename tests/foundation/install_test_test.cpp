/*
 * Checks the installation test in its two modes: mode 0 wants a DataPath in the machine settings,
 * mode 1 wants the required archives in the file system, some with a matching identity. The
 * fixture tests call the checking functions directly, with a registry in a temporary folder and
 * entries registered without files on disk. The death tests run InstallTest itself in a child
 * process, because a failure ends the program. There, exit code 3 means that the checks returned
 * and the statement after them was reached.
 */
#include "foundation/install_test.h"

#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "foundation/vfs_tree.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace install_test_test {

// Must match the built-in list of RequiredArchives name for name and in the same order, since one
// test compares the two as vectors. Textures.wd comes first and is the archive reported when
// nothing is registered.
const char* const kArchives[] = {"Textures.wd",  "Meshes.wd",     "Parameters.wd", "Language.wd",  "Terrains.wd",
                                 "Interface.wd", "Sounds.wd",     "Players.wd",    "Levels.wd",    "InterfaceEx.wd",
                                 "Scripts.wd",   "TerrainsEx.wd", "Wave22kH.wd",   "Update001.wd", "Update002.wd",
                                 "Update003.wd", "Update004.wd",  "Update005.wd",  "Update006.wd", "Update007.wd"};

// Gives each test its own registry files and an empty file system. The folder name holds the
// process id and the test name, so tests running at the same time do not share settings.
class InstallTestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() / ("install_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        registry = std::make_unique<plat::Registry>((dir / "user.reg").string(), (dir / "machine.reg").string());
    }
    void TearDown() override
    {
        // The registry goes first, while the folder that holds its two files still exists.
        registry.reset();
        std::filesystem::remove_all(dir);
    }

    // Creates the key if it is absent, so calling this already changes what mode 0 sees. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    plat::RegKey Key(plat::Hive hive)
    {
        plat::RegKey key;
        EXPECT_TRUE(key.Create(hive, EditionBaseKey() + "\\FileSystem", plat::RegAccess::All, *registry));
        return key;
    }

    // Adds an entry only; no archive is opened or written. Registering a name again replaces its
    // entry, which the tests use to swap an identity. Without a guid the entry keeps the default
    // one.
    void Register(const std::string& name, const plat::Guid* guid = nullptr)
    {
        CFileEntry entry;
        if (guid)
            entry.guid = *guid;
        entry.source = fileSystem.AddSource("Z:\\data\\" + name, 1);
        fileSystem.SetEntry(name, entry);
    }

    void RegisterFullSet(const char* folder)
    {
        for (const char* name : kArchives) {
            plat::Guid identity;
            // Returns false for archives whose identity is not compared, and those are registered
            // without one.
            bool checked = ExpectedArchiveIdentity(name, identity);
            Register(std::string(folder) + name, checked ? &identity : nullptr);
        }
    }

    bool Check(int mode) { return CheckInstallation(mode, *registry, fileSystem); }

    std::filesystem::path dir;
    std::unique_ptr<plat::Registry> registry;
    CFileSystem fileSystem;
};

TEST_F(InstallTestTest, Mode0WantsANonEmptyTextDataPathInTheMachineHive)
{
    EXPECT_FALSE(Check(0)); // no key
    // The right value in the wrong hive comes first, to show that the check does not fall back to
    // the user's settings.
    Key(plat::Hive::CurrentUser).SetString("DataPath", "Z:\\data/*");
    EXPECT_FALSE(Check(0)); // the user hive does not count
    plat::RegKey machine = Key(plat::Hive::LocalMachine);
    EXPECT_FALSE(Check(0)); // key without value
    machine.SetString("DataPath", "");
    EXPECT_FALSE(Check(0));
    machine.SetDword("DataPath", 5);
    EXPECT_FALSE(Check(0));
    // The text is right but the type is not plain string, so it must fail. The size of 10 is nine
    // characters plus the terminating zero.
    machine.SetValue("DataPath", plat::kRegExpandSz, "Z:\\data/*", 10);
    EXPECT_FALSE(Check(0));
    machine.SetString("DataPath", "Z:\\data/*");
    EXPECT_TRUE(Check(0));
}

// The box's text stays short; the words beside it say what was looked at and what was missing.
TEST_F(InstallTestTest, TheProblemNamesWhatWasCheckedAndMissing)
{
    // An empty description means that the check passes.
    auto problem = [&](int mode) { return DescribeInstallationProblem(mode, *registry, fileSystem); };
    const std::string machineFile = (dir / "machine.reg").string();
    // Must come before the machine key is created, because the expected text also says that the
    // settings file does not exist.
    EXPECT_EQ(problem(0), "there is no key HKEY_LOCAL_MACHINE\\" + EditionBaseKey() +
                              "\\FileSystem; the machine settings file read: " + machineFile +
                              " (it does not exist) (VANTREL_MACHINE_REG or VANTREL_HOME choose another)");
    plat::RegKey machine = Key(plat::Hive::LocalMachine);
    EXPECT_NE(problem(0).find("there is no value DataPath under HKEY_LOCAL_MACHINE"), std::string::npos) << problem(0);
    machine.SetString("DataPath", "");
    EXPECT_NE(problem(0).find("the value DataPath under HKEY_LOCAL_MACHINE"), std::string::npos) << problem(0);
    EXPECT_NE(problem(0).find("is empty or not text"), std::string::npos) << problem(0);
    machine.SetString("DataPath", "Z:\\data/*");
    EXPECT_EQ(problem(0), "");

    // With nothing registered every archive is missing, yet only the first of the list is named.
    EXPECT_EQ(problem(1), "archive Textures.wd is missing: neither WDFiles\\Textures.wd nor Textures.wd is in the data "
                          "folder Z:\\data/*");
    RegisterFullSet("WDFiles\\");
    plat::Guid wrong{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Replaces the good entry of the full set, so the archive is found and the message speaks of
    // its identity instead of calling it missing.
    Register("WDFiles\\Update004.wd", &wrong);
    EXPECT_EQ(problem(1), "archive Update004.wd is not the expected one (its identity differs) in the data folder "
                          "Z:\\data/*");
}

TEST_F(InstallTestTest, Mode1FindsEveryArchiveUnderTheFolderOrTheRoot)
{
    EXPECT_FALSE(Check(1));
    RegisterFullSet("WDFiles\\");
    EXPECT_TRUE(Check(1));

    fileSystem.Clear();
    RegisterFullSet("");
    EXPECT_TRUE(Check(1));

    fileSystem.RemoveEntry("Textures.wd");
    EXPECT_FALSE(Check(1));
    // The other archives stay at the root. Each archive is looked up in both places by itself, and
    // the case of its name does not matter.
    Register("WDFiles\\textures.WD");
    EXPECT_TRUE(Check(1));
}

TEST_F(InstallTestTest, Mode1ComparesTheUpdateArchivesIdentities)
{
    RegisterFullSet("WDFiles\\");
    plat::Guid wrong{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Only this one identity changes, so the failure can come from nothing else.
    Register("WDFiles\\Update004.wd", &wrong);
    EXPECT_FALSE(Check(1));
    // The same archive with the right identity at the root passes the second comparison.
    plat::Guid right;
    ASSERT_TRUE(ExpectedArchiveIdentity("UPDATE004.WD", right));
    // The wrong copy under WDFiles stays registered: one location with the right identity is
    // enough.
    Register("Update004.wd", &right);
    EXPECT_TRUE(Check(1));
    // An update archive without identity fails.
    fileSystem.RemoveEntry("Update004.wd");
    // Takes the place of the entry with the wrong identity, so the archive is now present without
    // one.
    Register("WDFiles\\Update004.wd");
    EXPECT_FALSE(Check(1));
    EXPECT_FALSE(ExpectedArchiveIdentity("Textures.wd", right));
}

TEST_F(InstallTestTest, RequiredArchivesComeFromTheSettings)
{
    // With no setting in either hive the built-in list applies.
    EXPECT_EQ(RequiredArchives(*registry), std::vector<std::string>(std::begin(kArchives), std::end(kArchives)));
    plat::RegKey machine = Key(plat::Hive::LocalMachine);
    // An empty value differs from an absent one: it asks for no archives at all, so mode 1 passes
    // with an empty file system.
    machine.SetString("RequiredArchives", "");
    EXPECT_TRUE(RequiredArchives(*registry).empty());
    EXPECT_TRUE(Check(1)); // a data set of loose files

    // The user's value wins over the machine's, unlike DataPath in mode 0. The text is split at
    // semicolons, blanks around a name are trimmed and empty pieces are dropped, which leaves two
    // names.
    Key(plat::Hive::CurrentUser).SetString("RequiredArchives", " Textures.wd ;Update003.wd;; ");
    EXPECT_EQ(RequiredArchives(*registry), (std::vector<std::string>{"Textures.wd", "Update003.wd"}));
    Register("Textures.wd");
    // Textures.wd is there, but Update003.wd is still missing.
    EXPECT_FALSE(Check(1));
    plat::Guid identity;
    ASSERT_TRUE(ExpectedArchiveIdentity("Update003.wd", identity));
    Register("WDFiles\\Update003.wd", &identity);
    EXPECT_TRUE(Check(1));
}

// The real test runs in a child with VANTREL_HOME pointing at a folder of ours: a failure shows the box and
// ends the program with exit code 1, a pass returns.
TEST(InstallTestDeathTest, FailureEndsTheProgramWithTheBoxAndPassReturns)
{
    // In this style the child starts the test program afresh and runs this test from the top until
    // it reaches its own EXPECT_EXIT, so the lines before that run in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this test: both must agree on the folder, so the parent's pid travels in the environment.
    if (!std::getenv("INSTALL_TEST_PARENT"))
        setenv("INSTALL_TEST_PARENT", std::to_string(::getpid()).c_str(), 1);
    auto home =
        std::filesystem::temp_directory_path() / ("install_home_" + std::string(std::getenv("INSTALL_TEST_PARENT")));
    std::filesystem::create_directories(home);
    // The child inherits the environment, and InstallTest finds its settings through this
    // variable.
    setenv("VANTREL_HOME", home.c_str(), 1);

    EXPECT_EXIT(InstallTest(0), ::testing::ExitedWithCode(kInstallFailureExitCode),
                "Installation test: there is no key HKEY_LOCAL_MACHINE(.|\n)*machine settings file read: (.|\n)*"
                "Error: Vantrel isn't properly installed.\nPlease reinstall program.");

    {
        // The block closes the key and the registry before the next child reads the same files.
        plat::Registry registry((home / "user.reg").string(), (home / "machine.reg").string());
        plat::RegKey key;
        ASSERT_TRUE(
            key.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\FileSystem", plat::RegAccess::All, registry));
        ASSERT_TRUE(key.SetString("DataPath", "Z:\\nowhere/*"));
    }
    // If InstallTest returns, exit code 3 shows it; a failed check would end the child earlier
    // with the failure code.
    EXPECT_EXIT((InstallTest(0), std::exit(3)), ::testing::ExitedWithCode(3), "");
    // Mode 1 against the empty global file system: every archive is missing.
    EXPECT_EXIT(InstallTest(1), ::testing::ExitedWithCode(kInstallFailureExitCode),
                "archive Textures.wd is missing: neither WDFiles.Textures.wd nor Textures.wd is in the data folder "
                "Z:.nowhere/\\*(.|\n)*isn't properly installed");

    // A child inherits the parent's pid in the variable, which differs from its own, so only the
    // parent deletes the folder they share.
    if (std::to_string(::getpid()) == std::getenv("INSTALL_TEST_PARENT"))
        std::filesystem::remove_all(home);
}

// The start-up order for real: the registry under VANTREL_HOME names a data tree whose "WDFiles" folder holds
// archives made by our packer; the file system mounts it and mode 1 checks it.
TEST(InstallTestDeathTest, Mode1ChecksTheArchivesOfAMountedDataTree)
{
    // Each child below replays this test up to its own EXPECT_EXIT, so it writes the archives
    // again and repeats the changes made to them on the way.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!std::getenv("INSTALL_TEST_PARENT"))
        setenv("INSTALL_TEST_PARENT", std::to_string(::getpid()).c_str(), 1);
    // The parent's pid in the name leads parent and child to the same tree.
    VfsTree tree(std::string("vfs-install-mode1-") + std::getenv("INSTALL_TEST_PARENT"));
    // Writes a real archive with a single member. The member is named after the archive, so no two
    // mounted archives supply the same path.
    auto writeArchive = [&](const std::string& name, const plat::Guid* identity) {
        CWdArchiveBuilder builder;
        builder.SetTime(VfsTree::FileTime(1)); // the file system knows an archive by its directory's time
        if (identity)
            builder.SetGuid(*identity);
        builder.AddFile("Members\\" + name + ".txt", {'x'}, {});
        tree.Write("data/WDFiles/" + name, builder.Build(), 1);
    };
    for (const char* name : kArchives) {
        plat::Guid identity;
        // The call fills identity before its address is passed on; archives without an expected
        // identity are built without a guid.
        writeArchive(name, ExpectedArchiveIdentity(name, identity) ? &identity : nullptr);
    }
    const std::string home = (tree.root() / "home").string();
    std::filesystem::create_directories(home);
    // Set before the default registry paths are asked for, so that they lie in this folder.
    setenv("VANTREL_HOME", home.c_str(), 1);
    {
        plat::Registry registry(plat::Registry::DefaultUserPath(), plat::Registry::DefaultMachinePath());
        plat::RegKey key;
        ASSERT_TRUE(
            key.Create(plat::Hive::LocalMachine, EditionBaseKey() + "\\FileSystem", plat::RegAccess::All, registry));
        ASSERT_TRUE(key.SetString("DataPath", tree.Win("data") + "/>"));
    }
    // Keeps the order of a real start: the data path is checked before the file system mounts it,
    // and the archives after. As it runs only in children, the parent's global file system stays
    // untouched.
    auto startUp = [] {
        InstallTest(0);
        InitGlobalFileSystem();
        InstallTest(1);
        std::exit(3);
    };
    EXPECT_EXIT(startUp(), ::testing::ExitedWithCode(3), "");

    // An update archive that is not the expected one stops the program.
    plat::Guid foreign{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    writeArchive("Update002.wd", &foreign);
    EXPECT_EXIT(startUp(), ::testing::ExitedWithCode(kInstallFailureExitCode),
                "Update002.wd is not the expected one(.|\n)*isn't properly");
    // So does a missing one.
    plat::Guid identity;
    ASSERT_TRUE(ExpectedArchiveIdentity("Update002.wd", identity));
    // Puts the expected identity back, so the missing Meshes.wd is the only problem left.
    writeArchive("Update002.wd", &identity);
    std::filesystem::remove(tree.Disk("data/WDFiles/Meshes.wd"));
    EXPECT_EXIT(startUp(), ::testing::ExitedWithCode(kInstallFailureExitCode),
                "Meshes.wd is missing(.|\n)*isn't properly");
    // Later tests in this process would otherwise still take this folder as their home.
    unsetenv("VANTREL_HOME");
}

} // namespace
