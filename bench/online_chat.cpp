// The online main screen under a server's chat flood: one line shown in the full chat list (256 lines, the last
// in view), as the line handler shows every server line that is no command. The flood that froze the front end
// sent 55,500 lines in 10 s; the goal is that such a flood takes at most a tenth of the main thread: 18 us a line.
#include "fixtures/control_fixture.h"
#include "gameview/game_interface.h"
#include "online/online_services.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ChatLineInAFullList(benchmark::State& state)
{
    if (!LoadControlLookSet()) {
        state.SkipWithError("no look set");
        return;
    }
    // Front-end screen 12, the main online screen, with its controls.
    InterfaceFlags = (InterfaceFlags & ~uint32_t(kIfScreenCodeMask)) | ((0x80u | 12u) << 8);
    auto* dialog = new CDialog;
    dialog->Create(kDialogStylePixels | kDialogStyleVisible, UiRect{0, 0, 640, 480}, GetInterfaceScheme(kLookStatic));
    OnlineBuildMainScreen(dialog, nullptr, nullptr);
    OnlineSetMainScreen(dialog);
    for (int i = 0; i < 300; ++i)
        OnlineHandleServerLine("a line of the chat " + std::to_string(i));
    int n = 0;
    for (auto _ : state)
        OnlineHandleServerLine("a line of the flood " + std::to_string(n++));
    auto* chat = dynamic_cast<CListBox*>(dialog->GetItem(kOnlineChatList));
    state.counters["lines"] = chat ? chat->GetCount() : 0;
    OnlineSetMainScreen(nullptr);
    dialog->Close();
    dialog->Release();
    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
}
BENCHMARK(ChatLineInAFullList);

} // namespace
