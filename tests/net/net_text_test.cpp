// The escaping of chat and online texts, the argument reader of online lines and the letter encoding of
// session names.
#include "net/net_services.h"

#include <gtest/gtest.h>

namespace {

// Each row is run once through NetEscapeText. Mode 2 turns every < into <<> and leaves > alone.
// Mode 4 writes % as %25 and a quote as %22, and mode 5 turns two hex digits of either case back
// into a byte. Mode 7 gives what mode 2 followed by mode 5 would.
TEST(NetText, Escaping)
{
    struct Case
    {
        std::string in;
        int32_t mode;
        std::string out;
    };
    const Case cases[] = {
        {"a<b<<c", 2, "a<<>b<<><<>c"},
        {"100% \"sure\"", 2, "100% \"sure\""},
        {"100% \"sure\"", 4, "100%25 %22sure%22"},
        {"%22", 4, "%2522"},
        {"100%25 %22sure%22", 5, "100% \"sure\""},
        {"%41%4a%4A", 5, "AJJ"},
        {"%2", 5, "%2"},          // not two digits: stays
        {"%zz%", 5, "%zz%"},      // nor these
        {"50%", 5, "50%"},
        {"<%25>", 7, "<<>%>"},    // colour first, then decoding
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetEscapeText(c.in, c.mode), c.out) << c.in << " mode " << c.mode;
    // Decoding has to be a single pass: %22 is escaped to %2522, and reading the decoded % again
    // together with the 22 behind it would yield a quote instead of the original text.
    for (const std::string text : {"100% \"sure\"", "%%\"\"%22", "plain"})
        EXPECT_EQ(NetEscapeText(NetEscapeText(text, 4), 5), text);
}

TEST(NetText, OnlineArguments)
{
    struct Case
    {
        std::string line;
        // When true, the whole remaining line is one argument, trimmed at both ends; when false,
        // the argument ends at a blank or at its closing quote.
        bool rest;
        std::string argument;
        std::string left;
    };
    const Case cases[] = {
        {"  \"two words\" third", false, "two words", "third"},
        {"\"100%25 %22x%22\"", false, "100% \"x\"", ""},
        {"\"open to the end", false, "open to the end", ""},
        {"", false, "", ""},
        {"   ", true, "", ""},
        {"first\tsecond third", false, "first", "second third"},
        {" \t all the rest  \n", true, "all the rest", ""},
        {"word", false, "word", ""},
    };
    for (const Case& c : cases) {
        // The reader cuts the argument and the blanks around it off the string it is given, so it
        // works on a copy.
        std::string line = c.line;
        EXPECT_EQ(OnlineParseArgument(line, c.rest), c.argument) << c.line;
        EXPECT_EQ(line, c.left) << c.line;
    }
}

// Each byte becomes two letters from A to P, low half first: 0x1F gives P for 15, then B for 1,
// and 0xA5 gives F for 5, then K for 10.
TEST(NetText, LetterEncoding)
{
    const uint8_t bytes[] = {0x00, 0xFF, 0x1F, 0xA5};
    EXPECT_EQ(NetEncodeName(bytes, 1), "AA");
    EXPECT_EQ(NetEncodeName(bytes + 1, 1), "PP");
    EXPECT_EQ(NetEncodeName(bytes + 2, 1), "PB");
    const std::string text = NetEncodeName(bytes, 4);
    EXPECT_EQ(text, "AAPPPBFK");
    uint8_t back[4] = {};
    EXPECT_EQ(NetDecodeName(text, back, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
    // The sevens are a marker: with room for three bytes the four-byte name must be refused whole,
    // not cut short.
    uint8_t small[3] = {7, 7, 7};
    EXPECT_EQ(NetDecodeName(text, small, 3), 4u) << "the size needed";
    EXPECT_EQ(small[0], 7) << "and nothing written";
    EXPECT_EQ(NetDecodeName("AAPPP", back, 4), 2u) << "an odd letter is left over";
    EXPECT_EQ(NetDecodeName("", back, 0), 0u);
    // Letters from a peer that does not speak the encoding still decode in place.
    uint8_t odd[1] = {};
    EXPECT_EQ(NetDecodeName("z~", odd, 1), 1u);
}

} // namespace
