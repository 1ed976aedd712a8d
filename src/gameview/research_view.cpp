/*
 * Passes game events on to the full-screen dialog that is open in the view. Each function asks
 * Open for one window type after another and informs the first that matches, so at most one window
 * hears of an event and none when no such dialog is open. Nothing is stored here; the view's
 * activeDialog is looked up afresh on every call.
 */
#include "gameview/research_view.h"

#include "designer/full_screen_dialog.h"
#include "dialogs/research_dialog.h"
#include "dialogs/research_frame.h"
#include "dialogs/research_tree_window.h"
#include "gameview/game_view.h"

namespace {

template <class Window> Window* Open(CGameView& view)
{
    CDialog* dialog = view.activeDialog;
    // The dialog must be open and of the window's kind before the cast is tried; a null result
    // sends the caller on to the next type.
    if (!dialog || !dialog->IsOpen() || dialog->GetKind() != Window::kKind)
        return nullptr;
    return dynamic_cast<Window*>(dialog);
}

} // namespace

void TickResearchView(CGameView& view)
{
    if (auto* list = Open<CResearchDialog>(view))
        list->Tick();
    else if (auto* tree = Open<CResearchTreeWindow>(view))
        tree->Tick();
    else if (auto* designer = Open<CFullScreenDialog>(view))
        designer->Tick();
}

void ResearchViewCompleted(CGameView& view, int32_t research)
{
    // The research list is not informed of a completed research here, only the tree and the
    // designer.
    if (auto* tree = Open<CResearchTreeWindow>(view))
        tree->OnResearchCompleted(research);
    else if (auto* designer = Open<CFullScreenDialog>(view))
        designer->OnResearchCompleted(research);
}

void ResearchViewCentresChanged(CGameView& view)
{
    if (auto* list = Open<CResearchDialog>(view))
        list->RefreshPages();
    else if (auto* tree = Open<CResearchTreeWindow>(view))
        tree->RefreshAll();
}

void ResearchViewPauseChanged(CGameView& view, int32_t paused)
{
    if (auto* list = Open<CResearchDialog>(view))
        ShowResearchPausedNote(*list, CResearchDialog::kPausedNote, paused);
    else if (auto* tree = Open<CResearchTreeWindow>(view))
        ShowResearchPausedNote(*tree, CResearchTreeWindow::kPausedNote, paused);
    else if (auto* designer = Open<CFullScreenDialog>(view))
        designer->ShowPausedInfo(paused);
}
