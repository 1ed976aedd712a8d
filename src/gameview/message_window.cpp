#include "gameview/message_window.h"

#include "gameview/message_lines.h"

#include <mutex>

namespace {

struct MessageWindowState
{
    std::mutex lock;
    bool open = false;
    std::string shown;
    std::string stored; // the last permanent text
    uint32_t writes = 0;
};

MessageWindowState& Window()
{
    static MessageWindowState window;
    return window;
}

void Show(MessageWindowState& window, const std::string& text)
{
    window.shown = text;
    ++window.writes;
}

} // namespace

int32_t InterfaceSetMessageText(const char* text, int32_t permanent)
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    if (!window.open)
        return 0;
    const std::string given = text ? text : "";
    if (permanent) {
        if (window.shown == window.stored)
            Show(window, given);
        window.stored = given;
    } else {
        Show(window, given.empty() ? window.stored : given);
    }
    return 1;
}

void OpenInterfaceMessageWindow()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    window.open = true;
    window.shown.clear();
    window.stored.clear();
    window.writes = 0;
}

void CloseInterfaceMessageWindow()
{
    ClearMessageLines();
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    window.open = false;
    window.shown.clear();
    window.stored.clear();
}

bool HasInterfaceMessageWindow()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.open;
}

std::string InterfaceStatusText()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.shown;
}

uint32_t InterfaceStatusWrites()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.writes;
}
