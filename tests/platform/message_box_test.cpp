/*
 * Calls ShowMessageBox in situations where no box can open and checks both the answer it returns
 * and the text it leaves on standard error. A table runs through the video system stopped and
 * started with the dummy driver, for a plain notice and for a question. The environment variables
 * that steer this are saved first and put back at the end, so that other tests in the same process
 * find them as they were.
 */
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace message_box_test {

struct Shown
{
    plat::MessageBoxAnswer answer;
    std::string err;
};

// The capture has to start before the call and be collected after it. The last argument is the
// answer a question gets when it cannot be shown.
Shown Show(plat::MessageBoxKind kind, plat::MessageBoxAnswer unshown)
{
    testing::internal::CaptureStderr();
    const plat::MessageBoxAnswer answer = plat::ShowMessageBox("Caption", "The text", kind, nullptr, unshown);
    return {answer, testing::internal::GetCapturedStderr()};
}

// Where no box can open, the person at the terminal still learns the text, that no box was shown and why, and
// which answer a question was given.
TEST(MessageBox, WithoutABoxTheTextTheReasonAndTheAnswerTakenGoToStandardError)
{
    using plat::MessageBoxAnswer;
    using plat::MessageBoxKind;
    plat::StopVideo();
    struct Case
    {
        bool videoStarted;
        MessageBoxKind kind;
        MessageBoxAnswer unshown;
        MessageBoxAnswer expected;
        // The closing bracket is part of the match, so the Ok cases also prove that no answer is
        // named for a notice. Those cases pass No and Yes as the fallback and still expect Ok.
        const char* tail;
    };
    const Case cases[] = {
        {false, MessageBoxKind::Ok, MessageBoxAnswer::No, MessageBoxAnswer::Ok, "the video system is not started)"},
        {false, MessageBoxKind::YesNo, MessageBoxAnswer::Yes, MessageBoxAnswer::Yes,
         "the video system is not started; answered Yes)"},
        {true, MessageBoxKind::YesNo, MessageBoxAnswer::No, MessageBoxAnswer::No,
         "the video driver is the dummy one; answered No)"},
        {true, MessageBoxKind::Ok, MessageBoxAnswer::Yes, MessageBoxAnswer::Ok, "the video driver is the dummy one)"},
    };
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because a later setenv may invalidate the pointer from getenv;
    // afterwards the pointer only tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const char* turnedOff = std::getenv("VANTREL_NO_MESSAGE_BOXES");
    const std::string savedOff = turnedOff ? turnedOff : "";
    // Were this left set, each case would report that boxes are turned off instead of the reason
    // it tests.
    unsetenv("VANTREL_NO_MESSAGE_BOXES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        if (c.videoStarted)
            ASSERT_TRUE(plat::StartVideo());
        else
            plat::StopVideo();
        const Shown shown = Show(c.kind, c.unshown);
        EXPECT_EQ(shown.answer, c.expected);
        EXPECT_NE(shown.err.find("Caption: The text\n"), std::string::npos) << shown.err;
        EXPECT_NE(shown.err.find(std::string("Caption: (no message box could be shown: ") + c.tail), std::string::npos)
            << shown.err;
    }
    // Test runs may turn boxes off altogether; the reason says so.
    setenv("VANTREL_NO_MESSAGE_BOXES", "1", 1);
    const Shown off = Show(MessageBoxKind::Ok, MessageBoxAnswer::Ok);
    EXPECT_NE(off.err.find("(no message box could be shown: message boxes are turned off"), std::string::npos)
        << off.err;
    if (turnedOff)
        setenv("VANTREL_NO_MESSAGE_BOXES", savedOff.c_str(), 1);
    else
        unsetenv("VANTREL_NO_MESSAGE_BOXES");
    plat::StopVideo();
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    // The default answer of an unshown question is the box's default button.
    testing::internal::CaptureStderr();
    // Video is stopped by now, so this question cannot open a box whatever the restored variables
    // say.
    EXPECT_EQ(plat::ShowMessageBox("Caption", "Asked", plat::MessageBoxKind::YesNo), plat::MessageBoxAnswer::Yes);
    testing::internal::GetCapturedStderr();
}

} // namespace
