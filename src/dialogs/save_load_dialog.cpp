/*
 * Runs the list of saved games in save or load mode. OnInit collects the profile's save files,
 * sorts them and fills the list box, so that row i, fileNames[i] and descriptions[i] belong to one
 * save; later steps rely on that match. DialogProc turns buttons, keys and double clicks into
 * OnSave, OnLoad or a delete question. AskConfirmation notes what was asked, the timer polls the
 * shared answer and OnConfirmationResult acts on it. A save chosen for loading is only noted while
 * the dialog is open; OnClosed loads it. Sort numbers, quick-save flags, the answer and the last
 * box are static state shared between dialogs.
 */
#include "dialogs/save_load_dialog.h"

#include "dialogs/player_profile.h"
#include "foundation/file_stream.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "gameview/startup_services.h"
#include "panels/format_text.h"
#include "panels/free_area.h"
#include "platform/resource.h"
#include "shell/game_mode_link.h"
#include "shell/game_tick.h"
#include "shell/saved_game.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int32_t kSavePatternId = 6914;
constexpr int32_t kSaveIndexId = 6915;
constexpr int32_t kFrontEndBoxLook = 58;
constexpr uint32_t kBoxOk = 0;
constexpr uint32_t kBoxYesNo = 4;
constexpr int32_t kSaveLoadDialogAnswerYes = 6;
constexpr int32_t kKeyBack = 8;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kSaveLoadDialogKeyEscape = 27;
// The quick saves are 20000 to 20003, one for each entry of quickSaveFlags.
constexpr int32_t kQuickSaveLast = kFirstReservedSave + 3;
// Numbers from here on are left out of the list in both modes; WriteSaveIndex also adds this value
// to a save's number to name its companion.
constexpr int32_t kShellSavesEnd = 100000;

// Shared by every dialog of this class: the numbers run parallel to the lists while they are built and sorted.
struct ClassState
{
    std::vector<int32_t> numbers;
    // Entry i tells whether save 20000 + i was found.
    bool quickSaveFlags[4] = {};
    int32_t questionResult = -1;
    CDialog* lastBox = nullptr; // counted, so that a test may answer it
};

// Made on the first call and kept for the run, so the address handed to a question box outlives
// the dialog that asked.
ClassState& Shared()
{
    static ClassState state;
    return state;
}

CScheme* BoxLook()
{
    return CurrentGameMode() >= 4 ? GetInterfaceScheme(kFrontEndBoxLook) : nullptr;
}

// Keeps the new box as the last one with a counted reference and gives back the reference of the
// one before. When no box could be made, null is kept and returned, so a caller must test it
// before use.
CDialog* ShowBox(const char* text, uint32_t type, int32_t* result)
{
    CDialog* box = ShowMessageBox(text, type, nullptr, result, BoxLook(), nullptr, 1);
    if (box != nullptr)
        box->AddRef();
    if (CDialog* old = std::exchange(Shared().lastBox, box))
        old->Release();
    return box;
}

// The translated key as a format of one text; a text that does not fit shows the key.
CString FormatWithName(const char* key, const char* name)
{
    CString out;
    FormatTranslatedPrintf(out, key, {FormatArg(name)});
    return out;
}

bool IsQuickSave(int32_t number)
{
    return number >= kFirstReservedSave && number <= kQuickSaveLast;
}

// Whether entry a comes before entry b; f is the first free quick-save slot.
bool ComesBefore(const CString& nameA, int32_t numberA, const CString& nameB, int32_t numberB, int32_t f)
{
    // With slots 0, 1 and 3 in use f is 2: slot 3 lies above the gap and goes first, giving 3, 0,
    // 1. With all four in use f stays 0, neither test below holds, and the order is 0, 1, 2, 3.
    const int32_t base = kFirstReservedSave;
    if (numberA >= base && numberA < 40000 && numberB >= base && numberB < 40000) {
        const int32_t a = numberA - base, b = numberB - base;
        if (a < f && b > f)
            return false;
        if (b < f && a > f)
            return true;
        return numberA < numberB;
    }
    return std::strcmp(nameA.c_str(), nameB.c_str()) < 0;
}

std::string AfterLastBackslash(const char* name)
{
    const char* slash = std::strrchr(name, '\\');
    return slash != nullptr ? slash + 1 : name;
}

// An empty folder stays empty, so joining a name to it does not produce a path from the root.
std::string WithTrailingBackslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Counts Gregorian days from 1 March of year 0. Years start in March here, which puts the leap day
// at the end of a year. 1 March 2000 gives era 5 and no rest, 5 * 146097 = 730485; 1 January 2000
// counts into 1999 and gives 730425, 60 days less.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is lowered by 399 first: -1 gives era -1,
    // not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before it: April gives
    // 155 / 5 = 31, May 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

} // namespace

// Widens days to hours, minutes, seconds and milliseconds in turn. t[2], the day of the week,
// takes no part. An accepted year is at least 1, so a real time stays above the 0 that means no
// time.
int64_t SaveTimeValue(const uint16_t (&t)[8])
{
    if (t[0] == 0 || t[1] == 0 || t[1] > 12 || t[3] == 0 || t[3] > 31)
        return 0;
    const int64_t days = DaysFromCivil(t[0], t[1], t[3]);
    return (((days * 24 + t[4]) * 60 + t[5]) * 60 + t[6]) * 1000 + t[7];
}

int32_t& CSaveLoadDialog::QuestionResult()
{
    return Shared().questionResult;
}

CDialog* CSaveLoadDialog::LastBox()
{
    return Shared().lastBox;
}

// OnClosed takes the held window in load mode only; a reference still here, as after a save
// dialog, is given back now.
CSaveLoadDialog::~CSaveLoadDialog()
{
    if (CDialog* held = std::exchange(heldWindow, nullptr))
        held->Release();
}

CSaveLoadDialog* CSaveLoadDialog::Open(int32_t newMode, int32_t newReturnScreen, CDialog* held)
{
    auto* dialog = new CSaveLoadDialog;
    // The mode is set before Run brings DialogProc its messages, because OnInit chooses its work
    // by it; a value other than kLoadMode counts as save mode.
    dialog->mode = newMode == kLoadMode ? kLoadMode : kSaveMode;
    dialog->returnScreen = newReturnScreen;
    if (held != nullptr)
        held->AddRef();
    dialog->heldWindow = held;
    const int32_t templateId = dialog->mode == kLoadMode ? kLoadDialogTemplate : kSaveDialogTemplate;
    if (dialog->CreateFromTemplate(templateId, nullptr) != 1 || dialog->Run(&DialogProc, 0, 1, 0) != 1) {
        dialog->Release();
        return nullptr;
    }
    if (newReturnScreen == -1) {
        const UiRect& r = dialog->GetRect();
        int32_t x = 0, y = 0;
        CenterInFreeArea(r.Width(), r.Height(), x, y);
        // MoveBy takes a distance, so the present corner is subtracted: wanted 300 and now 120
        // moves by 180.
        dialog->MoveBy(x - r.left, y - r.top);
    }
    return dialog;
}

CListBox* CSaveLoadDialog::List()
{
    return dynamic_cast<CListBox*>(GetItem(kSaveListItem));
}

// Checks the list's row against fileNames, so callers may use the answer as an index into both
// vectors once they have ruled out -1.
int32_t CSaveLoadDialog::Selection()
{
    CListBox* list = List();
    if (list == nullptr || list->Mode() != 0)
        return -1;
    const int32_t selected = list->GetCurSel();
    return selected >= 0 && selected < int32_t(fileNames.size()) ? selected : -1;
}

void CSaveLoadDialog::EndWith(int32_t cancelledFlag)
{
    // Set before the dialog ends, because OnClosed reads it.
    cancelled = cancelledFlag;
    EndDialog(-1);
}

void CSaveLoadDialog::ShowError(const char* text)
{
    ShowBox(text, kBoxOk, nullptr);
}

// Clears only the two member lists. The caller must have cleared the shared numbers and flags, as
// OnInit does, or the numbers would no longer line up with the names.
void CSaveLoadDialog::CollectSaves()
{
    FinishPendingSave(true);
    ClassState& s = Shared();
    const std::string pattern = WithTrailingBackslash(ProfileFolder().c_str()) + plat::LoadString(kSavePatternId);
    fileNames.clear();
    descriptions.clear();
    CFileSystem& fs = CFileSystem::Global();
    std::string name;
    const int search = fs.FindFirst(pattern, name);
    // A negative search means no match, and 0 from FindNext means one more. The step stands in the
    // loop head so that a skipped file still moves the search on.
    for (bool more = search >= 0; more; more = fs.FindNext(search, name) == 0) {
        CFileEntry entry;
        const bool known = fs.FindFile(name, entry) != nullptr;
        const CString description = known && !entry.title.empty() ? entry.title.c_str() : name.c_str();
        const int32_t number = GetSaveNumber(name.c_str());
        // Save mode lists only numbers below 20000, so a reserved save cannot be picked for
        // overwriting. 20001 shows when loading but not when saving, 100001 in neither.
        if (!((number < kFirstReservedSave || mode == kLoadMode) && number < kShellSavesEnd))
            continue;
        if (IsQuickSave(number))
            s.quickSaveFlags[number - kFirstReservedSave] = true;
        fileNames.emplace_back(name.c_str());
        descriptions.push_back(description);
        s.numbers.push_back(number);
    }
    if (search >= 0)
        fs.FindClose(search);
}

// A selection sort that swaps all three lists at once, so a row keeps its name, text and number
// together.
void CSaveLoadDialog::SortSaves(std::vector<CString>& names, std::vector<CString>& texts,
                                std::vector<int32_t>& numbers, const bool (&flags)[4])
{
    int32_t f = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (!flags[slot]) {
            f = slot;
            break;
        }
    // Unequal lists are sorted up to the shortest. Testing p + 1 < n, not p < n - 1, keeps the
    // unsigned size from wrapping when n is 0.
    const size_t n = std::min({names.size(), texts.size(), numbers.size()});
    for (size_t p = 0; p + 1 < n; ++p) {
        size_t best = p;
        for (size_t i = p + 1; i < n; ++i)
            if (ComesBefore(names[i], numbers[i], names[best], numbers[best], f))
                best = i;
        if (best != p) {
            std::swap(names[p], names[best]);
            std::swap(texts[p], texts[best]);
            std::swap(numbers[p], numbers[best]);
        }
    }
}

CString CSaveLoadDialog::MakeSavePath(int32_t number)
{
    return MakeSaveFileName(number);
}

void CSaveLoadDialog::OnInit()
{
    ClassState& s = Shared();
    s.numbers.clear();
    for (bool& flag : s.quickSaveFlags)
        flag = false;
    CListBox* list = List();
    CollectSaves();
    SortSaves(fileNames, descriptions, s.numbers, s.quickSaveFlags);
    int32_t latest = -1;
    int64_t latestTime = 0;
    for (size_t i = 0; i < fileNames.size(); ++i) {
        // The row goes in before the time is read, so a save without a readable time is listed too
        // and the rows stay aligned with the vectors.
        if (list != nullptr)
            list->InsertItem(list->GetCount(), descriptions[i].c_str(), 0);
        uint16_t saved[8] = {};
        if (!ReadSaveTime(fileNames[i].c_str(), saved))
            continue;
        const int64_t value = SaveTimeValue(saved);
        // Starting from 0 rules out saves without a time; the strict compare keeps the upper row
        // when two times are equal.
        if (value > latestTime) {
            latestTime = value;
            latest = int32_t(i);
        }
    }
    if (mode == kLoadMode) {
        WriteSaveIndex();
        if (latest >= 0 && list != nullptr) {
            list->SetCurSel(latest);
            list->EnsureVisible(latest);
        }
    } else {
        // Kept as a member because deleting a save may put this text back into the edit box.
        defaultDescription = MakeTitleWithPlayTime();
        if (auto* edit = dynamic_cast<CEdit*>(GetItem(kSaveDescriptionItem))) {
            edit->SetLimit(kSaveDescriptionLimit);
            edit->SetText(defaultDescription.c_str());
        }
    }
    if (list != nullptr)
        SetFocusChild(list, 0);
    // Remembered only when this dialog did the pausing, so closing it leaves an earlier pause
    // alone.
    if (!IsGamePaused() && SetGamePaused(1))
        pausedGame = 1;
    // Only the sort needs the numbers; a later deletion changes the other two lists and not this
    // one.
    s.numbers.clear();
}

// Writes the player's name and then one line for each save in list order: file name, companion
// name if the save has a number, an arrow between tabs, and the description. Without a usable file
// it returns and the dialog goes on.
void CSaveLoadDialog::WriteSaveIndex()
{
    const std::string path = CFileSystem::Global().GetOutputFolder() + WithTrailingBackslash(ProfileFolder().c_str()) +
                             plat::LoadString(kSaveIndexId);
    // Binary, not text mode: the lines end in a single line feed.
    CFileStream file(path.c_str(), kStreamWrite);
    if (!file.IsUsable())
        return;
    std::string text = std::string(GetProfilePlayerName().c_str()) + ":\n";
    for (size_t i = 0; i < fileNames.size(); ++i) {
        const char* name = fileNames[i].c_str();
        text += AfterLastBackslash(name);
        const int32_t number = GetSaveNumber(name);
        if (number >= 0) {
            char companion[16];
            // Listed numbers are below 100000, so the sum has six digits and fits the buffer: save
            // 12 gives 100012, a number CollectSaves would not list.
            std::snprintf(companion, sizeof companion, "%06d", number + kShellSavesEnd);
            const std::string pattern = plat::LoadString(kSavePatternId);
            const size_t dot = pattern.rfind('.');
            text += std::string(" + ") + companion + (dot == std::string::npos ? "" : pattern.substr(dot));
        }
        text += "\t->\t";
        text += descriptions[i].c_str();
        text += "\n";
    }
    file.Write(text.data(), int32_t(text.size()));
    file.Close();
}

// An empty description does nothing. With a row selected the save waits for the overwrite
// question, and OnConfirmationResult writes it; otherwise a new file is written at once.
void CSaveLoadDialog::OnSave()
{
    if (mode != kSaveMode)
        return;
    CString text;
    GetItemText(kSaveDescriptionItem, text);
    if (text.IsEmpty())
        return;
    const int32_t selected = Selection();
    if (selected >= 0) {
        questionIndex = selected;
        AskConfirmation(kAskOverwrite, descriptions[size_t(selected)].c_str());
        return;
    }
    int32_t largest = -1;
    for (const CString& name : fileNames)
        largest = std::max(largest, GetSaveNumber(name.c_str()));
    // One above the largest, without filling gaps: saves 3 and 7 give 8, an empty list gives 0.
    const int32_t number = largest + 1;
    // The numbers from 20000 on are the quick saves' and the shell's own: taking one would overwrite them unasked.
    if (number >= kFirstReservedSave) {
        ShowError(Translate("translateSaveLoadNoFreeNumberMessage"));
        return;
    }
    const CString path = MakeSavePath(number);
    if (SaveGame(path.c_str(), text.c_str(), 1))
        GameInterfacePrint(Translate("translateConsoleSaveMessage"));
    else
        ShowError(FormatWithName("translateSaveLoadErrorSaveMessage", path.c_str()).c_str());
    // The dialog ends after a failed save too, once the error box has been asked for.
    EndWith(0);
}

void CSaveLoadDialog::OnLoad()
{
    if (mode != kLoadMode)
        return;
    const int32_t selected = Selection();
    if (selected < 0)
        return;
    const CString& file = fileNames[size_t(selected)];
    CString name;
    const int32_t code = CheckSaveFile(file.c_str(), name);
    switch (code) {
    case 0:
        fileToLoad = file;
        EndWith(0);
        break;
    case 1:
        fileToLoad = file;
        // Stays cancelled until Yes arrives, so ending the dialog some other way loads nothing
        // although fileToLoad is set.
        cancelled = 1;
        questionIndex = selected;
        AskConfirmation(kAskLevelChanged, name.c_str());
        break;
    case 3:
    case 4:
        ShowError(FormatWithName("translateSaveLoadErrorMissingFileMessage", name.c_str()).c_str());
        break;
    default:
        ShowError(Translate("translateSaveLoadErrorVersionMessage"));
        break;
    }
}

// The caller sets questionIndex first. A box that could not be made leaves no pending question, so
// the timer has nothing to wait for.
void CSaveLoadDialog::AskConfirmation(int32_t kind, const char* name)
{
    const char* key = kind == kAskOverwrite ? "translateSaveLoadOverwriteMessage"
                      : kind == kAskDelete  ? "translateSaveLoadDeleteMessage"
                                            : "translateSaveLoadWarningLandChanged";
    const CString text = FormatWithName(key, name);
    CDialog* box = ShowBox(text.c_str(), kBoxYesNo, &QuestionResult());
    if (box == nullptr) {
        pendingQuestion = kNoQuestion;
        return;
    }
    pendingQuestion = kind;
    const UiRect& mine = GetRect();
    const UiRect& its = box->GetRect();
    // Centres the box on the dialog: left 100, width 400 and a box 200 wide give 100 + 200 - 100 =
    // 200.
    const int32_t left = mine.left + mine.Width() / 2 - its.Width() / 2;
    const int32_t top = mine.top + mine.Height() / 2 - its.Height() / 2;
    box->MoveBy(left - its.left, top - its.top);
}

void CSaveLoadDialog::OnConfirmationResult()
{
    const int32_t answer = QuestionResult();
    // Still open: the question stays pending and the next timer message looks again.
    if (answer == -1)
        return;
    // Cleared before acting, so one answer is handled once.
    const int32_t kind = std::exchange(pendingQuestion, kNoQuestion);
    const int32_t index = questionIndex;
    // The list stays usable while the box is open, so a Yes counts only if the row asked about is
    // still selected.
    if (answer != kSaveLoadDialogAnswerYes || Selection() != index || index < 0 || index >= int32_t(fileNames.size()))
        return;
    switch (kind) {
    case kAskOverwrite: {
        CString text;
        GetItemText(kSaveDescriptionItem, text);
        const CString file = fileNames[size_t(index)];
        if (SaveGame(file.c_str(), text.c_str(), 1))
            GameInterfacePrint(Translate("translateConsoleSaveMessage"));
        else
            ShowError(FormatWithName("translateSaveLoadErrorSaveMessage", file.c_str()).c_str());
        EndWith(0);
        break;
    }
    case kAskDelete: {
        if (!DeleteSavedGame(fileNames[size_t(index)].c_str()))
            break;
        if (mode == kSaveMode) {
            CString text;
            GetItemText(kSaveDescriptionItem, text);
            // Only a text still equal to the deleted save's description is replaced; what the
            // player typed stays. The compare must come before the erase below.
            if (std::strcmp(text.c_str(), descriptions[size_t(index)].c_str()) == 0)
                SetItemText(kSaveDescriptionItem, defaultDescription.c_str());
        }
        // The row and both vector entries go together, which keeps the indexes matched.
        if (CListBox* list = List())
            list->DeleteString(index);
        fileNames.erase(fileNames.begin() + index);
        descriptions.erase(descriptions.begin() + index);
        break;
    }
    case kAskLevelChanged:
        EndWith(0);
        break;
    default:
        break;
    }
}

// Undoes the dialog's own pause first. In load mode it then loads the chosen save, ends the held
// window, and if nothing was loaded returns to the front end, provided this dialog is still its
// screen.
void CSaveLoadDialog::OnClosed()
{
    if (pausedGame && IsGamePaused()) {
        SetGamePaused(0);
        pausedGame = 0;
    }
    if (mode == kSaveMode)
        return;
    const bool loaded = !cancelled && !fileToLoad.IsEmpty() && LoadGame(fileToLoad.c_str(), 1);
    if (CDialog* held = std::exchange(heldWindow, nullptr)) {
        if (held->IsOpen())
            held->EndDialog(-1);
        held->Release();
    }
    // A dialog that the interface closes while it changes screens leaves the next screen to it.
    if (!loaded && CurrentGameMode() >= 4 && InterfaceData().windows[kWinScreen] == this)
        ShowFrontEndScreen(returnScreen < 0 ? 0 : returnScreen);
}

int32_t CSaveLoadDialog::DialogProc(CDialog* window, uint32_t message, int32_t item, int32_t value)
{
    auto* dialog = dynamic_cast<CSaveLoadDialog*>(window);
    if (dialog == nullptr)
        return CDialog::DefaultProc(window, message, item, value);
    switch (message) {
    case kMsgInit:
        dialog->OnInit();
        return 1;
    case kMsgCommand:
        switch (item) {
        case kLoadButton:
            dialog->OnLoad();
            break;
        case kSaveButton:
            dialog->OnSave();
            break;
        case kDeleteSaveButton:
            if (const int32_t selected = dialog->Selection(); selected >= 0) {
                dialog->questionIndex = selected;
                dialog->AskConfirmation(kAskDelete, dialog->descriptions[size_t(selected)].c_str());
            }
            break;
        case 2:
            dialog->EndWith(1);
            break;
        default:
            break;
        }
        return 1;
    case kMsgSelectionChanged:
        if (item == kSaveListItem && dialog->mode == kSaveMode)
            if (const int32_t selected = dialog->Selection(); selected >= 0)
                dialog->SetItemText(kSaveDescriptionItem, dialog->descriptions[size_t(selected)].c_str());
        // The default handling still runs after the description has been copied.
        CDialog::DefaultProc(window, message, item, value);
        return 1;
    case kMsgKeyUp: {
        const int32_t key = value & 0xFF;
        const int32_t selected = dialog->Selection();
        // Backspace asks for deletion only with the focus on the list; in the edit box it belongs
        // to the text.
        if (key == kKeyBack && selected >= 0 && dialog->GetFocusChild(nullptr) == dialog->List()) {
            dialog->questionIndex = selected;
            dialog->AskConfirmation(kAskDelete, dialog->descriptions[size_t(selected)].c_str());
        } else if (key == kSaveLoadDialogKeyEscape) {
            // In save mode the first Escape only drops the selection, so that a new save can be
            // made; the next one cancels the dialog.
            if (dialog->mode == kSaveMode && selected >= 0)
                dialog->List()->SetCurSel(-1);
            else
                dialog->EndWith(1);
        } else if (key == kKeyEnter) {
            if (dialog->mode == kSaveMode)
                dialog->OnSave();
        } else {
            CDialog::DefaultProc(window, message, item, value);
        }
        return 1;
    }
    case kMsgTimer:
        // While a question is pending, the timer serves the poll instead of the default handling.
        if (dialog->pendingQuestion != kNoQuestion)
            dialog->OnConfirmationResult();
        else
            CDialog::DefaultProc(window, message, item, value);
        return 1;
    case kMsgLButtonDblClk:
        if (item == kSaveListItem && dialog->Selection() >= 0) {
            if (dialog->mode == kLoadMode)
                dialog->OnLoad();
            else
                dialog->OnSave();
        }
        return 1;
    case kMsgEnded:
        dialog->OnClosed();
        return 1;
    default:
        CDialog::DefaultProc(window, message, item, value);
        return 1;
    }
}
