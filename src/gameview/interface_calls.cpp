/*
 * Records the texts and the map and panel switches asked of the interface, and passes them on to
 * its windows. The setters write the one shared Texts first, so a request made before the windows
 * exist can still be read back. The getters of texts and switches read that record alone: a map
 * toggled through CGameInterface directly does not show in it.
 */
#include "gameview/interface_calls.h"

#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/message_window.h"
#include "ui/dialog.h"
#include "shell/game_tick.h"

#include <map>

namespace {

struct Texts
{
    int32_t mapShown = 1;
    int32_t panelShown = 1;
    std::map<int32_t, std::string> bar;
    std::map<int32_t, std::string> messageControls;
    std::vector<std::string> printed;
};

Texts& State()
{
    static Texts texts;
    return texts;
}

} // namespace

void InterfaceShowMap(int32_t show)
{
    State().mapShown = show ? 1 : 0;
    if (GameInterfaceExists())
        CGameInterface::ShowMap(show);
}

int32_t InterfaceMapShown()
{
    return State().mapShown;
}

void InterfaceShowSidePanel(int32_t show)
{
    State().panelShown = show ? 1 : 0;
    if (GameInterfaceExists())
        CGameInterface::ShowSidePanel(show);
}

int32_t InterfaceSidePanelShown()
{
    return State().panelShown;
}

void InterfacePauseSinglePlayer(int32_t pause)
{
    CGameInterface::PauseSinglePlayer(pause);
}

void InterfaceSetBarText(int32_t control, const char* text)
{
    State().bar[control] = text ? text : "";
    // Without a bar the text stays in the record only; nothing here copies it into a bar built
    // later.
    if (CDialog* bar = InterfaceData().windows[kWinBar])
        bar->SetItemText(control, text ? text : "");
}

bool InterfaceBarHasItems(int32_t first, int32_t second)
{
    CDialog* bar = InterfaceData().windows[kWinBar];
    return bar && bar->GetItem(first) && bar->GetItem(second);
}

std::string InterfaceBarText(int32_t control)
{
    auto found = State().bar.find(control);
    return found == State().bar.end() ? std::string() : found->second;
}

void InterfaceSetMessageControlText(int32_t control, const char* text)
{
    State().messageControls[control] = text ? text : "";
    ShowMessageWindowItemText(control, text);
}

std::string InterfaceMessageControlText(int32_t control)
{
    auto found = State().messageControls.find(control);
    return found == State().messageControls.end() ? std::string() : found->second;
}

void InterfacePrintMessage(const char* text)
{
    State().printed.emplace_back(text ? text : "");
    CGameInterface::PrintMessage(text);
}

std::vector<std::string>& InterfacePrintedMessages()
{
    // The live list, not a copy: it grows with each printed line until ResetInterfaceTexts or a
    // caller empties it.
    return State().printed;
}

void ResetInterfaceTexts()
{
    // Also sets both switches back to 1, without moving the windows.
    State() = Texts{};
}
