// The message window's status item: permanent texts (console lines) wait behind a temporary notice, and an
// empty temporary text brings the permanent one back.
#include "gameview/message_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace message_window_test {

TEST(MessageWindow, PermanentTextsWaitBehindATemporaryNotice)
{
    CloseInterfaceMessageWindow();
    EXPECT_EQ(InterfaceSetMessageText("lost", 1), 0) << "no window";
    OpenInterfaceMessageWindow();
    struct SStep
    {
        const char* text;
        int32_t permanent;
        const char* shown;
    };
    const SStep steps[] = {
        {"Line one", 1, "Line one"}, {"Paused", 0, "Paused"},  {"Line two", 1, "Paused"},       {"", 0, "Line two"},
        {"Wait", 0, "Wait"},         {nullptr, 0, "Line two"}, {"Line three", 1, "Line three"}, {nullptr, 1, ""},
    };
    for (const SStep& s : steps) {
        EXPECT_EQ(InterfaceSetMessageText(s.text, s.permanent), 1);
        EXPECT_EQ(InterfaceStatusText(), s.shown) << (s.text ? s.text : "(null)");
    }
    CloseInterfaceMessageWindow();
    EXPECT_FALSE(HasInterfaceMessageWindow());
}

// The network thread writes wait notices while the game view writes console lines; every text read back is
// one that was written whole, and clearing the notice brings back the last console line.
TEST(MessageWindow, StatusTextHoldsUpUnderTwoWriters)
{
    OpenInterfaceMessageWindow();
    std::atomic<bool> torn{false};
    std::thread network([&] {
        for (int i = 0; i < 5000; ++i)
            InterfaceSetMessageText(i % 2 ? "Waiting for the host" : "", 0);
    });
    std::thread reader([&] {
        for (int i = 0; i < 5000; ++i) {
            const std::string shown = InterfaceStatusText();
            if (!shown.empty() && shown != "Waiting for the host" && shown.rfind("Line ", 0) != 0)
                torn = true;
        }
    });
    for (int i = 0; i < 5000; ++i)
        InterfaceSetMessageText(("Line " + std::to_string(i)).c_str(), 1);
    network.join();
    reader.join();
    EXPECT_FALSE(torn);
    InterfaceSetMessageText(nullptr, 0);
    EXPECT_EQ(InterfaceStatusText(), "Line 4999");
    CloseInterfaceMessageWindow();
}

} // namespace
