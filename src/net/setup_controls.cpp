/*
 * Fills a setup dialog's combo lists, shows or enables single controls, writes the resources
 * figure and gives a control a tool tip when its text is too wide for it.
 */
#include "net/setup_controls.h"

#include "net/net_setup.h"
#include "shell/saved_game.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"

#include <string>

void SetComboItems(CComboBox* combo, const std::vector<std::string>& items)
{
    if (!combo || !combo->List())
        return;
    combo->SetCurSel(-1);
    combo->List()->ResetContent();
    for (const std::string& item : items)
        combo->List()->InsertItem(combo->List()->GetCount(), item.c_str(), 0);
}

void ShowSetupItem(CDialog* dialog, int32_t id, bool show)
{
    if (CControl* control = dialog ? dialog->GetItem(id) : nullptr)
        control->ShowItem(show ? 5 : 0);
}

void EnableSetupItem(CDialog* dialog, int32_t id, bool enable)
{
    if (CControl* control = dialog ? dialog->GetItem(id) : nullptr)
        control->Enable(enable ? 1 : 0);
}

void SetResourcesText(CDialog* dialog, const MissionInfo& level)
{
    if (!dialog)
        return;
    // The fallback of 8 keeps the divisor above zero. A started container counts as a full one:
    // with 8 per container, 17 resources give (17 + 7) / 8 = 3 containers, which are then
    // multiplied by the money for each.
    const int64_t divisor = ResourcesPerContainer() > 0 ? ResourcesPerContainer() : 8;
    const int64_t amount = (int64_t(level.descriptor.totalResources) + divisor - 1) / divisor * MoneyPerContainer();
    dialog->SetItemText(kSetupResourcesText, std::to_string(amount).c_str());
}

// Sets the tool tip only; the control's own text is left as it is.
void SetTextWithToolTip(CControl* control, const char* text)
{
    if (!control)
        return;
    // Comes before the early returns, so that a tip for an earlier text does not stay when the new
    // text is empty or fits.
    CToolTip::Attach(nullptr, nullptr, control, 0, -1, nullptr);
    if (!text || !*text)
        return;
    CBitmapFont* font = GetInterfaceFont(1);
    if (!font)
        font = GetInterfaceFont(0);
    if (!font)
        return;
    const UiRect& rect = control->GetRect();
    if (LayoutText(text, 0, *font, 0x7FFF).width <= rect.right - rect.left)
        return;
    // The control keeps a reference of its own; this one goes either way.
    auto* tip = new CToolTip;
    CToolTip::Attach(tip, text, control, 0, -1, nullptr);
    tip->Release();
}
