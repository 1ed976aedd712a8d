// Player profiles in a scratch output folder: the file's uncompressed content, load and save, folder names,
// the recent lists, deletion kept inside "Players", and damaged files.
#include "dialogs/player_profile.h"

#include "dialogs/game_options.h"
#include "dialogs/game_settings.h"
#include "dialogs/live_settings_guard.h"
#include "fixtures/building_fixture.h"
#include "fixtures/control_fixture.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "gameview/interface_mode.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace player_profile_test {

// Appends the low byte first whatever the host's byte order, so 0x01004955 goes out as 55 49 00
// 01.
void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A text is its byte count in four bytes, then the characters with no terminator: "Ann" takes 4 +
// 3 = 7 bytes and an empty text just four zero bytes.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    Put(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The uncompressed content of a profile file.
std::vector<uint8_t> Content(const char* path)
{
    // A file that can't be opened gives an empty vector, not a test failure, so callers must
    // compare or measure the result before they index into it.
    CVfsFile file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path, 0x6000 | kStreamRead))
        return bytes;
    uint8_t block[256];
    // A read may return fewer bytes than the block holds, so only the n bytes read are appended;
    // zero or a negative count ends the loop.
    for (int32_t n; (n = file.ReadAvailable(block, sizeof block)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

// Writes raw content as a compressed profile file.
void WriteContent(const char* path, const std::vector<uint8_t>& bytes)
{
    CVfsFile file;
    // A fatal assertion here leaves only this helper. The calling test is marked failed but runs
    // on, so its later checks may fail as a consequence.
    ASSERT_TRUE(file.Open(path, 0x6000 | kStreamWrite));
    file.Write(bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(file.Close());
}

// Encodes the settings live at the moment of the call. To compare with a new profile, call it
// after CreateProfile, because creating a network profile changes some live settings itself.
std::vector<uint8_t> SettingsBytes()
{
    GameSettings record;
    record.Gather();
    uint8_t bytes[kGameSettingsSize];
    record.Encode(bytes);
    return std::vector<uint8_t>(bytes, bytes + sizeof bytes);
}

// Gives each test its own scratch folder as the game's output folder and an empty global
// PlayerProfile. Tests name files the game's way, with backslashes under "Players", and use Disk()
// to look at the same files directly on the host.
class PlayerProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        CFileSystem::Global().Clear();
        // The output folder is given as a drive path with backslashes and a closing separator:
        // "/tmp/p1" becomes "Z:\tmp\p1\".
        std::string output = "Z:" + folder.path() + "/";
        for (char& c : output)
            if (c == '/')
                c = '\\';
        CFileSystem::Global().SetOutputFolder(output);
        // The profile state is global, so a profile loaded by an earlier test would otherwise
        // still count as the current one here.
        PlayerProfile = PlayerProfileState();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the file system drops its settings
        // while the scratch folder still exists.
        CFileSystem::Global().Clear();
        PlayerProfile = PlayerProfileState();
    }
    // Turns a name below the output folder into its host path. Either separator works:
    // "Players\Gone" and "Players/Gone" give the same result.
    std::string Disk(const std::string& name) const
    {
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return folder / path;
    }

    LiveSettingsGuard guard;
    TempFolder folder;
};

// Builds the expected file byte by byte from the test's own helpers, so a change in field order,
// width or default shows up even if saving and loading still agree with each other.
TEST_F(PlayerProfileTest, ANewNetworkProfileHasItsGoldenContentAndLoads)
{
    ASSERT_EQ(CreateProfile("Ann", 3), 1);
    const CString path = FindProfileFile("Ann", 3);
    // No language is loaded here, so the folder's extension is the bare translation key.
    EXPECT_STREQ(path.c_str(), "Players\\Ann.translatePlayerNameExtensionSkirmishNetwork\\UserInfo.dat");

    std::vector<uint8_t> expected;
    Put(expected, 0x01004955);
    Put(expected, 3);
    PutString(expected, "Ann");
    PutString(expected, "");
    PutString(expected, "");
    // An empty list takes two zero words, 8 bytes, so these four take 32. The template test below
    // counts on the same size to find the settings.
    for (int list = 0; list < 4; ++list) { // three design lists and the seen videos, empty
        Put(expected, 0);
        Put(expected, 0);
    }
    const std::vector<uint8_t> settings = SettingsBytes();
    expected.insert(expected.end(), settings.begin(), settings.end());
    // The connection part of a network profile starts here: 16 provider bytes, the modem name, two
    // serial settings of -1 and the two recent lists, 16 + 4 + 8 + 16 = 44 bytes when all is
    // empty.
    expected.insert(expected.end(), 16, 0);
    PutString(expected, "");
    Put(expected, 0xFFFFFFFF);
    Put(expected, 0xFFFFFFFF);
    for (int list = 0; list < 2; ++list) {
        Put(expected, 0);
        Put(expected, 0);
    }
    EXPECT_EQ(Content(path.c_str()), expected);
    EXPECT_EQ(GameOptions.messageLines, 8) << "a network profile starts with 8 lines shown 20 frames";
    EXPECT_EQ(GetInterfaceInputOptions().messageLifetime, 20);
    EXPECT_EQ(GameOptions.schemeName, "InterfaceKORsolid");

    ASSERT_EQ(LoadProfile("Ann", 3), 1);
    EXPECT_EQ(PlayerProfile.kind, 3);
    EXPECT_STREQ(PlayerProfile.playerName.c_str(), "Ann");
    EXPECT_STREQ(ProfileFolder().c_str(), "Players\\Ann.translatePlayerNameExtensionSkirmishNetwork\\");
    EXPECT_EQ(PlayerProfile.serialSettings[0], -1);
}

TEST_F(PlayerProfileTest, SavingKeepsEverythingButThePassword)
{
    ASSERT_EQ(CreateProfile("Bea", 3), 1);
    ASSERT_EQ(LoadProfile("Bea", 3), 1);
    PlayerProfile.onlineUserName = "bea01";
    PlayerProfile.onlineSecondText = "hunter2secret";
    PlayerProfile.modemName = "Modem";
    PlayerProfile.serialSettings[0] = 2;
    PlayerProfile.serialSettings[1] = 9600;
    PlayerProfile.connectionProvider[5] = 0x77;
    AddRecentAddress("10.0.0.1");
    AddRecentPhoneNumber("555");
    EXPECT_EQ(AddSeenVideo("Intro"), 0) << "seeing a new video saves the profile";
    // Adding the same video again must not make a second entry; the list is checked for a single
    // one after the reload.
    EXPECT_EQ(AddSeenVideo("Intro"), 0);
    // Gathering first fills the whole record, so Apply changes the game speed and puts every other
    // setting back as it was.
    GameSettings live;
    live.Gather();
    live.gameSpeed = 31;
    live.Apply();
    ASSERT_EQ(SaveCurrentProfile(), 1);

    // The search needs the uncompressed content: in the compressed file the text could be present
    // and still not be found.
    const std::vector<uint8_t> content = Content(FindProfileFile("Bea", 3).c_str());
    const std::string text(content.begin(), content.end());
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "the second text never reaches the file";

    // Both the profile state and the live speed are changed before loading, so the values checked
    // below, such as speed 31 and not 20, can only come from the file.
    PlayerProfile = PlayerProfileState();
    live.gameSpeed = 20;
    live.Apply();
    ASSERT_EQ(LoadProfile("Bea", 3), 1);
    EXPECT_STREQ(PlayerProfile.onlineUserName.c_str(), "bea01");
    EXPECT_STREQ(PlayerProfile.onlineSecondText.c_str(), "");
    EXPECT_STREQ(PlayerProfile.modemName.c_str(), "Modem");
    EXPECT_EQ(PlayerProfile.serialSettings[1], 9600);
    EXPECT_EQ(PlayerProfile.connectionProvider[5], 0x77);
    ASSERT_EQ(PlayerProfile.recentAddresses.size(), 1u);
    EXPECT_STREQ(PlayerProfile.recentPhoneNumbers[0].c_str(), "555");
    ASSERT_EQ(PlayerProfile.seenVideos.size(), 1u);
    EXPECT_STREQ(PlayerProfile.seenVideos[0].c_str(), "Intro");
    GameSettings after;
    after.Gather();
    EXPECT_EQ(after.gameSpeed, 31) << "loading applied the stored settings";
}

TEST_F(PlayerProfileTest, FolderNamesAreSanitisedAndCounted)
{
    // Characters that can't stand in a folder name become underscores, an empty name becomes a
    // single one, and kind -1 adds no extension.
    EXPECT_STREQ(MakeProfilePath("x:y*z", -1).c_str(), "Players\\x_y_z\\UserInfo.dat");
    EXPECT_STREQ(MakeProfilePath("", -1).c_str(), "Players\\_\\UserInfo.dat");
    EXPECT_STREQ(MakeProfilePath("a\\b", 0).c_str(), "Players\\a_b.translatePlayerNameExtensionAUR\\UserInfo.dat");

    ASSERT_EQ(CreateProfile("a/b?c", 2), 1);
    // Both names turn into "a_b_c", so the second folder gets the counter 01. The true names are
    // kept inside the files, which is how FindProfileFile tells the two apart.
    ASSERT_EQ(CreateProfile("a?b/c", 2), 1);
    EXPECT_STREQ(FindProfileFile("a/b?c", 2).c_str(), "Players\\a_b_c.translatePlayerNameExtensionSEL\\UserInfo.dat");
    EXPECT_STREQ(FindProfileFile("a?b/c", 2).c_str(),
                 "Players\\a_b_c01.translatePlayerNameExtensionSEL\\UserInfo.dat");
    EXPECT_EQ(CreateProfile("a/b?c", 2), 0) << "the same name and kind exists";
    EXPECT_EQ(CreateProfile("a/b?c", 1), 1) << "another kind is another profile";
    EXPECT_EQ(FindProfileFile("A/B?C", 2).GetLength(), 0) << "names compare case by case";

    std::vector<std::string> names;
    for (const CString& name : ListProfiles(2))
        names.push_back(name.c_str());
    // Sorted because the order in which folders are listed is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a/b?c", "a?b/c"}));
}

TEST_F(PlayerProfileTest, RecentListsPutTheTextFirstAndDropOneOlderCopy)
{
    EXPECT_EQ(AddRecentAddress("a"), 0);
    EXPECT_EQ(AddRecentAddress("b"), 0);
    EXPECT_EQ(AddRecentAddress("c"), 0);
    // Older copies are matched without regard to case: c, b, a loses "a" and gains "A" in front.
    // The result 1 tells that an older copy was dropped, 0 that there was none.
    EXPECT_EQ(AddRecentAddress("A"), 1);
    std::vector<std::string> list;
    for (const CString& s : PlayerProfile.recentAddresses)
        list.push_back(s.c_str());
    EXPECT_EQ(list, (std::vector<std::string>{"A", "c", "b"}));
    // Two older copies: only the last one goes.
    PlayerProfile.recentPhoneNumbers = {"1", "x", "1"};
    // From 1, x, 1 the last "1" goes, leaving 1, x; the new one in front makes 1, 1, x.
    EXPECT_EQ(AddRecentPhoneNumber("1"), 1);
    list.clear();
    for (const CString& s : PlayerProfile.recentPhoneNumbers)
        list.push_back(s.c_str());
    EXPECT_EQ(list, (std::vector<std::string>{"1", "1", "x"}));
}

TEST_F(PlayerProfileTest, WithoutAProfileNothingIsSavedAndMissingFilesAreNotMade)
{
    EXPECT_EQ(SaveCurrentProfile(), 0);
    EXPECT_FALSE(plat::FolderExists(Disk("Players")));
    EXPECT_EQ(LoadProfile("Nobody", 0), 0);
    EXPECT_STREQ(ProfileFolder().c_str(), "");

    // This kind's folder has no extension, so the path to delete can be written out directly
    // below.
    ASSERT_EQ(CreateProfile("Gone", kEditorProfileKind), 1);
    ASSERT_EQ(LoadProfile("Gone", kEditorProfileKind), 1);
    ASSERT_EQ(DeleteProfileFolder("Players\\Gone\\UserInfo.dat"), 1);
    EXPECT_FALSE(plat::FolderExists(Disk("Players/Gone")));
    // PlayerProfile still holds "Gone" in memory at this point; saving must fail rather than bring
    // the deleted folder back.
    EXPECT_EQ(SaveCurrentProfile(), 0) << "a deleted profile is not written again";
    EXPECT_FALSE(plat::FileExists(Disk("Players/Gone/UserInfo.dat")));
}

TEST_F(PlayerProfileTest, DeletionStaysInsidePlayers)
{
    // Real files are laid both outside "Players" and too deep inside it, so that a wrongly
    // accepted path would have something to delete.
    ASSERT_TRUE(plat::CreateFolder(Disk("Keep")));
    ASSERT_TRUE(plat::WriteWholeFile(Disk("Keep/UserInfo.dat"), "x", 1));
    ASSERT_TRUE(plat::CreateFolder(Disk("Players/Deep/Er")));
    ASSERT_TRUE(plat::WriteWholeFile(Disk("Players/Deep/Er/f"), "x", 1));
    std::filesystem::create_directory_symlink(Disk("Keep"), Disk("Players/Link"));
    // The paths leave "Players" directly, through ".." or through a link, name "Players" itself,
    // lie a level too deep, lack a folder name, or point to nothing. Each must be refused with 0.
    for (const char* path : {"Keep\\UserInfo.dat", "Players\\..\\Keep\\UserInfo.dat", "Players\\.\\UserInfo.dat",
                             "Players\\Link\\UserInfo.dat", "Players\\Deep\\Er\\f", "Players\\UserInfo.dat",
                             "UserInfo.dat", "Players\\\\UserInfo.dat", "Players\\Missing\\UserInfo.dat", ""}) {
        EXPECT_EQ(DeleteProfileFolder(path), 0) << path;
    }
    // The return value alone would not prove that nothing was removed, so the files are looked up
    // on the disk as well.
    EXPECT_TRUE(plat::FileExists(Disk("Keep/UserInfo.dat")));
    EXPECT_TRUE(plat::FileExists(Disk("Players/Deep/Er/f")));
}

TEST_F(PlayerProfileTest, ATemplateProfileGivesNewProfilesItsSettings)
{
    GameSettings live;
    live.Gather();
    live.gameSpeed = 33;
    live.Apply();
    // A profile with an empty name serves as the template of its kind, here storing speed 33.
    ASSERT_EQ(CreateProfile("", 1), 1);
    // With the live speed back at 20, a 33 in the new profile can only have come from the
    // template.
    live.gameSpeed = 20;
    live.Apply();
    ASSERT_EQ(CreateProfile("Cid", 1), 1);
    const std::vector<uint8_t> content = Content(FindProfileFile("Cid", 1).c_str());
    // The sum is 55, so the speed at 0x38 (56) within the settings is byte 111 of the file. Its
    // low byte comes first, and 33 fits in it.
    const size_t settings = 4 + 4 + 7 + 4 + 4 + 4 * 8; // magic, kind, "Cid", two empty texts, four lists
    ASSERT_GT(content.size(), settings + 0x3C);
    EXPECT_EQ(content[settings + 0x38], 33);
}

TEST_F(PlayerProfileTest, DamagedFilesStopTheRead)
{
    // A name length far beyond any name.
    std::vector<uint8_t> bad;
    Put(bad, 0x01004955);
    Put(bad, 0);
    // The file ends right after this length. The name must count as unreadable, not as empty, or
    // the search for "" below would find this file.
    Put(bad, 0x7FFFFFFF);
    WriteContent("Players\\Bad\\UserInfo.dat", bad);
    EXPECT_EQ(FindProfileFile("", 0).GetLength(), 0);
    EXPECT_TRUE(ListProfiles(0).empty());

    // A list count beyond the cap.
    std::vector<uint8_t> list;
    Put(list, 0x01004955);
    Put(list, 0);
    PutString(list, "Dee");
    PutString(list, "");
    PutString(list, "");
    // The name before it is sound, so the profile is found by name and it is the list count,
    // 16777215, that makes the load fail.
    Put(list, 0x00FFFFFF);
    Put(list, 0);
    WriteContent("Players\\List\\UserInfo.dat", list);
    EXPECT_EQ(LoadProfile("Dee", 0), 0);

    // A network profile whose connection part is cut: the connection is reset, the profile loads.
    ASSERT_EQ(CreateProfile("Eve", 3), 1);
    std::vector<uint8_t> cut = Content(FindProfileFile("Eve", 3).c_str());
    // Of the 44 connection bytes this removes the last 20: both recent lists and the second serial
    // setting. The other 24 stay, so the byte 10 from the end is number 14 of the provider, the
    // one checked below.
    cut.resize(cut.size() - 20);
    cut[cut.size() - 10] = 0x55;
    WriteContent(FindProfileFile("Eve", 3).c_str(), cut);
    // A leftover value shows whether the load really resets the connection or merely leaves it
    // alone.
    PlayerProfile.modemName = "stale";
    ASSERT_EQ(LoadProfile("Eve", 3), 1);
    EXPECT_STREQ(PlayerProfile.modemName.c_str(), "");
    EXPECT_EQ(PlayerProfile.serialSettings[0], -1);
    EXPECT_EQ(PlayerProfile.connectionProvider[14], 0) << "the provider read before the cut is dropped";
}

TEST_F(PlayerProfileTest, ANewSideProfileHasSeenItsSideVideoWhenItIsInstalled)
{
    // Special 16 names the section of the side records; entry n is side n's.
    InstallBuildingTestDatabase("record \"Special15\"\nword \"Plant\" 0\nrecord \"Special16\"\nword \"Side0\" 0\n",
                                "class 0 10\nrecord \"Side0\"\nword 0 \"IntroA\"\nrecord \"Side1\"\nword 0 \"IntroK\"\n");
    {
        // Only IntroA gets a file, so it counts as installed while side 1's IntroK does not. The
        // block closes the file before any profile is made.
        CVfsFile video;
        ASSERT_TRUE(video.Open("Video\\IntroA.wd1", kStreamWrite));
        video.WriteU32(1);
        ASSERT_TRUE(video.Close());
    }
    ASSERT_EQ(CreateProfile("Vic", 0), 1);
    ASSERT_EQ(CreateProfile("Kim", 1), 1);
    ASSERT_EQ(CreateProfile("Net", 3), 1);
    // With the records gone before loading, the seen videos must come from the profile files
    // written above.
    ParDatabase().Clear();
    // Kind 0 has seen its installed video, kind 1 has none because IntroK is missing, and the
    // network kind 3 starts with none.
    const struct
    {
        const char* name;
        int32_t kind;
        std::vector<std::string> seen;
    } cases[] = {{"Vic", 0, {"IntroA"}}, {"Kim", 1, {}}, {"Net", 3, {}}};
    for (const auto& c : cases) {
        ASSERT_EQ(LoadProfile(c.name, c.kind), 1) << c.name;
        std::vector<std::string> seen;
        for (const CString& v : PlayerProfile.seenVideos)
            seen.push_back(v.c_str());
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

// The player screen over the profiles of a scratch folder, with the looks its template needs.
class PlayerScreenTest : public PlayerProfileTest
{
protected:
    void SetUp() override
    {
        PlayerProfileTest::SetUp();
        // InterfaceFlags is global and the test rewrites part of it, so the value is kept for
        // TearDown.
        savedFlags = InterfaceFlags;
        ASSERT_TRUE(LoadControlLookSet());
    }
    void TearDown() override
    {
        ReleaseInterfaceData();
        ClearFocusWindow();
        InterfaceFlags = savedFlags;
        PlayerProfileTest::TearDown();
    }
    uint32_t savedFlags = 0;
};

// "Enter the game" with a typed name that is already a player of the screen's kind: nothing is made again, but
// that player's row is chosen in place of the typed copy, so the next press enters as that player. Profile
// names are case-sensitive: the row of another case stays unchosen.
TEST_F(PlayerScreenTest, ATypedNameThatIsAlreadyAPlayerChoosesThatPlayersRow)
{
    InterfaceFlags = (InterfaceFlags & ~0xE000u) | 1u << 13; // the first side's screen: kind 0, enter command 2
    for (const char* name : {"Ann", "bob", "Bob"})
        ASSERT_EQ(CreateProfile(name, 0), 1) << name;
    // Starts from no profile, so the kNoProfileKind check after the first press can tell whether
    // that press loaded one.
    PlayerProfile = PlayerProfileState();

    auto* screen = new CDialog;
    ASSERT_EQ(screen->CreateFromTemplate("DIALOG01", GetInterfaceScheme(kLookDialog)), 1);
    ASSERT_EQ(screen->Run(PlayerScreenProc, 0, 0, 0), 1);
    screen->Release();
    auto* list = dynamic_cast<CListBox*>(screen->GetItem(1240));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    auto rowText = [&](int32_t row) {
        CString text;
        list->GetItemText(row, text);
        return std::string(text.c_str());
    };
    // The rows are searched by text, not by a fixed position. Choosing "Ann" first makes the later
    // choice of "Bob" a change that the command itself must have made.
    for (int32_t row = 0; row < 3; ++row)
        if (rowText(row) == "Ann")
            list->SetCurSel(row);
    ASSERT_EQ(rowText(list->GetCurSel()), "Ann");

    // "bob" is also in the list, so a search that ignored case could choose the wrong row.
    screen->SetItemText(1241, "Bob");
    EXPECT_EQ(PlayerScreenProc(screen, kMsgCommand, 2, 0), 0) << "the screen stays";
    EXPECT_EQ(PlayerProfile.kind, kNoProfileKind) << "no profile is loaded yet";
    EXPECT_EQ(rowText(list->GetCurSel()), "Bob");
    CString typed;
    screen->GetItemText(1241, typed);
    // The typed text is cleared along with the choice, so the second press goes by the chosen row.
    EXPECT_STREQ(typed.c_str(), "");
    const auto folders =
        std::distance(std::filesystem::directory_iterator(Disk("Players")), std::filesystem::directory_iterator());
    EXPECT_EQ(folders, 3) << "no second profile of the name";

    // The same command again, now with "Bob" chosen and nothing typed, loads the profile and
    // returns 1 where the first press returned 0.
    EXPECT_EQ(PlayerScreenProc(screen, kMsgCommand, 2, 0), 1);
    EXPECT_EQ(PlayerProfile.kind, 0);
    EXPECT_STREQ(PlayerProfile.playerName.c_str(), "Bob");
}

} // namespace player_profile_test
