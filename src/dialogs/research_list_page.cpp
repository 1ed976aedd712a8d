/*
 * Shows one category of research as a two-column page of a tab control, with a framed row for each
 * project in view. Refresh gathers the local player's offered projects and queue records, then
 * either rebuilds the rows or patches those that differ. ids, queue, first and last describe what
 * is shown, and a row's slot is its index in ids minus first; the slot added to a base id names
 * each of its controls. Clicks and drags come back through OnMessage and OnMouseMove, which
 * scroll, change tab or post an order. Create must run first, since it sets the row count.
 */
#include "dialogs/research_list_page.h"

#include "dialogs/research_frame.h"
#include "foundation/translation.h"
#include "objects/par_database.h"
#include "panels/format_text.h"
#include "panels/interface_settings.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

using namespace research_look;

namespace {

constexpr uint32_t kPageStyle = 0x10000001;
constexpr uint32_t kResearchListPageFrameStyle = 0x90000007;
constexpr uint32_t kMeasureStyle = 0x80000007;
constexpr uint32_t kModelStyle = 0x90000000;
constexpr uint32_t kLineStyle = 0x9000000C;
constexpr uint32_t kProgressStyle = 0x90800000;
constexpr uint32_t kNumberStyle = 0x90000002;
constexpr uint32_t kScrollStyle = 0x90000000;
constexpr int32_t kLookFrame = 7;
constexpr int32_t kResearchListPageLookText = 2;
constexpr int32_t kLookProgress = 17;
constexpr int32_t kLookNext = 43;
constexpr int32_t kLookPrev = 44;
constexpr int32_t kLookNumber = 52;

// Indexed by category; Create clamps the index to 0..3, so the order here has to match the Tab
// values of the research records.
const char* const kTabTitles[4] = {"translateTabChassis", "translateTabWeapon", "translateTabAmmo",
                                   "translateTabSpecial"};

// Gives up the creator's reference in both cases, so after a failed Create the pointer must not be
// used again; null tells the caller so.
template <class Control> Control* Adopt(Control* control, int32_t made)
{
    control->Release(); // the dialog holds it
    return made ? control : nullptr;
}

CStatic* MakeText(CDialog* parent, const char* text, uint32_t style, const UiRect& rect, int32_t id, int32_t look)
{
    auto* control = new CStatic;
    return Adopt(control, control->Create(text, style, rect, parent, id, GetInterfaceScheme(look)));
}

// A null dialog and an item that does not exist are both passed over, so callers can ask for parts
// a row may not have, such as the status line of a project that is not queued.
void CloseItem(CDialog* dialog, int32_t id)
{
    if (!dialog)
        return;
    if (CControl* item = dialog->GetItem(id))
        item->OnClose();
}

// The research named so in the section, -1 when none.
int32_t NamedResearch(const std::vector<CTechRecord>& records, const char* name)
{
    // Upper and lower case count as equal, and the first match wins if a name occurs twice.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].hasName && strcasecmp(records[i].name.c_str(), name) == 0)
            return int32_t(i);
    return -1;
}

// If first stands ahead of second, the two trade places and everything between them stays put: A,
// x, B becomes B, x, A. Nothing moves when either is missing or they already stand the other way
// round.
template <class T, class Key> void KeepPairOrder(std::vector<T>& list, Key key, int32_t first, int32_t second)
{
    if (first < 0 || second < 0)
        return;
    // The positions are found anew on each call because the offered list and the queue list hold
    // different selections.
    auto a = std::find_if(list.begin(), list.end(), [&](const T& t) { return key(t) == first; });
    auto b = std::find_if(list.begin(), list.end(), [&](const T& t) { return key(t) == second; });
    if (a != list.end() && b != list.end() && a < b)
        std::iter_swap(a, b);
}

// The time for a project not yet queued, as the player's researchSpeed multiplies it: 1000 ticks
// at 0.75 give 750. Without a player the factor is 1.
int32_t ScaledResearchTime(const CTechRecord& record, const CPlayer* player)
{
    const float scaled = float(record.GetTimeTicks()) * (player ? player->researchSpeed : 1.0f);
    // Converting a float outside the int32_t range is undefined in C++, so both ends are cut off
    // first. The negated comparison also catches NaN, which then yields 0. 2147483520 is the
    // largest float below 2^31.
    if (!(scaled > -2147483520.0f))
        return scaled < 0 ? INT32_MIN : 0;
    return scaled < 2147483520.0f ? int32_t(scaled) : INT32_MAX;
}

// The shown values of a queued row; the seconds are set when the time text is made.
void TakeRecordValues(ResearchListRow& row, const ResearchQueueRecord& record)
{
    // The cost shown is what remains to be paid: 1000 with 250 paid shows 750. UpdateRow compares
    // later records with these copies, so they must match what the controls display.
    row.queued = 1;
    row.cost = record.cost - record.paidTotal;
    row.timeLeft = record.timeLeft;
    row.timeTotal = record.timeTotal;
    row.state = record.state;
    row.queueNumber = record.displayNumber;
}

// The mark of a row that is not queued: -1 stands for "no value shown", and queued at 0 sends the
// next UpdateRow with a record down the branch that creates the status line and bar.
void ClearRecordValues(ResearchListRow& row)
{
    row.queued = 0;
    row.cost = row.timeLeft = row.timeTotal = row.seconds = row.state = row.queueNumber = -1;
}

// Right and bottom edges lie outside: with left 10 and right 20, x = 10 is in and x = 20 is not,
// so rectangles that touch never both claim a point.
bool Contains(const UiRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// One value for all pages. Create chooses it, and the row height and the placing of every part in
// a row are derived from it.
int32_t CResearchListPage::itemMargin = 0;

CResearchListPage::CResearchListPage()
{
    toolTips = ShowResearchToolTips();
    scrollerOption = ScrollersOnlyIfNeeded();
    showNumbers = InterfaceSettings.showResearchNumbers;
    buttonMargin = Scaled(4.0f);
}

CResearchListPage::~CResearchListPage()
{
    ReleaseToolTips();
}

// Null for an id outside the research section; callers then show an empty name, cost 0 and time 0
// instead of indexing past the end.
const CTechRecord* CResearchListPage::Record(int32_t research) const
{
    const auto& records = ParDatabase().ResearchRecords();
    return research >= 0 && size_t(research) < records.size() ? &records[size_t(research)] : nullptr;
}

UiRect CResearchListPage::PageRect()
{
    UiRect p;
    GetClientRect(p);
    return p;
}

// Fills both lists afresh for one category: ids in the order the technology offers them, records
// in queue order. Without a player both stay empty, and without technology only ids does.
void CResearchListPage::CategoryLists(const CPlayer* player, int32_t category, std::vector<int32_t>& ids,
                                      std::vector<ResearchQueueRecord>& records)
{
    ids.clear();
    records.clear();
    if (!player)
        return;
    const auto& research = ParDatabase().ResearchRecords();
    // The range test has to come before the Tab lookup, as ids from the technology and the queue
    // index the records directly.
    auto inCategory = [&](int32_t id) {
        return id >= 0 && size_t(id) < research.size() && research[size_t(id)].Tab == category;
    };
    if (const CPlayerTechnology* technology = player->GetTechnology()) {
        const CDwordArray& offered = technology->researchAvailable;
        for (int32_t i = 0; i < offered.GetSize(); ++i)
            if (inCategory(int32_t(offered[i])))
                ids.push_back(int32_t(offered[i]));
    }
    for (const ResearchQueueRecord& record : player->researchQueue.items)
        if (inCategory(record.key))
            records.push_back(record);
    // These two projects are put in a fixed order, the second name ahead of the first, in both
    // lists alike. If either name is unknown its index is -1 and KeepPairOrder does nothing.
    const int32_t first = NamedResearch(research, "RES_KOR_UA31");
    const int32_t second = NamedResearch(research, "RES_KOR_UA42");
    KeepPairOrder(ids, [](int32_t id) { return id; }, first, second);
    KeepPairOrder(records, [](const ResearchQueueRecord& r) { return r.key; }, first, second);
}

// Returns 0 as soon as the page cannot be made or added. The layout then goes in dependent steps:
// margin and row count first, the scroll buttons next, and last the forced Refresh, which needs
// rows to know how many slots to fill.
int32_t CResearchListPage::Create(CTabCtrl* tabs, int32_t position, int32_t newCategory)
{
    if (!tabs)
        return 0;
    category = newCategory;
    UiRect area;
    tabs->GetClientRect(area);
    if (!CPopupDialog::Create(kPageStyle, area, nullptr))
        return 0;
    const char* title = Translate(kTabTitles[std::clamp(newCategory, 0, 3)]);
    // The page selected so far loses its current mark and its tips before the new page joins, so
    // that tips of a page behind do not show.
    if (auto* old = dynamic_cast<CResearchListPage*>(tabs->GetPage(tabs->GetCurSel()))) {
        old->current = 0;
        old->ShowToolTips(0);
    }
    if (!tabs->AddPage(position, this, title))
        return 0;
    const UiRect p = PageRect();
    const int32_t g = Scaled(7.0f);
    // Two columns with a gap left, between and right: a width of 421 with gaps of 7 gives (421 -
    // 21) / 2 = 200.
    columnWidth = (p.Width() - 3 * g) / 2;
    itemMargin = Scaled(4.0f);
    rows = ComputeRows(p);
    // With fewer than four rows a tighter margin is tried. ComputeRows has to run again after
    // every change of itemMargin, because it also stores the rowHeight that SlotRect uses.
    if (rows < 4) {
        const int32_t wider = rows;
        itemMargin = Scaled(3.0f);
        rows = ComputeRows(p);
        // The smaller margin stays only when it gains a row.
        if (rows <= wider) {
            itemMargin = Scaled(4.0f);
            rows = ComputeRows(p);
        }
    }
    CreateScrollButtons();
    first = 0;
    Refresh(1);
    return 1;
}

// Takes the top gap and the strip of the scroll buttons off the height, then counts whole rows
// with their gaps. With 360 left, a row height of 83 and a gap of 7, it is 360 / 90 = 4. Sets
// rowHeight on the way.
int32_t CResearchListPage::ComputeRows(const UiRect& p)
{
    const int32_t g = Scaled(7.0f);
    rowHeight = MeasureRowHeight();
    const int32_t pitch = rowHeight + g;
    // Without looks a row has no height: nothing fits then.
    return pitch > 0 ? std::max(0, (p.Height() - g - Scaled(4.0f) - H(kLookPrev)) / pitch) : 0;
}

// The frame's borders are known only from a real control, so a throwaway button is made, its
// client area compared with its outer rectangle, and closed again. If it cannot be made, the
// borders count as 0.
int32_t CResearchListPage::MeasureRowHeight()
{
    const UiRect p = PageRect();
    const UiRect tenth{p.left, p.top, p.left + p.Width() / 10, p.top + p.Height() / 10};
    auto* probe = new CButton;
    int32_t bt = 0, bb = 0;
    if (probe->Create("", kMeasureStyle, tenth, this, kFrameItem, GetInterfaceScheme(kLookFrame))) {
        UiRect client;
        probe->GetClientRect(client);
        bt = client.top - probe->GetRect().top;
        bb = probe->GetRect().bottom - client.bottom;
        // Closed before any row exists, since it borrows the id that the frame of slot 0 will use.
        probe->OnClose();
    }
    probe->Release();
    // Six margins: one above each of the four text lines, one above the progress bar and one below
    // it. CreateRow and CreateQueuedParts place their parts by the same sum, so a change here must
    // be made there too.
    return 6 * itemMargin + 4 * L(kResearchListPageLookText) + H(kLookProgress) + bt + bb;
}

// Next stands to the left of previous at the lower right, both as high as the previous look. They
// start inactive, and UpdateScrollButtons turns them on once the list is known.
void CResearchListPage::CreateScrollButtons()
{
    const UiRect p = PageRect();
    const int32_t g = Scaled(7.0f);
    const int32_t b = W(kLookPrev) + 3 * FirstImageWidth(kLookPrev);
    const int32_t q = int32_t(Scale() * float(buttonMargin));
    const int32_t bottom = p.bottom - q, top = bottom - H(kLookPrev);
    auto* next = new CButton;
    nextButton = Adopt(next, next->Create("", kScrollStyle, UiRect{p.right - 2 * b - g, top, p.right - b - g, bottom},
                                          this, kNextButton, GetInterfaceScheme(kLookNext)));
    auto* prev = new CButton;
    prevButton = Adopt(prev, prev->Create("", kScrollStyle, UiRect{p.right - b - g, top, p.right - g, bottom}, this,
                                          kPrevButton, GetInterfaceScheme(kLookPrev)));
    SetPrevButtonActive(false);
    SetNextButtonActive(false);
}

void CResearchListPage::SetPrevButtonActive(bool active)
{
    SetScrollButtonActive(prevButton, active, scrollerOption);
}

void CResearchListPage::SetNextButtonActive(bool active)
{
    SetScrollButtonActive(nextButton, active, scrollerOption);
}

void CResearchListPage::UpdateScrollButtons()
{
    const int32_t count = int32_t(ids.size());
    // Scrolling matters only when the list exceeds the 2 * rows slots; then each button is active
    // only while something lies beyond its end.
    if (2 * rows < count) {
        SetPrevButtonActive(first > 0);
        SetNextButtonActive(last < count - 1);
    } else {
        SetPrevButtonActive(false);
        SetNextButtonActive(false);
    }
}

void CResearchListPage::ShowToolTips(int32_t shown)
{
    if (!toolTips)
        return;
    // Entries can be null, as a slot keeps its place in the list even when its tip could not be
    // made.
    for (CToolTip* tip : tipList)
        if (tip)
            tip->Enable(shown);
}

void CResearchListPage::ReleaseToolTips()
{
    for (CToolTip* tip : tipList)
        if (tip) {
            tip->Close();
            tip->Release();
        }
    tipList.clear();
}

// Brings the page in line with the game. A forced call or a different number of projects rebuilds
// every row in view; with an equal number, only rows whose project or queue record differs are
// touched, which keeps the other controls alive.
void CResearchListPage::Refresh(int32_t force)
{
    // Scratch lists shared by the pages, used only inside one call.
    static std::vector<int32_t> newIds;
    static std::vector<ResearchQueueRecord> newRecords;
    CategoryLists(LocalResearchPlayer(), category, newIds, newRecords);
    const int32_t recordsChanged = force ? 0 : !SameQueueRecords(newRecords, queue);
    if (newIds.size() != ids.size() || force) {
        ids = newIds;
        queue = newRecords;
        BuildRows(first);
        UpdateScrollButtons();
    } else if (recordsChanged) {
        UpdateRows(newIds, newRecords, 1);
    } else if (newIds != ids) {
        // Only the projects changed here, so UpdateRows replaces those rows and leaves queue as it
        // is.
        UpdateRows(newIds, newRecords, 0);
    }
    newIds.clear();
    newRecords.clear();
}

// Discards the rows in view and builds them again from newFirst, or from 0 when the whole list
// fits. Starts are kept even by the callers here, so a project stays in its column while
// scrolling.
void CResearchListPage::BuildRows(int32_t newFirst)
{
    const int32_t count = int32_t(ids.size());
    first = 2 * rows < count ? newFirst : 0;
    for (const ResearchListRow& row : rowList)
        DestroyRow(row.slot);
    // Cleared only after DestroyRow has run, as the old slots are needed to find the controls.
    rowList.clear();
    ReleaseToolTips();
    int32_t built = 0;
    for (int32_t k = 0; k < 2 * rows && first + k < count; ++k) {
        const int32_t research = ids[size_t(first + k)];
        const int32_t at = FindQueueRecord(research, queue);
        rowList.emplace_back();
        CToolTip* tip = CreateRow(rowList.back(), SlotRect(k), research, k,
                                  at >= 0 ? &queue[size_t(at)] : nullptr);
        // A page that is not the current one still builds its tips but keeps them disabled until
        // ShowToolTips.
        if (tip && !current)
            tip->Enable(0);
        // A null tip is stored too, so that the index in tipList remains the slot.
        if (toolTips)
            tipList.push_back(tip);
        ++built;
    }
    // For an empty list this is first - 1, which makes last - first negative and lets the slot
    // checks in OnMessage match nothing.
    last = first + built - 1;
}

UiRect CResearchListPage::SlotRect(int32_t k)
{
    const UiRect p = PageRect();
    const int32_t g = Scaled(7.0f);
    // Slots run left to right, then down: slot 5 is the right column (5 % 2 = 1) of the third row
    // (5 / 2 = 2).
    const int32_t x = p.left + g + (k % 2) * (columnWidth + g), y = p.top + g + (k / 2) * (rowHeight + g);
    return UiRect{x, y, x + columnWidth, y + rowHeight};
}

void CResearchListPage::SetCostText(const ResearchListRow& row, int32_t cost)
{
    CString text;
    FormatTranslatedPrintf(text, "translateResearchesCost", {cost});
    SetItemText(kCostItem + row.slot, text.c_str());
}

// Creates the controls of one slot and fills the row's copies of the shown values. A null record
// means the project is only offered: full cost, scaled time, no status, number or bar. The tip is
// returned for the caller to store or release; null when tips are off or it could not be made.
CToolTip* CResearchListPage::CreateRow(ResearchListRow& row, const UiRect& rect, int32_t research, int32_t slot,
                                       const ResearchQueueRecord* record)
{
    ++rowsBuilt;
    row.researchId = research;
    row.slot = slot;
    auto* frame = new CButton;
    // Set before the frame is created, so the parts still have a rectangle to stand in if the
    // frame fails; otherwise they are laid out inside its borders.
    row.rect = rect;
    if (frame->Create("", kResearchListPageFrameStyle, rect, this, kFrameItem + slot, GetInterfaceScheme(kLookFrame)))
        frame->GetClientRect(row.rect);
    frame->Release();
    const UiRect& r = row.rect;
    const int32_t m = itemMargin;
    auto* model = new CAnimButton;
    const UiRect square{r.left + m, r.top + m, r.left + r.Height() - m, r.bottom - m};
    const int32_t modelMade = model->Create(kModelStyle, square, this, kModelItem + slot, nullptr);
    const CTechRecord* tech = Record(research);
    if (modelMade && tech)
        SetResearchModel(model, *tech);
    model->Release();
    const int32_t x0 = square.right + m, x1 = r.right - m, lineHeight = L(kResearchListPageLookText);
    auto line = [&](int32_t j) { return UiRect{x0, r.top + j * m + (j - 1) * lineHeight, x1, r.top + j * m + j * lineHeight}; };
    MakeText(this, tech ? ResearchName(*tech).c_str() : "", kLineStyle, line(1), kNameItem + slot, kResearchListPageLookText);
    const CPlayer* player = LocalResearchPlayer();
    CString text;
    if (record) {
        FormatTranslatedPrintf(text, "translateResearchesCost", {record->cost - record->paidTotal});
        MakeText(this, text.c_str(), kLineStyle, line(2), kCostItem + slot, kResearchListPageLookText);
        // Keeps the seconds that this text shows, so UpdateRow can tell whether it needs new text.
        // A queued project shows the record's own time left, not multiplied by researchSpeed here.
        row.seconds = FormatResearchTime(record->timeLeft, 1, text);
        MakeText(this, text.c_str(), kLineStyle, line(3), kTimeItem + slot, kResearchListPageLookText);
        TakeRecordValues(row, *record);
        CreateQueuedParts(row);
    } else {
        FormatTranslatedPrintf(text, "translateResearchesCost", {tech ? tech->GetCost() : 0});
        MakeText(this, text.c_str(), kLineStyle, line(2), kCostItem + slot, kResearchListPageLookText);
        FormatResearchTime(tech ? ScaledResearchTime(*tech, player) : 0, 0, text);
        MakeText(this, text.c_str(), kLineStyle, line(3), kTimeItem + slot, kResearchListPageLookText);
        ClearRecordValues(row);
    }
    if (!toolTips)
        return nullptr;
    const char* key = !record ? "translateResearchTipResearch"
                      : record->state == 1 ? "translateResearchTipResumeCancel"
                                           : "translateResearchTipPauseCancel";
    return MakeTip(row, key);
}

// The status line, the queue number and the progress bar of a queued row.
void CResearchListPage::CreateQueuedParts(ResearchListRow& row)
{
    const UiRect& r = row.rect;
    const int32_t m = itemMargin, lineHeight = L(kResearchListPageLookText);
    const int32_t x0 = r.left + r.Height() - m + m, x1 = r.right - m;
    CString status;
    GetResearchStatusText(row.state, status);
    const int32_t top4 = r.top + 4 * m + 3 * lineHeight;
    MakeText(this, status.c_str(), kLineStyle, UiRect{x0, top4, x1, top4 + lineHeight}, kStatusItem + row.slot,
             kResearchListPageLookText);
    if (showNumbers) {
        auto* model = dynamic_cast<CAnimButton*>(GetItem(kModelItem + row.slot));
        if (model) {
            UiRect box;
            model->GetClientRect(box);
            char number[16];
            QueueNumberText(row.queueNumber, number);
            // The number sits in the model's own container when there is one, else on the page.
            // Whoever changes or closes it has to look in the same place, as UpdateRow and
            // DestroyRow do.
            CDialog* holder = model->Container() ? model->Container() : this;
            MakeText(holder, number, kNumberStyle,
                     UiRect{box.right - box.Width() / 2, box.bottom - L(kLookNumber), box.right, box.bottom},
                     kNumberItem + row.slot, kLookNumber);
        }
    }
    auto* bar = new CProgressBar;
    const int32_t top = r.top + 5 * m + 4 * lineHeight;
    if (bar->Create(kProgressStyle, UiRect{x0, top, x1, top + H(kLookProgress)}, this, kProgressItem + row.slot,
                    nullptr)) {
        bar->SetRange(0, row.timeTotal);
        // The bar shows the time done: 600 in total with 450 left stands at 150. The range is set
        // first so that the position has its scale.
        bar->SetPos(row.timeTotal - row.timeLeft);
    }
    bar->Release();
}

// The caller receives the reference to the new tip and must store or release it; a tip that could
// not be made is released here and null returned.
CToolTip* CResearchListPage::MakeTip(const ResearchListRow& row, const char* key)
{
    auto* tip = new CToolTip;
    CControl* model = GetItem(kModelItem + row.slot);
    int32_t made = 0;
    if (model) {
        made = CToolTip::Attach(tip, Translate(key), model, 1, -1, nullptr);
    } else {
        // Without its button the tip stands over the model's square on its own.
        const UiRect& r = row.rect;
        const int32_t m = itemMargin;
        made = tip->Create(Translate(key), UiRect{r.left + m, r.top + m, r.left + r.Height() - m, r.bottom - m}, 0,
                           -1, nullptr, this);
    }
    if (!made) {
        tip->Release();
        return nullptr;
    }
    return tip;
}

// Takes over the caller's reference to tip. The slot's old tip is closed and released; a null tip
// just empties the slot.
void CResearchListPage::ReplaceTip(int32_t slot, CToolTip* tip)
{
    if (tip && !current)
        tip->Enable(0);
    if (!toolTips || slot < 0) {
        // With no list to hold the tip, the reference has to be dropped here.
        if (tip)
            tip->Release();
        return;
    }
    if (size_t(slot) >= tipList.size())
        tipList.resize(size_t(slot) + 1, nullptr);
    if (CToolTip* old = tipList[size_t(slot)]) {
        // A new attached tip has closed the control's old one already.
        old->Close();
        old->Release();
    }
    tipList[size_t(slot)] = tip;
}

void CResearchListPage::DestroyRow(int32_t slot)
{
    CloseItem(this, kFrameItem + slot);
    if (auto* model = dynamic_cast<CAnimButton*>(GetItem(kModelItem + slot))) {
        // The number goes before the model, because its container can be reached only through the
        // model.
        CloseItem(model->Container(), kNumberItem + slot);
        model->OnClose();
    }
    CloseItem(this, kNumberItem + slot);
    for (int32_t id : {kNameItem, kCostItem, kTimeItem, kStatusItem, kProgressItem})
        CloseItem(this, id + slot);
}

// Patches the page where old and new ids have the same length, as Refresh ensures. A slot whose
// project is unchanged goes through UpdateRow; one with another project is destroyed and created
// anew.
void CResearchListPage::UpdateRows(const std::vector<int32_t>& newIds,
                                   const std::vector<ResearchQueueRecord>& newRecords, int32_t recordsChanged)
{
    for (size_t i = 0; i < newIds.size() && i < ids.size(); ++i) {
        const int32_t index = int32_t(i);
        const bool visible = index >= first && index <= last;
        const int32_t slot = index - first;
        if (newIds[i] == ids[i]) {
            if (!recordsChanged || !visible)
                continue;
            const int32_t now = FindQueueRecord(ids[i], newRecords);
            // Not queued before and not queued now: cost and time on show stay as they are.
            if (FindQueueRecord(ids[i], queue) < 0 && now < 0)
                continue;
            if (size_t(slot) >= rowList.size())
                continue;
            // Null means the present tip still fits, so it is left alone.
            if (CToolTip* tip = UpdateRow(rowList[size_t(slot)], now >= 0 ? &newRecords[size_t(now)] : nullptr))
                ReplaceTip(slot, tip);
            continue;
        }
        // Stored for rows out of view too, since BuildRows reads ids when they are scrolled in.
        ids[i] = newIds[i];
        if (!visible || size_t(slot) >= rowList.size())
            continue;
        ResearchListRow& row = rowList[size_t(slot)];
        DestroyRow(slot);
        const int32_t at = FindQueueRecord(ids[i], newRecords);
        row = ResearchListRow{};
        CToolTip* tip = CreateRow(row, SlotRect(slot), ids[i], slot, at >= 0 ? &newRecords[size_t(at)] : nullptr);
        ReplaceTip(slot, tip);
    }
    // Replaced only after the loop, which still compares with the old queue to see whether a
    // project was in it.
    if (recordsChanged)
        queue = newRecords;
}

// Handles the three changes a row can go through: queued and still queued, newly queued, and no
// longer queued. Returns a tip only when the orders a click gives have changed, else null.
CToolTip* CResearchListPage::UpdateRow(ResearchListRow& row, const ResearchQueueRecord* record)
{
    const CTechRecord* tech = Record(row.researchId);
    CString text;
    if (row.queued && record) {
        CToolTip* tip = nullptr;
        const int32_t cost = record->cost - record->paidTotal;
        if (cost != row.cost) {
            row.cost = cost;
            SetCostText(row, cost);
        }
        auto* bar = dynamic_cast<CProgressBar*>(GetItem(kProgressItem + row.slot));
        if (record->timeTotal != row.timeTotal) {
            row.timeTotal = record->timeTotal;
            if (bar)
                bar->SetRange(0, row.timeTotal);
        }
        if (record->timeLeft != row.timeLeft) {
            row.timeLeft = record->timeLeft;
            const int32_t seconds = FormatResearchTime(row.timeLeft, 1, text);
            // Ticks change far more often than the text: at a rate of 20 a second, 119 and 110
            // ticks both make 5 seconds, so the control is left alone.
            if (seconds != row.seconds) {
                row.seconds = seconds;
                SetItemText(kTimeItem + row.slot, text.c_str());
            }
            if (bar)
                bar->SetPos(row.timeTotal - row.timeLeft);
        }
        if (showNumbers && record->displayNumber != row.queueNumber) {
            row.queueNumber = record->displayNumber;
            char number[16];
            QueueNumberText(row.queueNumber, number);
            auto* model = dynamic_cast<CAnimButton*>(GetItem(kModelItem + row.slot));
            if (CDialog* holder = model && model->Container() ? model->Container() : this)
                holder->SetItemText(kNumberItem + row.slot, number);
        }
        if (record->state != row.state) {
            GetResearchStatusText(record->state, text);
            SetItemText(kStatusItem + row.slot, text.c_str());
            // The tip depends only on paused or not. Going from waiting (0) to being researched
            // (2) keeps it; entering or leaving state 1 needs another. The old state is still in
            // row here and is overwritten below.
            if (toolTips && (row.state == 1 || record->state == 1))
                tip = MakeTip(row, record->state == 1 ? "translateResearchTipResumeCancel"
                                                      : "translateResearchTipPauseCancel");
            row.state = record->state;
        }
        return tip;
    }
    if (!row.queued && record) {
        // The values must be in the row before CreateQueuedParts, which builds the status, number
        // and bar from them. The name, cost and time controls already exist and only get new text.
        TakeRecordValues(row, *record);
        SetCostText(row, row.cost);
        row.seconds = FormatResearchTime(row.timeLeft, 1, text);
        SetItemText(kTimeItem + row.slot, text.c_str());
        CreateQueuedParts(row);
        return toolTips ? MakeTip(row, record->state == 1 ? "translateResearchTipResumeCancel"
                                                          : "translateResearchTipPauseCancel")
                        : nullptr;
    }
    if (row.queued && !record) {
        // Back to an offered project: full cost and scaled time return, and the parts that only
        // queued rows have are closed.
        ClearRecordValues(row);
        SetCostText(row, tech ? tech->GetCost() : 0);
        FormatResearchTime(tech ? ScaledResearchTime(*tech, LocalResearchPlayer()) : 0, 0, text);
        SetItemText(kTimeItem + row.slot, text.c_str());
        CloseItem(this, kStatusItem + row.slot);
        if (auto* model = dynamic_cast<CAnimButton*>(GetItem(kModelItem + row.slot)))
            CloseItem(model->Container(), kNumberItem + row.slot);
        CloseItem(this, kNumberItem + row.slot);
        CloseItem(this, kProgressItem + row.slot);
        return toolTips ? MakeTip(row, "translateResearchTipResearch") : nullptr;
    }
    return nullptr;
}

// Moves on by one row of two projects, or by a page. The buttons are refreshed even when the end
// was already reached.
void CResearchListPage::ScrollDown(int32_t byPage)
{
    const int32_t count = int32_t(ids.size());
    if (last < count - 1) {
        const int32_t n = count + (count & 1);
        int32_t next = first + 2;
        // n is the count rounded up to even, so the start stays even. With 11 projects and 2 rows,
        // n = 12: from 0 a page leads to 4, and from 4 to the last page at 12 - 4 = 8, which shows
        // 8 to 10.
        if (byPage)
            next = n - 2 * rows - first > 2 * rows ? first + 2 * rows : std::max(0, n - 2 * rows);
        BuildRows(next);
    }
    UpdateScrollButtons();
}

void CResearchListPage::ScrollUp(int32_t byPage)
{
    // An even first above 0 is at least 2, so one row back cannot go below 0; a page back is cut
    // off at 0.
    if (first > 0)
        BuildRows(byPage ? std::max(0, first - 2 * rows) : first - 2);
    UpdateScrollButtons();
}

// index counts in ids, not in slots. The order is only posted and the row is not altered here; it
// follows when a later Refresh sees the new queue. The same holds for pausing and cancelling.
void CResearchListPage::StartResearch(int32_t index)
{
    if (index >= 0 && size_t(index) < ids.size())
        PostResearchStart(ids[size_t(index)]);
}

void CResearchListPage::PauseResearch(int32_t index)
{
    if (index >= 0 && size_t(index) < ids.size())
        PostResearchPause(ids[size_t(index)]);
}

void CResearchListPage::CancelResearch(int32_t index)
{
    if (index >= 0 && size_t(index) < ids.size())
        PostResearchCancel(ids[size_t(index)]);
}

// A click on a model starts an offered project, or sends the pause order for a queued one, paused
// or not. A right click on a model cancels a queued project, and elsewhere it may go to the next
// tab. Shift makes the scroll buttons move by a page.
int32_t CResearchListPage::OnMessage(uint32_t message, int32_t id, int32_t parameter)
{
    if (message == kMsgCommand) {
        if (id == kPrevButton) {
            ScrollUp(ResearchShiftHeld() ? 1 : 0);
            return 1;
        }
        if (id == kNextButton) {
            ScrollDown(ResearchShiftHeld() ? 1 : 0);
            return 1;
        }
        const int32_t k = id - kModelItem;
        if (k < 0 || k > last - first)
            return 0;
        const int32_t i = first + k;
        if (size_t(i) < ids.size()) {
            if (FindQueueRecord(ids[size_t(i)], queue) >= 0)
                PauseResearch(i);
            else
                StartResearch(i);
        }
        return 1;
    }
    if (message == kMsgRButtonUp) {
        // Asked first, so that letting go after a drag does not also cancel a project or change
        // the tab.
        if (drag.EndsDrag())
            return 0;
        // Each half is read as a signed 16-bit number, so a point left of or above the origin
        // stays negative: 0xFFFE becomes -2.
        const int32_t x = int16_t(parameter & 0xFFFF), y = int16_t(uint32_t(parameter) >> 16);
        for (int32_t k = 0; k <= last - first; ++k) {
            CControl* model = GetItem(kModelItem + k);
            if (!model || !Contains(model->GetRect(), x, y))
                continue;
            const int32_t i = first + k;
            if (size_t(i) < ids.size() && FindQueueRecord(ids[size_t(i)], queue) >= 0)
                CancelResearch(i);
            // Taken as handled even when the project is not queued, so a right click on its model
            // does not change the tab.
            return 1;
        }
        if (InterfaceSettings.useRightListClickToSwitchNextTab)
            if (auto* tabs = dynamic_cast<CTabCtrl*>(GetOwner()); tabs && tabs->GetCount() > 0) {
                // Wraps round: with four tabs, 3 is followed by 0.
                const int32_t next = (tabs->GetCurSel() + 1) % tabs->GetCount();
                // The current marks and tips change hands before the selection does, so that just
                // the page coming up has its tips enabled.
                current = 0;
                ShowToolTips(0);
                if (auto* page = dynamic_cast<CResearchListPage*>(tabs->GetPage(next))) {
                    page->current = 1;
                    page->ShowToolTips(1);
                }
                tabs->SetCurSel(next);
            }
        return 0;
    }
    return 0;
}

// Drags the list with the right button held, one row for each half row height of movement: with a
// height of 90, every 45. Moving the pointer up brings later projects into view.
int32_t CResearchListPage::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    const int32_t step = drag.Move(x, y, flags);
    if (step != ResearchDrag::kDragging)
        return step == ResearchDrag::kNone ? 0 : 1;
    if (std::abs(y - drag.dragY) < rowHeight / 2)
        return 1;
    if (y < drag.dragY) {
        ScrollDown(0);
    } else if (first > 0) {
        BuildRows(first - 2);
        UpdateScrollButtons();
    }
    // The start moves to the pointer after each step, even at an end of the list, so the next row
    // needs the full distance again.
    drag.dragX = x;
    drag.dragY = y;
    return 1;
}
