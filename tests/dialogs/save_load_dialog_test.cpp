// The save and load dialog over a real session and real saves in the profile's folder: a save made through the
// dialog loads back to the same state, numbering and the reserved ranges, the order of quick saves, the index
// file, the questions and their answers, the keys, and what the descriptions may hold.
#include "dialogs/save_load_dialog.h"
#include "dialogs/live_settings_guard.h"

#include "fixtures/control_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "dialogs/player_profile.h"
#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "gameview/interface_calls.h"
#include "platform/file.h"
#include "players/player.h"
#include "shell/game_step.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace save_load_dialog_test {

// Command ids of the question box's buttons, as Answer sends them.
constexpr int32_t kYes = 6, kNo = 7;

// Copies into std::string so that whole lists can be compared by content against literals and
// printed when they differ.
std::vector<std::string> Texts(const std::vector<CString>& strings)
{
    std::vector<std::string> out;
    for (const CString& s : strings)
        out.emplace_back(s.c_str());
    return out;
}

// Drives a real dialog by sending it the messages its controls and keys would send. The fixture
// holds one dialog at a time in a member, and the helpers act on it, so Open has to come before
// them.
class SaveLoadDialogTest : public SavedGameTest
{
protected:
    void SetUp() override
    {
        // The base comes first and the session last. A failed ASSERT here skips the test body, but
        // TearDown still runs, which is why it has to cope with a null dialog.
        SavedGameTest::SetUp();
        ASSERT_TRUE(LoadControlLookSet());
        StartSession();
        InterfacePrintedMessages().clear();
    }
    void TearDown() override
    {
        // The dialog is released before the top-level windows are removed. Pause, focus and
        // windows are global state that would reach the next test, and the base is torn down last,
        // in reverse of SetUp.
        if (dialog != nullptr)
            dialog->Release();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        SetGamePaused(0);
        ReleaseInterfaceData();
        SavedGameTest::TearDown();
    }

    // Replaces the previous dialog, open or closed. A dialog that has closed is released only here
    // or in TearDown, so a test can still read Cancelled or FileToLoad from it. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    CSaveLoadDialog* Open(int32_t mode)
    {
        if (dialog != nullptr)
            dialog->Release();
        dialog = CSaveLoadDialog::Open(mode, -1, nullptr);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // A load takes the saved game's settings into the live ones; later suites expect the start values.
    LiveSettingsGuard liveSettings;
    CListBox* List() const { return dynamic_cast<CListBox*>(dialog->GetItem(kSaveListItem)); }
    CEdit* Edit() const { return dynamic_cast<CEdit*>(dialog->GetItem(kSaveDescriptionItem)); }
    // Gives the numbers of the listed files in list order. A file name without a number appears as
    // "-1", so named.sav can be placed in an expected list too.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> out;
        for (const CString& name : dialog->FileNames())
            out.push_back(std::to_string(GetSaveNumber(name.c_str())));
        return out;
    }
    void Command(int32_t id) { dialog->SendMessage(kMsgCommand, id, 0); }
    // Takes a key code: 13 is Enter and 27 is Escape.
    void Key(int32_t key) { dialog->SendMessage(kMsgKeyUp, 0, key); }
    // As a click on the row: the list tells its dialog.
    void Select(int32_t index)
    {
        List()->SetCurSel(index);
        dialog->SendMessage(kMsgSelectionChanged, kSaveListItem, index);
    }
    // Presses a button of the open question box, then the dialog reads the answer on its next frame.
    void Answer(int32_t button)
    {
        // A failed ASSERT leaves only this helper and the test goes on, so a missing box shows up
        // again in the checks that follow.
        CDialog* box = CSaveLoadDialog::LastBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsOpen());
        box->SendMessage(kMsgCommand, button, 0);
        dialog->SendMessage(kMsgTimer, 0, 0);
    }
    // Saves the running session directly, without the dialog, so a test can lay out the folder
    // with numbers the dialog itself would not hand out.
    static void MakeSave(int32_t number, const char* description)
    {
        ASSERT_EQ(SaveGame(MakeSaveFileName(number).c_str(), description, 0), 1) << number;
    }
    // Reads the raw bytes from the disk path behind a game file name, so tabs and line ends are
    // compared exactly as stored.
    static std::string DiskText(const std::string& name)
    {
        std::string disk;
        EXPECT_TRUE(CFileSystem::Global().MapOutputName(name, disk));
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(plat::ReadWholeFile(disk, bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    // Null until the first Open. The fixture keeps its reference after the dialog closes.
    CSaveLoadDialog* dialog = nullptr;
};

TEST_F(SaveLoadDialogTest, ASaveMadeThroughTheDialogLoadsBackToTheSameState)
{
    // Taken before the save; the load at the end must bring back this same hash.
    const uint64_t before = HashSessionState();
    Open(kSaveMode);
    EXPECT_TRUE(IsGamePaused()) << "the dialog pauses the game it saves";
    EXPECT_EQ(List()->GetCount(), 0);
    Edit()->SetText("Before the attack");
    testing::internal::CaptureStdout(); // the game's message window, which this test has not built
    Command(kSaveButton);
    // The whole output must equal the bare text key, so a second message would fail here as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "translateConsoleSaveMessage");
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(IsGamePaused()) << "and resumes it";
    EXPECT_TRUE(SaveExists(0)) << "an empty folder gives the save numbered 0";

    for (int i = 0; i < 30; ++i)
        GameStep(0);
    // Without a changed state, a load that did nothing would also pass the final comparison.
    ASSERT_NE(HashSessionState(), before);

    Open(kLoadMode);
    ASSERT_EQ(Texts(dialog->Descriptions()), std::vector<std::string>{"Before the attack"});
    EXPECT_EQ(List()->GetCurSel(), 0) << "the latest save is chosen";
    Command(kLoadButton);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(HashSessionState(), before);
}

TEST_F(SaveLoadDialogTest, NewSavesTakeTheNextNumberAndNeverAReservedOne)
{
    // Created out of order on purpose. The next number follows the highest one, 12 + 1 = 13, and
    // neither fills the gap at 4 nor depends on which file is found last.
    for (int32_t n : {12, 3, 5})
        MakeSave(n, "old");
    Open(kSaveMode);
    Edit()->SetText("new");
    Key(13);
    EXPECT_TRUE(SaveExists(13)) << "whatever order the folder gives";

    // One more than 19999 is 20000, where the reserved range starts, so the dialog must refuse and
    // stay open instead of writing there.
    MakeSave(19999, "last");
    Open(kSaveMode);
    Edit()->SetText("one too many");
    Command(kSaveButton);
    EXPECT_FALSE(SaveExists(kFirstReservedSave)) << "the first quick save is not taken unasked";
    EXPECT_TRUE(dialog->IsOpen());
    ASSERT_NE(CSaveLoadDialog::LastBox(), nullptr);
    EXPECT_TRUE(CSaveLoadDialog::LastBox()->IsOpen()) << "a box says no number is free";
}

TEST_F(SaveLoadDialogTest, EachModeListsItsRangesAndQuickSavesComeNewestFirst)
{
    // Covers the player's own saves (7), the quick save slots 20000 to 20003 with 20001 left free,
    // higher numbers, and 100007, which is the companion of 7 because a companion's number is the
    // save's plus 100000.
    for (int32_t n : {20000, 20002, 20003, 7, 40001, 99999, 100007})
        MakeSave(n, "s");
    ASSERT_EQ(SaveGame((std::string(ProfileFolder().c_str()) + "named.sav").c_str(), "n", 0), 1);
    Open(kSaveMode);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"7", "-1"})) << "only the player's own saves";
    Command(2);

    // Eight files exist and seven are listed, since 100007 is left out. The rotation starts after
    // the free slot 20001, giving 20002, 20003, 20000, and named.sav comes last because letters
    // sort after digits.
    Open(kLoadMode);
    // Quick saves among themselves by their rotation, anything else by file name.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"7", "20002", "20003", "20000", "40001", "99999", "-1"}));
    EXPECT_EQ(List()->GetCount(), 7) << "companions never";
}

TEST_F(SaveLoadDialogTest, SortingTable)
{
    // With one of the four slots free, the order starts at the slot after it and wraps round: with
    // slot 2 free it is 20003, 20000, 20001. With no slot free there is no starting point and the
    // plain order stays.
    struct Case
    {
        const char* what;
        std::vector<int32_t> numbers;
        std::vector<int32_t> sorted;
    } cases[] = {
        {"slot 1 free", {20000, 20002, 20003}, {20002, 20003, 20000}},
        {"slot 0 free", {20003, 20001, 20002}, {20001, 20002, 20003}},
        {"all four: plain order", {20003, 20000, 20002, 20001}, {20000, 20001, 20002, 20003}},
        {"slot 2 free", {20001, 20003, 20000}, {20003, 20000, 20001}},
        {"others by file name", {12, 3, 20000, 5}, {3, 5, 12, 20000}},
    };
    for (const Case& c : cases) {
        std::vector<CString> names, texts;
        // SortSaves reorders its arguments in place, so it gets a copy of the constant case.
        std::vector<int32_t> numbers = c.numbers;
        bool flags[4] = {};
        for (int32_t n : numbers) {
            char name[32];
            // Padding to six digits makes the order by file name agree with the order by number;
            // unpadded, 12 would come before 3.
            std::snprintf(name, sizeof name, "P\\%06d.sav", n);
            names.emplace_back(name);
            texts.emplace_back(std::to_string(n).c_str());
            // A flag set to true marks a quick save slot that is taken.
            if (n >= 20000 && n <= 20003)
                flags[n - 20000] = true;
        }
        CSaveLoadDialog::SortSaves(names, texts, numbers, flags);
        EXPECT_EQ(numbers, c.sorted) << c.what;
        // Each text was made from its number, so a text that did not move along with its number
        // shows up here.
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(std::string(texts[i].c_str()), std::to_string(numbers[i])) << c.what << " keeps lists together";
    }
}

TEST_F(SaveLoadDialogTest, TheLoadDialogWritesTheIndexOfTheFolder)
{
    MakeSave(3, "Three");
    MakeSave(20001, "Quick");
    ASSERT_EQ(SaveGame((std::string(ProfileFolder().c_str()) + "named.sav").c_str(), "No number", 0), 1);
    Open(kLoadMode);
    // A numbered save is written together with the name of its companion, number plus 100000,
    // although MakeSave was called here only for 3 and 20001. A save without a number gets its own
    // name alone.
    EXPECT_EQ(DiskText(std::string(ProfileFolder().c_str()) + "_files_.txt"),
              "Tester:\n"
              "000003.sav + 100003.sav\t->\tThree\n"
              "020001.sav + 120001.sav\t->\tQuick\n"
              "named.sav\t->\tNo number\n");
}

TEST_F(SaveLoadDialogTest, OverwritingAsksAndAYesAfterTheSelectionMovedDoesNothing)
{
    MakeSave(1, "first");
    MakeSave(2, "second");
    Open(kSaveMode);
    Select(0);
    EXPECT_EQ(std::string(Edit()->GetText()), "first") << "the entry's description comes into the box";
    Edit()->SetText("renamed");
    // A double click on a row in the save dialog asks the same question as the save button.
    dialog->SendMessage(kMsgLButtonDblClk, kSaveListItem, 0);
    ASSERT_EQ(dialog->PendingQuestion(), kAskOverwrite);
    dialog->SendMessage(kMsgTimer, 0, 0);
    EXPECT_EQ(dialog->PendingQuestion(), kAskOverwrite) << "the box is still open";
    // The question was about row 0. Moving the selection before the Yes must cancel the overwrite,
    // or the answer would apply to a save the player was not asked about.
    Select(1);
    Answer(kYes);
    EXPECT_EQ(dialog->PendingQuestion(), kNoQuestion);
    EXPECT_TRUE(dialog->IsOpen());
    CString text;
    EXPECT_EQ(ReadSaveInfo(MakeSaveFileName(1).c_str(), text), 0);
    EXPECT_STREQ(text.c_str(), "first");

    // The same steps without moving the selection: now the Yes overwrites save 1. The next free
    // number would be 3, so its absence shows that no new file was made.
    Select(0);
    Edit()->SetText("renamed");
    Command(kSaveButton);
    Answer(kYes);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(ReadSaveInfo(MakeSaveFileName(1).c_str(), text), 0);
    EXPECT_STREQ(text.c_str(), "renamed") << "the same file keeps its number";
    EXPECT_FALSE(SaveExists(3));
}

TEST_F(SaveLoadDialogTest, DeletingRemovesSaveAndCompanionAndBringsBackTheDefaultText)
{
    MakeSave(4, "doomed");
    MakeSave(100004, "companion");
    Open(kSaveMode);
    // Read before a row is selected, because selecting puts that save's description into the box.
    const std::string fallback = Edit()->GetText();
    Select(0);
    Command(kDeleteSaveButton);
    // A No must leave the file alone and let the same question be asked again.
    Answer(kNo);
    EXPECT_TRUE(SaveExists(4));
    Command(kDeleteSaveButton);
    Answer(kYes);
    EXPECT_FALSE(SaveExists(4));
    EXPECT_FALSE(SaveExists(100004));
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_TRUE(dialog->FileNames().empty());
    EXPECT_EQ(std::string(Edit()->GetText()), fallback);
    EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(SaveLoadDialogTest, KeysEscapeClearsTheSelectionFirstAndEnterSavesOnlyInTheSaveDialog)
{
    MakeSave(1, "one");
    Open(kSaveMode);
    Select(0);
    // The first Escape only drops the selection; the second, with nothing selected, closes the
    // dialog as cancelled.
    Key(27);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(List()->GetCurSel(), -1);
    Key(27);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(dialog->Cancelled());

    Open(kSaveMode);
    Edit()->SetText("");
    Key(13);
    EXPECT_TRUE(dialog->IsOpen()) << "an empty description saves nothing";
    // Save 1 exists, so 2 is the number a wrongly accepted save would have taken.
    EXPECT_FALSE(SaveExists(2));

    Open(kLoadMode);
    // Enter does not load here, and a single Escape closes the load dialog without first clearing
    // a selection.
    Key(13);
    EXPECT_TRUE(dialog->IsOpen());
    Key(27);
    EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(SaveLoadDialogTest, ALoadWhoseLevelChangedAsksFirst)
{
    MakeSave(6, "old level");
    // Writes the level again after the save was made, so the level on disk no longer matches the
    // one the save belongs to.
    WriteLevel("Plain", 64, 64, 9);
    Open(kLoadMode);
    Select(0);
    Command(kLoadButton);
    ASSERT_EQ(dialog->PendingQuestion(), kAskLevelChanged);
    Answer(kNo);
    EXPECT_TRUE(dialog->IsOpen());
    Command(kLoadButton);
    Answer(kYes);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(dialog->Cancelled());
    // After a Yes the dialog closes uncancelled and still names the chosen file.
    EXPECT_STREQ(dialog->FileToLoad().c_str(), MakeSaveFileName(6).c_str());
}

// Damaged copies of a real save, chosen in the load dialog: the stored file cut or with a field set to a huge
// value, the inflated body cut or damaged under a header of its own. Each loads whole or is refused with the
// running game going on as it was, and the save they were copied from is never written and still loads.
TEST_F(SaveLoadDialogTest, DamagedSavesChosenInTheLoadDialogLoadWholeOrLeaveTheGameAsItWas)
{
    for (int i = 0; i < 10; ++i)
        GameStep(0);
    MakeSave(3, "Good");
    std::string disk;
    ASSERT_TRUE(CFileSystem::Global().MapOutputName(MakeSaveFileName(3).c_str(), disk));
    std::vector<uint8_t> stored, inflated;
    ASSERT_TRUE(plat::ReadWholeFile(disk, stored));
    {
        // Reading with the same flag bits that inflatedAs writes with gives the unpacked content,
        // whereas stored holds the bytes as they lie on disk.
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(3).c_str(), 0x6000 | kStreamRead));
        uint8_t byte = 0;
        while (file.ReadByte(byte).GetState() == kStreamOk)
            inflated.push_back(byte);
    }
    // Guarantees that the offsets computed below leave room for a four-byte field.
    ASSERT_GT(inflated.size(), 64u);
    // Writes the bytes unchanged, so the damage sits in the stored form itself.
    auto storedAs = [](int32_t number, const std::vector<uint8_t>& bytes) {
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(number).c_str(), kStreamWrite));
        file.Write(bytes.data(), int32_t(bytes.size()));
        ASSERT_TRUE(file.Close());
    };
    // Puts a sound header before the body, so the dialog can offer the save and the damage is met
    // only while loading.
    auto inflatedAs = [](int32_t number, const std::vector<uint8_t>& body) {
        CVfsFile file;
        ASSERT_TRUE(file.Open(MakeSaveFileName(number).c_str(), 0x6000 | kStreamWrite));
        plat::Guid guid = TestGuid(2, 4);
        WriteFileHeader(file, &guid, "Damaged", kCurrentSaveVersion, true);
        file.Write(body.data(), int32_t(body.size()));
        ASSERT_TRUE(file.Close());
    };
    // Takes the bytes by value, so the source stays intact for the next case. The offset need not
    // be aligned, hence memcpy; at + 4 must not pass the end.
    auto withField = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    auto cut = [](const std::vector<uint8_t>& bytes, size_t size) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
    };
    storedAs(10, cut(stored, stored.size() * 2 / 3));
    storedAs(11, withField(stored, stored.size() / 2, 0xFFFFFFFFu));
    inflatedAs(12, cut(inflated, inflated.size() / 2));
    // Dividing and multiplying by 4 rounds the offset down to a multiple of four: for 1000 bytes,
    // 1000 / 3 = 333 becomes 332.
    inflatedAs(13, withField(inflated, inflated.size() / 3 / 4 * 4, 0x7FFFFFFFu));
    inflatedAs(14, withField(inflated, inflated.size() * 3 / 4 / 4 * 4, 0xFFFFFFFFu));

    SessionTables& session = GetSessionTables();
    // No step has run since the save, so this is the tick count stored in it and in the damaged
    // copies.
    const uint32_t savedTicks = session.tickCounter;
    // Returns false if the file is not listed. True means only that the load was tried; the caller
    // finds out from the tick counter whether it succeeded. The row is searched by name because
    // unlisted copies shift the rows.
    auto chooseAndLoad = [&](int32_t number) {
        Open(kLoadMode);
        int32_t row = -1;
        for (size_t i = 0; i < dialog->FileNames().size(); ++i)
            if (dialog->FileNames()[i] == MakeSaveFileName(number))
                row = int32_t(i);
        if (row < 0)
            return false; // a header that does not read is not offered
        Select(row);
        Command(kLoadButton);
        if (dialog->PendingQuestion() == kAskLevelChanged)
            Answer(kYes);
        EXPECT_FALSE(dialog->IsOpen()) << number;
        return true;
    };
    int32_t refused = 0;
    for (int32_t number : {10, 11, 12, 13, 14}) {
        // Steps after the save tell a load that went through from one that was refused.
        for (int i = 0; i < 5; ++i)
            GameStep(0);
        const uint64_t before = HashSessionState();
        const uint32_t ticks = session.tickCounter;
        if (!chooseAndLoad(number)) {
            ++refused;
            continue;
        }
        // With 10 saved ticks, five more steps give 15: a counter back at 10 means the save was
        // loaded, and one still at 15 means it was refused. A refused load must also leave the
        // session hash unchanged.
        const bool loaded = session.tickCounter == savedTicks;
        if (!loaded) {
            ++refused;
            EXPECT_EQ(session.tickCounter, ticks) << number;
            EXPECT_EQ(HashSessionState(), before) << number;
        }
        EXPECT_EQ(session.gameMode, kModeSkirmish) << number;
        EXPECT_TRUE(IsGameTickThreadRunning()) << number;
    }
    // Counts saves that were not listed as well as loads that failed. The copies with a changed
    // field may go either way.
    EXPECT_GE(refused, 2) << "the cut ones at least";

    std::vector<uint8_t> after;
    ASSERT_TRUE(plat::ReadWholeFile(disk, after));
    EXPECT_EQ(after, stored);
    // Moves the counter off savedTicks, so that the equality below can only come from loading save
    // 3.
    GameStep(0);
    ASSERT_TRUE(chooseAndLoad(3));
    EXPECT_EQ(session.tickCounter, savedTicks);
    EXPECT_EQ(session.gameMode, kModeSkirmish);
}

TEST_F(SaveLoadDialogTest, DescriptionsAreLimitedAndNeverNameTheFile)
{
    const std::string tooLong(300, 'x');
    const struct
    {
        std::string typed;
        std::string stored;
    } cases[] = {
        {tooLong, tooLong.substr(0, kSaveDescriptionLimit)},
        {"..\\..\\outside", "..\\..\\outside"},
        {"a/b:c", "a/b:c"},
    };
    int32_t number = 0;
    for (const auto& c : cases) {
        Open(kSaveMode);
        // Clears the default description first, so that only the inserted text is saved.
        Edit()->SetText("");
        Edit()->InsertText(c.typed.c_str());
        Command(kSaveButton);
        // The folder starts empty, so the saves take 0, 1 and 2 in turn, whatever path characters
        // the description holds.
        ASSERT_TRUE(SaveExists(number)) << c.typed << ": the file is numbered in the profile's folder";
        CString text;
        ReadSaveInfo(MakeSaveFileName(number).c_str(), text);
        EXPECT_EQ(std::string(text.c_str()), c.stored);
        ++number;
    }
    Open(kLoadMode);
    EXPECT_EQ(dialog->Descriptions().size(), 3u);
    EXPECT_EQ(std::string(dialog->Descriptions()[0].c_str()), tooLong.substr(0, kSaveDescriptionLimit));
}

TEST_F(SaveLoadDialogTest, NumbersOfFileNames)
{
    // The number is read from the leading digits after the last backslash: "12abc" gives 12, a
    // leading space is skipped, and no extension is needed. No digits, or a value too large for 32
    // bits, gives -1.
    const struct
    {
        const char* name;
        int32_t number;
    } cases[] = {
        {"Players\\A\\000012.sav", 12}, {"000000.sav", 0}, {"Players\\A\\named.sav", -1},
        {"Players\\A.b\\7", 7},         {"", -1},          {"Players\\A\\12abc.sav", 12},
        {"P\\99999999999.sav", -1},      {"P\\ 42.sav", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSaveNumber(c.name), c.number) << c.name;
    uint16_t noTime[8] = {};
    // The two times differ only in their seventh word, so even that small a step must change the
    // order.
    uint16_t early[8] = {2026, 1, 0, 2, 10, 0, 0, 0}, later[8] = {2026, 1, 0, 2, 10, 0, 1, 0};
    EXPECT_EQ(SaveTimeValue(noTime), 0);
    EXPECT_LT(SaveTimeValue(early), SaveTimeValue(later));
}

} // namespace save_load_dialog_test
