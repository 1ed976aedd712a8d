// The statistics pages of the results screen: one page per subject (summary, money, unit statistics, units and
// buildings destroyed), a table with a column per figure and a row per player, whose numbers count up and whose
// bars grow over two seconds while the page is on view. The figures come from the players' counter records,
// which the results screen owns.
#pragma once
#include "foundation/string.h"
#include "players/player_counters.h"
#include "ui/popup_dialog.h"

#include <cstdint>
#include <vector>

class CPicture;
class CProgressBar;
class CStatic;
class CTabCtrl;

// Column flags.
constexpr uint32_t kColumnBar = 0x01;
constexpr uint32_t kColumnAnimatedBar = 0x02;
constexpr uint32_t kColumnAnimatedNumber = 0x04;
constexpr uint32_t kColumnBannerHeading = 0x08;
constexpr uint32_t kColumnShareOfParent = 0x10;
constexpr uint32_t kColumnDashForZero = 0x20;
constexpr uint32_t kColumnMayWiden = 0x40;

// The page kinds, also the tab order.
enum : int32_t {
    kStatisticsSummary = 0,
    kStatisticsMoney = 1,
    kStatisticsUnitStats = 2,
    kStatisticsUnits = 3,
    kStatisticsBuildings = 4,
    kStatisticsPageCount = 5,
};

// Ids of the page's controls.
constexpr int32_t kStatisticsHeadingId = 24636;
constexpr int32_t kStatisticsFirstTextId = 0x6F00;
constexpr int32_t kStatisticsFirstBarId = 0x6E80;

struct StatisticsColumn
{
    CString label;
    int32_t visible = 1; // 0: a group heading over the next `span` columns, without values
    uint32_t flags = 0;
    int32_t valueType = -1;
    int32_t span = 0;
    int32_t parent = -1; // the column flag 0x10 refers to
    int32_t player = -1; // the row whose banner heads the column (flag 8)
    std::vector<int32_t> raw;
    std::vector<int32_t> shown;
    std::vector<int32_t> bar; // percent
};

class CStatisticsDialog : public CPopupDialog
{
public:
    static constexpr int32_t kKind = 21;

    // An empty page over the owner's records (not copied; they outlive the page).
    explicit CStatisticsDialog(const std::vector<CPlayerCounters>* records);
    ~CStatisticsDialog() override;
    int32_t GetKind() override { return kKind; }

    // Creates the page in the tab control's page area, adds it at the tab index, appends its columns and lays
    // it out; 1, or 0 when the tab control refused the page.
    int32_t Build(CTabCtrl* tabs, int32_t tabIndex, int32_t pageKind);
    // Messages the results screen passes on: commands are swallowed (1); the right button switches to the next
    // tab when the interface option says so; anything else 0.
    int32_t OnMessage(uint32_t message, int32_t wparam, int32_t lparam);

    // The count-up: a timer message of the running page, back to zero, one step (percent of the way).
    void OnTimer();
    void ResetAnimation();
    void AnimateStep(int32_t percent);
    // Runs the count-up from a fresh start at the next timer message; Stop clears the start.
    void Start();
    void Stop();
    bool IsRunning() const { return running; }

    // Top of the first row and the height of a row, in screen pixels.
    void GetRowMetrics(int32_t& top, int32_t& height);
    // One figure of the record in that row; 0 for an unknown type or a row or slot out of range.
    int32_t GetValue(int32_t row, int32_t type) const;

    // The page's column table for its kind, with raw values and column maxima; no controls.
    void AppendColumns(int32_t pageKind);
    void LayOut();

    int32_t PageKind() const { return pageKind; }
    const std::vector<StatisticsColumn>& Columns() const { return columns; }
    const std::vector<int32_t>& Maxima() const { return maxima; }
    bool LimitsWidths() const { return limitWidths; }
    // The number text and the bar of a cell (bar none without flag 1), by cell number.
    CStatic* CellText(int32_t cell) const;
    CProgressBar* CellBar(int32_t cell) const;

    // The count-up's clock: time-stamp counts (nanoseconds here); tests replace it.
    using ClockFunction = uint64_t (*)();
    static void SetClock(ClockFunction clock);

private:
    int32_t RowCount() const { return records ? int32_t(records->size()) : 0; }
    int32_t Reference(const StatisticsColumn& column, int32_t row) const;
    void AddColumn(const char* labelKey, uint32_t flags, int32_t type, int32_t parent, int32_t player);
    void ComputeMaxima();
    void ClearControls();

    int32_t pageKind = 0;
    const std::vector<CPlayerCounters>* records;
    std::vector<StatisticsColumn> columns;
    std::vector<int32_t> maxima; // by column; 0 for group headings
    bool limitWidths = false;
    std::vector<CStatic*> texts;     // counted, by cell
    std::vector<CProgressBar*> bars; // counted or none, by cell
    std::vector<int32_t> firstCell;  // by column; -1 for group headings
    bool running = false;
    uint64_t startTime = 0; // 0 before the first timer message
};

// A switch of the results screen's tab control from one page to another: the old page goes back to zero and
// stops, the new one counts up from a fresh start. Nothing without a page that was current or without a change.
void SwitchStatisticsPage(CTabCtrl* tabs, int32_t from, int32_t to);

// The banner picture of a player in the rectangle of the parent: the banner file the record names, the
// profile's own banner for a record that may use it, else the side's; none for an unknown side.
CPicture* CreatePlayerBanner(const CPlayerCounters& record, CDialog* parent, const UiRect& rect);
// The texture name CreatePlayerBanner chooses; empty for none.
CString PlayerBannerName(const CPlayerCounters& record);
