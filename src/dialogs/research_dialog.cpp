/*
 * Runs the full-screen research list: the shared research frame with a tab control below it that
 * holds four list pages. Messages enter through DialogProc; Handle deals with closing, swapping,
 * keys and tab changes itself and offers other messages to the current page before the default
 * procedure. While a network game is paused, closing still works but most other input is
 * swallowed. The selected tab is stored in a static on closing, so the next dialog opens on it.
 * Whatever uses the tab control must cope with it being null.
 */
#include "dialogs/research_dialog.h"

#include "dialogs/full_screen_flag.h"
#include "dialogs/research_frame.h"
#include "dialogs/research_list_page.h"
#include "dialogs/side_panel_buttons.h"
#include "gameview/command_keys.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "shell/session_tables.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"

#include <cstdio>

using namespace research_look;

namespace {

constexpr uint32_t kTabsStyle = 0x90000000;
constexpr int32_t kScrollUpCommand = 214, kScrollDownCommand = 215;

const ResearchFrameItems kFrame{CResearchDialog::kClose,
                                CResearchDialog::kSwitch,
                                CResearchDialog::kTitle,
                                CResearchDialog::kMoney,
                                CResearchDialog::kTitle,
                                CResearchDialog::kPausedNote,
                                41,
                                "translateResearchesDialogTitle",
                                "translateResearchTreeDialogTitle"};

} // namespace

int32_t CResearchDialog::rememberedTab = 0;

CResearchDialog::~CResearchDialog() = default;

CResearchDialog::CResearchDialog() : CResearchFrameDialog(kFrame) {}

// tabs is still null while CreateFrame runs, so a message handled during that time relies on the
// null tests in the other methods.
int32_t CResearchDialog::Create(int32_t switching, int32_t carriedPause, int32_t shortcut)
{
    const int32_t titleBottom = CreateFrame(switching, carriedPause, shortcut, DialogProc);
    UiRect c;
    GetClientRect(c);
    c.top = titleBottom + Scaled(4.0f);
    auto* tabControl = new CTabCtrl;
    // On failure tabs stays null, the page loop is skipped and the dialog opens with its frame
    // alone.
    if (tabControl->Create(kTabsStyle, c, this, kTabs, GetInterfaceScheme(kLookTabControl)))
        tabs = tabControl;
    tabControl->Release(); // the dialog holds it
    for (int32_t k = 0; tabs && k < 4; ++k) {
        auto* page = new CResearchListPage;
        page->Create(tabs, k, k);
        page->Release(); // the tab control holds it
    }
    // The remembered index outlives the dialog it came from, so it is checked against this
    // control's tab count before use.
    if (!tabs || rememberedTab >= tabs->GetCount())
        rememberedTab = 0;
    // The page the control has selected after filling is switched off first, then the remembered
    // one is switched on. In this order one page ends up current even when both are the same.
    if (CResearchListPage* page = CurrentPage()) {
        page->current = 0;
        page->ShowToolTips(0);
    }
    if (CResearchListPage* page = Page(rememberedTab)) {
        page->current = 1;
        page->ShowToolTips(1);
    }
    if (tabs)
        tabs->SetCurSel(rememberedTab);
    return 1;
}

CResearchListPage* CResearchDialog::Page(int32_t index) const
{
    return tabs ? dynamic_cast<CResearchListPage*>(tabs->GetPage(index)) : nullptr;
}

CResearchListPage* CResearchDialog::CurrentPage() const
{
    return tabs ? Page(tabs->GetCurSel()) : nullptr;
}

void CResearchDialog::Tick()
{
    UpdateMoney();
    // Hidden pages are refreshed too, so a page is up to date when its tab is chosen.
    for (int32_t k = 0; tabs && k < tabs->GetCount(); ++k)
        if (CResearchListPage* page = Page(k))
            page->Refresh(0);
}

void CResearchDialog::RefreshPages()
{
    for (int32_t k = 0; tabs && k < tabs->GetCount(); ++k)
        if (CResearchListPage* page = Page(k))
            page->Refresh(1);
}

int32_t CResearchDialog::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    CResearchListPage* page = CurrentPage();
    if (!page)
        return 1;
    // The dialog's own handling runs only when the page reports the move as not its own; the
    // result is 1 either way.
    if (!page->OnMouseMove(x, y, flags))
        CDialog::OnMouseMove(x, y, flags);
    return 1;
}

void CResearchDialog::RememberTab()
{
    // A negative selection, meaning no tab, is stored as 0, which keeps the static usable as an
    // index.
    rememberedTab = tabs && tabs->GetCurSel() >= 0 ? tabs->GetCurSel() : 0;
}

void CResearchDialog::SwitchToTab(int32_t index)
{
    // Expects the control to report the old tab still: CurrentPage must be the page being left. If
    // the selection had already moved, this test would return early and leave the old page marked
    // current.
    if (!tabs || index == tabs->GetCurSel())
        return;
    if (CResearchListPage* page = CurrentPage()) {
        page->current = 0;
        page->ShowToolTips(0);
    }
    if (CResearchListPage* page = Page(index)) {
        page->current = 1;
        page->ShowToolTips(1);
    }
}

int32_t CResearchDialog::DialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t parameter)
{
    auto* self = dynamic_cast<CResearchDialog*>(dialog);
    return self ? self->Handle(message, id, parameter) : CDialog::DefaultProc(dialog, message, id, parameter);
}

int32_t CResearchDialog::OnKeyReleased(int32_t key)
{
    // Escape is tested before the network pause, so the dialog can be closed while the game is
    // paused.
    if (key == kResearchKeyEscape) {
        RememberTab();
        EndDialog(-1);
        return 1;
    }
    if (IsNetworkGamePaused())
        return 1;
    CGameView* view = GetSessionTables().gameView;
    int32_t pauseChanged = 0;
    // A shortcut may close or swap this dialog. The extra reference keeps the object valid for
    // UpdatePauseText and is dropped when the function returns.
    ResearchKeepAlive keep(this);
    if (view && view->HandleDialogShortcut(int32_t(LastKeyScanCode), pauseChanged)) {
        if (pauseChanged)
            UpdatePauseText();
        return 1;
    }
    CResearchListPage* page = CurrentPage();
    // A scroll key counts as handled even without a page, so it does not reach the default
    // procedure.
    if (IsResearchCommandKey(kScrollUpCommand)) {
        if (page)
            page->ScrollUp(0);
        return 1;
    }
    if (IsResearchCommandKey(kScrollDownCommand)) {
        if (page)
            page->ScrollDown(0);
        return 1;
    }
    return CDialog::DefaultProc(this, kMsgKeyUp, 0, key);
}

int32_t CResearchDialog::Handle(uint32_t message, int32_t id, int32_t parameter)
{
    switch (message) {
    case kMsgCommand:
        if (id == kClose) {
            RememberTab();
            EndDialog(-1);
            return 1;
        }
        // A paused network game only shows the dialog.
        if (IsNetworkGamePaused())
            return 1;
        if (id == kSwitch) {
            if (CGameView* view = GetSessionTables().gameView) {
                // The swap can end this dialog while its own method is still running, hence the
                // reference held across the call.
                ResearchKeepAlive keep(this);
                view->SwitchResearchView(0);
            }
            return 1;
        }
        break;
    case kMsgInit:
        return 1;
    case kMsgEnded:
        // Each page is told of the end, not just the current one, before the frame gives back the
        // pause and the side panel buttons.
        for (int32_t k = 0; tabs && k < tabs->GetCount(); ++k)
            if (CResearchListPage* page = Page(k))
                page->OnMessage(kMsgEnded, id, parameter);
        EndFrame();
        return 1;
    case kMsgKeyUp:
        return OnKeyReleased(parameter);
    case kMsgTabChanging:
        SwitchToTab(parameter);
        return 1;
    default:
        if (IsNetworkGamePaused())
            return 1;
        break;
    }
    // Reached by commands other than close and switch and by messages without a case above. A
    // nonzero answer from the page stops the default procedure from running.
    CResearchListPage* page = CurrentPage();
    if (page && page->OnMessage(message, id, parameter))
        return 1;
    return CDialog::DefaultProc(this, message, id, parameter);
}
