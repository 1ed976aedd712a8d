// The interface bar's items: the map, panel, next-world, tunnels and view buttons, the world name, the research
// and construction buttons and the money and energy texts, placed along the bar from one end; and what its
// buttons do.
#include "dialogs/shortcut_table.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "panels/interface_settings.h"
#include "scene/camera/camera_state.h"
#include "shell/session_services.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kCheckStyle = 0x90000003u;
constexpr uint32_t kPushStyle = 0x90000000u;
constexpr uint32_t kTextStyle = 0x90800000u;
// Left and unwrapped: a level name of two words wider than its slot is cut on the bar's one line, where wrapped its
// second line hung below the screen.
constexpr uint32_t kNameStyle = kTextStyle | 12u;

bool MoreThanOneWorld()
{
    const SessionTables& session = GetSessionTables();
    int32_t worlds = 0;
    for (const CWorld* world : session.worlds)
        worlds += world ? 1 : 0;
    return worlds > 1 || !session.worlds[0];
}

// A button as wide as its label in the look's widest font plus its widest frame, so that no state cuts the
// label ("Research" at a fixed 60 pixels read "esearc"); at least `least` wide.
int32_t InterfaceBarButtonWidth(const char* text, int32_t look, int32_t least)
{
    const CScheme* scheme = GetInterfaceScheme(look);
    if (scheme == nullptr)
        return least;
    int32_t textWidth = 0, frame = 0;
    for (const auto& [key, state] : scheme->states) {
        const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
        if (font == nullptr)
            continue;
        textWidth = std::max(textWidth, LayoutText(text, kTextNoAccelerators, *font, -1).width);
        frame = std::max(frame, state->BorderLeft() + state->BorderRight());
    }
    return std::max(least, textWidth + frame);
}

// The room the game menu's first title needs in the bar: its text in the menu item look with the frame; 0 without
// a menu.
int32_t GameMenuTitleWidth()
{
    CGameView* view = GetSessionTables().gameView;
    CMenuBar* menu = view != nullptr ? view->GetMenuBar() : nullptr;
    if (menu == nullptr)
        return 0;
    for (CMenuItem* item : menu->Items())
        if (item != nullptr && !(item->state & kMenuSeparator))
            return InterfaceBarButtonWidth(item->text.c_str(), 1, 0);
    return 0;
}

// The item's tool-tip: its text and, below it, the key of its shortcut command when one is bound.
void AttachBarTip(CControl* control, const char* key, int32_t command)
{
    if (key == nullptr || !control || !InterfaceSettings.showOtherToolTips)
        return;
    CString text = TranslateKey(key);
    const CString shortcut = command >= 0 && InterfaceSettings.showShortcutsInToolTips ? ShortcutKeyText(command)
                                                                                         : CString();
    if (!shortcut.IsEmpty()) {
        text += "\n";
        text += shortcut;
    }
    auto* tip = new CToolTip;
    CToolTip::Attach(tip, text.c_str(), control, 0, -1, nullptr);
    tip->Release(); // the control holds it and closes it with itself
}

} // namespace

void BuildInterfaceBarItems(CDialog* bar)
{
    if (!bar)
        return;
    const UiRect r = bar->GetRect();
    const int32_t inner = r.Height() > 4 ? r.Height() - 4 : r.Height();
    const int32_t margin = inner / 2;
    const int32_t top = r.top + (r.Height() - inner) / 2;
    const int32_t charWidth = InterfaceScaledX(8.0f);
    const uint32_t edge = InterfaceFlags & kIfSideEdgeMask;
    const bool fromRight = edge == 3 || ((InterfaceFlags & kIfListAtStart) && edge < 2);
    const int32_t mode = InterfaceData().mode;

    struct Item
    {
        int32_t id;
        int32_t look;
        uint32_t style;
        const char* text;
        int32_t width;
        int32_t checked;
        const char* tipKey = nullptr;
        int32_t command = -1; // the shortcut the tip names
    };
    auto button = [inner](const char* text, int32_t look) { return InterfaceBarButtonWidth(text, look, inner); };
    // At 640 pixels the next-world button's word left the game menu's title no room: it then shows its arrow alone
    // (its tool-tip names it).
    const char* const nextShort = "\xBB";
    std::vector<Item> items = {
        {kIdMapButton, 27, kCheckStyle, "Map", button("Map", 27), (InterfaceFlags & kIfMap) ? 1 : 0,
         "translateInterfaceBarMap", 200},
        {kIdPanelButton, 28, kCheckStyle, "Panel", button("Panel", 28), (InterfaceFlags & kIfSidePanel) ? 1 : 0,
         "translateInterfaceBarPanel", 201},
    };
    if (MoreThanOneWorld())
        items.push_back(
            {kIdNextWorldButton, 25, kPushStyle, "Next", button("Next", 25), 0, "translateInterfaceBarNextLand", 203});
    items.push_back({kIdWorldName, 24, kNameStyle, "", 10 * charWidth, 0});
    items.push_back(
        {kIdTunnelsButton, 26, kCheckStyle, "Tunnels", button("Tunnels", 26), 0, "translateInterfaceBarTunnels", 202});
    items.push_back({kIdViewButton, 29, kCheckStyle, "View", button("View", 29),
                     (InterfaceFlags & kIfExtraViews) ? 1 : 0, "translateInterfaceBarView", 204});
    if (mode >= 0 && mode <= 2) {
        items.push_back({kIdResearchButton, 57, kPushStyle, "Research", button("Research", 57), 0,
                         "translateInterfaceBarResearch", 139});
        items.push_back({kIdConstructionButton, 58, kPushStyle, "Build", button("Build", 58), 0,
                         "translateInterfaceBarConstructor", 138});
    }
    int32_t room = r.Width() - 2 * margin - ((mode >= 0 && mode <= 2) ? 14 * charWidth : 0);
    for (const Item& item : items)
        room -= item.width;
    if (room < GameMenuTitleWidth())
        for (Item& item : items)
            if (item.id == kIdNextWorldButton) {
                item.text = nextShort;
                item.width = button(nextShort, 25);
            }
    int32_t at = fromRight ? r.right - margin : r.left + margin;
    auto place = [&](const Item& item, bool reversed) {
        const bool right = reversed ? !fromRight : fromRight;
        const UiRect slot =
            right ? UiRect{at - item.width, top, at, top + inner} : UiRect{at, top, at + item.width, top + inner};
        at = right ? slot.left : slot.right;
        if (item.style == kTextStyle || item.style == kNameStyle) {
            // A text's look has no frame: kept off the slot's ends, a figure does not touch the frame of what
            // stands beside it (the game menu's title), and a long name is cut inside its slot.
            const int32_t gap = std::min(InterfaceScaledX(3.0f), slot.Width() / 4);
            const UiRect inside{slot.left + gap, slot.top, slot.right - gap, slot.bottom};
            auto* text = new CStatic;
            if (text->Create(item.text, item.style, inside, bar, item.id, GetInterfaceScheme(item.look)) == 0)
                text->Create(item.text, item.style, inside, bar, item.id, nullptr);
            AttachBarTip(text, item.tipKey, item.command);
            text->Release();
            return;
        }
        auto* made = new CButton;
        CScheme* look = GetInterfaceScheme(item.look);
        if (!made->Create(item.text, item.style, slot, bar, item.id, look))
            made->Create(item.text, item.style, slot, bar, item.id, nullptr);
        if (item.checked)
            made->SetCheck(1);
        AttachBarTip(made, item.tipKey, item.command);
        made->Release();
    };
    for (const Item& item : items)
        place(item, false);
    if (mode >= 0 && mode <= 2) {
        at = fromRight ? r.left + margin : r.right - margin;
        place({kIdEnergy, 24, kTextStyle, "", 7 * charWidth, 0, "translateInterfaceBarEnergy"}, true);
        place({kIdMoney, 24, kTextStyle, "", 7 * charWidth, 0, "translateInterfaceBarMoney"}, true);
    }
    if (CGameView* view = GetSessionTables().gameView)
        view->ResetBarValues();
    CGameInterface::UpdateWorldName();
}

int32_t InterfaceBarCommand(int32_t id)
{
    switch (id) {
    case kIdMapButton:
        return CGameInterface::ShowMap((InterfaceFlags & kIfMap) ? 0 : 1);
    case kIdPanelButton:
        return CGameInterface::ShowSidePanel((InterfaceFlags & kIfSidePanel) ? 0 : 1);
    case kIdViewButton:
        return CGameInterface::ShowExtraViews((InterfaceFlags & kIfExtraViews) ? 0 : 1);
    case kIdNextWorldButton:
        CGameInterface::NextWorld();
        return 1;
    case kIdResearchButton:
    case kIdConstructionButton: {
        // As the shortcut keys would, but from a button (source 0): the research view opens on its first page.
        CGameView* view = GetSessionTables().gameView;
        if (view && !IsNetworkGamePaused())
            view->ExecuteCommand(id == kIdResearchButton ? 139 : 138, 1, 0);
        return 1;
    }
    case kIdTunnelsButton: {
        const CInterfaceView* view = CGameInterface::GetView(-1);
        const CameraState* state = view && view->CurrentPage() ? GetCameraState(view->CurrentPage()->record) : nullptr;
        return state ? CGameInterface::SetGroundView(state->tunnelView ? 1 : 0, -1) : 0;
    }
    default:
        return 0;
    }
}
