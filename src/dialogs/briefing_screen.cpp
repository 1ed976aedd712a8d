/*
 * Shows mission texts in a tabbed dialog with a pager and a goals page, and cuts long texts into
 * rows that fit. ShowBriefing and ShowBriefingKey both go through OpenBriefing, which creates the
 * dialog and runs it; the init message builds the pages and pauses a running game, and the ended
 * message lets it go on. One static BriefingState carries the shown index and the flags between
 * these steps. A call while the dialog is open just sets the refresh flag, which a later command
 * or timer message acts on.
 */
#include "dialogs/briefing_screen.h"

#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/interface_calls.h"
#include "panels/free_area.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/popup_dialog.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint32_t kBriefingPageStyle = 0x10000001;
constexpr uint32_t kBriefingListStyle = 0x90004C45;
constexpr uint32_t kBriefingTextStyle = 0x90000000;
constexpr int32_t kBriefingRowId = 0xFFFF;
constexpr int32_t kBriefingLookList = 6;
constexpr int32_t kBriefingLookMargin = 10;
constexpr int32_t kBriefingLookNextImage = 53;
constexpr int32_t kBriefingLookPreviousImage = 55;
constexpr int32_t kBriefingLookGoal = 60;
// Asks for the single text behind BriefingKey; the other arguments, 0 and 1, choose the tab to
// start on.
constexpr int32_t kBriefingArgumentKey = -1;
constexpr int32_t kBriefingKeyReturn = 13;
constexpr int32_t kBriefingKeyEscape = 27;

BriefingState& Briefing()
{
    static BriefingState state;
    return state;
}

// The dialog while it exists (one reference), and the text key of an internal caller's opening.
CDialog*& BriefingDialog()
{
    static CDialog* dialog = nullptr;
    return dialog;
}

// Holds the key from ShowBriefingKey until BuildPages reads it during the init message.
std::string& BriefingKey()
{
    static std::string key;
    return key;
}

const CMissionScript* BriefingMission()
{
    const CWorld* world = GetSessionTables().currentWorld;
    return world ? world->missionScript : nullptr;
}

int32_t BriefingCount()
{
    const CMissionScript* mission = BriefingMission();
    return mission ? mission->briefings.GetSize() : 0;
}

// A scheme element's size value, the unit of the pages' layout; a missing element gives a usable unit.
int32_t BriefingUnit(int32_t element)
{
    const CScheme* look = GetInterfaceScheme(element);
    // The sign of the height is dropped, so -20 gives a unit of 20; a height of 0 gives 16.
    const int32_t value = look ? std::abs(look->height) : 0;
    return value > 0 ? value : 16;
}

int32_t BriefingTextWidth(int32_t element, const std::string& text)
{
    const CScheme* look = GetInterfaceScheme(element);
    const CSchemeState* state = look ? look->GetState(0) : nullptr;
    const CBitmapFont* font = state ? GetInterfaceFont(state->FontNumber()) : nullptr;
    // Without a font the width is estimated at 8 per character, so five characters count as 40 and
    // the row cutting still works.
    return font ? LayoutText(text.c_str(), 0x80, *font, -1).width : int32_t(text.size()) * 8;
}

// Gives up the creating reference, whether or not the control was made. After a failed creation
// null is returned, because the Release may have dropped the last reference.
template <class Control> Control* BriefingAdopt(Control* control, int32_t made)
{
    control->Release(); // the page holds it
    return made ? control : nullptr;
}

CStatic* BriefingStatic(CDialog* page, const char* text, const UiRect& rect, int32_t id, int32_t look)
{
    auto* control = new CStatic;
    return BriefingAdopt(control, control->Create(text, kBriefingTextStyle, rect, page, id, GetInterfaceScheme(look)));
}

// Gives the text's size when no space follows, so the result can be used directly as a cut.
size_t BriefingNextSpace(const std::string& text, size_t from)
{
    const size_t space = text.find(' ', from);
    return space == std::string::npos ? text.size() : space;
}

// The last space after start and before cut, or npos.
size_t BriefingPreviousSpace(const std::string& text, size_t start, size_t cut)
{
    // The character at cut is not looked at, so repeated calls move backwards; one at start is not
    // either, so a row cut here is never empty. In "ab cd ef" with start 0 and cut 5 the result is
    // 2.
    for (size_t i = cut; i > start + 1;)
        if (text[--i] == ' ')
            return i;
    return std::string::npos;
}

// The page and list pointers carry no reference of their own: the tab control holds the pages, and
// the briefings page holds the list.
class CBriefingDialog : public CDialog
{
public:
    bool BuildPages(int32_t argument);
    void RenewCounter();
    void ShowText(const std::string& text);
    void ShowShown();
    void RefreshGoals();

    CTabCtrl* tabs = nullptr;
    CDialog* briefingsPage = nullptr;
    CDialog* goalsPage = nullptr;
    CListBox* list = nullptr;
    // From the goals page's top: the dialog is moved into place after it is built, and goals arrive later.
    int32_t goalTop = 0;
    // Indexed like the mission's goals; a set entry means that the goal already has its controls
    // on the page.
    std::vector<bool> goalShown;

private:
    void AddGoal(const MissionGoal& goal);
};

// Runs during the init message. A false result makes that message return 0, upon which
// OpenBriefing ends the dialog. For a key argument just the one text is shown and no goals page is
// made.
bool CBriefingDialog::BuildPages(int32_t argument)
{
    tabs = dynamic_cast<CTabCtrl*>(GetItem(kBriefingTabs));
    if (!tabs)
        return false;
    UiRect area;
    tabs->GetClientRect(area);
    auto* page = new CPopupDialog;
    const bool added = page->Create(kBriefingPageStyle, area, nullptr) &&
                       tabs->AddPage(0, page, Translate("translateDialogBriefings"));
    // The creating reference goes in either case; page stays usable below because the tab control
    // holds it once it is added.
    page->Release();
    if (!added)
        return false;
    briefingsPage = page;
    UiRect c;
    page->GetClientRect(c);
    const int32_t e = BriefingUnit(kBriefingLookNextImage);
    auto* newList = new CListBox;
    list = BriefingAdopt(newList, newList->Create(kBriefingListStyle, UiRect{c.left, c.top, c.right, c.bottom - 2 * e},
                                                  page, kBriefingList, GetInterfaceScheme(kBriefingLookList)));
    // The list leaves a strip two units high, and the counter and buttons sit half a unit below
    // the list. With e = 16 and a bottom of 300 the list ends at 268 and the controls run from 276
    // to 292.
    const int32_t top = c.bottom - 2 * e + e / 2;
    BriefingStatic(page, "", UiRect{c.left + e, top, c.left + 3 * e, top + e}, kBriefingCounter, kLookStatic);
    auto* previous = new CButton;
    BriefingAdopt(previous, previous->Create("", kBriefingTextStyle, UiRect{c.left + 4 * e, top, c.left + 5 * e, top + e},
                                             page, kBriefingPrevious, GetInterfaceScheme(kBriefingLookPreviousImage)));
    auto* next = new CButton;
    BriefingAdopt(next, next->Create("", kBriefingTextStyle,
                                     UiRect{c.left + 11 * e / 2, top, c.left + 13 * e / 2, top + e}, page, kBriefingNext,
                                     GetInterfaceScheme(kBriefingLookNextImage)));
    if (argument == kBriefingArgumentKey) {
        ShowText(Translate(BriefingKey().c_str()));
        return true;
    }
    BriefingState& state = Briefing();
    const int32_t count = BriefingCount();
    // OpenBriefing resets the index to -1, so a new dialog starts at the latest briefing: with
    // three of them at index 2. With none the index stays -1 and no text is shown.
    if (state.shown < 0 || state.shown >= count)
        state.shown = count - 1;
    RenewCounter();
    if (state.shown >= 0)
        ShowShown();

    auto* goals = new CPopupDialog;
    const bool goalsAdded = goals->Create(kBriefingPageStyle, area, nullptr) &&
                            tabs->AddPage(1, goals, Translate("translateDialogGoals"));
    goals->Release();
    if (!goalsAdded)
        return false;
    goalsPage = goals;
    UiRect g;
    goals->GetClientRect(g);
    goalTop = BriefingUnit(kBriefingLookGoal);
    state.goalsShown = 0;
    RefreshGoals();
    // Done last, since tab 1 exists only after the goals page has been added.
    tabs->SetCurSel(argument == 1 ? 1 : 0);
    return true;
}

void CBriefingDialog::RenewCounter()
{
    char text[32];
    // The index counts from 0 and the display from 1: index 0 of three gives "1/3", and no
    // briefings give "0/0" because the index is then -1.
    std::snprintf(text, sizeof text, "%d/%d", Briefing().shown + 1, BriefingCount());
    SetItemText(kBriefingCounter, text);
}

void CBriefingDialog::ShowShown()
{
    const CMissionScript* mission = BriefingMission();
    const int32_t shown = Briefing().shown;
    if (mission && shown >= 0 && shown < mission->briefings.GetSize())
        ShowText(mission->briefings[shown].c_str());
}

void CBriefingDialog::ShowText(const std::string& text)
{
    if (!list)
        return;
    list->ResetContent();
    UiRect r;
    list->GetClientRect(r);
    // A margin is taken off on both sides: a list 300 wide with a margin of 10 leaves 280 for the
    // text.
    const int32_t width = r.Width() - 2 * BriefingUnit(kBriefingLookMargin);
    const auto measure = [](const std::string& row) { return BriefingTextWidth(kBriefingLookList, row); };
    for (const std::string& row : CutBriefingRows(text, width, measure))
        list->InsertItem(list->GetCount(), row.c_str(), 0);
}

// Places the goal's box and text rows at goalTop, then moves goalTop past them, so the next goal
// goes below. With a unit of 16, three rows of text move it by 48.
void CBriefingDialog::AddGoal(const MissionGoal& goal)
{
    UiRect g;
    goalsPage->GetClientRect(g);
    const int32_t j = BriefingUnit(kBriefingLookGoal);
    const int32_t top = g.top + goalTop;
    if (CStatic* box = BriefingStatic(goalsPage, "", UiRect{g.left + j, top, g.left + 2 * j, top + j},
                                      kBriefingRowId, kBriefingLookGoal)) {
        // Bit 1 is tested before bit 2, so a goal with both set gets the look 0x100.
        const uint32_t look = (goal.state & 1) ? 0x100 : (goal.state & 2) ? 0x200 : 0;
        if (look)
            box->SetStateBits(look, 1);
    }
    // The text starts half a unit right of the box: with j = 16 and a left edge of 0 the box
    // covers 16 to 32 and the text begins at 40.
    UiRect row{g.left + 5 * j / 2, top, g.right - j, top + j};
    const auto measure = [](const std::string& text) { return BriefingTextWidth(kLookStatic, text); };
    const std::vector<std::string> rows = CutGoalRows(goal.text.c_str(), row.Width(), measure);
    for (const std::string& text : rows) {
        BriefingStatic(goalsPage, text.c_str(), row, kBriefingRowId, kLookStatic);
        row.top += j;
        row.bottom += j;
    }
    // A goal without text still keeps its box's row.
    goalTop += j * std::max<int32_t>(1, int32_t(rows.size()));
}

// Adds controls just for enabled goals that have none yet, so it can be called repeatedly. Nothing
// is taken away: a goal disabled later stays on the page and in the count.
void CBriefingDialog::RefreshGoals()
{
    const CMissionScript* mission = BriefingMission();
    if (!goalsPage || !mission)
        return;
    // Goals are known by their index: one made visible after later ones were shown is added, not mistaken for
    // one of them.
    if (goalShown.size() < size_t(mission->goals.GetSize()))
        goalShown.resize(size_t(mission->goals.GetSize()), false);
    int32_t shown = 0;
    for (int32_t i = 0; i < mission->goals.GetSize(); ++i) {
        const MissionGoal& goal = mission->goals[i];
        if (goal.enabled != 0 && !goalShown[size_t(i)]) {
            AddGoal(goal);
            goalShown[size_t(i)] = true;
        }
        shown += goalShown[size_t(i)] ? 1 : 0;
    }
    Briefing().goalsShown = shown;
}

// The paused-game flag tells whether this dialog stopped the game. A game that was already paused
// before the dialog opened therefore stays paused.
void BriefingEnded()
{
    BriefingState& state = Briefing();
    state.state &= ~BriefingState::kOpen;
    if (state.state & BriefingState::kPausedGame) {
        // Only a game that is still paused is let go; one that runs again stays running.
        if (IsGamePaused())
            InterfacePauseSinglePlayer(0);
        state.state &= ~BriefingState::kPausedGame;
    }
}

int32_t OpenBriefing(int32_t argument)
{
    BriefingState& state = Briefing();
    // An open dialog is neither rebuilt nor switched to the requested page; the argument is
    // dropped and a refresh is left for BriefingDialogProc.
    if (state.state & BriefingState::kOpen) {
        state.state |= BriefingState::kRefreshPending;
        return 1;
    }
    state.shown = -1;
    // A dialog that has ended keeps its reference here until the next opening. The holder is
    // emptied before the release, so it does not point at a dialog being destroyed.
    if (CDialog* old = std::exchange(BriefingDialog(), nullptr))
        old->Release();
    auto* dialog = new CBriefingDialog;
    BriefingDialog() = dialog;
    if (!dialog->CreateFromTemplate(kBriefingTemplate, GetInterfaceScheme(kLookDialog)))
        return 1;
    // Pages that cannot be added end the dialog at once.
    if (dialog->Run(BriefingDialogProc, argument, 1, 0) != 1) {
        dialog->EndDialog(-1);
        return 1;
    }
    // MoveBy takes an offset, so the present position is subtracted: a dialog at x = 100 that
    // belongs at 250 moves by 150.
    const UiRect& r = dialog->GetRect();
    int32_t x = 0, y = 0;
    CenterInFreeArea(r.Width(), r.Height(), x, y);
    dialog->MoveBy(x - r.left, y - r.top);
    return 1;
}

// The variable exists for its initializer, which registers the console command during static
// initialization.
[[maybe_unused]] const bool briefingCommandRegistered =
    CConsoleEntry::InitCommandIntInt("ShowBriefing", ShowBriefing).Register();

} // namespace

const BriefingState& GetBriefingState()
{
    return Briefing();
}

int32_t ShowBriefing(int32_t page)
{
    return OpenBriefing(page == 1 ? 1 : 0);
}

int32_t ShowBriefingKey(const char* key)
{
    // The key of an open dialog is left alone. The text is copied, so the caller's buffer may go
    // away afterwards, and a null key is stored as an empty one.
    if (!(Briefing().state & BriefingState::kOpen))
        BriefingKey() = key ? key : "";
    return OpenBriefing(kBriefingArgumentKey);
}

void ClearPendingBriefing()
{
    Briefing().state = 0;
}

CDialog* GetBriefingDialog()
{
    // The holder also keeps a dialog that has ended, so being open is checked separately.
    CDialog* dialog = BriefingDialog();
    return dialog && dialog->IsOpen() ? dialog : nullptr;
}

std::string BriefingPageCounter()
{
    CDialog* dialog = GetBriefingDialog();
    CString text;
    if (dialog)
        dialog->GetItemText(kBriefingCounter, text);
    return text.c_str();
}

int32_t BriefingDialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto* self = static_cast<CBriefingDialog*>(dialog);
    BriefingState& state = Briefing();
    switch (message) {
    case kMsgInit:
        if (!self->BuildPages(lparam))
            return 0;
        state.state |= BriefingState::kOpen;
        // The flag is set only when the game was running, which is how BriefingEnded knows that
        // the pause is its own to lift.
        if (!IsGamePaused()) {
            state.state |= BriefingState::kPausedGame;
            InterfacePauseSinglePlayer(1);
        }
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    case kMsgEnded:
        BriefingEnded();
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    case kMsgKeyDown:
        if ((lparam & 0xFF) == kBriefingKeyReturn || (lparam & 0xFF) == kBriefingKeyEscape) {
            dialog->EndDialog(-1);
            return 1;
        }
        break;
    case kMsgCommand:
        if (wparam == 1) {
            dialog->EndDialog(-1);
            return 1;
        }
        if (wparam == kBriefingNext || wparam == kBriefingPrevious) {
            const int32_t before = state.shown;
            // The index stops at both ends: with three briefings, next does nothing at 2 and
            // previous does nothing at 0.
            if (wparam == kBriefingNext && state.shown < BriefingCount() - 1)
                ++state.shown;
            else if (wparam == kBriefingPrevious && state.shown >= 1)
                --state.shown;
            if (state.shown != before)
                self->RenewCounter();
            self->ShowShown();
        }
        break;
    default:
        break;
    }
    // Comes after the switch, so a paging command has already moved the index. The shown briefing
    // stays the same while the count may grow: "2/2" becomes "2/3" when another briefing has
    // arrived.
    if ((message == kMsgCommand || message == kMsgTimer) && (state.state & BriefingState::kRefreshPending) &&
        dialog->IsOpen()) {
        state.state &= ~BriefingState::kRefreshPending;
        self->RenewCounter();
        self->RefreshGoals();
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}

// Cuts each paragraph at spaces into rows narrower than width, as far as its words allow. Empty
// paragraphs become empty rows, so blank lines survive; "a\n" gives the rows "a" and "".
std::vector<std::string> CutBriefingRows(const std::string& text, int32_t width, const BriefingMeasure& measure)
{
    std::vector<std::string> rows;
    size_t from = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string paragraph = text.substr(from, end - from);
        if (paragraph.empty()) {
            rows.emplace_back();
        } else {
            const int32_t paragraphWidth = std::max(1, measure(paragraph));
            // Estimates the characters per row from the paragraph's average width: 11 characters
            // measuring 110 give 8 for a width of 80. The 64-bit product avoids an overflow, and
            // the minimum of 1 keeps the search moving.
            const size_t guess =
                std::max<size_t>(1, size_t(int64_t(paragraph.size()) * std::max(0, width) / paragraphWidth));
            size_t start = 0;
            while (start < paragraph.size()) {
                // Goes forward from the guess to a space, then back one space at a time until the
                // row fits. For "aaa bbb ccc" at 10 per character and width 80 the first cut is
                // 11, which is too wide, then 7, giving "aaa bbb" and then "ccc".
                size_t cut = BriefingNextSpace(paragraph, std::min(paragraph.size(), start + guess));
                while (measure(paragraph.substr(start, cut - start)) >= width) {
                    const size_t back = BriefingPreviousSpace(paragraph, start, cut);
                    if (back == std::string::npos)
                        break; // a word wider than the row: cut where the search stopped
                    cut = back;
                }
                rows.push_back(paragraph.substr(start, cut - start));
                // The space at the cut is skipped, or the next row would begin with it.
                start = cut < paragraph.size() && paragraph[cut] == ' ' ? cut + 1 : cut;
            }
        }
        if (end >= text.size())
            break;
        from = end + 1;
    }
    return rows;
}

// Fixes the number of rows first and spreads the characters evenly over them. The cuts shift to
// spaces, so fewer rows may come out, but not more than planned.
std::vector<std::string> CutGoalRows(const std::string& text, int32_t width, const BriefingMeasure& measure)
{
    std::vector<std::string> rows;
    if (text.empty() || width <= 0)
        return rows;
    const int32_t total = measure(text);
    // Rounds up: a total of 250 for a width of 100 gives 3 rows, so 60 characters make 20 per row.
    const size_t count = size_t(std::max(1, (total + width - 1) / width));
    const size_t perRow = std::max<size_t>(1, text.size() / count);
    size_t start = 0;
    for (size_t k = 0; k < count && start < text.size(); ++k) {
        size_t cut = start + perRow;
        cut = cut < text.size() ? BriefingNextSpace(text, cut) : text.size();
        // A row that is too wide goes back by one space at most, and is not measured again.
        if (measure(text.substr(start, cut - start)) >= width) {
            const size_t back = BriefingPreviousSpace(text, start, cut);
            if (back != std::string::npos)
                cut = back;
        }
        // The last row takes what is left, so that no text is lost.
        if (k + 1 == count)
            cut = text.size();
        rows.push_back(text.substr(start, cut - start));
        start = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
    }
    return rows;
}
