// The full-screen background window that stands behind front-end screens and dialogs ("Interface\Bkg%02x.tex"),
// and the results screen shown when a game or a campaign mission ends: the players' banners and names down the
// left fifth, the five statistics pages in a tab control at the right. The results screen keeps its own copy of
// the players' records, so the shell's collected results can go at once.
#pragma once
#include "foundation/string.h"
#include "players/player_counters.h"
#include "ui/dialog.h"

#include <cstdint>
#include <vector>

class CStatisticsDialog;
class CTabCtrl;

class CGameMenuWindow : public CDialog
{
public:
    static constexpr int32_t kKind = 19;
    int32_t GetKind() override { return kKind; }

    // Creates and runs the window over the rectangle with the picture of the number; the alternative (-1 for
    // none) and then the number without its variant bits stand in for a missing picture, number 0 last.
    // pauseFlag runs the window in interface mode. 1, or 0 when the window could not be made.
    int32_t Create(const UiRect& rect, int32_t number, int32_t alternative, int32_t pauseFlag);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    // "Interface\Bkg%02x.tex" of a number.
    static CString BackgroundName(int32_t number);
    // The picture Create chooses.
    static CString ChooseBackground(int32_t number, int32_t alternative);
};

class CResultsWindow : public CDialog
{
public:
    static constexpr int32_t kKind = 20;
    static constexpr int32_t kCloseId = 24636;
    static constexpr int32_t kTabsId = 24635;

    ~CResultsWindow() override;
    int32_t GetKind() override { return kKind; }

    // Opens the results screen of the shell's collected results over its background; fromGame is 1 at the end
    // of a mission in a running game, 0 in the front end. The caller holds the reference it answers; none when
    // the window could not be made.
    static CResultsWindow* Open(int32_t fromGame);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);

    // The background number of the local side and the mission's end value.
    static int32_t BackgroundNumber(int32_t side, int32_t endValue);

    CGameMenuWindow* Background() const { return held; }
    CTabCtrl* Tabs() const { return tabs; }
    const std::vector<CPlayerCounters>& Records() const { return records; }
    CStatisticsDialog* Page(int32_t index) const;
    CStatisticsDialog* CurrentPage() const;

private:
    void BuildContents();
    void CloseWithBackground();
    void OnClosed();

    CGameMenuWindow* held = nullptr; // counted
    CTabCtrl* tabs = nullptr;        // counted
    std::vector<CPlayerCounters> records;
};
