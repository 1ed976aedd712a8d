// CResearchDialog: the full-screen research list, the researches open to the local side in four tabs with the
// money available for research. The game view opens it, swaps it for the research tree and back (handing on a
// pause it imposed), and ticks it; its pages send the three research orders.
#pragma once
#include "dialogs/research_frame.h"

#include <cstdint>

class CResearchListPage;
class CTabCtrl;

class CResearchDialog : public CResearchFrameDialog
{
public:
    static constexpr int32_t kKind = 12;
    static constexpr int32_t kClose = 24599, kSwitch = 24600, kTitle = 24601, kMoney = 24602, kPausedNote = 24603,
                             kTabs = 24596;

    CResearchDialog();
    ~CResearchDialog() override;
    int32_t GetKind() override { return kKind; }
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;

    // switching: made by a swap, with the pause of the window it replaces. Returns 1.
    int32_t Create(int32_t switching, int32_t carriedPause, int32_t openedByShortcut);
    static int32_t DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t parameter);
    void Tick();
    void RefreshPages();

    CResearchListPage* CurrentPage() const;
    CResearchListPage* Page(int32_t index) const;

    CTabCtrl* tabs = nullptr; // an item of the dialog

    // The tab the next research dialog opens on (shared by all, not saved).
    static int32_t rememberedTab;

private:
    int32_t Handle(uint32_t message, int32_t id, int32_t parameter);
    void RememberTab();
    void SwitchToTab(int32_t index);
    int32_t OnKeyReleased(int32_t key);
};
