#include "dialogs/side_panel_buttons.h"

#include "panels/side_panel.h"
#include "ui/animated_button.h"
#include "ui/control.h"
#include "ui/tab_control.h"

#include <vector>

namespace {

// The buttons hidden by the last deactivation (not counted: looked up again among the pages' items).
std::vector<CControl*>& Hidden()
{
    static std::vector<CControl*> hidden;
    return hidden;
}

template <class Visit> void ForEachModelButton(Visit visit)
{
    CTabCtrl* tabs = SidePanelTabs();
    for (int32_t tab = 0; tabs && tab < tabs->GetCount(); ++tab)
        if (CDialog* page = tabs->GetPage(tab))
            for (CControl* item : page->Items())
                if (dynamic_cast<CAnimButton*>(item))
                    visit(item);
}

} // namespace

void SetSidePanelButtonsActive(bool active)
{
    std::vector<CControl*>& hidden = Hidden();
    if (!active) {
        ForEachModelButton([&](CControl* button) {
            if (button->GetVisualState() >= 0) {
                button->ShowItem(0);
                hidden.push_back(button);
            }
        });
        return;
    }
    // A page rebuilt meanwhile has new buttons: only those still there come back.
    ForEachModelButton([&](CControl* button) {
        for (CControl* was : hidden)
            if (was == button)
                button->ShowItem(5);
    });
    hidden.clear();
}
