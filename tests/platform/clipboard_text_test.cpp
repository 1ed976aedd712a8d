// The clipboard's plain text: Latin-1 both ways through UTF-8, with '?' for what has no Latin-1 form.
#include "platform/text.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace clipboard_text_test {

TEST(ClipboardText, Latin1AndUtf8BothWays)
{
    EXPECT_EQ(plat::Utf8FromLatin1("a\xE9\r\n"), "a\xC3\xA9\r\n");
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC", "?"},           // the euro sign has no Latin-1 form
        {"\xF0\x9F\x98\x80!", "?!"},     // nor has anything beyond the first plane
        {"\x80z", "?z"},                 // a stray continuation byte
        {"a\xC3", "a?"},                 // cut in the middle of a character
        {"\xC3z", "?z"},                 // a lead byte without its continuation
        {std::string("a\0b", 3), "a?b"}, // no zeros inside the text
    };
    for (const auto& [utf8, latin1] : cases)
        EXPECT_EQ(plat::Latin1FromUtf8(utf8), latin1) << utf8;
}

TEST(ClipboardText, PlainTextThroughTheWindowSystem)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(plat::StartVideo());
    ASSERT_TRUE(plat::SetClipboardPlainText("x\xE9\r\ny"));
    EXPECT_EQ(plat::GetClipboardText(), "x\xC3\xA9\r\ny");
    std::string back;
    ASSERT_TRUE(plat::GetClipboardPlainText(back));
    EXPECT_EQ(back, "x\xE9\r\ny");
    plat::StopVideo();
    EXPECT_FALSE(plat::GetClipboardPlainText(back));
    EXPECT_TRUE(back.empty());
}

} // namespace
