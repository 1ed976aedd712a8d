// The message window's status item: permanent texts (console lines) wait behind a temporary notice, and an
// empty temporary text brings the permanent one back.
#include "gameview/message_window.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
