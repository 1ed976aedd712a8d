// Presses on the front-end screens for runs without a person at the keys: the smoke run and the end-to-end
// tests name the commands in "VANTREL_FRONT_END_PRESS" (numbers, comma-separated), and each goes to the screen on
// show as its own command, as a click on its button would send it. "N=text" types the text into the screen's
// item N first (a new player's name, say); "N#k" picks entry k of the screen's list or combo box N and tells the
// screen as the box would; "!line" runs a console line there ("!Graph.ScreenShot").
#include "foundation/console.h"
#include "gameview/front_end.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Frames a screen shows before a press, so that it is drawn (and can be captured) first.
constexpr int32_t kFramesBeforePress = 10;

struct Press
{
    int32_t command = 0;
    std::string text; // typed into item `command`, or the console line
    bool types = false;
    int32_t pick = -1; // the entry picked in box `command`
    bool console = false;
};

struct PressScript
{
    bool read = false;
    std::vector<Press> commands;
    size_t next = 0;
    CDialog* window = nullptr; // not held: only compared
    int32_t frames = 0;
};

PressScript& Script()
{
    static PressScript script;
    return script;
}

void ReadScript(PressScript& s)
{
    s.read = true;
    const char* text = std::getenv("VANTREL_FRONT_END_PRESS");
    if (!text)
        return;
    const std::string list = text;
    size_t at = 0;
    while (at < list.size()) {
        const size_t comma = list.find(',', at);
        const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty() && item[0] == '!') {
            Press line;
            line.console = true;
            line.text = item.substr(1);
            s.commands.push_back(line);
            if (comma == std::string::npos)
                break;
            at = comma + 1;
            continue;
        }
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 0);
        Press press;
        press.command = int32_t(value);
        if (end != item.c_str() && *end == '=' && value >= 0 && value <= 0xFFFF) {
            press.types = true;
            press.text = end + 1;
        } else if (end != item.c_str() && *end == '#' && value >= 0 && value <= 0xFFFF) {
            char* last = nullptr;
            press.pick = int32_t(std::strtol(end + 1, &last, 10));
            if (last == end + 1 || *last != 0 || press.pick < 0)
                break;
        } else if (end == item.c_str() || *end != 0 || value < 0 || value > 511) {
            // Only the command range of the front end's windows; anything else ends the script.
            break;
        }
        s.commands.push_back(press);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

} // namespace

void PressScriptedFrontEndCommand(CDialog* window, int32_t /*frame*/)
{
    PressScript& s = Script();
    if (!s.read)
        ReadScript(s);
    if (s.next >= s.commands.size())
        return;
    if (window != s.window) {
        s.window = window;
        s.frames = 0;
    }
    if (++s.frames < kFramesBeforePress)
        return;
    s.frames = 0;
    const Press& press = s.commands[s.next++];
    if (press.console) {
        TheConsole().Execute(press.text.c_str());
        return;
    }
    if (press.types) {
        window->SetItemText(press.command, press.text.c_str());
        s.frames = kFramesBeforePress; // the press that follows comes on the next frame
        return;
    }
    if (press.pick >= 0) {
        CControl* box = window->GetItem(press.command);
        if (auto* list = dynamic_cast<CListBox*>(box); list && press.pick < list->GetCount()) {
            list->SetCurSel(press.pick);
            window->SendMessage(kMsgSelectionChanged, press.command, press.pick);
        } else if (auto* combo = dynamic_cast<CComboBox*>(box);
                   combo && combo->List() && press.pick < combo->List()->GetCount()) {
            combo->SetCurSel(press.pick);
            window->SendMessage(kMsgComboChanged, press.command, 0);
        }
        return;
    }
    window->SendMessage(0, press.command, 0);
}
