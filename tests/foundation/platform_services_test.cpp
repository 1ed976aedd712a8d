/*
 * Checks version text, merged registry listings, startup data, the display request and time
 * conversion. The registry test keeps its two hives in files under a temporary folder named after
 * the process id, so that test processes running side by side do not share them.
 */
#include "foundation/platform_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace platform_services_test {

TEST(PlatformServices, VersionText)
{
    struct Case
    {
        uint32_t high, low;
        const char* text;
    } cases[] = {
        {0x00010000, 0x00030000, "1.0.3"},
        {0x00010000, 0x00030002, "1.0.3.2"},
        {0x00020005, 0, "2.5"},
        {0x00010000, 0x00000007, "1.0.0.7"},
    };
    for (const auto& c : cases) {
        CString out;
        FormatProductVersion(c.high, c.low, out);
        EXPECT_STREQ(out.c_str(), c.text);
    }
    CString text;
    ASSERT_TRUE(GetProgramVersionText(text));
    EXPECT_STREQ(text.c_str(), "1.0");
}

TEST(PlatformServices, SubkeysOfBothHivesAreListedOnceUserFirst)
{
    auto dir = std::filesystem::temp_directory_path() / ("keypair_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // Declared before the keys so that it outlives them. The enclosing block ends all of them
        // before the folder with their files is removed.
        plat::Registry registry((dir / "user.reg").string(), (dir / "machine.reg").string());
        const std::string base = EditionBaseKey() + "\\Network\\DPLobby\\";
        plat::RegKey key;
        for (const char* name : {"A", "Shared"})
            ASSERT_TRUE(key.Create(plat::Hive::CurrentUser, base + name, plat::RegAccess::All, registry));
        for (const char* name : {"shared", "B"})
            ASSERT_TRUE(key.Create(plat::Hive::LocalMachine, base + name, plat::RegAccess::All, registry));

        RegistryKeyPair pair;
        ASSERT_TRUE(pair.Open("Network\\DPLobby", registry));
        CStringArray names;
        names.Add(CString("stale"));
        EXPECT_TRUE(pair.ListSubkeys(names));
        // Four subkeys were created, but "Shared" and "shared" are one name when case is ignored,
        // and the user's spelling is kept. The stale entry is gone because listing replaces the
        // array's contents.
        ASSERT_EQ(names.GetSize(), 3);
        EXPECT_STREQ(names[0].c_str(), "Shared");
        EXPECT_STREQ(names[1].c_str(), "A");
        EXPECT_STREQ(names[2].c_str(), "B");

        // An absent key adds nothing.
        RegistryKeyPair missing;
        EXPECT_FALSE(missing.Open("Network\\Nothing", registry));
        EXPECT_TRUE(missing.ListSubkeys(names));
        EXPECT_TRUE(names.IsEmpty());
    }
    std::filesystem::remove_all(dir);
}

TEST(PlatformServices, StartupStateAndDisplay)
{
    EXPECT_EQ(StartupSwitches[0], 1u);
    EXPECT_EQ(StartupSwitches[1], 1u);
    EXPECT_EQ(StartupSwitches[2], 0u);
    EXPECT_EQ(OsVersionInfo.size, 148u);
    EXPECT_EQ(OsVersionInfo.platformId, 2u);
    EXPECT_GT(OsVersionInfo.majorVersion, 0u);

    KeepDisplayOn(kKeepDisplayOnFlags);
    EXPECT_EQ(plat::GetThreadExecutionState(), 0x80000003u);

    // Just before midnight on a leap day, so in a zone ahead of universal time the conversion must
    // carry into March.
    SystemTime universal{2024, 2, 0, 29, 23, 59, 58, 123}, local;
    ASSERT_TRUE(SystemTimeToLocal(universal, local));
    EXPECT_EQ(local.milliseconds, 123);
    EXPECT_EQ(local.second, 58); // time zones move by whole minutes
    universal.month = 13;
    EXPECT_FALSE(SystemTimeToLocal(universal, local));
}

} // namespace
